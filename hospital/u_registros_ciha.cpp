/*
 * Fixed-width CIHA records are described here as tables of fields, with a start, a width and,
 * where a column cannot be copied as it is, a rule function. The rules receive a
 * ContextoIndividual, which may be an admission, a sheet or a SADT, and choose the column or fixed
 * value that fits its origin. The layouts are built once, on first use, and handed out by
 * reference. TTotais sums quantities by key into Total rows, which the two consolidated layouts
 * read by column name through Total::Coluna.
 */
#include "hospital/u_registros_ciha.h"

#include <algorithm>

#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"

namespace orv::ciha {

namespace {

using T = TipoSaida;
using V = data::Variant;
using CampoI = CampoSaida<ContextoIndividual>;
using CampoT = CampoSaida<Total>;

bool Internacao(const ContextoIndividual& c) { return c.Fonte == Origem::Internacao; }

// The date as DDMMYYYY, or DD/MM/YYYY with `barras`; empty for none.
std::string DataTexto(const V& v, bool barras) {
  // Takes a date, a date with time or a text. For 5 March 2024 it gives "05032024", or
  // "05/03/2024" with bars.
  if (v.IsNull()) return "";
  Date d;
  if (v.kind() == V::Kind::Date)
    d = v.AsDate();
  else if (v.kind() == V::Kind::DateTime)
    d = v.AsDateTime().date;
  else {
    std::optional<Date> lida = Date::ParseBR(Trim(v.AsString()));
    // Text that is no date is passed through trimmed rather than dropped.
    if (!lida) return Trim(v.AsString());
    d = *lida;
  }
  const std::string s = barras ? "/" : "";
  return ComZeros(d.Day(), 2) + s + ComZeros(d.Month(), 2) + s + ComZeros(d.Year(), 4);
}

// The text without its first occurrence of `c`.
std::string SemPrimeiro(std::string texto, char c) {
  size_t p = texto.find(c);
  if (p != std::string::npos) texto.erase(p, 1);
  return texto;
}

// Null, blank and non-numeric text count as 0, so the sums below need no checks of their own.
int64_t Inteiro(const V& v) {
  if (v.IsNull()) return 0;
  if (v.kind() == V::Kind::String) {
    std::string t = Trim(v.StringRef());
    return t.empty() ? 0 : TryStrToInt(t).value_or(0);
  }
  return v.AsInt64();
}

// Decides for CnpjConvenio and Carteira1 whether the insurer's CNPJ and the card number are
// written or left blank.
bool TipoComCnpj(const ContextoIndividual& c) {
  std::string t = Trim(c.Texto("TIPO_CIH"));
  return t == "1" || t == "6" || t == "9";
}

// --- Values shared by the individualised records ---

V MesAnoMes(const ContextoIndividual& c) {
  // "03/2024" becomes "202403". Only the length is tested, not the digits; a shorter text goes out
  // trimmed.
  std::string a = c.Texto("APRESENTACAO");
  return V(a.size() >= 7 ? a.substr(3, 4) + a.substr(0, 2) : Trim(a));
}
V MesSemBarra(const ContextoIndividual& c) { return V(SemPrimeiro(c.Texto("APRESENTACAO"), '/')); }
// Admissions have separate entry and exit columns; the other origins have only DATA, which Entrada
// and Saida both return.
V Entrada(const ContextoIndividual& c, bool barras) {
  return V(DataTexto(c.Coluna(Internacao(c) ? "DT_INTERNA" : "DATA"), barras));
}
V Saida(const ContextoIndividual& c, bool barras) {
  return V(DataTexto(c.Coluna(Internacao(c) ? "DT_SAIDA" : "DATA"), barras));
}
// Fixes the `barras` argument, because a layout field holds a function of the context alone.
V EntradaI(const ContextoIndividual& c) { return Entrada(c, false); }
V SaidaI(const ContextoIndividual& c) { return Saida(c, false); }
V Entrada1(const ContextoIndividual& c) { return Entrada(c, true); }
V Saida1(const ContextoIndividual& c) { return Saida(c, true); }
V Nascimento(const ContextoIndividual& c) { return V(DataTexto(c.Coluna("DATANASCIMENTO"), false)); }
V Nascimento1(const ContextoIndividual& c) { return V(DataTexto(c.Coluna("DATANASCIMENTO"), true)); }
V Carater(const ContextoIndividual& c) { return V(std::string(Internacao(c) ? "02" : "01")); }
// Only admissions have a CD_COBRANCA column to read; the other origins always send "18".
V Cobranca(const ContextoIndividual& c) { return Internacao(c) ? c.Coluna("CD_COBRANCA") : V("18"); }
V Cid(const ContextoIndividual& c) {
  // Without its dot a code such as "J18.9" becomes "J189" and fits the four positions of the
  // field.
  return V(SemPrimeiro(c.Texto(Internacao(c) ? "CD_CID_PRINC" : "CD_CID"), '.'));
}
V CidSecundario(const ContextoIndividual& c) {
  return V(Internacao(c) ? SemPrimeiro(c.Texto("CD_CID_SEC"), '.') : std::string());
}
V CnpjConvenio(const ContextoIndividual& c) { return TipoComCnpj(c) ? c.Coluna("CNPJ") : V(""); }
V CnpjConsorcio(const ContextoIndividual& c) {
  return Trim(c.Texto("TIPO_CIH")) == "13" ? c.Coluna("CNPJ") : V("");
}
// A blank card number becomes 30 zeros, the full width of the field in registro I.
V CarteiraOuZeros(const ContextoIndividual& c) {
  std::string t = Trim(c.Texto("CONV_CARTEIRA"));
  return V(t.empty() ? std::string(30, '0') : t);
}
// Unlike CarteiraOuZeros, this leaves the field empty when the type calls for no card number.
V Carteira1(const ContextoIndividual& c) { return TipoComCnpj(c) ? c.Coluna("CONV_CARTEIRA") : V(""); }
V Obito(const ContextoIndividual& c) { return Internacao(c) ? c.Coluna("NRO_DECL_OBITO") : V(""); }
// The same treatment for the guide number, with 20 zeros for its 20 positions.
V GuiaOuZeros(const ContextoIndividual& c) {
  std::string t = Trim(c.Texto("CD_GUIA_SOLICITACAO"));
  return V(t.empty() ? std::string(20, '0') : t);
}
// The digits of the house number; more than five keep the first five, told once per attendance.
V NumeroCasa(const ContextoIndividual& c) {
  std::string n = SomenteNumeros(c.Texto("NUMERO"));
  if (n.empty()) return V(std::string("0"));
  // "1234-56" has the digits "123456", six of them, and is written as "12345". A number without
  // digits was already returned as "0".
  if (n.size() > 5) {
    const std::string aviso = DonoIndividual(c) + ": NUMERO com " + std::to_string(n.size()) +
                              " posições, o campo tem 5; gravadas as 5 primeiras.";
    if (c.Avisos && std::find(c.Avisos->begin(), c.Avisos->end(), aviso) == c.Avisos->end())
      c.Avisos->push_back(aviso);
    n.resize(5);
  }
  return V(n);
}
// A CEP longer than its field is contact data: cut to 8 digits and told once per attendance.
V CepPaciente(const ContextoIndividual& c) {
  // Hyphens and dots go before the length is measured, so "12345-678" counts as 8 digits and is
  // not cut.
  std::string n = SomenteNumeros(c.Texto("CEP"));
  if (n.size() > 8) {
    const std::string cortado = n.substr(0, 8);
    const std::string aviso = AvisoCorteCadastro(DonoIndividual(c), "CEP", 8, n, cortado);
    if (c.Avisos && std::find(c.Avisos->begin(), c.Avisos->end(), aviso) == c.Avisos->end())
      c.Avisos->push_back(aviso);
    n = cortado;
  }
  return V(n);
}
// Live births plus stillbirths, so 2 and 1 give 3. The int64_t{0} gives both branches the same
// type as Inteiro.
V Nascidos(const ContextoIndividual& c) {
  return V(Internacao(c) ? Inteiro(c.Coluna("NRO_VIVOS")) + Inteiro(c.Coluna("NRO_MORTOS")) : int64_t{0});
}
V DiasUti(const ContextoIndividual& c) {
  return V(Internacao(c) ? Inteiro(c.Coluna("MES_ANT_UTI")) + Inteiro(c.Coluna("MES_INI_UTI")) +
                               Inteiro(c.Coluna("MES_ALTA_UTI"))
                         : int64_t{0});
}
// The number is a template parameter so that each declaration has its own plain function for the
// layout tables. N = 1 reads the column without a suffix, N = 3 reads NRO_DECL_NASCTO3.
template <int N>
V Declaracao(const ContextoIndividual& c) {
  static const std::string coluna = N == 1 ? "NRO_DECL_NASCTO" : "NRO_DECL_NASCTO" + std::to_string(N);
  return Internacao(c) ? c.Coluna(coluna) : V("");
}

// Runs parallel to kRegrasDeclaracao: the layouts take name and rule with the same index, so both
// must keep the same order and length.
const char* const kDeclaracoes[] = {"NRO_DECL_NASCTO", "NRO_DECL_NASCTO2", "NRO_DECL_NASCTO3", "NRO_DECL_NASCTO4",
                                    "NRO_DECL_NASCTO5"};
V (*const kRegrasDeclaracao[])(const ContextoIndividual&) = {&Declaracao<1>, &Declaracao<2>, &Declaracao<3>,
                                                             &Declaracao<4>, &Declaracao<5>};

// This and kUti name fields calculated from several columns; the values come from Nascidos and
// DiasUti, not from a lookup by this text.
const char* const kBirths = "NRO_VIVOS + NRO_MORTOS";
const char* const kUti = "MES_ANT_UTI + MES_INI_UTI + MES_ALTA_UTI";

}  // namespace

std::string ContextoIndividual::Texto(std::string_view nome) const { return Coluna(nome).AsString(); }

// Identifies the attendance in notices. Sadt leaves the switch for the final return, which also
// gives the function a result on every path.
std::string DonoIndividual(const ContextoIndividual& c) {
  switch (c.Fonte) {
    case Origem::Internacao: return "Internação " + Trim(c.Texto("CD_INTERNACAO"));
    case Origem::Ficha:
      return "Ficha de atendimento " + Trim(c.Texto("NFICHA")) + " (CNES " + Trim(c.Texto("CNES")) + ")";
    case Origem::Sadt: break;
  }
  return "SADT " + Trim(c.Texto("NFICHA")) + " (CNES " + Trim(c.Texto("CNES")) + ")";
}

// Lets the layouts address a Total by column name as they do a query row. An unknown name gives
// null, so a new field in a Total layout needs a line here.
data::Variant Total::Coluna(std::string_view nome) const {
  if (nome == "CNES") return V(CNES);
  if (nome == "APRESENTACAO") return V(APRESENTACAO);
  if (nome == "CD_PROCED") return V(CD_PROCED);
  if (nome == "REGISTRO_ANS") return V(REGISTRO_ANS);
  if (nome == "TIPO_CIH") return V(TIPO_CIH);
  if (nome == "QUANTIDADE") return V(QUANTIDADE);
  if (nome == "MES") return V(Mes);
  return V::Null();
}

std::string DonoTotal(const Total& t) { return "Procedimento " + Trim(t.CD_PROCED) + " (tipo " + Trim(t.TIPO_CIH) + ")"; }

// Positions start at 1 and leave no gaps: a field's start plus its width is the next one's start,
// and the last ends at 609, the record length. Changing a width means moving everything after it.
const LayoutSaida<ContextoIndividual>& RegistroI() {
  static const LayoutSaida<ContextoIndividual> layout = [] {
    LayoutSaida<ContextoIndividual> l{"registro I", 609, {}};
    l.Campos = {
        {"APRESENTACAO", 1, 6, T::Texto, ' ', false, &MesAnoMes},
        {"CNES", 7, 7, T::Texto, '0', true},
        {"TIPO", 14, 1, T::Constante, ' ', false, nullptr, "I"},
        {"CD_PROCED", 15, 10, T::Texto, ' ', false},
        {"QUANTIDADE", 25, 6, T::Constante, ' ', false, nullptr, "000001"},
        {"TIPO_CIH", 31, 2, T::Texto, '0', true},
        {"REGISTRO_ANS", 33, 6, T::Texto, '0', false},
        {"DT_INTERNA", 39, 8, T::Texto, ' ', false, &EntradaI},
        {"DT_SAIDA", 47, 8, T::Texto, ' ', false, &SaidaI},
        {"CARATER", 55, 2, T::Texto, ' ', false, &Carater},
        {"CD_COBRANCA", 57, 2, T::Texto, ' ', false, &Cobranca},
        {"ZEROS", 59, 2, T::Constante, ' ', false, nullptr, "00"},
        {"CD_CID_PRINC", 61, 4, T::Texto, ' ', false, &Cid},
        {"CD_CID_SEC", 65, 4, T::Texto, ' ', false, &CidSecundario},
        {"CNPJ", 69, 14, T::Digitos, '0', false, &CnpjConvenio},
        {"CNPJ_CONSORCIO", 83, 14, T::Digitos, '0', false, &CnpjConsorcio},
        {"CONV_CARTEIRA", 97, 30, T::Texto, ' ', false, &CarteiraOuZeros},
        {"NRO_DECL_OBITO", 127, 32, T::Texto, ' ', false, &Obito},
        {"CD_GUIA_SOLICITACAO", 159, 20, T::Texto, ' ', false, &GuiaOuZeros},
        {"NMATRICULA", 179, 12, T::Texto, '0', true},
        {"NCARTAO", 191, 15, T::Digitos, '0', false},
        {"NOME", 206, 70, T::Texto, ' ', false, nullptr, nullptr, true},
        {"DATANASCIMENTO", 276, 8, T::Texto, ' ', false, &Nascimento},
        {"SEXO", 284, 1, T::Texto, ' ', false},
        {"ENDERECO", 285, 25, T::Texto, ' ', false, nullptr, nullptr, true},
        {"NUMERO", 310, 5, T::Texto, ' ', false, &NumeroCasa},
        {"COMPLEMENTO", 315, 15, T::Texto, ' ', false, nullptr, nullptr, true},
        {"CEP", 330, 8, T::Digitos, ' ', false, &CepPaciente},
        {"CD_MUNICIPIO", 338, 6, T::Texto, ' ', false, nullptr, nullptr, true},
        {"UF", 344, 2, T::Texto, ' ', false},
        {kBirths, 346, 1, T::Inteiro, '0', true, &Nascidos},
    };
    // Five blocks of 32 starting at 347, 379, 411, 443 and 475; the last ends at 506, just before
    // the ICU days at 507.
    for (int k = 0; k < 5; ++k)
      l.Campos.push_back({kDeclaracoes[k], 347 + 32 * k, 32, T::Texto, '0', false, kRegrasDeclaracao[k]});
    l.Campos.push_back({kUti, 507, 3, T::Inteiro, '0', true, &DiasUti});
    // The field receives only a pointer to these characters, so the string is static and lives as
    // long as the layout does.
    static const std::string brancos(100, ' ');
    l.Campos.push_back({"BRANCOS", 510, 100, T::Constante, ' ', false, nullptr, brancos.c_str()});
    return l;
  }();
  return layout;
}

// Fills positions 1 to 38 with the same field places as the start of registro I, with "C" instead
// of "I" at 14. No rule converts APRESENTACAO here: it goes out as Acumula received it.
const LayoutSaida<Total>& RegistroC() {
  static const LayoutSaida<Total> layout{"registro C",
                                         38,
                                         {
                                             {"APRESENTACAO", 1, 6, T::Texto, '0', true},
                                             {"CNES", 7, 7, T::Texto, '0', true},
                                             {"TIPO", 14, 1, T::Constante, ' ', false, nullptr, "C"},
                                             {"CD_PROCED", 15, 10, T::Texto, ' ', false},
                                             {"QUANTIDADE", 25, 6, T::Inteiro, '0', true},
                                             {"TIPO_CIH", 31, 2, T::Texto, '0', true},
                                             {"REGISTRO_ANS", 33, 6, T::Texto, '0', false},
                                         }};
  return layout;
}

// Patient data alone, 159 positions. Unlike registro I, the birth date carries bars and takes 10
// positions, and the name gets 60 instead of 70.
const LayoutSaida<ContextoIndividual>& RegistroPaciente() {
  static const LayoutSaida<ContextoIndividual> layout{
      "registro de paciente",
      159,
      {
          {"NMATRICULA", 1, 12, T::Texto, '0', true},
          {"NCARTAO", 13, 15, T::Digitos, ' ', false},
          {"NOME", 28, 60, T::Texto, ' ', false, nullptr, nullptr, true},
          {"DATANASCIMENTO", 88, 10, T::Texto, ' ', false, &Nascimento1},
          {"SEXO", 98, 1, T::Texto, ' ', false},
          {"ENDERECO", 99, 25, T::Texto, ' ', false, nullptr, nullptr, true},
          {"NUMERO", 124, 5, T::Texto, ' ', false, &NumeroCasa},
          {"COMPLEMENTO", 129, 15, T::Texto, ' ', false, nullptr, nullptr, true},
          {"CD_MUNICIPIO", 144, 6, T::Texto, ' ', false, nullptr, nullptr, true},
          {"UF", 150, 2, T::Texto, ' ', false},
          {"CEP", 152, 8, T::Digitos, ' ', false, &CepPaciente},
      }};
  return layout;
}

// The attendance itself, 248 positions, opening with the same NMATRICULA field as the patient
// record. Dates carry bars and the month is MMYYYY, "032024" for "03/2024".
const LayoutSaida<ContextoIndividual>& RegistroIndividualizado() {
  static const LayoutSaida<ContextoIndividual> layout = [] {
    LayoutSaida<ContextoIndividual> l{"registro individualizado", 248, {}};
    l.Campos = {
        {"NMATRICULA", 1, 12, T::Texto, '0', true},
        {"DT_INTERNA", 13, 10, T::Texto, ' ', false, &Entrada1},
        {"DT_SAIDA", 23, 10, T::Texto, ' ', false, &Saida1},
        {"CD_COBRANCA", 33, 2, T::Texto, ' ', false, &Cobranca},
        {"CD_CID_PRINC", 35, 4, T::Texto, ' ', false, &Cid},
        {"CD_CID_SEC", 39, 4, T::Texto, ' ', false, &CidSecundario},
        {"TIPO_CIH", 43, 2, T::Texto, ' ', false},
        {"CD_PROCED", 45, 10, T::Texto, ' ', false},
        {"DE_PROCED", 55, 40, T::Texto, ' ', false, nullptr, nullptr, true},
        {"REGISTRO_ANS", 95, 6, T::Texto, ' ', false},
        {"CNPJ", 101, 14, T::Digitos, ' ', false, &CnpjConvenio},
        {"CONV_CARTEIRA", 115, 30, T::Texto, ' ', false, &Carteira1},
        {"NRO_DECL_OBITO", 145, 11, T::Texto, ' ', false, &Obito},
        {kUti, 156, 3, T::Inteiro, '0', true, &DiasUti},
        {"APRESENTACAO", 159, 6, T::Texto, ' ', false, &MesSemBarra},
        {kBirths, 165, 1, T::Inteiro, '0', true, &Nascidos},
    };
    // Blocks of 11 from 166 to 220, which is why QUANTIDADE starts at 221.
    for (int k = 0; k < 5; ++k)
      l.Campos.push_back({kDeclaracoes[k], 166 + 11 * k, 11, T::Texto, ' ', false, kRegrasDeclaracao[k]});
    l.Campos.push_back({"QUANTIDADE", 221, 6, T::Constante, ' ', false, nullptr, "000001"});
    l.Campos.push_back({"CARATER", 227, 2, T::Texto, ' ', false, &Carater});
    l.Campos.push_back({"CD_GUIA_SOLICITACAO", 229, 20, T::Texto, ' ', false});
    return l;
  }();
  return layout;
}

// Has no CNES field and takes its month from MES, not from APRESENTACAO.
const LayoutSaida<Total>& RegistroConsolidado() {
  static const LayoutSaida<Total> layout{"registro consolidado",
                                         30,
                                         {
                                             {"CD_PROCED", 1, 10, T::Texto, '0', true},
                                             {"MES", 11, 6, T::Texto, ' ', false},
                                             {"QUANTIDADE", 17, 6, T::Inteiro, ' ', false},
                                             {"TIPO_CIH", 23, 2, T::Texto, ' ', false},
                                             {"REGISTRO_ANS", 25, 6, T::Texto, ' ', false},
                                         }};
  return layout;
}

// Adds a quantity to the line with the same key, or starts a new one: 2 and then 3 for one key
// leave a single line with 5. Lines stay in the order their keys first appeared.
void TTotais::Acumula(const std::string& cnes, const std::string& apresentacao, int64_t quantidade,
                      const std::string& registro_ans, const std::string& tipo_cih, const std::string& cd_proced) {
  // Without por_unidade_ the unit is blank in the key, so units are summed together and the line
  // keeps the CNES of its first entry. The presentation is not in the key either, and also stays
  // that of the first entry.
  auto chave = std::make_tuple(por_unidade_ ? cnes : std::string(), cd_proced, tipo_cih, registro_ans);
  // One call both looks up and inserts. The stored index is the place the new line will take,
  // which holds only because push_back follows below. An index stays valid when the vector grows;
  // a pointer would not.
  auto [it, novo] = indice_.emplace(chave, linhas_.size());
  if (!novo) {
    linhas_[it->second].QUANTIDADE += quantidade;
    return;
  }
  // Mes is not set here, so the MES column shows whatever is assigned to the line afterwards.
  Total t;
  t.CNES = cnes;
  t.APRESENTACAO = apresentacao;
  t.CD_PROCED = cd_proced;
  t.REGISTRO_ANS = registro_ans;
  t.TIPO_CIH = tipo_cih;
  t.QUANTIDADE = quantidade;
  linhas_.push_back(std::move(t));
}

// Both must be emptied together: an index left behind would send Acumula to a line that no longer
// exists.
void TTotais::Limpa() {
  linhas_.clear();
  indice_.clear();
}

}  // namespace orv::ciha
