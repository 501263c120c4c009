// Writes the change-log entries of a save on the log connection, in a thread of its own while the
// save goes on. They become permanent only when the save itself has committed, and go with its rollback.
// The thread outlives the save: the next save hands it its entries again, so that a run of many small
// saves does not start and end a thread for each. A save with fewer entries than one handing-over writes
// them on its own thread when it prepares or commits: waking the thread and waiting for it, three times
// a save, costs more than writing them, and far more on a busy machine.
#pragma once

#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/data/sql_connection.h"
#include "platform/data/transaction_scope.h"

namespace orv {

// One LOG row.
struct EntradaLog {
  std::string usuario;
  std::string acao;
  std::string tabela;  // empty: null
  std::string log;
};

// Inserts LOG rows in the connection's open transaction, in the order given: entries whose text fits a
// VARCHAR travel several per statement (and per round trip to a server), longer ones one by one.
class InsercaoLog {
 public:
  explicit InsercaoLog(data::TSQLConnection& cnx);
  void Insere(const EntradaLog& e);
  // Sends the entries still waiting.
  void Conclui();

 private:
  data::TSQLConnection& cnx_;
  db::BatchInsert curtos_;
  std::shared_ptr<db::Statement> longo_;
};

// Inserts `entradas` in the connection's open transaction.
void InsereLog(data::TSQLConnection& cnx, const std::vector<EntradaLog>& entradas);

class EscritorLog {
 public:
  explicit EscritorLog(data::TSQLConnection& cnx) : cnx_(cnx) {}
  ~EscritorLog();
  EscritorLog(const EscritorLog&) = delete;
  EscritorLog& operator=(const EscritorLog&) = delete;

  // Queues an entry; the first one starts the thread and its transaction.
  void Envia(EntradaLog entrada);
  // No entry comes after: the thread writes what is queued and takes the first phase of its commit as a
  // member of the save's commit group, once the save's own databases are prepared and before the save
  // commits, so that a crash between the phases is ended as the save was (`principal` names the save's
  // main database). Waits for that phase and rethrows a failure of the thread: a save without its log
  // fails before it commits.
  void Prepara(const std::string& grupo, const std::string& principal = {});
  // Waits until every queued entry is written and commits them; rethrows a failure of the thread. A
  // prepared transaction whose commit fails stays prepared, for the recovery to end as the save was.
  void Confirma();
  // Drops what is queued and rolls back what was written.
  void Descarta();
  // Ends the thread leaving its prepared transaction as it is: the save's outcome is not known.
  void Abandona();
  // Whether the last Confirma that failed left the entries prepared, for the recovery to commit them.
  bool Pendente() const { return pendente_; }
  // Whether the save in progress has handed entries to the thread.
  bool Ativo() const { return ativo_; }
  size_t Enviadas() const { return enviadas_; }

 private:
  // The thread: one save after another, until the writer goes.
  void Laco();
  // One save's entries, its first commit phase and its end.
  void Executa();
  void Termina(bool confirmar, bool deixar = false);
  // Hands the entries gathered so far to the thread.
  void Entrega();
  // The thread takes the save in progress.
  void IniciaThread();
  // The save's end when it kept its entries on its own thread.
  void TerminaDireta(bool confirmar, bool deixar);
  // Commits the log's transaction, or leaves it prepared (`deixar`), as the save ended; a commit that fails
  // after the save committed leaves it prepared for the recovery and marks it pending.
  void Encerra(data::TTransactionScope& transacao, bool preparada, bool confirmar, bool deixar);

  // Entries handed to the thread at a time: waking it, and taking the lock, for each one costs more than
  // writing it.
  static constexpr size_t kLote = 256;

  data::TSQLConnection& cnx_;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable cv_;
  std::condition_variable preparou_cv_;
  bool preparou_ = false;  // the thread took the first phase, or failed
  std::vector<EntradaLog> lote_;  // gathered by the save, not yet handed over
  std::vector<EntradaLog> fila_;  // handed over, not yet taken by the thread
  bool ativo_ = false;     // the save in progress has entries
  bool na_thread_ = false;  // ... and handed them to the thread
  std::unique_ptr<data::TTransactionScope> direta_;  // the log transaction of a save written on its own thread
  bool direta_preparada_ = false;
  bool iniciar_ = false;   // a save handed over, not yet taken by the thread
  bool terminou_ = false;  // the thread ended the save it took
  bool encerrar_ = false;  // the writer goes: the thread ends
  std::condition_variable terminou_cv_;
  bool fim_ = false;
  bool confirmar_ = false;
  bool deixar_ = false;  // with fim_ and not confirmar_: leave the prepared transaction
  bool preparar_ = false;
  std::string grupo_;
  std::string principal_;
  std::exception_ptr erro_;
  bool pendente_ = false;  // written by the thread (or the direct path), read once the save has ended
  size_t enviadas_ = 0;
};

}  // namespace orv
