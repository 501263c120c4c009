/*
 * Turns one unit's attendance sheets into rows of FATURA_RAAS_TU through two shared datasets of
 * dmOvlu(): cdsRAAS_TU holds the lines read, cdsRAAS_Salvar the rows built from them.
 * RAAS_Preparar_Orvalune has to run first, as it deletes the stored rows and creates the empty
 * cdsRAAS_Salvar. RAAS_Faturar_FA then walks the sheet lines, and InsereSalvar makes a row of
 * each, applying defaults, code changes and column widths. RAAS_Salvar_Producao inserts the rows
 * in batches on the main connection's transaction, so a value refused earlier leaves just the
 * delete for the caller to roll back.
 */
#include "outpatient/u_faturamento_raas.h"

#include <stdexcept>
#include <string_view>
#include <unordered_map>

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_procedficha.h"
#include "model/u_producao_extracao.h"
#include "outpatient/u_faturamento_bpa.h"
#include "platform/base/charset.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

using data::TClientDataSet;
using data::Variant;

// A text that is no integer raises here, before it can reach a query; blanks around the number are
// accepted, so " 12 " gives 12.
int64_t Codigo(const std::string& Unidade) {
  std::optional<int> n = TryStrToInt(Trim(Unidade));
  if (!n) throw std::runtime_error("Unidade inválida: \"" + Unidade + "\"");
  return *n;
}

// The existence test and the sheet query both take these three parameters, so they cover the same
// unit and days, and their SQL has to use these names.
std::vector<data::TParam> Periodo(const std::string& Unidade, const std::string& DataIni,
                                                 const std::string& DataFim) {
  return {{"CD_UNIDADE", Variant(Codigo(Unidade))},
          {"DATA1", Variant(RequireDateBR(DataIni))},
          {"DATA2", Variant(RequireDateBR(DataFim))}};
}

// The patient's race code as the bulletins write it.
std::string Raca(const std::string& r) {
  // Codes 3 and 4 change places: 3 gives "04" and 4 gives "03", while 0, 1, 2 and 5 are just
  // padded, as 2 to "02". Text that is no number, or a number outside 0 to 5, becomes "01".
  std::optional<int> n = TryStrToInt(r);
  if (!n || *n > 5 || *n < 0) return "01";
  if (*n == 3) return "04";
  if (*n == 4) return "03";
  return ComZeros(*n, 2);
}

// The columns of FATURA_RAAS_TU in the insert's order.
const char* const kColunasFaturamentoRaas[] = {"ID_FATURA_RAAS",
                                               "CD_UNIDADE",
                                               "ANO",
                                               "MES",
                                               "CD_PROCED",
                                               "CD_CBO",
                                               "IDADE",
                                               "QTD",
                                               "CNS_MEDICO",
                                               "DATA_ATEND",
                                               "CNS_PACIENTE",
                                               "SEXO",
                                               "CD_MUNICIPIO",
                                               "CD_CID",
                                               "CD_CARATER_ATEND",
                                               "CD_AUTORIZACAO",
                                               "PACIENTE",
                                               "MAE",
                                               "RESPONSAVEL",
                                               "DTNASCTO",
                                               "CD_RACA",
                                               "CD_ETNIA",
                                               "CD_NACIONALIDADE",
                                               "CD_SERVICO",
                                               "CD_CLASS",
                                               "CD_EQUIPE",
                                               "CD_LOGRAD",
                                               "ENDERECO",
                                               "NUMERO",
                                               "COMPLEMENTO",
                                               "CEP",
                                               "BAIRRO",
                                               "CELULAR",
                                               "FONE",
                                               "EMAIL",
                                               "MEDICO",
                                               "NMATRICULA",
                                               "DT_ADMISSAO",
                                               "DT_CONCLUSAO",
                                               "CD_ORIGEM",
                                               "CD_DESTINO",
                                               "FLG_LOCAL",
                                               "FLG_RUA",
                                               "FLG_COBERTURA",
                                               "CNES_COBERTURA",
                                               "FLG_DROGA"};

// The widths of FATURA_RAAS_TU's texts and what a longer value gets: names and address are cut, the
// patient's contact data cut and told in the run's log; any other value stops the run naming it.
struct LarguraRaas {
  const char* nome;
  size_t largura;
  // With `corta` false a longer value raises and `avisa` is not looked at; `avisa` counts just for
  // a column that is cut.
  bool corta, avisa;
};
// Widths count characters, not UTF-8 bytes. A column written through `poe` in InsereSalvar needs
// an entry here; those set as integer or date have none, nor has RESPONSAVEL, which is copied from
// values already fitted.
const LarguraRaas kLargurasRaas[] = {
    {"ANO", 4, false, false},           {"MES", 2, false, false},
    {"CD_PROCED", 11, false, false},    {"CD_CBO", 6, false, false},
    {"IDADE", 3, false, false},         {"CNS_MEDICO", 15, false, false},
    {"CNS_PACIENTE", 15, false, false}, {"SEXO", 1, false, false},
    {"CD_MUNICIPIO", 7, false, false},  {"CD_CID", 5, false, false},
    {"CD_CARATER_ATEND", 2, false, false}, {"CD_AUTORIZACAO", 13, false, false},
    {"PACIENTE", 30, true, false},      {"MAE", 30, true, false},
    {"CD_RACA", 2, false, false},       {"CD_ETNIA", 4, false, false},
    {"CD_NACIONALIDADE", 3, false, false}, {"CD_SERVICO", 3, false, false},
    {"CD_CLASS", 3, false, false},      {"CD_LOGRAD", 3, false, false},
    {"ENDERECO", 30, true, false},      {"NUMERO", 5, true, true},
    {"COMPLEMENTO", 10, true, true},    {"CEP", 8, true, true},
    {"BAIRRO", 30, true, false},        {"EMAIL", 40, true, true},
    {"MEDICO", 50, true, false},        {"FONE", 11, true, true},
    {"CELULAR", 11, true, true},        {"CD_ORIGEM", 2, false, false},
    {"CD_DESTINO", 2, false, false},    {"FLG_LOCAL", 1, false, false},
    {"FLG_RUA", 1, false, false},       {"FLG_COBERTURA", 1, false, false},
    {"CNES_COBERTURA", 7, false, false}, {"FLG_DROGA", 4, false, false},
};

// A name without an entry is a mistake in the code, hence logic_error. It shows up once a
// non-empty value arrives for that column, since `poe` returns on an empty one before asking.
const LarguraRaas& LarguraDe(const char* nome) {
  for (const LarguraRaas& l : kLargurasRaas)
    if (std::string_view(nome) == l.nome) return l;
  throw std::logic_error(std::string("FATURA_RAAS_TU.") + nome);
}

}  // namespace

bool RAAS_Verificar_Existencia_Producao(const std::string& Unidade, const std::string& DataIni,
                                        const std::string& DataFim) {
  TClientDataSet& tu = dmOvlu().cdsRAAS_TU;
  tu.SetIndexFieldNames("");
  tu.Close();
  // The first line decides: the check's grouping would read every one of them.
  dm().AbreConsulta(tu, extracao::RaasExistencia(), Periodo(Unidade, DataIni, DataFim));
  // With production present the dataset stays open on return; RAAS_Faturar_FA opens it again with
  // its own query.
  const bool existe = !tu.IsEmpty();
  if (!existe) tu.Close();
  return existe;
}

void RAAS_Preparar_Orvalune(const std::string& Unidade, const std::string& Mes, const std::string& Ano) {
  // Without this delete, billing a competence again would double its rows. It is not committed
  // here, so the closing run can still undo it.
  dm().Conexao.ExecuteDirect("DELETE FROM FATURA_RAAS_TU WHERE CD_UNIDADE = :CD_UNIDADE AND ANO = :ANO AND MES = :MES",
                             {{"CD_UNIDADE", Variant(Codigo(Unidade))}, {"ANO", Variant(Ano)}, {"MES", Variant(Mes)}});
  TClientDataSet& s = dmOvlu().cdsRAAS_Salvar;
  s.Close();
  s.SetIndexFieldNames("");
  s.CreateDataSet();
  // The index sets the order in which RAAS_Salvar_Producao walks and inserts the rows. IDADE is
  // text, and its three-digit padding makes it sort as a number would: "009" comes before "010".
  s.SetIndexFieldNames("CD_PROCED;CD_CBO;IDADE");
}

namespace {

// The fields of the sheet lines read and of the rows to save, each found by name once for a run of rows.
class Campos {
 public:
  // The object keeps pointers to fields of both datasets, so it serves one opening of them: create
  // it once both are open and do not keep it across a reopening.
  Campos(const TClientDataSet& tu, TClientDataSet& s) : tu_(tu), s_(s) {}
  const data::TField* De(const char* nome) {
    // The maps are keyed by the address of the name, not its text. Equal literals at different
    // addresses merely cost a second search, but a name in a temporary buffer must not be passed,
    // as that address could later hold another name.
    auto it = de_.find(nome);
    // A column the query lacks is stored too, as null, so it is not searched for again on each
    // row.
    if (it == de_.end()) it = de_.emplace(nome, tu_.FindField(nome)).first;
    return it->second;
  }
  const data::TField& DeObrigatorio(const char* nome) {
    if (const data::TField* f = De(nome)) return *f;
    return tu_.FieldByName(nome);
  }
  data::TField& Para(const char* nome) {
    auto it = para_.find(nome);
    if (it == para_.end()) it = para_.emplace(nome, &s_.FieldByName(nome)).first;
    return *it->second;
  }
  // Missing column, null and blank text all come back as an empty string, so InsereSalvar can
  // choose its defaults with one test.
  std::string Texto(const char* nome) {
    const data::TField* f = De(nome);
    return f && !f->IsNull() ? Trim(f->AsString()) : std::string();
  }

 private:
  const TClientDataSet& tu_;
  TClientDataSet& s_;
  std::unordered_map<const char*, const data::TField*> de_;
  std::unordered_map<const char*, data::TField*> para_;
};

// Builds one row, between Append and Post, from the line cdsRAAS_TU stands on; moving to the next
// line is the caller's work.
void InsereSalvar(Campos& c, const std::string& Origem, const std::string& Unidade, const std::string& Mes,
                  const std::string& Ano) {
  TClientDataSet& s = dmOvlu().cdsRAAS_Salvar;
  const std::string ficha = c.Texto("NFICHA");
  const std::string onde = Origem + ", ficha " + ficha + ", paciente " + c.Texto("NMATRICULA");
  s.Append();
  // Each value checked against its column as the row is built: a refusal names the sheet and the field.
  auto poe = [&](const char* campo, const std::string& valor) {
    // An empty value leaves the column unset, so a default has to be chosen before the call.
    if (valor.empty()) return;
    const LarguraRaas& l = LarguraDe(campo);
    if (Utf8Length(valor) <= l.largura) {
      c.Para(campo).SetAsString(valor);
      return;
    }
    if (!l.corta) {
      // The half-built row is dropped before raising, so cdsRAAS_Salvar is not left in the middle
      // of an insert.
      s.Cancel();
      throw std::runtime_error(RecusaFaturamento(Trim(Unidade), onde, campo, l.largura, valor));
    }
    // Blanks left at the end by the cut go too: a COMPLEMENTO of "BLOCO 123 FUNDOS" is cut to the
    // 10 characters "BLOCO 123 " and saved as "BLOCO 123".
    const std::string cortado = TrimRight(Utf8Left(valor, l.largura));
    c.Para(campo).SetAsString(cortado);
    if (l.avisa) AvisaFaturamento(AvisoCorte(Trim(Unidade), onde, campo, l.largura, valor, cortado));
  };
  auto data = [&](const char* destino, const char* origem) {
    const data::TField* f = c.De(origem);
    if (f && !f->IsNull()) c.Para(destino).SetAsDate(f->AsDate());
  };
  // The leading digit keeps the numbers of different origins apart: sheet 123 gives 10000123 for
  // "FA", 20000123 for "OA" and 30000123 for any other.
  const char* digito = Origem == "FA" ? "1" : Origem == "OA" ? "2" : "3";
  c.Para("ID_FATURA_RAAS").SetValue(Variant(static_cast<int64_t>(
      std::stoll(std::string(digito) + ComZeros(StrToIntSeguro(ficha), 7)))));
  c.Para("CD_UNIDADE").SetAsInteger(static_cast<int>(Codigo(Unidade)));
  poe("ANO", Ano);
  poe("MES", Mes);
  poe("CD_PROCED", c.Texto("CD_PROCED"));
  poe("CD_CBO", c.Texto("CD_CBO"));
  const std::string idade = c.Texto("IDADE");
  // A missing age becomes "000", which RAAS_Salvar_Producao then treats as under 18.
  poe("IDADE", idade.empty() ? "000" : ComZeros(StrToIntSeguro(idade), 3));
  c.Para("QTD").SetAsInteger(c.DeObrigatorio("QTD").AsInteger());
  poe("MEDICO", c.Texto("MEDICO"));
  poe("CNS_MEDICO", c.Texto("CNS_MEDICO"));
  data("DATA_ATEND", "DATA");
  poe("CNS_PACIENTE", c.Texto("NCARTAO"));
  for (const char* campo : {"SEXO", "CD_MUNICIPIO", "CD_CID", "CD_ETNIA", "MAE"}) poe(campo, c.Texto(campo));
  if (!c.Texto("NMATRICULA").empty()) c.Para("NMATRICULA").SetAsInteger(StrToIntSeguro(c.Texto("NMATRICULA")));
  poe("PACIENTE", c.Texto("NOME"));
  data("DTNASCTO", "DATANASCIMENTO");
  const std::string carater = c.Texto("CD_CARATER_ATEND");
  poe("CD_CARATER_ATEND", carater.empty() ? "01" : carater);
  // The billed unit's code, not the session's: a run over several units keeps each sheet's own.
  const std::string autorizacao = c.Texto("CD_AUTORIZACAO");
  // Unit 12 and sheet 3456 give "12-3456". The column takes 13 characters and is not cut, so a
  // longer result stops the run.
  poe("CD_AUTORIZACAO", autorizacao.empty() ? Trim(Unidade) + "-" + ficha : autorizacao);
  poe("CD_RACA", Raca(c.Texto("CD_RACA")));
  const std::string nacionalidade = c.Texto("CD_NACIONALIDADE");
  poe("CD_NACIONALIDADE", nacionalidade.empty() ? "010" : ComZeros(StrToIntSeguro(nacionalidade), 3));
  poe("CD_LOGRAD", ComZeros(StrToIntSeguro(c.Texto("CD_TIPOLOGR")), 3));
  poe("ENDERECO", c.Texto("ENDERECO"));
  poe("NUMERO", c.Texto("NUMERO"));
  poe("COMPLEMENTO", c.Texto("COMPLEMENTO"));
  poe("BAIRRO", c.Texto("BAIRRO"));
  poe("EMAIL", c.Texto("EMAIL"));
  // Reduced to digits before the width is checked: "12345-678" has 9 characters, but its 8 digits
  // fit CEP uncut.
  for (const char* campo : {"CEP", "FONE", "CELULAR"}) poe(campo, SomenteNumeros(c.Texto(campo)));
  poe("CD_SERVICO", c.Texto("CD_SERVICO"));
  poe("CD_CLASS", c.Texto("CD_CLASS"));
  data("DT_ADMISSAO", "DT_ADMISSAO_RAAS");
  data("DT_CONCLUSAO", "DT_CONCLUSAO_RAAS");
  poe("CD_ORIGEM", c.Texto("CD_ORIGEM_RAAS"));
  poe("CD_DESTINO", c.Texto("CD_DESTINO_RAAS"));
  poe("FLG_LOCAL", c.Texto("FLG_LOCAL_RAAS"));
  poe("FLG_RUA", c.Texto("ESUS_MORADOR_RUA"));
  poe("FLG_COBERTURA", c.Texto("FLG_COBERTURA_RAAS"));
  poe("CNES_COBERTURA", c.Texto("CNES_COBERTURA_RAAS"));
  // Four flags joined in this fixed order share one column of width 4, which is refused rather
  // than cut when longer.
  poe("FLG_DROGA", c.Texto("FLG_DROGA_RAAS") + c.Texto("FLG_ALCOOL_RAAS") + c.Texto("FLG_CRACK_RAAS") +
                       c.Texto("FLG_OUTRA_DROGA_RAAS"));
  s.Post();
}

}  // namespace

void RAAS_Faturar_FA(const std::string& Unidade, const std::string& DataIni, const std::string& DataFim,
                     const std::string& Mes, const std::string& Ano) {
  TClientDataSet& tu = dmOvlu().cdsRAAS_TU;
  dm().AbreConsulta(tu, TProcedficha::Classe().Get_SQL(kSGBD, 27), Periodo(Unidade, DataIni, DataFim));
  Campos campos(tu, dmOvlu().cdsRAAS_Salvar);
  for (tu.First(); !tu.Eof(); tu.Next()) InsereSalvar(campos, "FA", Unidade, Mes, Ano);
  tu.Close();
}

// Needs RAAS_Preparar_Orvalune already run and cdsRAAS_TU on a line. Each call searches the fields
// anew; a loop is cheaper sharing one Campos, as RAAS_Faturar_FA does.
void RAAS_Inserir_Salvar(const std::string& Origem, const std::string&, const std::string& Unidade,
                         const std::string& Mes, const std::string& Ano) {
  Campos campos(dmOvlu().cdsRAAS_TU, dmOvlu().cdsRAAS_Salvar);
  InsereSalvar(campos, Origem, Unidade, Mes, Ano);
}

void RAAS_Salvar_Producao() {
  Tdm& d = dm();
  TClientDataSet& s = dmOvlu().cdsRAAS_Salvar;
  if (!s.Active() || s.IsEmpty()) return;
  // Several rows a round trip, in the order of the rows.
  db::BatchInsert lote(
      d.Conexao.Attachment(), d.Conexao.Transaction(), "FATURA_RAAS_TU",
      std::vector<std::string>(std::begin(kColunasFaturamentoRaas), std::end(kColunasFaturamentoRaas)));
  // Each column's field, found once for every row; under 18 the mother answers for the patient.
  struct Fonte {
    const data::TField *campo, *menor;
  };
  std::vector<Fonte> fontes;
  // Position k of `fontes` must be position k of the insert's columns, so both are built from the
  // same array. RESPONSAVEL is not filled by InsereSalvar; its value is chosen here between two
  // other fields.
  for (const char* c : kColunasFaturamentoRaas)
    fontes.push_back(std::string(c) == "RESPONSAVEL" ? Fonte{&s.FieldByName("PACIENTE"), &s.FieldByName("MAE")}
                                                     : Fonte{&s.FieldByName(c), nullptr});
  const data::TField& idade = s.FieldByName("IDADE");
  for (s.First(); !s.Eof(); s.Next()) {
    // "017" takes MAE as RESPONSAVEL and "018" takes PACIENTE.
    const bool menor = StrToIntSeguro(idade.AsString()) < 18;
    for (size_t k = 0; k < fontes.size(); ++k) {
      const data::TField& f = fontes[k].menor && menor ? *fontes[k].menor : *fontes[k].campo;
      lote.Bind(k, data::ToDbValue(f.Value(), data::FieldType::String));
    }
    lote.AddRow();
  }
  // Sends the rows still waiting in the batch, which would otherwise not be inserted.
  lote.Flush();
}

}  // namespace orv
