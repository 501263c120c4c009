// The BPA kind of a launched procedure: consolidated ("C"), individual ("I"), no register ("X") or
// none, from one ordered table read two ways: over plain values, and as one SQL CASE that the
// bulletins and the production list share, so the closing bills a line where the list shows it.
#pragma once

#include <string>
#include <vector>

namespace orv::tipo_bpa {

// The list's sources: "FA", "FA*", "PROD", "SADT", "VISA".
enum class Origem { FA, FAProducao, PROD, SADT, VISA };

// The billed code's registers (PR.CD_REGISTRO) and rules (PREG.CD_REGRA), and the unit's data.
struct Dados {
  std::vector<std::string> registros;
  std::vector<std::string> regras;
  bool prioritaria = false;    // CADUNI.FLG_PRIORIDADE_BPI = 'S'
  bool habilitacao_a = false;  // a habilitation 0403, 0404 or 0405
  bool habilitacao_b = false;  // a habilitation beginning 02 or 03
};

struct Resultado {
  std::string tipo;      // "C", "I", "X" or ""
  std::string registro;  // the register shown beside it (" TR"): the one that decided, else the lowest
};

Resultado Classifica(const Dados& dados, Origem origem);
inline std::string TipoBpa(const Dados& dados, Origem origem) { return Classifica(dados, origem).tipo; }

// The same table as SQL over the code expression `codigo` and the unit expression `unidade`: the
// kind typed VARCHAR(1), null for none; and the register shown beside it, VARCHAR(2).
std::string CasoTipo(const std::string& codigo, const std::string& unidade, Origem origem);
std::string CasoRegistro(const std::string& codigo, const std::string& unidade, Origem origem);

}  // namespace orv::tipo_bpa
