/*
 * Picks the background and text colour of one grid cell from the column's name and the line's
 * other values, read through the valor callback; no state is kept between calls. CorCelulaRaas
 * settles its own columns first and passes the rest to CorCelulaProducao, which applies its checks
 * and then falls back on the fixed backgrounds. The first rule that matches the column decides.
 */
#include "outpatient/u_cores_producao.h"

#include <optional>

#include "platform/base/text.h"

namespace orv {
namespace {

namespace cores_producao {
// The whole text must be a number: in "12a" the reading stops after 2 of 3 characters, which gives
// no value. stol throws for text without a number and for overflow, and both end as no value too.
std::optional<long> Numero(const std::string& texto) {
  const std::string t = Trim(texto);
  if (t.empty()) return std::nullopt;
  try {
    size_t fim = 0;
    const long n = std::stol(t, &fim);
    if (fim == t.size()) return n;
  } catch (const std::exception&) {
  }
  return std::nullopt;
}
}  // namespace cores_producao

// The fixed backgrounds of the columns, by field.
int Fundo(std::string_view campo) {
  struct Fixo {
    std::string_view campo;
    int fundo;
  };
  static const Fixo kFixos[] = {
      {"TIPO", cor::kCinzaBotao},      {"IMG_OK", cor::kCinzaBotao},         {"FLG_OK", cor::kCinzaBotao},
      {"CODIGO", cor::kCinzaBotao},    {"DATA", cor::kVerdeDinheiro},        {"NOME", cor::kInfoTip},
      {"SEXO", cor::kInfoTip},         {"IDADE", cor::kInfoTip},             {"NCARTAO", cor::kInfoTip},
      {"MEDICO", cor::kAzulCeu},       {"CNS", cor::kAzulCeu},               {"CD_CBO", cor::kAzulCeu},
      {"CD_PROCED", cor::kInfoTip},    {"CD_BPA", cor::kInfoTip},            {"FLG_BPA_ORIGINAL", cor::kInfoTip},
      {"FLG_BPA", cor::kInfoTip},      {"DE_PROCED", cor::kCinzaBotao},      {"IMG_VALIDA_SEXO", cor::kCreme},
      {"IMG_VALIDA_IDADE", cor::kCinza}, {"IMG_EXIGE_CID", cor::kCreme},     {"IMG_EXIGE_SC", cor::kCinza},
      {"DE_CBO", cor::kCreme},
  };
  for (const Fixo& f : kFixos)
    if (f.campo == campo) return f.fundo;
  // Tells CorCelulaProducao to leave the cell in the grid's own colours.
  return -1;
}

}  // namespace

CorCelula CorCelulaProducao(std::string_view campo, const ValorDaLinha& valor) {
  // Without a procedure the checks on sex, age limits, card, CID and service do not apply; an
  // empty CD_CBO and a negative age turn red all the same.
  const bool procedimento = !Trim(valor("CD_PROCED")).empty();
  auto sim = [&](std::string_view c) { return valor(c) == "S"; };
  auto vazio = [&](std::string_view c) { return Trim(valor(c)).empty(); };
  auto pinta = [](int fundo) { return CorCelula{fundo, cor::kPreto}; };
  // The tick shows alone: the text takes the background's colour.
  if (campo == "FLG_OK" || campo == "IMG_OK") return {cor::kCinzaBotao, cor::kCinzaBotao};
  // The texts are compared as they stand, so an empty SEXO also differs from "F" and turns red.
  if (campo == "SEXO")
    return pinta(procedimento && sim("FLG_VALIDA_SEXO") && valor("SEXO") != valor("SEXO_VALIDO") ? cor::kVermelho
                                                                                                  : cor::kInfoTip);
  if (campo == "IDADE") {
    const auto idade = cores_producao::Numero(valor("IDADE"));
    // A missing or unreadable age leaves here when there is a procedure, so the tests below work
    // on a real number.
    if (procedimento && !idade) return pinta(cor::kAmarelo);
    if (idade && *idade < 0) return pinta(cor::kVermelho);
    if (procedimento && idade && sim("FLG_VALIDA_IDADE")) {
      const auto minimo = cores_producao::Numero(valor("IDADE_MIN")), maximo = cores_producao::Numero(valor("IDADE_MAX"));
      // Both limits are inclusive and a missing one does not bind: with 12 and 49, ages 12 and 49
      // pass and 50 is red.
      if ((minimo && *idade < *minimo) || (maximo && *idade > *maximo)) return pinta(cor::kVermelho);
    }
    return pinta(cor::kInfoTip);
  }
  // The card is asked for on "I" lines alone; a line with another FLG_BPA keeps the column's blue.
  if (campo == "CNS") return pinta(procedimento && valor("FLG_BPA") == "I" && vazio("CNS") ? cor::kVermelho : cor::kAzulCeu);
  if (campo == "CD_CBO") return pinta(vazio("CD_CBO") ? cor::kVermelho : cor::kAzulCeu);
  if (campo == "CD_CID") return pinta(procedimento && sim("FLG_EXIGE_CID") && vazio("CD_CID") ? cor::kAmarelo : cor::kBranco);
  if (campo == "CD_SERVICO" || campo == "CD_CLASS")
    return pinta(procedimento && sim("FLG_EXIGE_SC") && vazio(campo) ? cor::kAmarelo : cor::kBranco);
  const int fundo = Fundo(campo);
  return fundo < 0 ? CorCelula{} : pinta(fundo);
}

// The columns named here must be tested before the call at the end, or DE_PROCED, CNS and CD_CBO
// would take the production list's colours.
CorCelula CorCelulaRaas(std::string_view campo, const ValorDaLinha& valor) {
  const bool procedimento = !Trim(valor("CD_PROCED")).empty();
  auto falta = [&](std::string_view c) { return procedimento && Trim(valor(c)).empty(); };
  auto pinta = [](int fundo) { return CorCelula{fundo, cor::kPreto}; };
  if (campo == "DT_ADMISSAO_RAAS" || campo == "CD_ORIGEM_RAAS")
    return pinta(falta(campo) ? cor::kVermelho : cor::kInfoTip);
  if (campo == "FLG_LOCAL_RAAS") return pinta(falta(campo) ? cor::kVermelho : cor::kAzulCeu);
  if (campo == "CNS") return pinta(falta("CNS") ? cor::kAmarelo : cor::kAzulCeu);
  if (campo == "CD_CBO") return pinta(Trim(valor("CD_CBO")).empty() ? cor::kAmarelo : cor::kAzulCeu);
  if (campo == "CD_REGISTRO") return pinta(cor::kInfoTip);
  if (campo == "DE_PROCED" || campo == "FLG_VALIDA_IDADE" || campo == "FLG_EXIGE_SC") return pinta(cor::kCinza);
  if (campo == "FLG_VALIDA_SEXO" || campo == "FLG_EXIGE_CID") return pinta(cor::kCreme);
  return CorCelulaProducao(campo, valor);
}

}  // namespace orv
