#include "platform/web/session.h"

#include <sys/random.h>

#include <algorithm>
#include <stdexcept>

#include "platform/web/control.h"
#include "platform/web/files.h"
#include "platform/web/form.h"
#include "platform/web/json_out.h"

namespace orv::web {

namespace {

thread_local Session* t_current = nullptr;

int64_t NowTicks() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

std::string SimpleOp(const char* op, std::initializer_list<std::pair<const char*, std::string>> fields) {
  JsonOut j;
  j.Obj().Field("op", op);
  for (const auto& [k, v] : fields) j.Field(k, v);
  j.EndObj();
  return j.Take();
}

}  // namespace

std::string NewSessionId() {
  unsigned char bytes[16];
  size_t got = 0;
  while (got < sizeof bytes) {
    ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
    if (n < 0) throw std::runtime_error("não foi possível obter números aleatórios para a sessão");
    got += static_cast<size_t>(n);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string id;
  for (unsigned char b : bytes) {
    id.push_back(kHex[b >> 4]);
    id.push_back(kHex[b & 15]);
  }
  return id;
}

Session::Session(SessionConfig config) : config_(std::move(config)), last_activity_(NowTicks()) {
  if (config_.id.empty()) config_.id = NewSessionId();
  if (config_.key.empty()) config_.key = NewSessionId();
  cache_dir_ = config_.cache_root / config_.id;
  std::filesystem::create_directories(cache_dir_);
  cache_dir_ /= "";  // the trailing separator the callers append names to
  cache_url_ = "/s/" + config_.id + "/cache/";
}

Session::~Session() {
  {
    std::lock_guard lk(mutex_);
    ended_ = true;
    end_delivered_ = true;
  }
  wake_.notify_all();
  if (worker_.joinable()) {
    if (worker_.get_id() == std::this_thread::get_id()) {
      worker_.detach();
    } else {
      worker_.join();
    }
  }
  std::error_code ec;
  std::filesystem::remove_all(cache_dir_, ec);
}

Session* Session::CurrentOrNull() { return t_current; }

Session& Session::Current() {
  if (!t_current) throw std::logic_error("nenhuma sessão da web atende esta linha de execução");
  return *t_current;
}

std::string Session::CacheFileUrl(const std::string& name) const { return cache_url_ + UrlEncode(name); }

// --- any thread ------------------------------------------------------------------------------------

void Session::Start(AppFactory factory, QueryParams query) {
  worker_ = std::thread([this, f = std::move(factory), q = std::move(query)]() mutable { Run(std::move(f), std::move(q)); });
}

void Session::Attach(std::shared_ptr<Channel> channel) {
  std::shared_ptr<Channel> old;
  bool ended;
  {
    std::lock_guard lk(mutex_);
    old = std::move(channel_);
    channel_ = channel;
    for (auto& frame : outbox_) channel_->Send(std::move(frame));
    outbox_.clear();
    ended = ended_;
    if (ended) end_delivered_ = true;
  }
  Touch();
  if (old && old != channel) old->Close();
  if (ended) channel->Close();
}

void Session::Detach(Channel* channel) {
  std::lock_guard lk(mutex_);
  if (channel_.get() == channel) channel_.reset();
}

bool Session::Deliver(std::string_view frame) {
  Touch();
  auto ev = ParseClientEvent(frame);
  if (!ev) return false;
  std::function<void()> on_ended;
  {
    std::lock_guard lk(mutex_);
    if (ended_) return true;
    if (ev->bye) {
      // The tab is closing: nobody is left to show anything to.
      ended_ = true;
      ended_ticks_ = NowTicks();
      end_delivered_ = true;
      on_ended = on_ended_;
    } else {
      queue_.push_back(Item{std::move(*ev), {}});
    }
  }
  wake_.notify_all();
  if (on_ended) on_ended();
  return true;
}

void Session::Touch() { last_activity_ = NowTicks(); }

std::chrono::steady_clock::time_point Session::LastActivity() const {
  return std::chrono::steady_clock::time_point(std::chrono::milliseconds(last_activity_.load()));
}

bool Session::Post(std::function<void()> work) {
  {
    std::lock_guard lk(mutex_);
    if (ended_) return false;
    queue_.push_back(Item{std::nullopt, std::move(work)});
  }
  wake_.notify_all();
  return true;
}

void Session::Expire() { EndWith("invalid", kTextoSessaoInvalida); }

bool Session::Disposable(std::chrono::milliseconds grace) const {
  if (!finished_) return false;
  std::lock_guard lk(mutex_);
  return end_delivered_ || NowTicks() - ended_ticks_ > grace.count();
}

bool Session::Ended() const {
  std::lock_guard lk(mutex_);
  return ended_;
}

void Session::Join() {
  if (worker_.joinable() && worker_.get_id() != std::this_thread::get_id()) worker_.join();
}

std::optional<UploadSlot> Session::FindUploadSlot(const std::string& control_id) const {
  std::lock_guard lk(mutex_);
  auto it = upload_slots_.find(control_id);
  if (it == upload_slots_.end()) return std::nullopt;
  return it->second;
}

void Session::SetOnEnded(std::function<void()> fn) {
  std::lock_guard lk(mutex_);
  on_ended_ = std::move(fn);
}

void Session::EndWith(const char* kind, const std::string& message) {
  std::shared_ptr<Channel> channel;
  std::function<void()> on_ended;
  {
    std::lock_guard lk(mutex_);
    if (ended_) return;
    ended_ = true;
    JsonOut j;
    j.Obj().Field("t", kind).Field("msg", message).EndObj();
    ended_ticks_ = NowTicks();
    if (channel_) {
      channel_->Send(j.Take());
      channel = channel_;
      end_delivered_ = true;
    } else {
      // Kept for the socket still to come (a session ended while its page was loading).
      outbox_.clear();
      outbox_.push_back(j.Take());
    }
    on_ended = on_ended_;
  }
  wake_.notify_all();
  if (channel) channel->Close();
  if (on_ended) on_ended();
}

void Session::SendFrame(std::string frame) {
  std::lock_guard lk(mutex_);
  if (channel_) {
    channel_->Send(std::move(frame));
  } else if (!ended_) {
    outbox_.push_back(std::move(frame));
  }
}

// --- the worker ------------------------------------------------------------------------------------

void Session::Run(AppFactory factory, QueryParams query) {
  t_current = this;
  try {
    try {
      std::unique_ptr<Form> main = factory ? factory(*this, query) : nullptr;
      if (!Ended()) {
        if (main) {
          main_form_ = std::move(main);
          main_form_->BecomeMain();
        } else {
          Terminate(kTextoSessaoEncerrada);
        }
      }
    } catch (const std::exception& e) {
      EndWith("error", e.what());
    }
    for (;;) {
      Item item = WaitNext();
      Execute(item);
      FreePending();
    }
  } catch (const SessionEnded&) {
  }
  try {
    DestroyAll();
  } catch (...) {
  }
  // The session's files go with it.
  std::error_code ec;
  std::filesystem::remove_all(cache_dir_, ec);
  t_current = nullptr;
  finished_ = true;
}

Session::Item Session::WaitNext() {
  std::unique_lock lk(mutex_);
  for (;;) {
    if (ended_) throw SessionEnded{};
    if (!queue_.empty()) {
      Item item = std::move(queue_.front());
      queue_.pop_front();
      return item;
    }
    auto now = std::chrono::steady_clock::now();
    Timer* next = nullptr;
    for (auto& [id, t] : timers_) {
      if (!next || t.due < next->due) next = &t;
    }
    if (next && next->due <= now) {
      next->due = now + next->interval;
      return Item{std::nullopt, next->tick};
    }
    // Idle: the browser gets what changed and the answer to its last event.
    lk.unlock();
    Flush(true);
    lk.lock();
    if (ended_ || !queue_.empty()) continue;
    if (next) {
      auto due = next->due;
      wake_.wait_until(lk, due);
    } else {
      wake_.wait(lk);
    }
  }
}

void Session::Execute(Item& item) {
  try {
    if (item.event) {
      Dispatch(*item.event);
    } else if (item.work) {
      item.work();
    }
  } catch (const SessionEnded&) {
    throw;
  } catch (const std::exception& e) {
    if (exception_handler_) {
      try {
        exception_handler_(e);
        return;
      } catch (const SessionEnded&) {
        throw;
      } catch (...) {
      }
    }
    ShowNotice(e.what());
  } catch (...) {
    ShowNotice("Erro desconhecido no servidor.");
  }
}

bool Session::InModalScope(const Control* control) const {
  if (modal_stack_.empty()) return true;
  const Form* top = modal_stack_.back();
  for (const Control* c = control; c; c = c->Parent()) {
    if (c == top) return true;
  }
  return false;
}

void Session::Dispatch(const ClientEvent& ev) {
  ack_seq_ = std::max(ack_seq_, ev.seq);
  for (const auto& [id, value] : ev.sync) {
    Control* c = FindControl(id);
    if (c && c->AcceptsInput() && InModalScope(c)) c->ApplyClientValue(value);
  }
  Control* target = FindControl(ev.target);
  if (!target || !target->Reachable() || !InModalScope(target)) {
    ++refused_;
    return;
  }
  target->HandleEvent(ev);
}

void Session::RunUntil(const std::function<bool()>& done) {
  ++loop_depth_;
  try {
    while (!done()) {
      Item item = WaitNext();
      Execute(item);
    }
  } catch (...) {
    --loop_depth_;
    throw;
  }
  --loop_depth_;
}

void Session::Flush(bool with_ack) {
  JsonOut j;
  j.Obj().Field("t", "upd");
  bool any = false;
  if (with_ack && ack_seq_ > acked_) {
    j.Field("ack", ack_seq_);
    acked_ = ack_seq_;
    any = true;
  }
  j.Key("ops").Arr();
  std::vector<Control*> dirty;
  dirty.swap(dirty_);
  for (Control* c : dirty) {
    if (!c->DirtyFlag()) continue;
    if (!c->Sent()) {
      c->ClearDirty();
      continue;
    }
    j.Obj().Field("op", "set").Field("id", c->Id()).Key("p").Obj();
    c->WriteState(j);
    j.EndObj().EndObj();
    any = true;
  }
  std::vector<PendingOp> ops;
  ops.swap(ops_);
  for (auto& op : ops) {
    switch (op.kind) {
      case PendingOp::kRaw:
        j.Raw(op.text);
        any = true;
        break;
      case PendingOp::kNew: {
        Control* c = op.control;
        if (!c || c->Sent() || !c->Parent() || !c->Parent()->Sent()) break;
        const auto& siblings = c->Parent()->Children();
        int index = static_cast<int>(std::find(siblings.begin(), siblings.end(), c) - siblings.begin());
        j.Obj().Field("op", "new").Field("parent", c->Parent()->Id()).Field("index", index).Key("w");
        c->Serialize(j);
        j.EndObj();
        any = true;
        break;
      }
      case PendingOp::kForm: {
        auto* form = static_cast<Form*>(op.control);
        if (!form || form->Sent() || !form->Showing() || form->Parent()) break;
        j.Obj().Field("op", "form").Field("mode", op.text).Key("w");
        form->Serialize(j);
        j.EndObj();
        any = true;
        break;
      }
    }
  }
  j.EndArr().EndObj();
  if (any) SendFrame(j.Take());
}

void Session::Terminate(const std::string& message) { EndWith("end", message); }

void Session::Synchronize() { Flush(false); }

int Session::SetTimer(std::chrono::milliseconds interval, std::function<void()> tick) {
  if (interval.count() <= 0) interval = std::chrono::milliseconds(1);
  std::lock_guard lk(mutex_);
  int id = next_timer_++;
  timers_[id] = Timer{interval, std::chrono::steady_clock::now() + interval, std::move(tick)};
  return id;
}

void Session::KillTimer(int id) {
  std::lock_guard lk(mutex_);
  timers_.erase(id);
}

void Session::SendFile(const std::filesystem::path& file, const std::string& remote_name) {
  auto remote = BareName(remote_name.empty() ? file.filename().string() : remote_name);
  if (!remote) throw std::invalid_argument("Nome de arquivo inválido para envio: " + remote_name);
  std::error_code ec;
  auto cache = std::filesystem::weakly_canonical(cache_dir_, ec);
  auto parent = std::filesystem::weakly_canonical(file, ec).parent_path();
  std::string stored = file.filename().string();
  if (parent != cache.parent_path() && parent != cache) {
    stored = *remote;
    std::filesystem::copy_file(file, cache_dir_ / stored, std::filesystem::copy_options::overwrite_existing);
  }
  if (!std::filesystem::exists(cache_dir_ / stored)) {
    throw std::runtime_error("Arquivo não encontrado: " + file.string());
  }
  QueueOp(SimpleOp("download", {{"url", CacheFileUrl(stored) + "?dl=" + UrlEncode(*remote)}, {"name", *remote}}));
}

void Session::OpenUrl(const std::string& url, const std::string& target) {
  QueueOp(SimpleOp("open", {{"url", url}, {"target", target}}));
}

void Session::ShowNotice(const std::string& text) { QueueOp(SimpleOp("notice", {{"text", text}})); }

void Session::SetExceptionHandler(std::function<void(const std::exception&)> handler) {
  exception_handler_ = std::move(handler);
}

Form* Session::FindForm(const std::string& name) const {
  for (Form* f : forms_) {
    if (f->Name() == name) return f;
  }
  return nullptr;
}

Control* Session::FindControl(const std::string& id) const {
  auto it = controls_.find(id);
  return it == controls_.end() ? nullptr : it->second;
}

Form* Session::Adopt(std::unique_ptr<Form> form) {
  Form* raw = form.get();
  adopted_.push_back(std::move(form));
  return raw;
}

void* Session::FindSingle(std::type_index type) const {
  for (const auto& e : singles_) {
    if (e.type == type) return e.object;
  }
  return nullptr;
}

void Session::AddSingle(std::type_index type, void* object, void (*destroy)(void*), bool is_form) {
  singles_.push_back(SingleEntry{type, object, destroy, is_form});
}

std::string Session::Register(Control* control) {
  std::string id = "c" + std::to_string(next_control_++);
  controls_.emplace(id, control);
  return id;
}

void Session::Unregister(Control* control) {
  controls_.erase(control->Id());
  if (control->DirtyFlag()) std::erase(dirty_, control);
  for (auto& op : ops_) {
    if (op.control == control) op.control = nullptr;
  }
}

void Session::MarkDirty(Control* control) { dirty_.push_back(control); }

void Session::QueueNew(Control* control) { ops_.push_back(PendingOp{PendingOp::kNew, control, {}}); }

void Session::QueueRemove(const std::string& id) { ops_.push_back(PendingOp{PendingOp::kRaw, nullptr, SimpleOp("del", {{"id", id}})}); }

void Session::QueueOp(std::string op_json) { ops_.push_back(PendingOp{PendingOp::kRaw, nullptr, std::move(op_json)}); }

void Session::QueueFormDisplay(Form* form, const char* mode) {
  ops_.push_back(PendingOp{PendingOp::kForm, form, mode});
}

void Session::PushModal(Form* form) { modal_stack_.push_back(form); }

void Session::PopModal(Form* form) { std::erase(modal_stack_, form); }

void Session::FreeForm(Form* form) {
  void* object = dynamic_cast<void*>(form);
  for (auto it = singles_.begin(); it != singles_.end(); ++it) {
    if (it->object == object) {
      free_later_.emplace_back(it->object, it->destroy);
      singles_.erase(it);
      return;
    }
  }
  for (auto it = adopted_.begin(); it != adopted_.end(); ++it) {
    if (it->get() == form) {
      free_later_.emplace_back(it->release(), [](void* p) { delete static_cast<Form*>(p); });
      adopted_.erase(it);
      return;
    }
  }
  // Owned by its caller (a report form on the caller's stack): only hidden.
}

void Session::FreeControlLater(Container* parent, Control* child) {
  free_controls_later_.push_back(PendingFree{parent->Guard(), parent, child});
}

void Session::FreePending() {
  if (loop_depth_ > 0) return;
  while (!free_controls_later_.empty() || !free_later_.empty()) {
    auto controls = std::move(free_controls_later_);
    free_controls_later_.clear();
    for (auto& p : controls) {
      if (!p.parent_alive.expired()) p.parent->Destroy(p.child);
    }
    auto objects = std::move(free_later_);
    free_later_.clear();
    for (auto& [object, destroy] : objects) destroy(object);
  }
}

void Session::OpenUploadSlot(const std::string& control_id, UploadSlot slot) {
  std::lock_guard lk(mutex_);
  upload_slots_[control_id] = std::move(slot);
}

void Session::CloseUploadSlot(const std::string& control_id) {
  std::lock_guard lk(mutex_);
  upload_slots_.erase(control_id);
}

void Session::ForgetForm(Form* form) {
  std::erase(forms_, form);
  std::erase(modal_stack_, form);
}

void Session::DestroyAll() {
  free_controls_later_.clear();
  for (auto& [object, destroy] : free_later_) destroy(object);
  free_later_.clear();
  modal_stack_.clear();
  // Forms before the data modules whose fields they show.
  for (auto it = singles_.rbegin(); it != singles_.rend();) {
    if (it->is_form) {
      SingleEntry e = *it;
      singles_.erase(std::next(it).base());
      e.destroy(e.object);
      it = singles_.rbegin();
    } else {
      ++it;
    }
  }
  main_form_.reset();
  adopted_.clear();
  while (!singles_.empty()) {
    SingleEntry e = singles_.back();
    singles_.pop_back();
    e.destroy(e.object);
  }
  std::lock_guard lk(mutex_);
  timers_.clear();
}

}  // namespace orv::web
