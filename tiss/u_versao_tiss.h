// The ten TISS versions the batch form offers, each a row of data: what its messages declare, which
// schema validates them, whose element tree the guides follow and which passes a lot runs through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {

// The guide kinds, one pass of a lot each, in the order a lot runs them.
enum class TTipoPasso { Internacao, SpSadt, Consulta, Honorarios };

// Which selected accounts a pass takes.
enum class TCandidatoPasso {
  ComInternacao,        // ID_INTERNACAO not blank
  TodasSelecionadas,    // every selected account
  SemInternacao,        // ID_INTERNACAO blank: an admission's launches go in its summary alone
  FichaServicoOuSadt,   // (NFICHA set and Faturar_FA_Servico) or NSADT set
  FichaConsulta,        // NFICHA set and not Faturar_FA_Servico
};

struct TPassoTiss {
  TTipoPasso tipo;
  std::string sufixo;          // of the file name, before the 3.03.01 total and ".XML"
  TCandidatoPasso candidato;
  std::string progresso;       // wait-mask text
  std::string elemento_guia;   // guiasTISS child
};

struct TVersaoTiss {
  int indice;                  // cbTiss item index
  std::string legenda;         // "V3.02.00"
  std::string versao;          // "3.02.00"
  std::string elemento_versao; // versaoPadrao or Padrao
  std::string esquema;         // root schema file, as xsi:schemaLocation names it
  std::string arvore;          // the version whose element tree the guides follow
  std::vector<TPassoTiss> passos;
  bool total_no_nome;          // the pass total follows the suffix in the file name (3.03.01)
  int maximo_guias;            // maxOccurs of guiasTISS/*
  std::string assinatura;      // the signature schema the version's files include
};

inline constexpr std::string_view kNamespaceTiss = "http://www.ans.gov.br/padroes/tiss/schemas";
inline constexpr std::string_view kNamespaceXsi = "http://www.w3.org/2001/XMLSchema-instance";
// The version a stored preference outside the table opens with.
inline constexpr int kVersaoTissPadrao = 7;

// The ten rows, by item index.
const std::vector<TVersaoTiss>& VersoesTiss();
// The row of `indice`; nullptr outside 0..9.
const TVersaoTiss* VersaoTiss(int indice);
// The row whose version text is `versao` ("4.01.00"); nullptr when none.
const TVersaoTiss* VersaoTissPorTexto(std::string_view versao);
// The progress text of a pass kind.
const std::string& TextoProgresso(TTipoPasso tipo);

}  // namespace orv
