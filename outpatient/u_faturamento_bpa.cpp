/*
 * Bills one unit's production of a period into FATURA_BPA_TU. BPA_Preparar_Orvalune clears the
 * month and empties the working set cdsBPA_Salvar; the BPA_Faturar methods then load each source
 * into cdsBPA_TU and add its rows to the working set, summed for kind "C" and one by one for "I";
 * BPA_Salvar_Producao inserts the result. Both datasets are shared through dmOvlu(), so the calls
 * must keep this order and finish one unit before the next. Cut values leave notices in a list per
 * thread, taken with TomaAvisosFaturamento.
 */
#include "outpatient/u_faturamento_bpa.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_fatura_bpa_tu.h"
#include "model/u_classe_procedficha.h"
#include "model/u_classe_procedsadt.h"
#include "model/u_classe_producao.h"
#include "model/u_producao_extracao.h"
#include "platform/base/charset.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;

// Also the key of the counter's row in PK, so aligning, reserving and drawing keys must all use
// this one name.
const char* const kContador = "FATURA_BPA_TU";

// The columns of FATURA_BPA_TU a row carries, with their widths and what a longer value gets: the names
// and the address are cut; the patient's contact data is cut and told in the run's log, so that the
// register gets corrected; any other value too long stops the run.
enum class Excesso { Recusa, Corta, CortaAvisa };
// The width counts characters, not bytes: an accented letter takes one place.
struct ColunaFaturamentoBpa {
  const char* nome;
  size_t largura;
  Excesso excesso;
};
// Any field handed to Poe must be listed here. CD_UNIDADE, QTD and the two dates are missing
// because they are set directly, as numbers and dates.
const ColunaFaturamentoBpa kColunasFaturamentoBpa[] = {
    {"ANO", 4, Excesso::Recusa},
    {"MES", 2, Excesso::Recusa},
    {"CD_PROCED", 11, Excesso::Recusa},
    {"CD_CBO", 6, Excesso::Recusa},
    {"IDADE", 3, Excesso::Recusa},
    {"TIPO_BPA", 1, Excesso::Recusa},
    {"CNS_MEDICO", 15, Excesso::Recusa},
    {"CNS_PACIENTE", 15, Excesso::Recusa},
    {"CPF_PACIENTE", 15, Excesso::Recusa},
    {"SEXO", 1, Excesso::Recusa},
    {"CD_MUNICIPIO", 7, Excesso::Recusa},
    {"CD_CID", 5, Excesso::Recusa},
    {"CD_CARATER_ATEND", 2, Excesso::Recusa},
    {"NAUT", 13, Excesso::Recusa},
    {"PACIENTE", 30, Excesso::Corta},
    {"CD_RACA", 2, Excesso::Recusa},
    {"CD_ETNIA", 4, Excesso::Recusa},
    {"CD_NACIONALIDADE", 3, Excesso::Recusa},
    {"PRD_SERVICO", 3, Excesso::Recusa},
    {"PRD_CLASS", 3, Excesso::Recusa},
    {"PRD_EQUIPE", 12, Excesso::Recusa},
    {"PRD_LOGRAD_PCNTE", 3, Excesso::Recusa},
    {"PRD_END_PCNTE", 30, Excesso::Corta},
    {"PRD_NUM_PCNTE", 5, Excesso::CortaAvisa},
    {"PRD_COMPL_PCNTE", 10, Excesso::CortaAvisa},
    {"PRD_CEP_PCNTE", 8, Excesso::CortaAvisa},
    {"PRD_BAIRRO_PCNTE", 30, Excesso::Corta},
    {"PRD_DDTEL_PCNTE", 2, Excesso::Recusa},
    {"PRD_TEL_PCNTE", 9, Excesso::CortaAvisa},
    {"PRD_EMAIL_PCNTE", 40, Excesso::CortaAvisa},
    {"MEDICO", 50, Excesso::Corta},
};

// An unlisted name is a mistake in the code, not in the data, hence logic_error instead of a
// refusal.
const ColunaFaturamentoBpa& ColunaDe(const std::string& nome) {
  for (const ColunaFaturamentoBpa& c : kColunasFaturamentoBpa)
    if (nome == c.nome) return c;
  throw std::logic_error("FATURA_BPA_TU." + nome);
}

// The nine columns of a 'C' row, then those only an 'I' row fills, in the insert's order.
const char* const kComuns[] = {"CD_UNIDADE", "ANO", "MES", "CD_PROCED", "CD_CBO", "IDADE", "QTD", "TIPO_BPA"};
// Each name serves as column and parameter in Insercao and as field of cdsBPA_Salvar when saving,
// so a column added here must exist in both.
const char* const kIndividuais[] = {
    "CNS_MEDICO",       "DATA_ATEND",      "CNS_PACIENTE",    "CPF_PACIENTE",     "SEXO",
    "CD_MUNICIPIO",     "CD_CID",          "CD_CARATER_ATEND", "NAUT",            "PACIENTE",
    "DTNASCTO",         "CD_RACA",         "CD_ETNIA",        "CD_NACIONALIDADE", "PRD_SERVICO",
    "PRD_CLASS",        "PRD_EQUIPE",      "PRD_LOGRAD_PCNTE", "PRD_END_PCNTE",   "PRD_NUM_PCNTE",
    "PRD_COMPL_PCNTE",  "PRD_CEP_PCNTE",   "PRD_BAIRRO_PCNTE", "PRD_DDTEL_PCNTE", "PRD_TEL_PCNTE",
    "PRD_EMAIL_PCNTE",  "MEDICO"};

// Column and parameter lists grow together, so they cannot drift apart: CD_UNIDADE adds ",
// CD_UNIDADE" to one and ", :CD_UNIDADE" to the other.
std::string Insercao(bool individual) {
  std::string colunas = "ID_FATURA_BPA_TU", valores = ":ID_FATURA_BPA_TU";
  auto junta = [&](const char* c) {
    colunas += std::string(", ") + c;
    valores += std::string(", :") + c;
  };
  for (const char* c : kComuns) junta(c);
  if (individual)
    for (const char* c : kIndividuais) junta(c);
  return "INSERT INTO FATURA_BPA_TU (" + colunas + ") VALUES (" + valores + ")";
}

bool SoDigitos(const std::string& t) { return !t.empty() && t.find_first_not_of("0123456789") == std::string::npos; }

// Nine digits at most keep stoi within an int: 999999999 fits, while ten digits might not. Signs,
// inner blanks and empty text are refused.
int Inteiro(const std::string& texto, const char* nome) {
  const std::string t = Trim(texto);
  if (SoDigitos(t) && t.size() <= 9) return std::stoi(t);
  throw std::runtime_error(std::string(nome) + " inválido: \"" + texto + "\"");
}

namespace faturamento_bpa {
std::vector<data::TParam> Periodo(const std::string& Unidade, const std::string& DataIni,
                                                const std::string& DataFim) {
  return {{"CD_UNIDADE", Variant(static_cast<int64_t>(Inteiro(Unidade, "Unidade")))},
          {"DATA1", Variant(RequireDateBR(DataIni))},
          {"DATA2", Variant(RequireDateBR(DataFim))}};
}
}  // namespace faturamento_bpa

// Each load replaces the contents of cdsBPA_TU, so the rows of one query must be used up before
// the next is opened.
void Carrega(const std::string& sql, const std::vector<data::TParam>& params) {
  dm().AbreConsulta(dmOvlu().cdsBPA_TU, sql, params);
}

namespace faturamento_bpa {
// A column the query does not return reads as empty, just like a null, whereas FieldByName is used
// where the column is expected.
std::string Texto(const TClientDataSet& cds, const char* campo) {
  const data::TField* f = cds.FindField(campo);
  return f && !f->IsNull() ? Trim(f->AsString()) : std::string();
}
}  // namespace faturamento_bpa

// The row being appended and what its refusal names.
struct LinhaFaturamentoBpa {
  TClientDataSet& s;
  std::string unidade, origem, referencia;

  // An empty value leaves the field untouched. The dataset must already be in the append that
  // BPA_Inserir_Salvar starts.
  void Poe(const char* nome, const std::string& valor) {
    if (valor.empty()) return;
    const ColunaFaturamentoBpa& c = ColunaDe(nome);
    if (Utf8Length(valor) <= c.largura) {
      s.FieldByName(nome).SetAsString(valor);
      return;
    }
    if (c.excesso == Excesso::Recusa) {
      // Drops the half-filled row before the exception leaves, so it does not stay pending in the
      // working set.
      s.Cancel();
      throw std::runtime_error(RecusaFaturamento(unidade, origem + ", " + referencia, nome, c.largura, valor));
    }
    // The cut can end on a blank, which is trimmed: "1234 A" in five places becomes "1234".
    const std::string cortado = TrimRight(Utf8Left(valor, c.largura));
    s.FieldByName(nome).SetAsString(cortado);
    if (c.excesso == Excesso::CortaAvisa)
      AvisaFaturamento(AvisoCorte(unidade, origem + ", " + referencia, nome, c.largura, valor, cortado));
  }
};

// Race in the BPA coding: 3 and 4 swap, 1 to 5 keep their number, anything else is 1.
namespace faturamento_bpa {
// "2" gives "02", "3" gives "04", "9" and empty text give "01". The length test comes before stoi,
// so a long run of digits cannot overflow.
std::string Raca(const std::string& valor) {
  if (!SoDigitos(valor) || valor.size() > 2) return "01";
  const int n = std::stoi(valor);
  if (n == 3) return "04";
  if (n == 4) return "03";
  return n > 5 ? "01" : ComZeros(n, 2);
}
}  // namespace faturamento_bpa

// A number given as text, zero-filled to `digitos`; a text that is no number stays as it is.
std::string Zeros(const std::string& valor, int digitos) {
  if (!SoDigitos(valor)) return valor;
  // The width is never below the text's own length, so a code that is too long reaches Poe whole
  // and is refused there: with 3 digits asked, "81" gives "081" and "1234" stays.
  return CompletaZeros(valor, std::max<int>(digitos, static_cast<int>(valor.size())));
}

// Folds the loaded rows into "C" rows, one for each procedure, CBO and age. The working set is
// kept across sources, so equal keys from different sources add up as well. The unit is not part
// of the key, which is why the set must be emptied between units. Origem only serves the text of a
// refusal.
void Consolida(const std::string& Unidade, const std::string& Mes, const std::string& Ano, const std::string& Origem) {
  TClientDataSet& tu = dmOvlu().cdsBPA_TU;
  TClientDataSet& s = dmOvlu().cdsBPA_Salvar;
  for (tu.First(); !tu.Eof(); tu.Next()) {
    // Must give the same text as the IDADE rule in BPA_Inserir_Salvar, or Locate would miss the
    // row just added. Without VALIDA_IDADE, ages 30 and 40 with quantities 2 and 3 become one row
    // "000" with quantity 5.
    const std::string idade = faturamento_bpa::Texto(tu, "VALIDA_IDADE") == "S" && !tu.FieldByName("IDADE").IsNull()
                                  ? ComZeros(tu.FieldByName("IDADE").AsInteger(), 3)
                                  : "000";
    if (s.Locate("TIPO_BPA;CD_PROCED;CD_CBO;IDADE", {Variant("C"), Variant(faturamento_bpa::Texto(tu, "CD_PROCED")),
                                                     Variant(faturamento_bpa::Texto(tu, "CD_CBO")), Variant(idade)})) {
      s.Edit();
      s.FieldByName("QTD").SetAsInteger(s.FieldByName("QTD").AsInteger() + tu.FieldByName("QTD").AsInteger());
      s.Post();
    } else {
      BPA_Inserir_Salvar("C", Unidade, Mes, Ano, Origem);
    }
  }
  tu.Close();
}

// Runs one source in two rounds over the same dataset: the consolidated query is summed first,
// then the individual one is copied row by row without merging. The two numbers choose the query
// texts in Get_SQL.
void Passe(const TClasse_Base& classe, int consolidado, int individual, const char* origem, const std::string& Unidade,
           const std::string& DataIni, const std::string& DataFim, const std::string& Mes, const std::string& Ano) {
  const auto params = faturamento_bpa::Periodo(Unidade, DataIni, DataFim);
  Carrega(classe.Get_SQL(kSGBD, consolidado), params);
  Consolida(Unidade, Mes, Ano, origem);
  Carrega(classe.Get_SQL(kSGBD, individual), params);
  TClientDataSet& tu = dmOvlu().cdsBPA_TU;
  for (tu.First(); !tu.Eof(); tu.Next()) BPA_Inserir_Salvar("I", Unidade, Mes, Ano, origem);
  tu.Close();
}

// A counter left behind the table's highest key (rows keyed by MAX + 1 before) is raised to it first.
void AlinhaContador(Tdm& d) {
  const data::TDataPacket maximo = d.Conexao.Query(TFatura_bpa_tu::Classe().Get_SQL(kSGBD, 6));
  TClientDataSet cds("cdsMaximo");
  cds.SetData(maximo);
  // An empty table has no highest key, so the counter stays as it is.
  if (cds.Eof() || cds.FieldByName("CODIGO").IsNull()) return;
  const int64_t m = cds.FieldByName("CODIGO").AsLargeInt();
  // The condition lets the counter only rise: with highest key 150, a counter at 120 goes to 150
  // and one at 200 is left alone.
  d.Conexao.ExecuteDirect("UPDATE PK SET ID = :MAXIMO WHERE TABELA = :TABELA AND (ID IS NULL OR ID < :LIMITE)",
                          {{"MAXIMO", Variant(m)}, {"TABELA", Variant(kContador)}, {"LIMITE", Variant(m)}});
}

}  // namespace

namespace {
// The lines told during the unit being billed; a run takes them after each unit.
thread_local std::vector<std::string> avisos_faturamento;
}  // namespace

// Gives both the limit and the length received, so the user can see how much to shorten.
std::string RecusaFaturamento(const std::string& unidade, const std::string& onde, const std::string& campo,
                              size_t largura, const std::string& valor) {
  return "Não foi possível faturar a unidade " + unidade + " (" + onde + "): o campo " + campo + " aceita " +
         std::to_string(largura) + " caracteres e recebeu \"" + valor + "\" (" + std::to_string(Utf8Length(valor)) +
         ").";
}

std::string AvisoCorte(const std::string& unidade, const std::string& onde, const std::string& campo, size_t largura,
                       const std::string& valor, const std::string& gravado) {
  return AvisoCorteCadastro("Unidade " + unidade + " (" + onde + ")", campo, largura, valor, gravado);
}

// A notice already in the list is not added again, so the same cut on the same record is told
// once; the order of arrival is kept.
void AvisaFaturamento(const std::string& aviso) {
  if (std::find(avisos_faturamento.begin(), avisos_faturamento.end(), aviso) == avisos_faturamento.end())
    avisos_faturamento.push_back(aviso);
}

// The swap hands the notices over and leaves the list empty, so one unit's notices do not show up
// under the next.
std::vector<std::string> TomaAvisosFaturamento() {
  std::vector<std::string> r;
  r.swap(avisos_faturamento);
  return r;
}

// Stops at the first source with a row. On true, cdsBPA_TU stays open with the rows of the check,
// to be replaced by the next load; on false it is closed.
bool BPA_Verificar_Existencia_Producao(const std::string& Unidade, const std::string& DataIni,
                                       const std::string& DataFim) {
  const auto params = faturamento_bpa::Periodo(Unidade, DataIni, DataFim);
  // The first line of each source's check decides: its grouping would read every one of them.
  const std::string textos[] = {extracao::BpaExistencia(extracao::Fonte::Ficha),
                                extracao::BpaExistencia(extracao::Fonte::Sadt),
                                extracao::BpaExistencia(extracao::Fonte::Producao), extracao::VigilanciaExistencia()};
  TClientDataSet& tu = dmOvlu().cdsBPA_TU;
  for (const std::string& sql : textos) {
    Carrega(sql, params);
    if (!tu.IsEmpty()) return true;
  }
  tu.Close();
  return false;
}

// Must run before the BPA_Faturar methods of each unit: rows left from another unit would be
// summed with this one's. The stored rows of the unit and month go first, so billing a month again
// replaces them instead of doubling them.
void BPA_Preparar_Orvalune(const std::string& Unidade, const std::string& Mes, const std::string& Ano) {
  dm().Conexao.ExecuteDirect("DELETE FROM FATURA_BPA_TU WHERE CD_UNIDADE = :CD_UNIDADE AND ANO = :ANO AND MES = :MES",
                             {{"CD_UNIDADE", Variant(static_cast<int64_t>(Inteiro(Unidade, "Unidade")))},
                              {"ANO", Variant(Ano)},
                              {"MES", Variant(Mes)}});
  TClientDataSet& s = dmOvlu().cdsBPA_Salvar;
  s.Close();
  s.SetIndexFieldNames("");
  s.CreateDataSet();
  // Gives the order in which BPA_Salvar_Producao walks the set, with the same fields that
  // Consolida searches by.
  s.SetIndexFieldNames("TIPO_BPA;CD_PROCED;CD_CBO;IDADE");
}

void BPA_Faturar_FA(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                    const std::string& Mes, const std::string& Ano) {
  Passe(TProcedficha::Classe(), 24, 25, "FA", Unidade, DataIni, DataFim, Mes, Ano);
}

void BPA_Faturar_SADT(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                      const std::string& Mes, const std::string& Ano) {
  Passe(TProcedsadt::Classe(), 14, 15, "SADT", Unidade, DataIni, DataFim, Mes, Ano);
}

// The origin "PROD" also makes a refusal name the record as "produção" where the other sources say
// "ficha".
void BPA_Faturar_OUTROS(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                        const std::string& Mes, const std::string& Ano) {
  Passe(TProducao::Classe(), 18, 19, "PROD", Unidade, DataIni, DataFim, Mes, Ano);
}

// This source has a consolidated query alone, so it calls Consolida directly and adds no "I" rows.
void BPA_Faturar_Vigilancia(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                            const std::string& Mes, const std::string& Ano) {
  Carrega(extracao::BpaVigilancia(), faturamento_bpa::Periodo(Unidade, DataIni, DataFim));
  Consolida(Unidade, Mes, Ano, "VISA");
}

// Copies the current row of cdsBPA_TU into a new row of the working set, so the caller must have
// the cursor on a row. Any Tipo other than "I" is stored as "C". Fields that only an "I" row fills
// stay unset on a "C" row.
void BPA_Inserir_Salvar(const std::string& Tipo, const std::string& Unidade, const std::string& Mes,
                        const std::string& Ano, const std::string& Origem) {
  TClientDataSet& tu = dmOvlu().cdsBPA_TU;
  TClientDataSet& s = dmOvlu().cdsBPA_Salvar;
  const bool individual = Tipo == "I";
  const std::string codigo = faturamento_bpa::Texto(tu, "CD_PROCED"), ficha = faturamento_bpa::Texto(tu, "NFICHA");
  // Names the record in refusals and cut notices: an "I" row by its NFICHA, a "C" row, which sums
  // many records, by its procedure.
  LinhaFaturamentoBpa l{s, Unidade, Origem.empty() ? Tipo : Origem,
                        individual ? (Origem == "PROD" ? "produção " : "ficha ") + ficha : "procedimento " + codigo};
  s.Append();
  s.FieldByName("CD_UNIDADE").SetAsInteger(Inteiro(Unidade, "Unidade"));
  l.Poe("ANO", Ano);
  l.Poe("MES", Mes);
  l.Poe("CD_PROCED", codigo);
  l.Poe("CD_CBO", faturamento_bpa::Texto(tu, "CD_CBO"));
  const data::TField& idade = tu.FieldByName("IDADE");
  // An "I" row keeps the patient's age whenever it is known; a "C" row keeps it only when
  // VALIDA_IDADE is "S", so that the other ages can share one row.
  const bool com_idade = !idade.IsNull() && (individual || faturamento_bpa::Texto(tu, "VALIDA_IDADE") == "S");
  l.Poe("IDADE", com_idade ? ComZeros(idade.AsInteger(), 3) : "000");
  s.FieldByName("QTD").SetAsInteger(tu.FieldByName("QTD").IsNull() ? 0 : tu.FieldByName("QTD").AsInteger());
  l.Poe("TIPO_BPA", individual ? "I" : "C");
  if (individual) {
    l.Poe("MEDICO", faturamento_bpa::Texto(tu, "MEDICO"));
    l.Poe("CNS_MEDICO", faturamento_bpa::Texto(tu, "CNS_MEDICO"));
    if (!tu.FieldByName("DATA").IsNull()) s.FieldByName("DATA_ATEND").SetAsDate(tu.FieldByName("DATA").AsDate());
    const std::string cpf = SomenteNumeros(faturamento_bpa::Texto(tu, "CPF"));
    l.Poe("CPF_PACIENTE", cpf);
    // Only one identifier is stored: the card goes in when the CPF has no digits.
    if (cpf.empty()) l.Poe("CNS_PACIENTE", faturamento_bpa::Texto(tu, "NCARTAO"));
    l.Poe("SEXO", faturamento_bpa::Texto(tu, "SEXO"));
    l.Poe("CD_MUNICIPIO", faturamento_bpa::Texto(tu, "CD_MUNICIPIO"));
    l.Poe("CD_ETNIA", faturamento_bpa::Texto(tu, "CD_ETNIA"));
    l.Poe("CD_CID", faturamento_bpa::Texto(tu, "CD_CID"));
    const std::string carater = faturamento_bpa::Texto(tu, "CD_CARATER_ATEND");
    l.Poe("CD_CARATER_ATEND", carater.empty() ? "01" : carater);
    // The billed unit's code, not the session's: a run over several units keeps each sheet's own.
    l.Poe("NAUT", ficha + "-" + Trim(Unidade));
    l.Poe("PACIENTE", faturamento_bpa::Texto(tu, "NOME"));
    if (!tu.FieldByName("DATANASCIMENTO").IsNull())
      s.FieldByName("DTNASCTO").SetAsDate(tu.FieldByName("DATANASCIMENTO").AsDate());
    l.Poe("CD_RACA", faturamento_bpa::Raca(faturamento_bpa::Texto(tu, "CD_RACA")));
    const std::string nacionalidade = faturamento_bpa::Texto(tu, "CD_NACIONALIDADE");
    l.Poe("CD_NACIONALIDADE", nacionalidade.empty() ? "010" : Zeros(nacionalidade, 3));
    l.Poe("PRD_SERVICO", faturamento_bpa::Texto(tu, "CD_SERVICO"));
    l.Poe("PRD_CLASS", faturamento_bpa::Texto(tu, "CD_CLASS"));
    const std::string logradouro = faturamento_bpa::Texto(tu, "CD_TIPOLOGR");
    // An empty type becomes "81" and is filled to "081"; a given "8" becomes "008".
    l.Poe("PRD_LOGRAD_PCNTE", Zeros(logradouro.empty() ? "81" : logradouro, 3));
    l.Poe("PRD_END_PCNTE", faturamento_bpa::Texto(tu, "ENDERECO"));
    l.Poe("PRD_NUM_PCNTE", faturamento_bpa::Texto(tu, "NUMERO"));
    l.Poe("PRD_COMPL_PCNTE", faturamento_bpa::Texto(tu, "COMPLEMENTO"));
    l.Poe("PRD_CEP_PCNTE", SomenteNumeros(faturamento_bpa::Texto(tu, "CEP")));
    l.Poe("PRD_BAIRRO_PCNTE", faturamento_bpa::Texto(tu, "BAIRRO"));
    l.Poe("PRD_EMAIL_PCNTE", faturamento_bpa::Texto(tu, "EMAIL"));
    // Ten digits or more carry the area code in the first two.
    const std::string fone = SomenteNumeros(faturamento_bpa::Texto(tu, "FONE"));
    // Eleven digits give two of area code and nine of number, which just fill the two fields. With
    // more, the number is cut and a notice is left.
    if (fone.size() >= 10) {
      l.Poe("PRD_DDTEL_PCNTE", fone.substr(0, 2));
      l.Poe("PRD_TEL_PCNTE", fone.substr(2));
    } else {
      l.Poe("PRD_TEL_PCNTE", fone);
    }
  }
  s.Post();
}

// Inserts the whole working set through the connection's transaction; no commit is issued here. A
// closed or empty set returns at once, before the counter is touched.
void BPA_Salvar_Producao() {
  Tdm& d = dm();
  TClientDataSet& s = dmOvlu().cdsBPA_Salvar;
  if (!s.Active() || s.IsEmpty()) return;
  db::Transaction& tx = d.Conexao.Transaction();
  // Order matters: the counter is raised past the stored keys before a block of one key per row is
  // reserved, and GeraID draws keys in the loop only after that. Otherwise a new key could equal a
  // stored one.
  AlinhaContador(d);
  d.ReservaIDs(kContador, s.RecordCount());
  // Both statements are prepared once and reused for their rows; the "C" one leaves the individual
  // columns out.
  auto consolidado = d.Conexao.Attachment().Prepare(tx, Insercao(false));
  auto individual = d.Conexao.Attachment().Prepare(tx, Insercao(true));
  // Index order: kind first, so 'C' rows take the lower keys.
  for (s.First(); !s.Eof(); s.Next()) {
    const bool i = s.FieldByName("TIPO_BPA").AsString() == "I";
    std::vector<data::TParam> params{{"ID_FATURA_BPA_TU", Variant(static_cast<int64_t>(d.GeraID(kContador)))}};
    // Parameters carry the column names, so the same lists that built the statement also fill it.
    for (const char* c : kComuns) params.push_back({c, s.FieldByName(c).Value()});
    if (i)
      for (const char* c : kIndividuais) params.push_back({c, s.FieldByName(c).Value()});
    auto& stmt = i ? *individual : *consolidado;
    data::BindParams(stmt, params);
    stmt.Execute(tx);
  }
}

}  // namespace orv
