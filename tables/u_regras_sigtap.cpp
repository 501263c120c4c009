/*
 * Turns text fields of the SIGTAP package into the values to be stored, and builds the SQL that
 * derives PR from PTR. The converters trim their input first; the code lookups answer an unknown
 * code with an empty string or nullopt, while the numeric ones throw EConvertError. ComandosPR
 * turns each rule of RegrasPR into one INSERT whose conditions are subqueries over PTR. The only
 * state is constant tables built on first use.
 */
#include "tables/u_regras_sigtap.h"

#include <charconv>

#include "platform/base/text.h"
#include "platform/data/errors.h"

namespace orv {

std::string DescricaoComplexidade(std::string_view Codigo) {
  static const std::array<const char*, 5> kTextos = {"NAO SE APLICA", "ATENCAO BASICA", "MEDIA", "ALTA",
                                                     "NAO SE APLICA"};
  std::string_view c = TrimView(Codigo);
  // Keeps the index below inside kTextos: "3" reads element 3, "ALTA", while "03" has two
  // characters and gives empty.
  if (c.size() != 1 || c[0] < '0' || c[0] > '4') return "";
  return kTextos[c[0] - '0'];
}

std::string DescricaoFinanciamento(std::string_view Codigo) {
  static const std::array<std::pair<const char*, const char*>, 7> kTextos = {{
      {"01", "ATENCAO BASICA (PAB)"},
      {"02", "ASSISTENCIA FARMACEUTICA"},
      {"04", "FUNDO DE ACOES ESTRATEGICAS E COMPENSACOES (FAEC)"},
      {"05", "INCENTIVO - MAC"},
      {"06", "MEDIA E ALTA COMPLEXIDADE (MAC)"},
      {"07", "VIGILANCIA EM SAUDE"},
      {"08", "GESTAO DO SUS"},
  }};
  std::string_view c = TrimView(Codigo);
  for (const auto& [codigo, texto] : kTextos)
    if (c == codigo) return texto;
  return "";
}

std::string ConverteSexo(std::string_view Codigo) {
  std::string_view c = TrimView(Codigo);
  // "A" is accepted here, whereas SexoCID answers it with nullopt.
  if (c == "I" || c == "N" || c == "A") return "A";
  if (c == "M" || c == "F") return std::string(c);
  return "";
}

std::optional<std::string> SexoCID(std::string_view Codigo) {
  std::string_view c = TrimView(Codigo);
  if (c == "I" || c == "N") return "A";
  if (c == "M" || c == "F") return std::string(c);
  return std::nullopt;
}

std::string ConverteCID(std::string_view Codigo) {
  std::string c = Trim(Codigo);
  // Characters after the fourth are dropped: "A0091" gives "A00.9".
  if (c.size() >= 4) return c.substr(0, 3) + "." + c.substr(3, 1);
  return c.substr(0, 3) + ".";
}

std::optional<int> NumeroSIGTAP(std::string_view Campo) {
  std::string_view c = TrimView(Campo);
  if (c.empty()) return std::nullopt;
  int n = 0;
  auto [fim, erro] = std::from_chars(c.data(), c.data() + c.size(), n);
  // from_chars stops at the first character that is no digit without reporting an error, so "12x"
  // is caught only by the end check. A number too large for int is caught by erro.
  if (erro != std::errc() || fim != c.data() + c.size())
    throw data::EConvertError("'" + std::string(c) + "' não é um número válido");
  return n;
}

std::optional<int> IdadeSIGTAP(std::string_view Campo) {
  std::optional<int> meses = NumeroSIGTAP(Campo);
  // Integer division drops the months left over: 30 gives 2 and 11 gives 0.
  if (meses && *meses > 0 && *meses < 9999) return *meses / 12;
  return meses;
}

Decimal ValorCentavos(std::string_view Campo) {
  std::string_view c = TrimView(Campo);
  if (c.empty()) return Decimal::FromUnscaled(0, 2);
  // Only digits go on to Parse, so a sign, a point or a comma is refused here.
  for (char ch : c)
    if (ch < '0' || ch > '9') throw data::EConvertError("'" + std::string(c) + "' não é um valor válido");
  std::optional<Decimal> centavos = Decimal::Parse(c);
  if (!centavos) throw data::EConvertError("'" + std::string(c) + "' não é um valor válido");
  return centavos->Divide(Decimal::FromInt(100), 2);
}

const std::vector<RegistroCondensado>& RegistrosCondensados() {
  static const std::vector<RegistroCondensado> kRegistros = {
      {"01", "BPA-C"},       {"02", "BPA-I"},          {"03", "BPA-I E APAC"},
      {"04", "APAC"},        {"05", "BPA-C E APAC"},   {"06", "AD"},
      {"07", "AD E BPA-C"},  {"08", "AD E BPA-I"},     {"09", "AD E APAC"},
      {"10", "RESERVADO"},   {"AA", "PSICOSSOCIAL - RAAS"}, {"BB", "BPA-C OU BPA-I"},
      {"CC", "BPA-C OU BPA-I OU AD"}, {"DD", "BPA-C OU BPA-I OU APAC"},
  };
  return kRegistros;
}

// Rules 2 and 3 exclude each other through "07": with 01 and 02 alone a procedure gets BB, with 07
// as well it gets DD. Those are the codes for Condicao 0; choices 1 and 2 write 01 or 02 instead.
const std::vector<RegraPR>& RegrasPR() {
  static const std::vector<RegraPR> kRegras = {
      {{{"08", "09"}}, {}, {}, {"AA", "AA", "AA"}},
      {{{"01"}, {"02"}}, {"07"}, {}, {"BB", "01", "02"}},
      {{{"01"}, {"02"}, {"07"}}, {}, {}, {"DD", "01", "02"}},
      {{{"01"}}, {"06", "07", "02"}, {}, {"01", "01", "01"}},
      {{{"02"}}, {"06", "07", "01"}, {}, {"02", "02", "02"}},
      {{{"02"}, {"06", "07"}}, {"01"}, {}, {"03", "03", "03"}},
      {{{"06", "07"}}, {}, {"04", "06", "07"}, {"04", "04", "04"}},
  };
  return kRegras;
}

namespace {

// "'a', 'b'": the rule's codes are the program's own constants.
std::string Lista(const std::vector<const char*>& codigos) {
  std::string out;
  for (const char* c : codigos) out += (out.empty() ? "'" : ", '") + std::string(c) + "'";
  return out;
}

// Starts with " AND" so that it can be appended to any WHERE already open, and refers to the outer
// alias P.
std::string Tem(const std::vector<const char*>& codigos, bool tem) {
  return std::string(tem ? " AND EXISTS" : " AND NOT EXISTS") +
         " (SELECT 1 FROM PTR X WHERE X.CD_PROCED = P.CD_PROCED AND X.CD_REGISTRO IN (" + Lista(codigos) + "))";
}

}  // namespace

std::vector<std::string> ComandosPR(int Condicao) {
  // Any other choice counts as 0, which keeps the index into the three codes of a rule valid.
  if (Condicao < 0 || Condicao > 2) Condicao = 0;
  std::vector<std::string> comandos;
  for (const RegraPR& r : RegrasPR()) {
    // PTR can hold several rows for one procedure, hence DISTINCT. "1 = 1" lets every condition
    // begin with AND, and a rule without conditions would still be valid SQL.
    std::string sql = "INSERT INTO PR (CD_PROCED, CD_REGISTRO) SELECT DISTINCT P.CD_PROCED, '" +
                      std::string(r.codigo[Condicao]) + "' FROM PTR P WHERE 1 = 1";
    for (const auto& grupo : r.exige) sql += Tem(grupo, true);
    if (!r.exclui.empty()) sql += Tem(r.exclui, false);
    if (!r.somente.empty())
      sql += " AND NOT EXISTS (SELECT 1 FROM PTR X WHERE X.CD_PROCED = P.CD_PROCED AND X.CD_REGISTRO NOT IN (" +
             Lista(r.somente) + "))";
    comandos.push_back(sql);
  }
  return comandos;
}

}  // namespace orv
