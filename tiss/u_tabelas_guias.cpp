/*
 * Holds one settings row per TISS version for the hospitalisation summary and another for the
 * SP/SADT guide, and finds a row by the version's text. Both tables draw on the same shared forms,
 * so a change to one of those constants reaches every row that names it, in both guides. The
 * tables are built on the first call and stay unchanged afterwards, so the pointers the two
 * lookups return remain valid while the program runs.
 */
#include "tiss/u_tabelas_guias.h"

#include "tiss/u_versao_tiss.h"

namespace orv {
namespace {

using G = TGuiaPrincipalTiss;

//                                  conta  aparada nomes  ident  seq    observacao
constexpr TFormaGuiaTiss kF302_00 = {true, false, true, false, false, ""};
constexpr TFormaGuiaTiss kF302_01 = {false, false, true, false, false, "EM BRANCO"};
constexpr TFormaGuiaTiss kF303 = {false, false, true, false, false, ""};
constexpr TFormaGuiaTiss kF303_02 = {false, false, true, false, false, "EM BRANCO"};
constexpr TFormaGuiaTiss kF304 = {false, false, true, false, true, ""};
constexpr TFormaGuiaTiss kF305 = {false, false, true, false, true, "EM BRANCO"};
// The one form with a trimmed card and tipoIdent, and the one without names.
constexpr TFormaGuiaTiss kF401 = {false, true, false, true, true, ""};

// Serves both row types because each has a `versao` member. The match is exact and no neighbouring
// version stands in: "3.05.01" would give nullptr.
template <typename T>
const T* Da(const std::vector<T>& linhas, const TVersaoTiss& versao) {
  for (const T& c : linhas)
    if (c.versao == versao.versao) return &c;
  return nullptr;
}

}  // namespace

const std::vector<TConfigInternacaoTiss>& ConfigsInternacaoTiss() {
  static const std::vector<TConfigInternacaoTiss> kConfigs = {
      {"3.02.00", kF302_00}, {"3.02.01", kF302_01}, {"3.02.02", kF302_00}, {"3.03.01", kF303},
      {"3.03.02", kF303_02}, {"3.03.03", kF303},    {"3.04.00", kF304},    {"3.04.01", kF304},
      {"3.05.00", kF305},    {"4.01.00", kF401},
  };
  return kConfigs;
}

const std::vector<TConfigSpSadtTiss>& ConfigsSpSadtTiss() {
  // The values are positional and most are bool, so a bool inserted in the middle of the struct
  // would shift the later ones without a compile error; change the struct, the column heading and
  // the rows together.
  static const std::vector<TConfigSpSadtTiss> kConfigs = {
      // versao   forma     principal           separado requis fichaDATA caratNum carat02 indFicha emBranco consReg equipeFicha horaZero
      {"3.02.00", kF302_00, G::Nenhuma, false, false, false, true, false, false, false, false, false, true},
      {"3.02.01", kF302_01, G::Conta, false, false, true, true, false, false, true, false, false, true},
      {"3.02.02", kF302_00, G::Nenhuma, false, false, false, true, false, false, false, false, false, true},
      {"3.03.01", kF303, G::ZeroSemTipoAtend, false, false, false, false, true, true, false, false, false, true},
      {"3.03.02", kF303_02, G::Nenhuma, false, true, true, true, false, false, true, false, false, true},
      {"3.03.03", kF303, G::Nenhuma, false, true, false, true, false, false, false, false, true, false},
      {"3.04.00", kF304, G::Nenhuma, false, true, false, true, false, false, false, false, true, false},
      {"3.04.01", kF304, G::Nenhuma, false, true, false, true, false, false, false, false, true, false},
      {"3.05.00", kF305, G::Nenhuma, false, true, true, true, false, false, true, false, true, false},
      {"4.01.00", kF401, G::Nenhuma, true, true, false, true, true, true, false, true, true, false},
  };
  return kConfigs;
}

const TConfigInternacaoTiss* ConfigInternacaoTiss(const TVersaoTiss& versao) {
  return Da(ConfigsInternacaoTiss(), versao);
}

const TConfigSpSadtTiss* ConfigSpSadtTiss(const TVersaoTiss& versao) { return Da(ConfigsSpSadtTiss(), versao); }

}  // namespace orv
