// Re-pointing a patient's references at another patient: the table of tables that hold a patient
// number, each with how the origin's rows move, run by one routine in the caller's open transactions.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/sql_connection.h"

namespace orv {

class Tdm;

// How a table's rows of the origin patient reach the kept one.
enum class TRegraUnificacao {
  Todas,      // every row moves
  SemChave,   // a row moves unless the kept patient has a row with the same Chave columns; the rest go
  SemLinhas,  // all rows move only when the kept patient has none; otherwise the origin's go
};

struct TPassoUnificacao {
  const char* Tabela;
  const char* Coluna;  // the patient column
  TRegraUnificacao Regra = TRegraUnificacao::Todas;
  std::vector<const char*> Chave = {};  // for SemChave
};

// The tables of the main database, in the order they are re-pointed.
extern const std::vector<TPassoUnificacao> kPassosUnificacao;
// The patient's pictures in the photo database.
extern const TPassoUnificacao kPassoFotos;

// The statements of a step, run in order, with the parameters ORIGEM and DESTINO.
std::vector<std::string> ComandosUnificacao(const TPassoUnificacao& passo);

// Runs the steps on `cnx`'s open transaction; `progresso` after each one.
void ReapontaPaciente(data::TSQLConnection& cnx, const std::vector<TPassoUnificacao>& passos, int64_t origem,
                      int64_t destino, const std::function<void()>& progresso = {});

// The origin's chart numbers: a unit where the kept patient has none gets the origin's; every one of
// them is kept in the kept patient's history (numbers from GeraID); then the origin's rows go.
void UnificaProntuarios(Tdm& dm, int64_t origem, int64_t destino);

}  // namespace orv
