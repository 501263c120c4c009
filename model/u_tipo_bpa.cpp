/*
 * Decides how a launched procedure is billed by walking one ordered table, where a row holds when
 * its source, register test and condition all hold. Classifica walks the table over plain values
 * and stops at the first row that holds. CasoTipo and CasoRegistro turn the same rows, in the same
 * order, into WHEN branches of a SQL CASE, which also stops at the first true one. Each test
 * therefore exists twice, as a C++ predicate and as a SQL fragment, and the two must change
 * together or the two readings drift apart.
 */
#include "model/u_tipo_bpa.h"

#include <algorithm>

#include "model/u_classe_base.h"

namespace orv::tipo_bpa {
namespace {

// Which registers a row tests: none at all, one of its own, or one of BB/CC/DD.
enum class RegistroTipoBpa { SemPR, R01, R02, R03, Decididos };
// The SemA/ComA and SemB/ComB pairs split one rule by the unit's habilitation, so for a code with
// that rule exactly one of the pair holds.
enum class Condicao { Nenhuma, Prioritaria, SemRegra, Regra0012, Regra0001SemA, Regra0001ComA, Regra0004SemB,
                      Regra0004ComB };
// A row that does not apply to the origin is passed over by Classifica and left out of the
// generated SQL altogether.
enum class Fontes { Todas, SoProdVisa, ExcetoVisa };

struct Linha {
  RegistroTipoBpa registro;
  Condicao condicao;
  const char* tipo;
  Fontes fontes;
};

// The first row that holds decides; none gives no kind.
const Linha kTabela[] = {
    {RegistroTipoBpa::SemPR, Condicao::Nenhuma, "X", Fontes::SoProdVisa},
    {RegistroTipoBpa::R01, Condicao::Nenhuma, "C", Fontes::Todas},
    {RegistroTipoBpa::Decididos, Condicao::Prioritaria, "I", Fontes::Todas},
    {RegistroTipoBpa::Decididos, Condicao::SemRegra, "C", Fontes::Todas},
    {RegistroTipoBpa::Decididos, Condicao::Regra0012, "C", Fontes::Todas},
    {RegistroTipoBpa::Decididos, Condicao::Regra0001SemA, "C", Fontes::Todas},
    {RegistroTipoBpa::R02, Condicao::Nenhuma, "I", Fontes::Todas},
    {RegistroTipoBpa::Decididos, Condicao::Regra0001ComA, "I", Fontes::Todas},
    {RegistroTipoBpa::Decididos, Condicao::Regra0004SemB, "C", Fontes::ExcetoVisa},
    {RegistroTipoBpa::Decididos, Condicao::Regra0004ComB, "I", Fontes::ExcetoVisa},
    {RegistroTipoBpa::R03, Condicao::Nenhuma, "I", Fontes::Todas},
};

bool Aplica(Fontes fontes, Origem origem) {
  switch (fontes) {
    case Fontes::Todas: return true;
    case Fontes::SoProdVisa: return origem == Origem::PROD || origem == Origem::VISA;
    case Fontes::ExcetoVisa: return origem != Origem::VISA;
  }
  return false;
}

// SemPR and Decididos have no single code and give an empty string, so callers handle those two
// before using the result.
const char* Proprio(RegistroTipoBpa r) {
  switch (r) {
    case RegistroTipoBpa::R01: return "01";
    case RegistroTipoBpa::R02: return "02";
    case RegistroTipoBpa::R03: return "03";
    default: return "";
  }
}

bool Tem(const std::vector<std::string>& lista, const std::string& valor) {
  return std::find(lista.begin(), lista.end(), valor) != lista.end();
}

// The same three codes are spelled out in kDecididosTipoBpa for the SQL side; a change here needs
// the same change there.
bool EhDecidido(const std::string& r) { return r == "BB" || r == "CC" || r == "DD"; }

bool RegistroVale(RegistroTipoBpa r, const Dados& d) {
  switch (r) {
    case RegistroTipoBpa::SemPR: return d.registros.empty();
    case RegistroTipoBpa::Decididos: return std::any_of(d.registros.begin(), d.registros.end(), EhDecidido);
    default: return Tem(d.registros, Proprio(r));
  }
}

bool CondicaoVale(Condicao c, const Dados& d) {
  switch (c) {
    case Condicao::Nenhuma: return true;
    case Condicao::Prioritaria: return d.prioritaria;
    case Condicao::SemRegra: return d.regras.empty();
    case Condicao::Regra0012: return Tem(d.regras, "0012");
    case Condicao::Regra0001SemA: return Tem(d.regras, "0001") && !d.habilitacao_a;
    case Condicao::Regra0001ComA: return Tem(d.regras, "0001") && d.habilitacao_a;
    case Condicao::Regra0004SemB: return Tem(d.regras, "0004") && !d.habilitacao_b;
    case Condicao::Regra0004ComB: return Tem(d.regras, "0004") && d.habilitacao_b;
  }
  return false;
}

// Compares as text, and an empty `r` means nothing found yet. From "DD", "01", "BB" it gives "BB"
// with `so_decididos` and "01" without; with no match it gives an empty string.
std::string Menor(const std::vector<std::string>& registros, bool so_decididos) {
  std::string r;
  for (const auto& x : registros)
    if ((!so_decididos || EhDecidido(x)) && (r.empty() || x < r)) r = x;
  return r;
}

// --- SQL ---

std::string Pr(const std::string& x, const std::string& mais) {
  // `x` is pasted inside the subquery, so it must not use the alias PRK itself, or it would bind
  // to the inner table. The same holds for PGK, HK and UK below.
  return "EXISTS (SELECT 1 FROM PR PRK WHERE PRK.CD_PROCED = " + x + mais + ")";
}
std::string Preg(const std::string& x, const char* regra) {
  return "EXISTS (SELECT 1 FROM PREG PGK WHERE PGK.CD_PROCED = " + x + " AND PGK.CD_REGRA = '" + regra + "')";
}
std::string Habilitacao(const std::string& u, const char* teste) {
  return "EXISTS (SELECT 1 FROM CADUNI_HABILITACAO HK WHERE HK.CD_UNIDADE = " + u + " AND " + teste + ")";
}
const char* const kHabA = "HK.CD_HABILITACAO IN ('0403', '0404', '0405')";
// The parentheses matter: Habilitacao puts this after an AND, and without them the second LIKE
// would match habilitations of other units.
const char* const kHabB = "(HK.CD_HABILITACAO LIKE '02%' OR HK.CD_HABILITACAO LIKE '03%')";
const char* const kDecididosTipoBpa = " AND PRK.CD_REGISTRO IN ('BB', 'CC', 'DD')";

std::string RegistroSql(RegistroTipoBpa r, const std::string& x) {
  switch (r) {
    case RegistroTipoBpa::SemPR: return "NOT " + Pr(x, "");
    case RegistroTipoBpa::Decididos: return Pr(x, kDecididosTipoBpa);
    default: return Pr(x, std::string(" AND PRK.CD_REGISTRO = '") + Proprio(r) + "'");
  }
}

// An empty result means no condition, which tells Quando to leave out the AND.
std::string CondicaoSql(Condicao c, const std::string& x, const std::string& u) {
  switch (c) {
    case Condicao::Nenhuma: return "";
    case Condicao::Prioritaria:
      return "EXISTS (SELECT 1 FROM CADUNI UK WHERE UK.CD_UNIDADE = " + u + " AND UK.FLG_PRIORIDADE_BPI = 'S')";
    case Condicao::SemRegra: return "NOT EXISTS (SELECT 1 FROM PREG PGK WHERE PGK.CD_PROCED = " + x + ")";
    case Condicao::Regra0012: return Preg(x, "0012");
    case Condicao::Regra0001SemA: return Preg(x, "0001") + " AND NOT " + Habilitacao(u, kHabA);
    case Condicao::Regra0001ComA: return Preg(x, "0001") + " AND " + Habilitacao(u, kHabA);
    case Condicao::Regra0004SemB: return Preg(x, "0004") + " AND NOT " + Habilitacao(u, kHabB);
    case Condicao::Regra0004ComB: return Preg(x, "0004") + " AND " + Habilitacao(u, kHabB);
  }
  return "";
}

// Ends at THEN, so the caller must append the branch's value right after it.
std::string Quando(const Linha& l, const std::string& x, const std::string& u) {
  std::string c = CondicaoSql(l.condicao, x, u);
  return " WHEN " + RegistroSql(l.registro, x) + (c.empty() ? "" : " AND " + c) + " THEN ";
}

std::string MenorSql(const std::string& x, const std::string& mais) {
  return "(SELECT MIN(PRK.CD_REGISTRO) FROM PR PRK WHERE PRK.CD_PROCED = " + x + mais + ")";
}

}  // namespace

Resultado Classifica(const Dados& dados, Origem origem) {
  for (const Linha& l : kTabela) {
    // Order decides here. With registers "02" and "CC", rule "0001" and no priority, a unit
    // lacking habilitation A stops at Regra0001SemA and gets "C" with "CC"; a unit having it
    // passes that row and stops at R02, giving "I" with "02".
    if (!Aplica(l.fontes, origem) || !RegistroVale(l.registro, dados) || !CondicaoVale(l.condicao, dados)) continue;
    const std::string registro = l.registro == RegistroTipoBpa::Decididos ? Menor(dados.registros, true)
                                 : l.registro == RegistroTipoBpa::SemPR   ? std::string()
                                                                          : std::string(Proprio(l.registro));
    return {l.tipo, registro};
  }
  // A code can have registers and still no kind: "BB" with only rule "0004" from VISA, in a unit
  // without priority, gives an empty kind beside "BB".
  return {"", Menor(dados.registros, false)};
}

std::string CasoTipo(const std::string& codigo, const std::string& unidade, Origem origem) {
  std::string s = "CASE";
  for (const Linha& l : kTabela)
    if (Aplica(l.fontes, origem)) s += Quando(l, codigo, unidade) + LiteralVarchar(l.tipo, 1);
  // The cast gives the null the same type as the other branches.
  return s + " ELSE CAST(NULL AS VARCHAR(1)) END";
}

std::string CasoRegistro(const std::string& codigo, const std::string& unidade, Origem origem) {
  std::string s = "CAST(CASE";
  for (const Linha& l : kTabela) {
    // The SemPR row can be skipped because a code without registers fails every other register
    // test and reaches the ELSE, where MIN over no rows is null.
    if (!Aplica(l.fontes, origem) || l.registro == RegistroTipoBpa::SemPR) continue;
    s += Quando(l, codigo, unidade) + (l.registro == RegistroTipoBpa::Decididos
                                           ? MenorSql(codigo, kDecididosTipoBpa)
                                           : std::string("'") + Proprio(l.registro) + "'");
  }
  return s + " ELSE " + MenorSql(codigo, "") + " END AS VARCHAR(2))";
}

}  // namespace orv::tipo_bpa
