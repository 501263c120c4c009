/*
 * Gathers the log entries of a save, inserts them in a transaction of the log connection and ends
 * that transaction as the save ended. Envia fills lote_ and, from 256 entries on, hands it through
 * fila_ to a thread that runs Executa; a smaller save inserts its entries on the caller's thread,
 * in Prepara or Confirma. The usual order of calls is Envia, Prepara, then Confirma, Descarta or
 * Abandona. mutex_ guards fila_ and the flags the two threads exchange, while lote_ stays with the
 * caller.
 */
#include "shell/u_escritor_log.h"

#include <stdexcept>

#include "platform/data/transaction_scope.h"

namespace orv {

namespace {
// Characters of a text that travels in the batch; a longer one goes with its own blob.
constexpr unsigned kTextoCurto = 4000;
// The log's place in the save's commit group (the save's own databases come first).
constexpr unsigned kMembroLog = 100;
}  // namespace

InsercaoLog::InsercaoLog(data::TSQLConnection& cnx)
    : cnx_(cnx), curtos_(cnx.Attachment(), cnx.Transaction(), "LOG", {"USUARIO", "ACAO", "TABELA", "LOG"}, kTextoCurto) {}

void InsercaoLog::Insere(const EntradaLog& e) {
  const db::Value tabela = e.tabela.empty() ? db::Value() : db::Value(e.tabela);
  // Bytes of UTF-8 are at least as many as characters in the database.
  if (e.log.size() <= kTextoCurto) {
    curtos_.Bind(0, db::Value(e.usuario));
    curtos_.Bind(1, db::Value(e.acao));
    curtos_.Bind(2, tabela);
    curtos_.Bind(3, db::Value(e.log));
    curtos_.AddRow();
    return;
  }
  // The waiting entries go first, so that the log keeps the order of its entries.
  curtos_.Flush();
  db::Transaction& tx = cnx_.Transaction();
  if (!longo_)
    longo_ = cnx_.Attachment().Prepare(tx, "INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG) VALUES (?, ?, ?, ?)");
  longo_->Bind(0, db::Value(e.usuario));
  longo_->Bind(1, db::Value(e.acao));
  longo_->Bind(2, tabela);
  longo_->Bind(3, db::Value(e.log));
  longo_->Execute(tx);
}

void InsercaoLog::Conclui() { curtos_.Flush(); }

void InsereLog(data::TSQLConnection& cnx, const std::vector<EntradaLog>& entradas) {
  InsercaoLog insercao(cnx);
  for (const EntradaLog& e : entradas) insercao.Insere(e);
  insercao.Conclui();
}

EscritorLog::~EscritorLog() {
  // No exception may leave a destructor, and the join below must still run: destroying a joinable
  // std::thread ends the program.
  try {
    Descarta();
  } catch (...) {
  }
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    encerrar_ = true;
  }
  cv_.notify_one();
  thread_.join();
}

void EscritorLog::Envia(EntradaLog entrada) {
  // A prepared transaction takes no more rows, so an entry after Prepara is refused until the end
  // of the save clears preparar_.
  if (preparar_) throw std::logic_error("entrada de LOG depois do fim da gravação");
  lote_.push_back(std::move(entrada));
  ++enviadas_;
  ativo_ = true;
  // With 255 entries everything is still in lote_; the 256th starts the thread, and later entries
  // are handed over 256 at a time.
  if (lote_.size() >= kLote) {
    if (!na_thread_) IniciaThread();
    Entrega();
  }
}

void EscritorLog::IniciaThread() {
  na_thread_ = true;
  {
    // The flags of the previous save are reset under the lock together with raising iniciar_, or
    // the thread would take an old fim_ as the end of the new save.
    std::lock_guard<std::mutex> lock(mutex_);
    fim_ = false;
    confirmar_ = false;
    deixar_ = false;
    preparou_ = false;
    terminou_ = false;
    erro_ = nullptr;
    iniciar_ = true;
  }
  if (thread_.joinable()) cv_.notify_one();
  else thread_ = std::thread([this] { Laco(); });
}

void EscritorLog::Entrega() {
  if (lote_.empty()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // The thread may not have taken the last batch yet; the new entries then go behind it, which
    // keeps their order. With an empty queue the two vectors just trade places.
    if (fila_.empty()) {
      fila_.swap(lote_);
    } else {
      fila_.insert(fila_.end(), std::make_move_iterator(lote_.begin()), std::make_move_iterator(lote_.end()));
      lote_.clear();
    }
  }
  cv_.notify_one();
}

void EscritorLog::Laco() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      cv_.wait(lock, [&] { return iniciar_ || encerrar_; });
      if (!iniciar_) return;
      iniciar_ = false;
    }
    Executa();
    {
      std::lock_guard<std::mutex> lock(mutex_);
      terminou_ = true;
    }
    terminou_cv_.notify_all();
  }
}

void EscritorLog::Executa() {
  pendente_ = false;
  try {
    // Rolled back when the save is dropped or a write fails.
    data::TTransactionScope transacao(cnx_);
    InsercaoLog insercao(cnx_);
    std::vector<EntradaLog> lote;
    std::string grupo, principal;
    bool preparada = false;
    for (;;) {
      bool preparar;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        // Once the transaction is prepared, preparar_ no longer ends the wait; otherwise the loop
        // would spin on it until fim_ comes.
        cv_.wait(lock, [&] { return fim_ || !fila_.empty() || (preparar_ && !preparada); });
        // On a commit the queue is drained before the loop ends; on a drop the thread leaves at
        // once, whatever is queued.
        if (fila_.empty() && fim_) break;
        if (fim_ && !confirmar_) break;
        lote.swap(fila_);
        preparar = preparar_ && !preparada;
        if (preparar) {
          grupo = grupo_;
          principal = principal_;
        }
      }
      for (const EntradaLog& e : lote) insercao.Insere(e);
      lote.clear();
      // Prepara hands over its last entries before it raises preparar_, so by now every entry of
      // the save has been inserted or waits in the batch that Conclui sends.
      if (preparar) {
        insercao.Conclui();
        transacao.Transaction().Prepare(grupo, kMembroLog, principal);
        preparada = true;
        {
          std::lock_guard<std::mutex> lock(mutex_);
          preparou_ = true;
        }
        preparou_cv_.notify_all();
      }
    }
    bool confirmar, deixar;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      confirmar = confirmar_;
      deixar = deixar_;
    }
    if (confirmar) insercao.Conclui();
    Encerra(transacao, preparada, confirmar, deixar);
  } catch (...) {
    // The transaction scope is already destroyed here. erro_ is written before preparou_ goes up
    // under the lock, so a caller waiting in Prepara wakes and finds it.
    erro_ = std::current_exception();
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    preparou_ = true;
  }
  preparou_cv_.notify_all();
}

void EscritorLog::Prepara(const std::string& grupo, const std::string& principal) {
  if (!ativo_) return;
  if (!na_thread_) {
    preparar_ = true;
    try {
      direta_ = std::make_unique<data::TTransactionScope>(cnx_);
      InsereLog(cnx_, lote_);
      lote_.clear();
      direta_->Transaction().Prepare(grupo, kMembroLog, principal);
      direta_preparada_ = true;
    } catch (...) {
      direta_.reset();
      throw;
    }
    return;
  }
  Entrega();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    preparar_ = true;
    grupo_ = grupo;
    principal_ = principal;
  }
  cv_.notify_one();
  std::unique_lock<std::mutex> lock(mutex_);
  preparou_cv_.wait(lock, [&] { return preparou_; });
  if (erro_) std::rethrow_exception(erro_);
}

void EscritorLog::Encerra(data::TTransactionScope& transacao, bool preparada, bool confirmar, bool deixar) {
  if (confirmar) {
    try {
      transacao.Commit();
    } catch (...) {
      // The save committed: its log waits, prepared, for the recovery.
      if (preparada) {
        cnx_.LeavePrepared();
        pendente_ = true;
      }
      throw;
    }
  } else if (deixar && preparada) {
    cnx_.LeavePrepared();
  }
}

void EscritorLog::TerminaDireta(bool confirmar, bool deixar) {
  pendente_ = false;
  try {
    // Without a Prepara nothing has been written yet: a commit opens the transaction and inserts
    // now, a drop has nothing to undo.
    if (confirmar && !direta_) {
      direta_ = std::make_unique<data::TTransactionScope>(cnx_);
      InsereLog(cnx_, lote_);
    }
    if (direta_) Encerra(*direta_, direta_preparada_, confirmar, deixar);
  } catch (...) {
    // Kept instead of thrown, so that the state below is still reset for the next save; Confirma
    // rethrows it.
    erro_ = std::current_exception();
  }
  direta_.reset();
  direta_preparada_ = false;
  lote_.clear();
  ativo_ = false;
  enviadas_ = 0;
  preparar_ = false;
  preparou_ = false;
}

void EscritorLog::Termina(bool confirmar, bool deixar) {
  if (!ativo_) return;
  if (!na_thread_) {
    TerminaDireta(confirmar, deixar);
    return;
  }
  // The leftover of fewer than 256 entries must reach fila_ before fim_ is raised, or the thread
  // could end without it.
  if (confirmar) Entrega();
  lote_.clear();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fim_ = true;
    confirmar_ = confirmar;
    deixar_ = deixar;
    if (!confirmar) fila_.clear();
  }
  cv_.notify_one();
  {
    std::unique_lock<std::mutex> lock(mutex_);
    terminou_cv_.wait(lock, [&] { return terminou_; });
  }
  ativo_ = false;
  na_thread_ = false;
  enviadas_ = 0;
  preparar_ = false;
  preparou_ = false;
}

void EscritorLog::Confirma() {
  Termina(true);
  if (erro_) {
    std::exception_ptr e = erro_;
    erro_ = nullptr;
    std::rethrow_exception(e);
  }
}

void EscritorLog::Descarta() {
  Termina(false);
  erro_ = nullptr;
}

void EscritorLog::Abandona() {
  Termina(false, true);
  erro_ = nullptr;
}

}  // namespace orv
