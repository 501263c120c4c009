/*
 * Defines the two AIH mirror reports, one of them with medicines and materials, as data and
 * callbacks for the standard report form. VerificaEspelho checks the filters, and once the
 * admissions are in cdsRel, Antecipa reads their detail rows in ranges and keeps them in f.Dados
 * by pipeline name. As each admission's band prints, the Le functions fill the detail dataset from
 * there, or query for that one admission when nothing was kept. AntesImprimirEspelho registers the
 * calculations that the layouts call by name. The pipeline names must therefore agree between the
 * definitions, Ampliada, the Le functions and the calculations.
 */
#include "reports/forms/f_espelho_aih.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_itens.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "platform/report/report.h"
#include "reporting/u_relatorio_padrao.h"
#include "reports/forms/f_rel_padrao.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_internacao.h"

namespace orv {
namespace {

// The admissions with an AIH of insurers not communicated by CIH, limited to the working unit.
const char* SqlEspelho() {
  // Static, so the pointer handed out stays valid after the call.
  static const std::string sql = TInternacao::Classe().Get_SQL(kSGBD, 4) + "{FILTRO} ORDER BY I.AIH, I.ID_INTERNACAO";
  return sql.c_str();
}

namespace espelho_aih {
// Accepts one to nine digits and nothing else, neither sign nor space. The largest value,
// 999999999, fits a 32-bit integer, so the later std::stoll cannot overflow. Empty text is
// refused, so callers for whom the field is optional test for that first.
bool NumeroInteiro(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}
}  // namespace espelho_aih

// The name may belong to a text field or a date field; a lookup that finds none is skipped.
void Foca(TfrmRel_Padrao& f, const char* nome) {
  if (web::Edit* e = f.Edit(nome)) e->SetFocus();
  if (web::DateEdit* d = f.Data(nome)) d->SetFocus();
}

// The dates go together and in order; the admission number is a whole number.
bool VerificaEspelho(TfrmRel_Padrao& f) {
  const std::string de = Trim(f.Valor("edData1")), ate = Trim(f.Valor("edData2"));
  // Both dates empty is accepted as no period; one alone is refused, with the focus put on the
  // missing one.
  if (!DataVazia(de) || !DataVazia(ate)) {
    if (DataVazia(de)) {
      MostraMensagem("Informe a data inicial!", 0);
      Foca(f, "edData1");
      return false;
    }
    if (DataVazia(ate)) {
      MostraMensagem("Informe a data final!", 0);
      Foca(f, "edData2");
      return false;
    }
    // Equal dates pass, so a period of one day is possible. The order is compared only when both
    // texts parse as dates.
    const auto d1 = Date::ParseBR(de), d2 = Date::ParseBR(ate);
    if (d1 && d2 && *d1 > *d2) {
      MostraMensagem("A data final deve ser maior ou igual à inicial!", 0);
      Foca(f, "edData2");
      return false;
    }
  }
  const std::string internacao = Trim(f.Valor("edInternacao"));
  if (!internacao.empty() && !espelho_aih::NumeroInteiro(internacao)) {
    MostraMensagem("Número da internação inválido!", 2);
    Foca(f, "edInternacao");
    return false;
  }
  return true;
}

// Leaving the admission number: the working unit's discharged admission with an AIH, or its message.
void edInternacaoExit(TfrmRel_Padrao& f) {
  // Both controls must exist by now; MontaTelaEspelho adds and registers deInternacao before it
  // sets this handler.
  web::Edit& e = *f.Edit("edInternacao");
  web::Edit& nome = *f.Edit("deInternacao");
  const std::string numero = Trim(e.Text());
  if (numero.empty()) {
    nome.SetText("");
    return;
  }
  // Each refusal clears the name, so that of an earlier admission does not stay beside a number
  // that was not accepted, and puts the focus back on the number.
  auto recusa = [&](const char* mensagem) {
    nome.SetText("");
    MostraMensagem(mensagem, 2);
    e.SetFocus();
  };
  // Must come before std::stoll below, which throws on text that is not a number.
  if (!espelho_aih::NumeroInteiro(numero)) return recusa("Número da internação inválido!");
  data::TClientDataSet leitura("cdsInternacao");
  Tdm& d = dm();
  // The user types CD_INTERNACAO, looked up within the working unit; the detail statements use the
  // other key, ID_INTERNACAO.
  dm().AbreConsulta(leitura, TInternacao::Classe().Get_SQL(kSGBD, 11),
                    {{"CD_UNIDADE", d.cdsUA.FieldByName("CD_UNIDADE").Value()},
                     {"CD_INTERNACAO", data::Variant(static_cast<int64_t>(std::stoll(numero)))}});
  // Tested before the fields are read: the discharge and AIH checks below need a row.
  if (leitura.IsEmpty()) return recusa("Número da internação não encontrado! Verifique...");
  if (leitura.FieldByName("DT_SAIDA").IsNull())
    return recusa(
        "Esta internação ainda está ativa! Não é possível lançar o orvalune antes de ser lançada a Alta do "
        "Paciente!");
  if (leitura.FieldByName("AIH").IsNull()) return recusa("Esta internação não está conveniada ao SUS!");
  nome.SetText(leitura.FieldByName("NOME").AsString());
}

void btnBusca_InternacaoClick(TfrmRel_Padrao& f) {
  web::Edit& e = *f.Edit("edInternacao");
  e.SetFocus();
  TfrmPesq_Internacao& p = frmPesq_Internacao();
  // Closing the search without a choice, or with an empty list, leaves both fields as they were.
  if (p.ShowModal() == web::mrOk && p.cdsLista.Active() && !p.cdsLista.IsEmpty()) {
    e.SetText(p.cdsLista.FieldByName("CD_INTERNACAO").AsString());
    f.Edit("deInternacao")->SetText(p.cdsLista.FieldByName("NOME").AsString());
  }
  // Puts the user back on the number, so that leaving the field runs edInternacaoExit on the
  // chosen admission as it does on a typed one.
  e.SetFocus();
}

void MontaTelaEspelho(TfrmRel_Padrao& f, web::Panel&) {
  web::Edit* e = f.Edit("edInternacao");
  // The filter field must already exist and sit directly in a Panel: the cast result is used
  // without a test.
  auto* linha = dynamic_cast<web::Panel*>(e->Parent());
  // The handlers hold the form by reference, so it must outlive these controls.
  linha->Add<web::Button>("btnBusca_Internacao", "...")->OnClick = [&f] { btnBusca_InternacaoClick(f); };
  web::Edit* nome = linha->Add<web::Edit>("deInternacao");
  nome->SetReadOnly(true);
  // Registered under its name because edInternacaoExit and the search button find it through
  // f.Edit.
  f.RegistraControle("deInternacao", nome);
  e->OnExit = [&f] { edInternacaoExit(f); };
}

// The detail rows of every printed admission, read at once before the print and handed out per
// admission as its band prints; a text whose admission condition cannot be widened is read per band.
struct Antecipado {
  // One detail's rows by ID_INTERNACAO, with the values of each row in the order of `colunas`;
  // LoadFromColumns needs the two to agree.
  std::vector<data::ColumnDef> colunas;
  std::map<int64_t, std::vector<std::vector<data::Variant>>> linhas;
};
constexpr size_t kPorLeitura = 500;  // printed admissions a statement's range holds

// Replaces the first occurrence only. `achou` is carried through a chain of calls: one text that
// is not found turns it false, and later successes do not turn it back.
std::string Troca(std::string s, const std::string& de, const std::string& para, bool& achou) {
  const size_t at = s.find(de);
  achou = achou && at != std::string::npos;
  if (at != std::string::npos) s.replace(at, de.size(), para);
  return s;
}

// The detail text over a range of admissions (:ID_DE to :ID_ATE), with ID_INTERNACAO among its columns; "" when
// the text is not the one expected.
std::string Ampliada(const std::string& detalhe) {
  bool achou = true;
  if (detalhe == "ProcR")
    return Troca(TInter_proced_realizado::Classe().Get_SQL(kSGBD, 2), "PR.ID_INTERNACAO = :ID_INTERNACAO",
                 "PR.ID_INTERNACAO BETWEEN :ID_DE AND :ID_ATE", achou);
  if (detalhe == "ValP") {
    std::string s = Troca(TInter_proced_realizado::Classe().Get_SQL(kSGBD, 4), "PR.ID_INTERNACAO = :ID_INTERNACAO",
                          "PR.ID_INTERNACAO BETWEEN :ID_DE AND :ID_ATE", achou);
    return achou ? s : std::string();
  }
  // Any name other than "Medicamento" takes statement 7, the materials.
  std::string s = TItens::Classe().Get_SQL(kSGBD, detalhe == "Medicamento" ? 6 : 7);
  // The new first column moves the others one place to the right, so the grouping by position must
  // grow from 1-7 to 1-8 as well. The three replacements belong together: if one fails, the text
  // is given up and the detail is read per band.
  s = Troca(s, "SELECT I.CADPRO", "SELECT R.ID_INTERNACAO, I.CADPRO", achou);
  s = Troca(s, "R.ID_INTERNACAO = :ID_INTERNACAO", "R.ID_INTERNACAO BETWEEN :ID_DE AND :ID_ATE", achou);
  s = Troca(s, "GROUP BY 1,2,3,4,5,6,7", "GROUP BY 1,2,3,4,5,6,7,8", achou);
  return achou ? s : std::string();
}

// Runs after the main reading, as apos_leitura. A detail it does not store here is simply absent
// from f.Dados, and LeAntecipado then sends the caller to its own query.
void Antecipa(TfrmRel_Padrao& f) {
  // Rows of the previous reading must not be printed with the new one, even when this call returns
  // early.
  f.Dados.clear();
  data::TClientDataSet& rel = f.cdsRel;
  if (rel.Tag == 1 || rel.IsEmpty()) return;
  std::vector<int64_t> ids;
  for (rel.First(); !rel.Eof(); rel.Next()) ids.push_back(rel.FieldByName("ID_INTERNACAO").AsInteger());
  // The loop leaves the dataset at its end; the print starts from the first admission.
  rel.First();
  // Each statement reads a range of ids that holds kPorLeitura printed admissions; rows of admissions
  // in the range that are not printed are left out.
  std::sort(ids.begin(), ids.end());
  // std::unique removes neighbours only, hence the sort before it. Sorted ids also make each
  // block's first and last element the bounds of its range.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  const std::set<int64_t> impressas(ids.begin(), ids.end());
  for (const auto& det : f.Definicao.detalhes) {
    const std::string sql = Ampliada(det.pipeline);
    if (sql.empty()) continue;
    Antecipado a;
    for (size_t inicio = 0; inicio < ids.size(); inicio += kPorLeitura) {
      // Index of the block's last id. With 1200 ids the blocks are 0-499, 500-999 and 1000-1199,
      // so each detail takes three statements.
      const size_t fim = std::min(ids.size(), inicio + kPorLeitura) - 1;
      data::TClientDataSet leitura("cdsAntecipado");
      dm().AbreConsulta(leitura, sql, {{"ID_DE", data::Variant(ids[inicio])}, {"ID_ATE", data::Variant(ids[fim])}});
      // Taken from the first block only, as every block runs the same statement.
      if (a.colunas.empty())
        for (const data::TFieldDef& d : leitura.FieldDefs)
          a.colunas.emplace_back(d.Name, d.DataType, d.Size, d.Precision, d.Origin, d.Required);
      data::TField& id = leitura.FieldByName("ID_INTERNACAO");
      for (leitura.First(); !leitura.Eof(); leitura.Next()) {
        // BETWEEN also returns admissions the filters left out: with 10 and 30 printed, the rows
        // of 20 come back too.
        if (!impressas.count(id.AsInteger())) continue;
        std::vector<data::Variant> linha;
        // Follows FieldDefs, the same order in which `colunas` was filled.
        for (const data::TFieldDef& d : leitura.FieldDefs) linha.push_back(leitura.FieldByName(d.Name).Value());
        a.linhas[id.AsInteger()].push_back(std::move(linha));
      }
    }
    // Stored even when no rows came back, so that an admission without this detail is known to be
    // empty and is not queried again.
    f.Dados[det.pipeline] = std::move(a);
  }
}

// The admission whose band is about to print.
data::Variant Internacao(const report::EventArgs& mestre) {
  return data::Variant(mestre.Field("ID_INTERNACAO", "Rel").AsDecimal().Truncated());
}

// The line number of each procedure, as the layouts print it.
// The admission's rows of a detail read before the print; false when that detail is read per band.
bool LeAntecipado(TfrmRel_Padrao& f, const char* pipeline, data::TClientDataSet& ds, const report::EventArgs& mestre) {
  // Entries under these pipeline names must hold an Antecipado; with another type the any_cast
  // below throws.
  auto it = f.Dados.find(pipeline);
  if (it == f.Dados.end()) return false;
  const Antecipado& a = std::any_cast<const Antecipado&>(it->second);
  // An admission without rows gets an empty dataset that still has its columns, and the result is
  // true, so the caller runs no query. Being static, the empty list can be bound by reference.
  static const std::vector<std::vector<data::Variant>> nenhuma;
  const auto l = a.linhas.find(mestre.Field("ID_INTERNACAO", "Rel").AsDecimal().Truncated());
  // The same dataset serves one admission after another, so the previous rows are closed first.
  if (ds.Active()) ds.Close();
  ds.LoadFromColumns(a.colunas, l == a.linhas.end() ? nenhuma : l->second);
  return true;
}

void LeProcedimentos(TfrmRel_Padrao& f, data::TClientDataSet& ds, const report::EventArgs& mestre) {
  if (!LeAntecipado(f, "ProcR", ds, mestre))
    dm().AbreConsulta(ds, TInter_proced_realizado::Classe().Get_SQL(kSGBD, 2), {{"ID_INTERNACAO", Internacao(mestre)}});
  // Numbers the rows in reading order from the record position: the third procedure gets "3",
  // which ppVariable1Calc prints.
  for (ds.First(); !ds.Eof(); ds.Next()) {
    ds.Edit();
    ds.FieldByName("LINHA_AIH").SetAsString(std::to_string(ds.RecNo()));
    ds.Post();
  }
  // Back to the first row, since the band prints from the current position.
  ds.First();
}

void LeValores(TfrmRel_Padrao& f, data::TClientDataSet& ds, const report::EventArgs& mestre) {
  if (!LeAntecipado(f, "ValP", ds, mestre))
    dm().AbreConsulta(ds, TInter_proced_realizado::Classe().Get_SQL(kSGBD, 4), {{"ID_INTERNACAO", Internacao(mestre)}});
}

// Medicines (6) or materials (7), their totals at the chosen price, to the cent.
void LeItens(TfrmRel_Padrao& f, data::TClientDataSet& ds, const report::EventArgs& mestre, int indice) {
  // `indice` picks both the stored rows and the fallback statement, so the two must name the same
  // detail.
  if (!LeAntecipado(f, indice == 6 ? "Medicamento" : "Material", ds, mestre))
    dm().AbreConsulta(ds, TItens::Classe().Get_SQL(kSGBD, indice), {{"ID_INTERNACAO", Internacao(mestre)}});
  // Entry 1 is "Atualizar Preço (Recalcular)"; with entry 0 the total read is kept and only
  // rounded. The combo exists only on the detailed form, the one whose definition uses LeItens.
  const bool atualiza = f.Combo("cbTipoPreco")->ItemIndex() == 1;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    Decimal total = ds.FieldByName("VALOR_TOTAL").AsDecimal();
    if (atualiza) {
      data::TField& venda = ds.FieldByName("VAUNVEN");
      data::TField& estoque = ds.FieldByName("VAUN1");
      const Decimal v = venda.AsDecimal(), e = estoque.AsDecimal();
      // A NULL price is passed as a null pointer, which PrecoAtualizado skips, so it is not taken
      // for a price of zero. With a unit price of 10.00, a sale price of 12.00 and a quantity of
      // 3, the total becomes 36.00.
      total = PrecoAtualizado(ds.FieldByName("VALOR_UNIT").AsDecimal(), venda.IsNull() ? nullptr : &v,
                              estoque.IsNull() ? nullptr : &e) *
              ds.FieldByName("QTD_REAL").AsDecimal();
    }
    ds.Edit();
    ds.FieldByName("VALOR_TOTAL").SetAsDecimal(total.Rescale(2));
    ds.Post();
  }
  ds.First();
}

// The calculations the layouts bind by name.
namespace espelho_aih {
void AntesImprimirEspelho(TfrmRel_Padrao&, TRelatorioPadrao& r) {
  report::Report& rep = r.Relatorio;
  // Document of the patient: the CPF, else the RG; the companion variable takes the number.
  auto documento = [](report::EventArgs& a) {
    const std::string cpf = Trim(a.Field("CPF", "Rel").AsString());
    const std::string rg = Trim(a.Field("RG", "Rel").AsString());
    // One handler serves both the label and the number, and the component's name tells which is
    // wanted. With neither document on file the label is "CPF" and the number is empty.
    const bool numero = a.component && (a.component->name == "ppVariable4" || a.component->name == "ppVariable12");
    if (numero)
      *a.value = report::Value(!cpf.empty() ? cpf : rg);
    else
      *a.value = report::Value(!cpf.empty() || rg.empty() ? "CPF" : "RG");
  };
  rep.RegisterCalc("ppVariable3Calc", documento);
  rep.RegisterCalc("ppVariable11Calc", documento);
  rep.RegisterCalc("ppVariable1Calc", [](report::EventArgs& a) {
    *a.value = report::Value(a.Field("LINHA_AIH", "ProcR").AsDecimal().Truncated());
  });
  // The creditor: the unit's CNES for a professional who bills through the hospital, else his CPF.
  rep.RegisterCalc("ppVariable2Calc", [](report::EventArgs& a) {
    if (a.Field("FLG_CREDOR", "ProcR").AsString() == "H")
      *a.value = report::Value(dm().cdsUA.FieldByName("CNES").AsString());
    else
      *a.value = report::Value(a.Field("MEDICO_CPF", "ProcR").AsString());
  });
  // Joins the three code parts with dots: "04", "08" and "01" print as "04.08.01".
  auto forma = [](report::EventArgs& a) {
    *a.value = report::Value(a.Field("CD_GRUPO_PROCED", "ValP").AsString() + "." +
                             a.Field("CD_SUBGRUPO_PROCED", "ValP").AsString() + "." +
                             a.Field("CD_FORMA_ORGANIZACAO", "ValP").AsString());
  };
  rep.RegisterCalc("ppVariable5Calc", forma);
  rep.RegisterCalc("ppVariable6Calc", forma);
  // Makes one handler per pipeline. A blank manufacturer prints nothing, not even the caption.
  auto fabricante = [](const char* pipeline) {
    return [pipeline](report::EventArgs& a) {
      const std::string nome = Trim(a.Field("FABRICANTE", pipeline).AsString());
      *a.value = report::Value(nome.empty() ? std::string() : "Fabricante: " + nome);
    };
  };
  rep.RegisterCalc("ppVariable7Calc", fabricante("Medicamento"));
  rep.RegisterCalc("ppVariable13Calc", fabricante("Material"));
}
}  // namespace espelho_aih

// Holds what both reports share. The caller still has to add its conditions, reports and messages,
// and appends its own filters and details to the lists set here.
TDefinicaoRelatorio Base(const char* classe, const char* nome, const char* caption) {
  TDefinicaoRelatorio r{classe, nome, caption};
  r.filtros = {{TipoFiltro::Competencia, "edMes", "Competência/Apresentação"},
               {TipoFiltro::Data, "edData1", "De"},
               {TipoFiltro::Data, "edData2", "Até"},
               {TipoFiltro::ListaCodigos, "edInternacao", "Internação"}};
  r.fontes = {{SqlEspelho(), "", "I.CD_UNIDADE"}};
  r.verifica = VerificaEspelho;
  r.monta_tela = MontaTelaEspelho;
  r.antes_imprimir = espelho_aih::AntesImprimirEspelho;
  r.primeiro_foco = "edMes";
  // These names are the keys under which Antecipa stores the rows and by which the calculations
  // read their fields.
  r.detalhes = {{"ProcR", LeProcedimentos}, {"ValP", LeValores}};
  r.apos_leitura = Antecipa;
  return r;
}

}  // namespace

// Raises a price but does not lower it. The sale price is tried first and wins as soon as it is
// above the unit price, even if the stock price is higher still: 10 with sale 12 and stock 15
// gives 12. With sale 9 and stock 11 it gives 11, and with both below 10 it stays 10. A null
// pointer means no such price.
Decimal PrecoAtualizado(const Decimal& unitario, const Decimal* venda, const Decimal* estoque) {
  if (venda && unitario < *venda) return *venda;
  if (estoque && unitario < *estoque) return *estoque;
  return unitario;
}

TDefinicaoRelatorio DefinicaoEspelhoAIHDetalhado() {
  TDefinicaoRelatorio r = Base("TfrmRel_Hosp_Espelho_AIH_Detalhado", "frmRel_Hosp_Espelho_AIH_Detalhado",
                               ".: Espelho da AIH com Medicamentos");
  r.filtros.push_back({TipoFiltro::Combo, "cbTipoPreco", "Tipo de Valores dos Medicamentos",
                       {"Preço do Lançamento", "Atualizar Preço (Recalcular)"}, 1});
  // Unlike in DefinicaoEspelhoAIH, no condition here names filters that take its place.
  r.condicoes = {{"edMes", {"I.APRESENTACAO"}, Comparacao::Igual},
                 {"edData1", {"I.DT_SAIDA"}, Comparacao::DataInicio},
                 {"edData2", {"I.DT_SAIDA"}, Comparacao::DataFim},
                 {"edInternacao", {"I.CD_INTERNACAO"}, Comparacao::Igual}};
  r.relatorios = {{"repRel", "ESPAIH.json", "Rel", "ESPAIH", "rpt_espelho_aih_com_medicamentos",
                   "Modelos do Espelho da AIH com Medicamentos", {""}}};
  r.mensagem_vazio = "Não há dados para impressão";
  r.imprime_ao_abrir = false;
  // The pipeline name decides which statement Ampliada widens; index 6 is the same text for a
  // single admission.
  r.detalhes.push_back({"Medicamento", [](TfrmRel_Padrao& f, data::TClientDataSet& ds, const report::EventArgs& m) {
                          LeItens(f, ds, m, 6);
                        }});
  r.detalhes.push_back({"Material", [](TfrmRel_Padrao& f, data::TClientDataSet& ds, const report::EventArgs& m) {
                          LeItens(f, ds, m, 7);
                        }});
  return r;
}

// The last list in a condition names the filters that override it: with both a competence and an
// admission number filled in, the competence alone selects. The number does not depend on edData1,
// because VerificaEspelho lets the dates through only as a pair.
TDefinicaoRelatorio DefinicaoEspelhoAIH() {
  TDefinicaoRelatorio r = Base("TfrmRel_Hosp_Espelho_AIH", "frmRel_Hosp_Espelho_AIH", ".: Espelho da AIH");
  r.filtros.push_back({TipoFiltro::Caixa, "chMatricial", "Matricial"});
  // One filter by priority: the competence, else the exit dates, else the admission.
  r.condicoes = {{"edMes", {"I.APRESENTACAO"}, Comparacao::Igual},
                 {"edData1", {"I.DT_SAIDA"}, Comparacao::DataInicio, "", {}, 10, false, {"edMes"}},
                 {"edData2", {"I.DT_SAIDA"}, Comparacao::DataFim, "", {}, 10, false, {"edMes"}},
                 {"edInternacao", {"I.CD_INTERNACAO"}, Comparacao::Igual, "", {}, 10, false, {"edMes", "edData2"}}};
  r.relatorios = {{"repRel", "ESPAIHN.json", "Rel", "ESPAIHN", "rpt_espelho_aih", "Modelos do Espelho da AIH", {""},
                   {}, "Modelos"},
                  {"repRel_X", "ESPAIHNX.json", "Rel", "ESPAIHNX", "rpt_espelho_aih_X",
                   "Modelos do Espelho da AIH (Matricial)", {""}, {}, "Modelos para Matricial"}};
  r.relatorios[0].mensagem_vazio = "Não há dados para impressão!";
  r.relatorios[1].mensagem_vazio = "Não há dados para impressão";
  // The result is an index into `relatorios`, so the matrix printer design must stay the second
  // entry.
  r.escolha = [](const TfrmRel_Padrao& f) { return f.Caixa("chMatricial")->Checked() ? 1 : 0; };
  r.layout = VarianteLayout::SoDesenho;
  return r;
}

}  // namespace orv
