// The production list's cell colours, case by case from the list's rules.
#include <gtest/gtest.h>

#include <map>

#include "outpatient/u_cores_producao.h"

namespace orv {
namespace {

using Valores = std::map<std::string, std::string, std::less<>>;

// One cell: the column painted, the row's filled fields and the background expected. A field left
// out of `valores` is read as empty text.
struct Caso {
  const char* nome;
  const char* campo;
  Valores valores;
  int fundo;
};

// Must stay above `kCasos`: objects at this level are initialised in the order they are written,
// and the table calls Com, which reads this map.
const Valores kProc = {{"CD_PROCED", "0301010064"}};
// Adds the procedure to a case's fields. `insert` leaves an existing key alone, so a case giving
// its own CD_PROCED would keep it.
Valores Com(Valores v) {
  v.insert(kProc.begin(), kProc.end());
  return v;
}

// Several rules come in pairs with and without a procedure, because its absence switches off the
// checks of sex, missing age and CID, while an age below zero stays red. The age limits are
// inclusive: with a maximum of 60, 60 passes and 61 is red.
const Caso kCasos[] = {
    {"sex checked and different", "SEXO", Com({{"FLG_VALIDA_SEXO", "S"}, {"SEXO", "M"}, {"SEXO_VALIDO", "F"}}), cor::kVermelho},
    {"sex checked and equal", "SEXO", Com({{"FLG_VALIDA_SEXO", "S"}, {"SEXO", "F"}, {"SEXO_VALIDO", "F"}}), cor::kInfoTip},
    {"sex not checked", "SEXO", Com({{"FLG_VALIDA_SEXO", "N"}, {"SEXO", "M"}, {"SEXO_VALIDO", "F"}}), cor::kInfoTip},
    {"sex without procedure", "SEXO", {{"FLG_VALIDA_SEXO", "S"}, {"SEXO", "M"}, {"SEXO_VALIDO", "F"}}, cor::kInfoTip},
    {"age missing", "IDADE", Com({}), cor::kAmarelo},
    {"age missing without procedure", "IDADE", {}, cor::kInfoTip},
    {"age below zero without procedure", "IDADE", {{"IDADE", "-1"}}, cor::kVermelho},
    {"age below its minimum", "IDADE", Com({{"IDADE", "4"}, {"FLG_VALIDA_IDADE", "S"}, {"IDADE_MIN", "5"}, {"IDADE_MAX", "60"}}), cor::kVermelho},
    {"age above its maximum", "IDADE", Com({{"IDADE", "61"}, {"FLG_VALIDA_IDADE", "S"}, {"IDADE_MIN", "5"}, {"IDADE_MAX", "60"}}), cor::kVermelho},
    {"age at its limits", "IDADE", Com({{"IDADE", "60"}, {"FLG_VALIDA_IDADE", "S"}, {"IDADE_MIN", "5"}, {"IDADE_MAX", "60"}}), cor::kInfoTip},
    {"age not checked", "IDADE", Com({{"IDADE", "99"}, {"FLG_VALIDA_IDADE", "N"}, {"IDADE_MAX", "60"}}), cor::kInfoTip},
    {"individual without CNS", "CNS", Com({{"FLG_BPA", "I"}}), cor::kVermelho},
    {"individual with CNS", "CNS", Com({{"FLG_BPA", "I"}, {"CNS", "700000000000001"}}), cor::kAzulCeu},
    {"consolidated without CNS", "CNS", Com({{"FLG_BPA", "C"}}), cor::kAzulCeu},
    {"CBO missing", "CD_CBO", {}, cor::kVermelho},
    {"CBO", "CD_CBO", {{"CD_CBO", "225125"}}, cor::kAzulCeu},
    {"CID asked and missing", "CD_CID", Com({{"FLG_EXIGE_CID", "S"}}), cor::kAmarelo},
    {"CID asked and given", "CD_CID", Com({{"FLG_EXIGE_CID", "S"}, {"CD_CID", "J06"}}), cor::kBranco},
    {"CID asked without procedure", "CD_CID", {{"FLG_EXIGE_CID", "S"}}, cor::kBranco},
    {"service asked and missing", "CD_SERVICO", Com({{"FLG_EXIGE_SC", "S"}, {"CD_CLASS", "001"}}), cor::kAmarelo},
    {"class asked and missing", "CD_CLASS", Com({{"FLG_EXIGE_SC", "S"}, {"CD_SERVICO", "125"}}), cor::kAmarelo},
    {"class not asked", "CD_CLASS", Com({{"FLG_EXIGE_SC", "N"}}), cor::kBranco},
    {"date column", "DATA", {}, cor::kVerdeDinheiro},
    {"description of the CBO", "DE_CBO", {}, cor::kCreme},
};

TEST(CoresProducao, CellColours) {
  for (const Caso& c : kCasos) {
    // The colour rule asks for fields by name through this callback. The map's transparent
    // comparator lets `find` take the string_view without building a string.
    const CorCelula r = CorCelulaProducao(c.campo, [&](std::string_view campo) {
      auto i = c.valores.find(campo);
      return i == c.valores.end() ? std::string() : i->second;
    });
    EXPECT_EQ(r.fundo, c.fundo) << c.nome;
    // The text stays black in every case of the table, whatever the background.
    EXPECT_EQ(r.fonte, cor::kPreto) << c.nome;
  }
  // The tick shows alone; a column without a colour of its own keeps the grid's.
  const auto nada = [](std::string_view) { return std::string(); };
  const CorCelula ok = CorCelulaProducao("IMG_OK", nada);
  EXPECT_EQ(ok.fonte, ok.fundo);
  // -1 stands for no colour of its own.
  EXPECT_EQ(CorCelulaProducao("ORIGEM", nada).fundo, -1);
}

}  // namespace
}  // namespace orv
