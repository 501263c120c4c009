// One browser tab's session: its own worker thread serving one event at a time, nested modal loops,
// timers, work posted from other threads, the cache folder and the changes pushed to the browser.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/web/protocol.h"

namespace orv::web {

class Container;
class Control;
class Form;

// Texts of the session's own pages.
inline constexpr const char* kTextoCarregando = "Carregando...";
inline constexpr const char* kTextoServidorInativo = "Servidor inativo tente mais tarde.";
inline constexpr const char* kTextoSessaoInvalida = "Sessão inválida... tempo da sessão expirou.";
inline constexpr const char* kTextoSessaoEncerrada = "Sessão da Web encerrada.";
inline constexpr const char* kTextoLimiteSessoes =
    "O servidor atingiu o número máximo de sessões abertas. Tente novamente em alguns minutos.";
// A text longer than its box takes, or than the tab may send in one message.
inline constexpr const char* kTextoGrandeDemais = "Texto grande demais.";

// Thrown out of every wait (a modal form, a confirmation) when the session ends under it, so the waiting
// handler unwinds. Not a std::exception, so that handlers catching those let it through.
struct SessionEnded {};

// The tab's socket as the session sees it. Send never blocks.
class Channel {
 public:
  virtual ~Channel() = default;
  virtual void Send(std::string frame) = 0;
  virtual void Close() = 0;
};

class Session;
// Builds the session's main form from the query of the first request, or ends the session
// (`session.Terminate(message)`) and returns nullptr. Runs on the session's worker.
using AppFactory = std::function<std::unique_ptr<Form>(Session& session, const QueryParams& query)>;

struct SessionConfig {
  std::string id;                    // 32 hexadecimal digits
  std::string key;                   // the secret of the session's cookie
  std::filesystem::path cache_root;  // the session's folder is cache_root / id
  std::chrono::milliseconds request_timeout{30000};
};

// An upload the browser may send now (opened by FileUpload::Execute).
struct UploadSlot {
  int64_t max_size = 0;   // bytes; 0 for no limit
  std::string filter;     // ".txt,.zip": accepted extensions; empty for any
  bool in_memory = false;  // the body goes to the control in memory, never to a file
};

class Session {
 public:
  explicit Session(SessionConfig config);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // The session served by the calling thread, or nullptr (a background task, an I/O thread).
  static Session* CurrentOrNull();
  // Throws std::logic_error outside a session.
  static Session& Current();

  const std::string& Id() const { return config_.id; }
  const std::string& Key() const { return config_.key; }
  // The cache folder (`CAM_SESSAO`) and its browser address (`CAM_URLSESSAO`), both ending with "/".
  const std::filesystem::path& CacheDir() const { return cache_dir_; }
  const std::string& CacheUrl() const { return cache_url_; }
  // The address of a file of the cache folder.
  std::string CacheFileUrl(const std::string& name) const;
  std::chrono::milliseconds RequestTimeout() const { return config_.request_timeout; }

  // --- any thread -------------------------------------------------------------------------------
  // Starts the worker, which runs the factory first.
  void Start(AppFactory factory, QueryParams query);
  // The tab's socket, replacing the one before. `fresh_page`: the tab was loaded again and holds none of
  // the session's forms yet, so they are sent whole.
  void Attach(std::shared_ptr<Channel> channel, bool fresh_page = false);
  void Detach(Channel* channel);
  // How long the session has been without a socket (since it started, or since its socket closed); zero
  // while one is attached.
  std::chrono::milliseconds Unattended() const;
  // A text frame from the browser; refreshes the session's activity. False when the frame is no event
  // (ParseClientEvent refused it): the socket that sent it is closed. The probe of a tab whose wait ran
  // out ({"probe":1}) is answered {"t":"busy"} at once, whatever the worker is doing.
  bool Deliver(std::string_view frame);
  void Touch();
  std::chrono::steady_clock::time_point LastActivity() const;
  // Runs `work` on the session's worker, between events; false when the session has ended. `control` names
  // the control the work is for (an upload's, a form's), as its events do: while the worker is held to a
  // part of the session (ServeOnlyWithin), work for a control outside it, and work for none, waits with
  // the events held.
  bool Post(std::function<void()> work, std::string control = {});
  // Ends the session because it timed out: the browser shows the invalid-session text.
  void Expire();
  // Ends a session whose tab is gone: nobody is left to tell, so it can be disposed of once its worker left.
  void Abandon();
  bool Ended() const;
  // The worker has left (its thread can be joined at once).
  bool Finished() const { return finished_; }
  // Finished, and its end was told to the browser (or nobody came for it within `grace`).
  bool Disposable(std::chrono::milliseconds grace) const;
  void Join();
  std::optional<UploadSlot> FindUploadSlot(const std::string& control_id) const;
  // Called once when the session ends (from whichever thread ends it).
  void SetOnEnded(std::function<void()> fn);

  // --- the session's worker ---------------------------------------------------------------------
  // Ends the session with `message` shown in the browser. A handler waiting in a modal loop unwinds
  // (SessionEnded) when control returns to the loop.
  void Terminate(const std::string& message = kTextoSessaoEncerrada);
  // Pushes the pending changes to the browser now (progress in a long loop).
  void Synchronize();
  // Serves the session's events until `done` holds: the nested loop behind ShowModal and confirmations.
  void RunUntil(const std::function<bool()>& done);
  int LoopDepth() const { return loop_depth_; }
  // A server-side timer calling `tick` every `interval` on the worker; returns its id.
  int SetTimer(std::chrono::milliseconds interval, std::function<void()> tick);
  void KillTimer(int id);
  // Offers a file to the browser as a download under `remote_name` (its own name when empty). A file
  // outside the cache folder is copied into it first.
  void SendFile(const std::filesystem::path& file, const std::string& remote_name = "");
  // Opens an address in a new browser window (target "_blank") or a named one.
  void OpenUrl(const std::string& url, const std::string& target = "_blank");
  // A plain notice, used for errors that no handler took.
  void ShowNotice(const std::string& text);
  // Where exceptions escaping event handlers go (the error translator); by default a notice.
  void SetExceptionHandler(std::function<void(const std::exception&)> handler);
  // Runs each time the worker has served everything queued and is about to wait (the session lets go
  // of what it only needs while it works, such as database attachments).
  void SetOnIdle(std::function<void()> fn);
  // Runs each time a new page of the tab (a reload) has been given the forms again.
  void SetOnPageRenewed(std::function<void()> fn);

  Form* MainForm() const { return main_form_.get(); }
  // Forms shown modally, innermost last.
  const std::vector<Form*>& ModalForms() const { return modal_stack_; }
  // Every live form of the session.
  const std::vector<Form*>& Forms() const { return forms_; }
  Form* FindForm(const std::string& name) const;
  Control* FindControl(const std::string& id) const;
  // The form placed inside the page (a tab's form) whose event or show is being served, the innermost
  // one; nullptr when the work is the main form's own or a window's.
  Form* HostedFormAtWork() const;
  // Marks `form`'s work (an event of one of its controls, its show) for as long as it lives.
  class FormAtWork {
   public:
    FormAtWork(Session& session, Form* form);
    ~FormAtWork();
    FormAtWork(const FormAtWork&) = delete;
    FormAtWork& operator=(const FormAtWork&) = delete;

   private:
    Session& session_;
  };
  // Events refused because their control was hidden, disabled, gone or behind a modal form.
  int RefusedEvents() const { return refused_; }

  // The session's single instance of T, created on first use (data modules, forms reached through
  // their accessors). A form freed on close leaves the registry, so the next call makes a fresh one.
  template <class T>
  T& Single() {
    if (Owned* found = FindSingle(typeid(T))) return *static_cast<OwnedAs<T>&>(*found).object;
    auto owned = std::make_unique<OwnedAs<T>>(std::make_unique<T>());
    T& object = *owned->object;
    AddSingle(typeid(T), std::move(owned));
    return object;
  }
  // Takes ownership of a form that frees itself on close.
  Form* Adopt(std::unique_ptr<Form> form);

  // --- used by controls and forms ---------------------------------------------------------------
  std::string Register(Control* control);
  void Unregister(Control* control);
  void MarkDirty(Control* control);
  void QueueNew(Control* control);
  void QueueRemove(const std::string& id);
  void QueueOp(std::string op_json);
  void QueueFormDisplay(Form* form, const char* mode);
  void PushModal(Form* form);
  void PopModal(Form* form);
  // Frees the form once the worker is back at its top loop (a freed form's handler may still be running).
  void FreeForm(Form* form);
  void FreeControlLater(Container* parent, Control* child);
  void OpenUploadSlot(const std::string& control_id, UploadSlot slot);
  void CloseUploadSlot(const std::string& control_id);

 private:
  struct Item {
    std::optional<ClientEvent> event;
    std::function<void()> work;
    std::string control;  // the work's control; empty: none
    bool own = false;     // the session's own (a page drawn again): served whatever part holds the loops
    uint64_t page = 0;    // an event's: the page that sent it, counted by the pages drawn afresh
  };
  struct Timer {
    std::chrono::milliseconds interval;
    std::chrono::steady_clock::time_point due;
    std::function<void()> tick;
  };
  struct PendingOp {
    enum Kind { kRaw, kNew, kForm } kind;
    Control* control = nullptr;
    std::string text;  // raw op, or the form's display mode
  };
  // An object the session owns, of any type; destroying it destroys the object.
  struct Owned {
    virtual ~Owned() = default;
    // The object as a form, or nullptr when it is none (forms go before the data modules they show).
    virtual Form* AsForm() = 0;
  };
  template <class T>
  struct OwnedAs final : Owned {
    explicit OwnedAs(std::unique_ptr<T> o) : object(std::move(o)) {}
    Form* AsForm() override {
      if constexpr (std::is_base_of_v<Form, T>) {
        return object.get();
      } else {
        return nullptr;
      }
    }
    std::unique_ptr<T> object;
  };
  struct SingleEntry {
    std::type_index type;
    std::unique_ptr<Owned> owned;
  };
  struct PendingFree {
    std::weak_ptr<void> parent_alive;
    Container* parent;
    Control* child;
  };

  void Run(AppFactory factory, QueryParams query);
  Item WaitNext();
  // The timer due first, or nullptr; under mutex_.
  Timer* NextTimer();
  void Execute(Item& item);
  // `current`: the event comes from the page on the tab now, whose numbering the answers follow.
  void Dispatch(const ClientEvent& ev, bool current);
  bool InModalScope(const Control* control) const;
  // Whether the loops held to `scope` serve what is for the control `id`.
  bool ServedWithin(const std::string& id, const Control& scope) const;
  void Flush(bool with_ack);
  void SendFrame(std::string frame);
  // `tell`: the end text waits for a socket to come, when none is attached.
  void EndWith(const char* kind, const std::string& message, bool tell = true);
  // Sends every shown form whole again, for a page that was loaded again.
  void RenderAgain();
  void FreePending();
  void DestroyAll();
  Owned* FindSingle(std::type_index type) const;
  void AddSingle(std::type_index type, std::unique_ptr<Owned> owned);

  SessionConfig config_;
  std::filesystem::path cache_dir_;
  std::string cache_url_;

  // Shared with the I/O threads, under mutex_.
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Item> queue_;
  std::shared_ptr<Channel> channel_;
  std::vector<std::string> outbox_;  // frames made while no socket was attached
  bool ended_ = false;
  bool end_delivered_ = false;
  int64_t ended_ticks_ = 0;
  int64_t unattended_since_ = 0;  // 0 while a socket is attached
  uint64_t page_ = 0;             // the pages drawn afresh on the tab (a reload), for stamping its events
  std::function<void()> on_ended_;
  std::map<std::string, UploadSlot> upload_slots_;
  std::atomic<int64_t> last_activity_;
  std::atomic<bool> finished_{false};
  std::thread worker_;

  // The worker's own state.
  std::unique_ptr<Form> main_form_;
  std::vector<std::unique_ptr<Form>> adopted_;
  std::vector<SingleEntry> singles_;
  std::vector<Form*> forms_;
  std::vector<Form*> modal_stack_;
  std::vector<Form*> at_work_;  // innermost last
  std::unordered_map<std::string, Control*> controls_;
  std::vector<Control*> dirty_;
  std::vector<PendingOp> ops_;
  std::vector<std::unique_ptr<Owned>> free_later_;
  std::vector<PendingFree> free_controls_later_;
  std::map<int, Timer> timers_;
  int next_timer_ = 1;
  uint64_t next_control_ = 1;
  int64_t ack_seq_ = 0;
  int64_t acked_ = 0;
  uint64_t page_drawn_ = 0;  // the page the worker last drew afresh
  int loop_depth_ = 0;
  int refused_ = 0;
  std::function<void(const std::exception&)> exception_handler_;
  std::function<void()> on_idle_;
  std::function<void()> on_page_renewed_;
  friend class Form;
  void ForgetForm(Form* form);
};

// New random identifiers: 128 bits as 32 hexadecimal digits.
std::string NewSessionId();

}  // namespace orv::web
