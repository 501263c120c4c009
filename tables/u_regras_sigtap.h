// The conversions of the SIGTAP import: codes to the texts stored, CID codes, ages, values in cents,
// and the condensed registration codes derived from a procedure's registration instruments.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/decimal.h"

namespace orv {

// Complexity code (0..4) as stored; empty for any other code.
std::string DescricaoComplexidade(std::string_view Codigo);
// Financing code ("01".."08", 03 excepted) as stored; empty for any other code.
std::string DescricaoFinanciamento(std::string_view Codigo);
// Sex of a procedure: "I", "N" and "A" give "A"; "M" and "F" stay; anything else gives empty.
std::string ConverteSexo(std::string_view Codigo);
// Sex of a CID: "I" and "N" give "A", "M" and "F" stay; any other character keeps the stored value (nullopt).
std::optional<std::string> SexoCID(std::string_view Codigo);
// A CID code as the tables store it: A009 -> A00.9, A00 -> A00. (first three characters and a point).
std::string ConverteCID(std::string_view Codigo);

// A whole number of the package (quantities, days, points); nullopt when blank. data::EConvertError
// when it is no number.
std::optional<int> NumeroSIGTAP(std::string_view Campo);
// An age in months as stored: whole years for 1..9998 months, the value as read otherwise (0, 9999);
// nullopt when blank. data::EConvertError when it is no number.
std::optional<int> IdadeSIGTAP(std::string_view Campo);
// A value in cents as money (150 -> 1.50); blank is 0. data::EConvertError when it is no number.
Decimal ValorCentavos(std::string_view Campo);

// The condensed registration codes of TU_REGISTRO that PR refers to.
struct RegistroCondensado {
  const char* codigo;
  const char* descricao;
};
const std::vector<RegistroCondensado>& RegistrosCondensados();

// One rule deriving PR from PTR: a procedure is selected when, for every group of `exige`, it has one
// of that group's instruments; it has none of `exclui`; and, when `somente` is given, no instrument
// outside it. `codigo` is the code written for each choice of the BPA-C / BPA-I combo box.
struct RegraPR {
  std::vector<std::vector<const char*>> exige;
  std::vector<const char*> exclui;
  std::vector<const char*> somente;
  std::array<const char*, 3> codigo;
};
const std::vector<RegraPR>& RegrasPR();
// The INSERT ... SELECT of each rule for the choice `Condicao` (0 keep the rule, 1 BPA-C, 2 BPA-I).
std::vector<std::string> ComandosPR(int Condicao);

}  // namespace orv
