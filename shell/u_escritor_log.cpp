#include "shell/u_escritor_log.h"

#include "platform/data/transaction_scope.h"

namespace orv {

void InsereLog(data::TSQLConnection& cnx, const std::vector<EntradaLog>& entradas) {
  db::Transaction& tx = cnx.Transaction();
  // Texts that fit a VARCHAR travel as one and the server makes the blob, saving a blob round per entry.
  auto curto = cnx.Attachment().Prepare(
      tx, "INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG) \nVALUES (:USUARIO, :ACAO, :TABELA, CAST(:LOG AS VARCHAR(4000)))");
  auto longo = cnx.Attachment().Prepare(
      tx, "INSERT INTO LOG (USUARIO, ACAO, TABELA, LOG) \nVALUES (:USUARIO, :ACAO, :TABELA, :LOG)");
  for (const EntradaLog& e : entradas) {
    auto& ins = e.log.size() <= 4000 ? curto : longo;
    ins->Bind("USUARIO", db::Value(e.usuario));
    ins->Bind("ACAO", db::Value(e.acao));
    ins->Bind("TABELA", e.tabela.empty() ? db::Value() : db::Value(e.tabela));
    ins->Bind("LOG", db::Value(e.log));
    ins->Execute(tx);
  }
}

EscritorLog::~EscritorLog() {
  try {
    Descarta();
  } catch (...) {
  }
}

namespace {
// Entries handed to the thread at a time: waking it for each one costs more than writing it.
constexpr size_t kLote = 256;
}  // namespace

void EscritorLog::Envia(EntradaLog entrada) {
  bool lote_cheio;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fila_.push_back(std::move(entrada));
    ++enviadas_;
    lote_cheio = fila_.size() >= kLote;
  }
  if (!thread_.joinable()) {
    fim_ = false;
    confirmar_ = false;
    erro_ = nullptr;
    thread_ = std::thread([this] { Executa(); });
  }
  if (lote_cheio) cv_.notify_one();
}

void EscritorLog::Executa() {
  try {
    // Rolled back when the save is dropped or a write fails.
    data::TTransactionScope transacao(cnx_);
    std::vector<EntradaLog> lote;
    for (;;) {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        cv_.wait(lock, [this] { return fim_ || fila_.size() >= kLote; });
        if (fila_.empty() && fim_) break;
        if (fim_ && !confirmar_) break;
        lote.assign(std::make_move_iterator(fila_.begin()), std::make_move_iterator(fila_.end()));
        fila_.clear();
      }
      InsereLog(cnx_, lote);
      lote.clear();
    }
    bool confirmar;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      confirmar = confirmar_;
    }
    if (confirmar) transacao.Commit();
  } catch (...) {
    erro_ = std::current_exception();
  }
}

void EscritorLog::Termina(bool confirmar) {
  if (!thread_.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fim_ = true;
    confirmar_ = confirmar;
    if (!confirmar) fila_.clear();
  }
  cv_.notify_one();
  thread_.join();
  enviadas_ = 0;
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

}  // namespace orv
