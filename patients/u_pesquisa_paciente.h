// The patient search's rules: the sixteen criteria (caption, condition, sort key, mask), the name keys,
// the telephone normalisation, and the two-step read of the list (the keys of the matches in name
// order, then the list rows by key) in one read-only transaction.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/sql_connection.h"

namespace orv {

enum TOpcaoPesquisa { opComecando = 0, opContendo = 1 };

// One criterion of the list: its caption in cmbCampo, the list's sort key and the input mask of the
// content box (empty for none).
struct TCriterioPaciente {
  const char* Rotulo;
  const char* Ordem;
  const char* Mascara;
};
inline constexpr int kCriterioMatricula = 5;
inline constexpr int kCriterioProntuario = 9;
inline constexpr int kCriterioTelefone = 15;
extern const std::array<TCriterioPaciente, 16> kCriteriosPaciente;

// The keys query of a search: the text (bound parameters only, giving NMATRICULA and NOME) and its
// values; the rows come in name order when `OrdemNoBanco`, else the reader sorts them. `Conteudo` is the
// content as the search used it (the telephone normalised). `Erro` is a message to show instead of searching.
struct TConsultaPaciente {
  std::string Sql;
  bool OrdemNoBanco = false;
  std::vector<data::TParam> Params;
  std::string Conteudo;
  std::string Erro;
};

// The words of a typed name, split at blanks, carriage returns and tabs, with the particles skipped
// (except the last word, always taken).
std::vector<std::string> PalavrasNome(const std::string& Conteudo);
// The phonetic pattern of criterion 0: "Começando" the key of the whole name; "Contendo" "%" + key of
// each word.
std::string PadraoNome(const std::string& Conteudo, int Opcao);
// "(dd)ddddd-dddd" for eleven digits; empty for a blank content or the bare mask; else the content.
std::string NormalizaTelefone(const std::string& Conteudo);
// The condition `Coluna` matching `Padrao`: STARTING WITH for a plain prefix pattern (the only one an
// index serves when bound), else LIKE. The value goes into `Params` as `Nome`.
std::string CondicaoPadrao(const std::string& Coluna, const std::string& Padrao, const std::string& Nome,
                           std::vector<data::TParam>& Params);

// The keys query of criterion `Criterio` for the content: the active matching patients. A date that is
// no date raises data::EConvertError.
TConsultaPaciente MontaConsultaPaciente(int Criterio, int Opcao, const std::string& Conteudo);

// The list text of the criterion (TCadsocial 9, or 19 for "Prontuário Físico") restricted to a block of
// keys (:K0 .. :Kn-1).
std::string SqlListaPorChaves(int Criterio);
inline constexpr size_t kChavesPorBloco = 200;

// Reads the list of the query: the keys first, then the rows by key, all in one read-only transaction
// (or in the connection's open one). `PrimeiraPagina` gets the first block of rows in name order as soon
// as they are read (the whole list when it is shorter); the whole list is returned.
data::TDataPacket LeListaPacientes(data::TSQLConnection& Conexao, const TConsultaPaciente& Consulta, int Criterio,
                                   int Unidade, const std::function<void(const data::TDataPacket&)>& PrimeiraPagina);

}  // namespace orv
