// The cell colours of the production lists: each column's own background, and the cells that show a
// line the closing or the SIGTAP checks would refuse (red) or that lack a value they ask for (yellow).
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace orv {

// Delphi colours, blue in the high byte.
namespace cor {
constexpr int kInfoTip = 0xE1FFFF;      // #FFFFE1
constexpr int kAzulCeu = 0xF0CAA6;      // #A6CAF0
constexpr int kAmarelo = 0x00FFFF;      // #FFFF00
constexpr int kVermelho = 0x0000FF;     // #FF0000
constexpr int kBranco = 0xFFFFFF;
constexpr int kCinzaBotao = 0xF0F0F0;   // button face
constexpr int kCinza = 0xC0C0C0;
constexpr int kVerdeDinheiro = 0xC0DCC0;  // #C0DCC0
constexpr int kCreme = 0xF0FBFF;        // #FFFBF0
constexpr int kPreto = 0x000000;
}  // namespace cor

struct CorCelula {
  int fundo = -1;  // -1: the grid's own
  int fonte = -1;
};

// The value of a field of the line ("" for null).
using ValorDaLinha = std::function<std::string(std::string_view campo)>;

// The colours of the cell of column `campo` (its field name: "FLG_OK", "SEXO", "IDADE", "CNS", "CD_CBO",
// "CD_CID", "CD_SERVICO", "CD_CLASS", or another column of the list).
CorCelula CorCelulaProducao(std::string_view campo, const ValorDaLinha& valor);

// The psychosocial list's: the production list's, with its own columns and the psychosocial data a
// line with a procedure lacks in red; an empty professional card is yellow here.
CorCelula CorCelulaRaas(std::string_view campo, const ValorDaLinha& valor);

}  // namespace orv
