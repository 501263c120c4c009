// The checks a patient record runs while it is typed: the validity of its documents and the search for
// patients already registered with the same identity, as one table of checks, so that every register
// form of a patient runs the same ones.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace orv {

class Tdm;

enum class TVerificacao { Nome, NomeNascimento, NomeMaeNascimento, CPF, CPFDocumentacao, Cartao };

// What a check does once the question was answered.
enum class TDepoisVerificacao {
  Nada,
  MostraEncontrado,  // Yes or No: the record's edit is cancelled and the first patient found is shown
};

struct TVerificacaoPaciente {
  TVerificacao Verificacao;
  const char* Caixa;     // the box whose exit runs it
  bool SoNovo;           // only while a new patient is typed
  const char* Pergunta;
  const char* Legenda;   // the found list's caption
  TDepoisVerificacao Depois;
};

extern const std::array<TVerificacaoPaciente, 6> kVerificacoesPaciente;
const TVerificacaoPaciente& Verificacao(TVerificacao v);

// The query of a check over the record `paciente` (`novo` while it is inserted): the patient select
// with fixed conditions and every value bound. Nothing when the record holds no value to look for.
struct TConsultaVerificacao {
  std::string Sql;
  std::vector<data::TParam> Params;
};
std::optional<TConsultaVerificacao> MontaVerificacao(TVerificacao v, const data::TClientDataSet& paciente, bool novo);

// The first word of a name (the whole text when it has no blank).
std::string PrimeiraPalavraNome(const std::string& texto);
// "999.999.999-99" of eleven digits; other texts as they are.
std::string MascaraCPF(const std::string& digitos);

// Validity of the typed documents; an empty box (or the bare CPF mask) passes.
bool CPFValido(const std::string& texto);
bool CNSValido(const std::string& texto);
bool PISValido(const std::string& texto);

// The book, page and term held in a new-standard certificate number longer than 30 characters, after the
// dots, the surrounding blanks and its first dash are removed; nothing for a shorter number.
struct TPartesCertidao {
  std::string Livro, Folha, Termo;
};
std::optional<TPartesCertidao> DivideCertidao(const std::string& numero);

// A telephone of 1 to 7 digits is no number: the column is cleared.
bool TelefoneIncompleto(const std::string& texto);

// The patients the check's query finds for the record (no rows when it has nothing to look for or the
// query fails).
data::TDataPacket LeVerificacao(Tdm& dm, TVerificacao v, const data::TClientDataSet& paciente, bool novo);
// The found list titled `legenda`, shown modally; `destino` as TfrmMostra_Pacientes_Encontrados::Mostra.
void MostraEncontrados(const data::TDataPacket& encontrados, data::TClientDataSet* destino, const std::string& legenda);

// Runs the check when it applies: the query, the question and the found list. Returns the number of
// the first patient found when the check's afterwards is MostraEncontrado and one was found, else 0.
// The found list may import a floating patient into `paciente` while it is edited.
// Failures of the query are ignored.
int64_t ExecutaVerificacao(Tdm& dm, TVerificacao v, data::TClientDataSet& paciente, bool novo);

}  // namespace orv
