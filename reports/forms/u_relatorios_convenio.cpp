/*
 * Builds the ten report definitions for insurer accounts: the account mirror, four paper guides,
 * the closing, the conference summary, the procedures summary and two fee reports. Each definition
 * is data plus callbacks: filters and conditions are merged into the SQL at {FILTRO}, apos_leitura
 * works on the rows read, detalhes fill or filter the datasets of one master row, and
 * antes_imprimir attaches handlers to the named layout components. These stages share the form's
 * cdsRel and its Detalhes, looked up by pipeline name, so totals and numbering depend on the
 * reading steps having run first. SQL texts are handed over as raw pointers, which is why they are
 * kept in static or namespace-level strings.
 */
#include "reports/forms/u_relatorios_convenio.h"

#include <array>
#include <memory>
#include <stdexcept>
#include <tuple>

#include "billing/u_dm_ovlu.h"
#include "insurer/u_totais_conta.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_contas_lanctos.h"
#include "platform/base/decimal.h"
#include "platform/base/text.h"
#include "platform/report/display_format.h"
#include "platform/report/report.h"
#include "reports/forms/f_rel_padrao.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "tables/f_pesq_conta_convenio.h"

namespace orv {
namespace {

// Only the texts taken from Get_SQL depend on this key. The statements written out in full below
// are fixed SQL, so changing the key alone leaves them as they are.
constexpr const char* kSgbd = "FB";

// The mirror's launch sections: pipeline, sub-report and the TContas_lanctos text.
struct SecaoEspelho {
  // Also the key of the section's dataset in f.Detalhes. AntesImprimirEspelho repeats the five
  // names as literals, so a renamed pipeline must be changed there too.
  const char* pipeline;
  const char* subrelatorio;
  int consulta;
  bool estoque;  // takes the session's stock unit
};
// The detail callbacks of the mirror keep references to these elements, which works because the
// array has static storage. A sixth row would be read and filtered by the loops over the array,
// but it would enter no total until AntesImprimirEspelho adds it.
constexpr std::array<SecaoEspelho, 5> kSecoes = {{
    {"Diaria", "srDiaria", 36, false},
    {"SADT", "srSADT", 32, false},
    {"Medicamento", "srMedicamento", 34, true},
    {"Material", "srMaterial", 35, true},
    {"Honorario", "srHonorario", 33, false},
}};

std::string SqlContasEspelho() {
  // The test on the account key gives the statement a WHERE clause, so the conditions put at
  // {FILTRO} can follow as further AND terms, or be absent altogether.
  return TContas::Classe().Get_SQL(kSgbd, 3) + " WHERE CT.CD_CONTA IS NOT NULL{FILTRO} ORDER BY CT.CD_CONTA";
}

// Each launch enters the printout at two decimals, halves away from zero, so that every total adds
// the lines as they print.
void ArredondaTotais(data::TClientDataSet& ds) {
  // The dataset must have VALOR_TOTAL; LeLinhas checks for the column before calling, while the
  // mirror's statements are expected to bring it.
  data::TField& total = ds.FieldByName("VALOR_TOTAL");
  ds.DisableControls();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    // A null total stays null instead of becoming a printed zero.
    if (total.IsNull()) continue;
    const Decimal v = total.AsDecimal();
    // For example 10.005 becomes 10.01 and -10.005 becomes -10.01, so a reversal cancels the
    // launch it reverses to the cent.
    const Decimal r = v.Round(2, Rounding::HalfAwayFromZero);
    // Rows already at two decimals are not edited, which keeps the change log down to the lines
    // that really moved.
    if (r == v) continue;
    ds.Edit();
    total.SetAsDecimal(r);
    ds.Post();
  }
  // Folds the edits into the base data, so the rounded values count as the rows' own and not as
  // pending updates.
  ds.MergeChangeLog();
  // The loop leaves the cursor at the end; whoever prints or scans next starts from the first row.
  ds.First();
  ds.EnableControls();
}

// The five launch kinds of the selected accounts, one statement each.
void LeLancamentosEspelho(TfrmRel_Padrao& f) {
  for (const SecaoEspelho& s : kSecoes) {
    // A throwaway definition: it only carries the source text and the conditions into
    // MontaConsulta, so that the launches go through the same filter building as the accounts.
    TDefinicaoRelatorio lancamentos;
    // Kept in a named local because the next line passes only its pointer; the string has to live
    // until MontaConsulta has run.
    const std::string sql = TContas_lanctos::Classe().Get_SQL(kSgbd, s.consulta) + "{FILTRO} ORDER BY CL.CD_CONTA, CL.CD_ITEM";
    lancamentos.fontes = {{sql.c_str()}};
    // The same conditions as the master query of the mirror, including the alias CT, so the
    // launches read belong to the accounts selected there.
    lancamentos.condicoes = CondicoesContas("CT");
    TConsultaMontada m = MontaConsulta(lancamentos, [&f](const std::string& c) { return f.Valor(c); }, nullptr);
    // Only the drug and material texts take this parameter, so it is added per section after the
    // filter's own parameters.
    if (s.estoque)
      m.params.push_back({"CD_UNIDADE_ESTOQUE", data::Variant(static_cast<int64_t>(dmOvlu().Unidade_Estoque))});
    data::TClientDataSet& ds = *f.Detalhes.at(s.pipeline);
    // CortaSecao leaves the dataset filtered on the last account printed. Without clearing that
    // filter, a second run would round only the rows of that account and skip the rest.
    ds.SetFiltered(false);
    ds.SetFilter("");
    dm().AbreConsulta(ds, m.sql, std::move(m.params));
    ArredondaTotais(ds);
  }
}

// Before an account prints: each section shows that account's launches, and only when it has some.
void CortaSecao(const SecaoEspelho& s, data::TClientDataSet& ds, const report::EventArgs& mestre) {
  // The launches of all selected accounts were read at once, so moving to another account only
  // changes a filter and runs no query. Account 15 gives the filter "CD_CONTA = 15".
  const report::Value conta = mestre.Field("CD_CONTA");
  if (!conta.IsNull()) {
    ds.SetFilter("CD_CONTA = " + conta.AsString());
    ds.SetFiltered(true);
  } else {
    // With no account on the master row the filter is dropped, and the section then holds every
    // launch read.
    ds.SetFilter("");
    ds.SetFiltered(false);
  }
  // Evaluated after the filter is set, so IsEmpty speaks of this account and not of the whole
  // read. The flag is written both ways: a section hidden for one account comes back for the next
  // that has launches.
  if (report::Component* c = mestre.report.FindComponent(s.subrelatorio)) c->visible = ds.Active() && !ds.IsEmpty();
}

Decimal TotalSecao(const data::TClientDataSet& ds) {
  // A closed or empty section counts as zero, and so does a null sum, which lets the caller add
  // the sections without testing them. For the mirror the result is per account because CortaSecao
  // has already filtered the dataset.
  if (!ds.Active() || ds.IsEmpty()) return Decimal();
  // SumOf is not a const method, hence the cast; the parameter stays const for the callers.
  const data::Variant soma = const_cast<data::TClientDataSet&>(ds).SumOf("VALOR_TOTAL");
  return soma.IsNull() ? Decimal() : soma.AsDecimal();
}

// The totals region: the sections' totals, the hospital's and the general one; the drug and
// material code and the manufacturer line.
void AntesImprimirEspelho(TfrmRel_Padrao& f, TRelatorioPadrao& r) {
  report::Report& rep = r.Relatorio;
  // Positions 0 to 4 hold the sections, 5 the hospital's part and 6 the general total. The array
  // is shared by pointer because the handlers run long after this function has returned.
  auto totais = std::make_shared<std::array<Decimal, 7>>();
  // The label's print event is the moment the totals are computed. The variables below only read
  // the array, so the label has to print before them; otherwise they would show the previous
  // account's totals, or zeros on the first.
  rep.OnComponent("ppLabel1", report::ComponentEvent::OnPrint, [&f, totais](report::EventArgs&) {
    auto& t = *totais;
    t[0] = TotalSecao(*f.Detalhes.at("Diaria"));
    t[1] = TotalSecao(*f.Detalhes.at("SADT"));
    t[2] = TotalSecao(*f.Detalhes.at("Medicamento"));
    t[3] = TotalSecao(*f.Detalhes.at("Material"));
    t[4] = TotalSecao(*f.Detalhes.at("Honorario"));
    // The fees stay out of the hospital's total and enter only the general one. Sections of 100,
    // 50, 30 and 20 with fees of 80 give 200 here and 280 in the next position.
    t[5] = t[0] + t[1] + t[2] + t[3];
    t[6] = t[5] + t[4];
  });
  // Component numbers start at 1 and array positions at 0: ppVariable6 prints position 5, the
  // hospital's total. The index is captured by value, since the loop is over when the handlers
  // run.
  for (int i = 0; i < 7; ++i)
    rep.OnComponent("ppVariable" + std::to_string(i + 1), report::ComponentEvent::OnCalc,
                    [totais, i](report::EventArgs& a) { *a.value = report::Value((*totais)[i]); });
  for (const auto& [codigo, fabricante, pipeline] :
       {std::tuple{"ppVariable8", "ppVariable10", "Medicamento"}, std::tuple{"ppVariable9", "ppVariable11", "Material"}}) {
    const std::string p = pipeline;
    // The code printed is CD_CADEST_TISS; when that is null or empty, the product's own CADPRO
    // takes its place.
    rep.OnComponent(codigo, report::ComponentEvent::OnCalc, [p](report::EventArgs& a) {
      const report::Value tiss = a.Field("CD_CADEST_TISS", p);
      *a.value = tiss.IsNull() || tiss.AsString().empty() ? a.Field("CADPRO", p) : tiss;
    });
    // Visibility needs a handler of its own because the calculated text starts with a fixed label
    // and is therefore never empty: without this, a product with no manufacturer would print a
    // bare "Fabricante: ".
    rep.OnComponent(fabricante, report::ComponentEvent::OnPrint, [p](report::EventArgs& a) {
      a.component->visible = !a.Field("FABRICANTE", p).IsNull();
    });
    rep.OnComponent(fabricante, report::ComponentEvent::OnCalc, [p](report::EventArgs& a) {
      *a.value = report::Value("Fabricante: " + a.Field("FABRICANTE", p).AsString());
    });
  }
}

// --- Paper guides ---

data::Variant Conta(const report::EventArgs& mestre) {
  const report::Value v = mestre.Field("CD_CONTA");
  // A null account goes on as a null parameter. In a test such as L.CD_CONTA = :CD_CONTA that
  // matches no row, so the detail comes out empty instead of failing.
  return v.IsNull() ? data::Variant() : data::Variant(v.AsDecimal().Truncated());
}

// A per-guide dataset: one launch text of the guide's account (and `extras`), its lines at cents.
void LeLinhas(data::TClientDataSet& ds, int consulta, const report::EventArgs& mestre,
              std::vector<data::TParam> extras = {}) {
  // The caller's extras are taken by value because the account is inserted in front of them and
  // the whole list is then moved into the query.
  extras.insert(extras.begin(), {"CD_CONTA", Conta(mestre)});
  dm().AbreConsulta(ds, TContas_lanctos::Classe().Get_SQL(kSgbd, consulta), std::move(extras));
  // Statements without a VALOR_TOTAL column are allowed; their rows are left as read.
  if (ds.FindField("VALOR_TOTAL")) ArredondaTotais(ds);
  ds.First();
}

// The team's sequence reference: the number of the first printed line of the member's procedure, over
// the guide (lines 1 to 5) and its continuation; empty when no printed line has it.
void NumeraEquipe(TfrmRel_Padrao& f, data::TClientDataSet& equipe) {
  // Both line datasets must already hold the rows of the current guide when this runs, which is
  // why the hospitalisation summary lists them ahead of "Equipe".
  data::TClientDataSet& guia = *f.Detalhes.at("ProcR");
  data::TClientDataSet& continuacao = *f.Detalhes.at("ProcR2");
  for (equipe.First(); !equipe.Eof(); equipe.Next()) {
    const std::string proced = equipe.FieldByName("ID_PROCED").AsString();
    // The line count runs on from the guide into the continuation. With five lines in the guide, a
    // procedure found on the second continuation line gets 7.
    int linha = 0, seq = 0;
    for (data::TClientDataSet* ds : {&guia, &continuacao}) {
      for (ds->First(); !ds->Eof() && seq == 0; ds->Next()) {
        ++linha;
        // A member without a procedure must not match a line that has none either, hence the test
        // for empty before the comparison.
        if (!proced.empty() && ds->FieldByName("ID_PROCED").AsString() == proced) seq = linha;
      }
      if (seq) break;
    }
    equipe.Edit();
    // Without a match the field is set to null and not to 0, so no box points to a line that does
    // not exist.
    if (seq)
      equipe.FieldByName("SEQ").SetAsInteger(seq);
    else
      equipe.FieldByName("SEQ").SetValue(data::Variant());
    equipe.Post();
  }
  // The search has moved the cursors of all three datasets. They are put back on the first row
  // because the same datasets feed the printout.
  for (data::TClientDataSet* ds : {&guia, &continuacao, &equipe}) ds->First();
}

// A line number that starts again with each guide (the master key read from "Rel").
report::Handler NumeroLinha(std::vector<const char*> chave, int inicio, std::string sufixo, bool inteiro = false) {
  struct Estado {
    // The key of the guide being counted. It starts empty while every key built below ends in "|",
    // so the first line printed counts as a new guide.
    std::string guia;
    int linha = 0;
  };
  // Held by shared pointer so that copies of the handler go on counting together. Each call of
  // NumeroLinha makes its own state, so two boxes on one guide count independently.
  auto e = std::make_shared<Estado>();
  return [e, chave = std::move(chave), inicio, sufixo = std::move(sufixo), inteiro](report::EventArgs& a) {
    std::string guia;
    // The separator keeps composite keys apart: the parts "1" and "23" give "1|23|", while "12"
    // and "3" give "12|3|".
    for (const char* c : chave) guia += a.Field(c, "Rel").AsString() + "|";
    if (guia != e->guia) e->guia = guia, e->linha = 0;
    // Each calculation advances the count, so a box must calculate once per line. With inicio 5
    // and suffix " -" the lines read "6 -", "7 -" and so on; with `inteiro` the value is a number
    // and the suffix is not used.
    const int n = inicio + ++e->linha;
    *a.value = inteiro ? report::Value(n) : report::Value(std::to_string(n) + sufixo);
  };
}

// The sum of account totals of "Rel".
report::Handler SomaTotais(std::vector<const char*> colunas) {
  // The column names are kept as bare pointers, so callers have to pass string literals or other
  // text that outlives the report.
  return [colunas = std::move(colunas)](report::EventArgs& a) {
    Decimal soma;
    for (const char* c : colunas) soma += a.Field(c, "Rel").AsDecimal();
    *a.value = report::Value(soma);
  };
}

// Returns the trimmed text and not a yes or no; callers test the result for empty, so a field
// holding only blanks counts as missing.
std::string NaoVazio(const report::Value& v) { return Trim(v.AsString()); }

// A total box bound to one account total that prints the sum of `colunas` of "Rel" in its format.
report::Handler SomaNaCaixa(std::vector<const char*> colunas) {
  // The box is bound to a single total, so its text is replaced at OnGetText. The sum handler
  // writes to a.value, therefore it runs on a copy of the event whose value points to a local, and
  // the result is then formatted with the box's own display_format.
  return [soma = SomaTotais(std::move(colunas))](report::EventArgs& a) {
    report::Value v;
    report::EventArgs calculo = a;
    calculo.value = &v;
    soma(calculo);
    *a.text = report::FormatValue(v, a.component->display_format);
  };
}

// Every account prints the totals its launches give, as the TISS run bills them; a sent account's stored
// totals stay as they are.
void TotaisAtuais(TfrmRel_Padrao& f) {
  // Has to run after the accounts are read and before printing, because the total boxes add the
  // columns of "Rel" that it brings up to date.
  data::TClientDataSet& contas = f.cdsRel;
  // A query that does not bring LOTE_ENVIO_TISS is left alone, and its totals print as they were
  // read.
  if (!contas.Active() || !contas.FindField("LOTE_ENVIO_TISS")) return;
  contas.DisableControls();
  for (contas.First(); !contas.Eof(); contas.Next()) MostraTotaisRecalculados(dm(), contas);
  contas.MergeChangeLog();
  contas.First();
  contas.EnableControls();
}

// The contracted party of a guide is the account's own unit, whichever unit prints it: its row takes the
// place of the working unit's ("CabUnidade"), its CNES with the 7 digits the TISS file writes.
void LeUnidadeConta(data::TClientDataSet& unidade, const report::EventArgs& mestre) {
  const report::Value u = mestre.Field("CD_UNIDADE");
  // An account without a unit is looked up as unit 0.
  const int cd_unidade = u.IsNull() ? 0 : static_cast<int>(u.AsDecimal().Truncated());
  // Consecutive accounts of the same unit reuse the row already loaded. UnidadeNosCabecalhos
  // closes the dataset at the start of a print so that this shortcut cannot carry a row over from
  // an earlier one.
  if (unidade.Active() && !unidade.IsEmpty() && unidade.FieldByName("CD_UNIDADE").AsInteger() == cd_unidade) return;
  dm().AbreUnidade(unidade, cd_unidade);
  // Pads with zeros on the left when shown: 12345 prints as 0012345. It is set again after each
  // opening, along with the new row.
  if (data::TField* cnes = unidade.FindField("CNES")) cnes->DisplayFormat = "0000000";
}

// One name serves as the key of the detail dataset and as the pipeline that the other-expenses
// guide puts in the place of "Cab".
constexpr const char* kUnidadeConta = "CabUnidade";

TDefinicaoRelatorio::Detalhe DetalheUnidadeConta() {
  return {kUnidadeConta,
          [](TfrmRel_Padrao&, data::TClientDataSet& ds, const report::EventArgs& m) { LeUnidadeConta(ds, m); }};
}

// The unit is read again where a group header (the boxes of some guides) prints, before the detail; each
// print reads it afresh.
void UnidadeNosCabecalhos(TfrmRel_Padrao& f, report::Report& rep) {
  // Closing makes the Active test in LeUnidadeConta fail, so the first header or detail of the
  // print reads the unit again even when it has not changed.
  f.Detalhes.at(kUnidadeConta)->Close();
  // Handlers are attached by the band's position in the layout, so every group header gets one
  // whatever the layout calls it. They hold the form by reference, and the form must outlive them.
  const auto& bandas = rep.layout().bands;
  for (size_t i = 0; i < bandas.size(); ++i)
    if (bandas[i].kind == report::BandKind::GroupHeader)
      rep.OnBand(static_cast<int>(i), report::BandEvent::BeforePrint,
                 [&f](report::EventArgs& a) { LeUnidadeConta(*f.Detalhes.at(kUnidadeConta), a); });
}

// A guide's continuation lines after the first five; its block (a page of its own) prints only when the
// account has such lines.
void LeContinuacao(data::TClientDataSet& ds, int consulta, const report::EventArgs& mestre) {
  LeLinhas(ds, consulta, mestre);
  // Written for each guide, true or false, so the extra page returns for an account with more
  // lines after one that had none. A layout without this component still gets its rows read.
  if (report::Component* c = mestre.report.FindComponent("srProcR2")) c->visible = !ds.IsEmpty();
}

void AntesImprimirResumoInternacao(TfrmRel_Padrao& f, TRelatorioPadrao& r) {
  report::Report& rep = r.Relatorio;
  UnidadeNosCabecalhos(f, rep);
  rep.OnComponent("ppVariable1", report::ComponentEvent::OnCalc, NumeroLinha({"CD_CONTA"}, 0, " -"));
  rep.OnComponent("ppVariable2", report::ComponentEvent::OnCalc, NumeroLinha({"CD_CONTA"}, 0, "", true));
  rep.OnComponent("ppVariable3", report::ComponentEvent::OnCalc, NumeroLinha({"CD_CONTA"}, 5, " -"));
  rep.OnComponent("ppVariable6", report::ComponentEvent::OnCalc, NumeroLinha({"CD_CONTA"}, 5, " -"));
  // The fee launches go to the fees guide, as in the TISS run: box 74 is the lines listed here and box 80
  // the summary's boxes, without the fees.
  rep.OnComponent("ppVariable4", report::ComponentEvent::OnCalc, SomaTotais({"TOTAL_PROCEDIMENTO"}));
  // Rentals have no box of their own here, so they are added to the fees-and-charges box: 30 of
  // TOTAL_TAXAS and 12 of TOTAL_ALUGUEL print as 42. The general total below must list both
  // columns for the boxes to add up.
  rep.OnComponent("dbTOTAL_TAXAS", report::ComponentEvent::OnGetText, SomaNaCaixa({"TOTAL_TAXAS", "TOTAL_ALUGUEL"}));
  rep.OnComponent("dbTOTAL_GERAL", report::ComponentEvent::OnGetText,
                  SomaNaCaixa({"TOTAL_PROCEDIMENTO", "TOTAL_DIARIA", "TOTAL_TAXAS", "TOTAL_ALUGUEL", "TOTAL_MATERIAL",
                               "TOTAL_MEDICAMENTO", "TOTAL_GASES"}));
}

void AntesImprimirServicoProfissional(TfrmRel_Padrao& f, TRelatorioPadrao& r) {
  report::Report& rep = r.Relatorio;
  UnidadeNosCabecalhos(f, rep);
  // Box 65 takes the fee launches it lists, box 66 the rentals, as the TISS guide counts them.
  rep.OnComponent("dbTOTAL_PROCEDIMENTO", report::ComponentEvent::OnGetText,
                  SomaNaCaixa({"TOTAL_PROCEDIMENTO", "TOTAL_HONORARIO"}));
  // The same grouping as in the hospitalisation summary: rentals join the charges, and the grand
  // total lists the two columns separately.
  rep.OnComponent("dbTOTAL_TAXAS", report::ComponentEvent::OnGetText, SomaNaCaixa({"TOTAL_TAXAS", "TOTAL_ALUGUEL"}));
  // Takes all eight totals, TOTAL_HONORARIO included. This is the difference from the
  // hospitalisation summary, whose fees are printed on a guide of their own.
  rep.OnComponent("ppVariable1", report::ComponentEvent::OnCalc,
                  SomaTotais({"TOTAL_PROCEDIMENTO", "TOTAL_HONORARIO", "TOTAL_TAXAS", "TOTAL_ALUGUEL", "TOTAL_MATERIAL",
                              "TOTAL_MEDICAMENTO", "TOTAL_DIARIA", "TOTAL_GASES"}));
  // Continuation lines follow the five of the first page, so the first one is numbered 6.
  rep.OnComponent("ppVariable3", report::ComponentEvent::OnCalc, NumeroLinha({"CD_CONTA"}, 5, " -"));
}

void AntesImprimirHonorarioIndividual(TfrmRel_Padrao& f, TRelatorioPadrao& r) {
  report::Report& rep = r.Relatorio;
  UnidadeNosCabecalhos(f, rep);
  // One account can give several of these guides, one per professional and degree, so all three
  // columns form the key. With the account alone the numbering would run on from one
  // professional's guide into the next.
  rep.OnComponent("ppVariable1", report::ComponentEvent::OnCalc,
                  NumeroLinha({"CD_CONTA", "CD_MEDICO", "CD_GRAU_PARTICIPACAO"}, 0, "-"));
  // Box 35: the lines of the guide, as they print.
  rep.OnComponent("ppVariable2", report::ComponentEvent::OnCalc, [&f](report::EventArgs& a) {
    *a.value = report::Value(TotalSecao(*f.Detalhes.at("ProcR")));
  });
}

void AntesImprimirOutrasDespesas(TfrmRel_Padrao& f, TRelatorioPadrao& r) {
  report::Report& rep = r.Relatorio;
  // The contracted party is the account's unit.
  rep.SetPipeline("Cab", rep.Pipeline(kUnidadeConta));
  // Called after "Cab" has been redirected to the unit's dataset, so the headers show the row that
  // these handlers load.
  UnidadeNosCabecalhos(f, rep);
  rep.OnComponent("ppVariable1", report::ComponentEvent::OnCalc, NumeroLinha({"CD_CONTA"}, 0, ""));
  rep.OnComponent("ppVariable2", report::ComponentEvent::OnCalc, NumeroLinha({"CD_CONTA"}, 0, ""));
  // The product's description wins, extended by the utilisation flag and the manufacturer when
  // they are filled: "Gaze", a blank flag and "X" give "Gaze - X". Without a product description
  // the procedure's stands alone, with nothing appended.
  const auto descricao = [](report::EventArgs& a) {
    std::string d = NaoVazio(a.Field("DISC1", "Desp"));
    if (d.empty()) {
      d = NaoVazio(a.Field("DE_PROCED", "Desp"));
    } else {
      for (const char* c : {"FLG_MEDMAT_UTILIZACAO", "FABRICANTE"})
        if (const std::string v = NaoVazio(a.Field(c, "Desp")); !v.empty()) d += " - " + v;
    }
    *a.value = report::Value(d);
  };
  rep.OnComponent("ppVariable3", report::ComponentEvent::OnCalc, descricao);
  rep.OnComponent("ppVariable4", report::ComponentEvent::OnCalc, descricao);
  // Takes the first code that is not blank, in this order: the procedure's, TUSS, TISS, then the
  // product's CADPRO. A line with none of them prints an empty code.
  rep.OnComponent("ppVariable7", report::ComponentEvent::OnCalc, [](report::EventArgs& a) {
    std::string codigo;
    for (const char* c : {"CD_PROCED", "CD_CADEST_TUSS", "CD_CADEST_TISS", "CADPRO"})
      if (codigo.empty()) codigo = NaoVazio(a.Field(c, "Desp"));
    *a.value = report::Value(codigo);
  });
  // Six totals only: procedures and fees are left out because this guide lists the other expenses.
  rep.OnComponent("ppVariable5", report::ComponentEvent::OnCalc,
                  SomaTotais({"TOTAL_ALUGUEL", "TOTAL_TAXAS", "TOTAL_MATERIAL", "TOTAL_MEDICAMENTO", "TOTAL_DIARIA",
                              "TOTAL_GASES"}));
}

// A paper guide: the account filter panel over its guide query.
TDefinicaoRelatorio Guia(const char* classe, const char* nome, const char* caption, const char* fonte,
                         const char* conta, const char* desenho, const char* origem, const char* saida,
                         const char* titulo, std::vector<const char*> indices) {
  // `fonte` is stored as a pointer, so callers pass the text of a static string. `conta` is the
  // alias of the accounts in that text, "C" or "CT"; CondicoesContas throws for any other.
  TDefinicaoRelatorio r{classe, nome, caption};
  r.configura = false;
  r.filtros = {{TipoFiltro::Contas, "pnFiltroContas", ""}};
  r.fontes = {{fonte}};
  r.condicoes = CondicoesContas(conta);
  r.relatorios = {{"repRel", desenho, "Rel", origem, saida, titulo, std::move(indices)}};
  r.mensagem_vazio = "Não há dados para impressão!";
  r.primeiro_foco = "edMes";
  // The setting shared by the guides; the hospitalisation summary replaces it after the call.
  r.layout = VarianteLayout::SoDesenho;
  return r;
}

// The launches L the account's totals count: every row of the procedure grid, and the rows of the
// other-expenses grid with a procedure or a product and an expense group.
const std::string kGradeProcedimentos = "SUBSTRING(CAST(L.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) = '1'";
// The first digit of CD_ITEM tells the grids apart: item 10023 is a procedure row and 20001 an
// other-expenses row. The conditions and statements below are built from these strings at
// start-up, in the order they are written, so they have to stay after them.
const std::string kGradeInsumos =
    "SUBSTRING(CAST(L.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) = '2' AND (L.ID_PROCED IS NOT NULL OR L.CADPRO IS NOT "
    "NULL) AND L.CD_TIPO_DESPESA BETWEEN 1 AND 6";

// --- Closing ---

// The terms of the closing's sums, over a launch L of the account C of unit U with its professional M
// and his row MC with the account's insurer. A professional's launch is the institution's only when his
// CPF is the unit's CNES; any other (different or missing) is an outside professional's.
const std::string kProcedimento = "(" + kGradeProcedimentos + ")";
// A null on either side makes the comparison unknown, which SQL treats as no match. The launch
// then falls to the next condition.
const std::string kInstituicao = "(L.CD_MEDICO IS NOT NULL AND M.CPF = CAST(U.CNES AS VARCHAR(14)))";
// The two substitutes differ on purpose: with both CPF and CNES missing, '' is compared with '-',
// and the launch counts as an outside professional's instead of dropping out of both conditions.
const std::string kFora =
    "(L.CD_MEDICO IS NOT NULL AND COALESCE(M.CPF, '') <> COALESCE(CAST(U.CNES AS VARCHAR(14)), '-'))";
const std::string kCredenciado = "(" + kFora + " AND MC.FLG_HONORARIO = 'S')";
// COALESCE covers a professional with no MEDICO_CONVENIO row for this insurer: his flag is null
// and he counts as not accredited.
const std::string kNaoCredenciado = "(" + kFora + " AND COALESCE(MC.FLG_HONORARIO, 'N') <> 'S')";
const std::string kIgnorado = "(L.CD_MEDICO IS NULL)";

// One row per kind of professional of cbTipo: the launches of the procedure total, the fee total and
// the other groups, and whether the fee total is 0 (rather than empty) without launches. Under the
// kinds with the ignored launches those stand in the fee total only, so every launch counts once.
struct TipoProfissional {
  // SQL conditions over the aliases L, M, MC, C and U. They are joined to others with AND, so a
  // condition containing OR must bring its own parentheses. An empty `grupos` means no restriction
  // by professional.
  std::string procedimento, honorario, grupos;
  bool honorario_zero;
};
const std::vector<TipoProfissional>& TiposProfissional() {
  static const std::vector<TipoProfissional> tipos = {
      {"(" + kIgnorado + " OR " + kInstituicao + ")", kFora, "", true},
      {"(" + kIgnorado + " OR " + kInstituicao + ")", kCredenciado, kCredenciado, true},
      {"(" + kIgnorado + " OR " + kInstituicao + ")", kNaoCredenciado, kNaoCredenciado, true},
      {kInstituicao, kIgnorado, kIgnorado, false},
      {kInstituicao, "(" + kCredenciado + " OR " + kIgnorado + ")", "(" + kCredenciado + " OR " + kIgnorado + ")", false},
      {kInstituicao, "(" + kNaoCredenciado + " OR " + kIgnorado + ")", "(" + kNaoCredenciado + " OR " + kIgnorado + ")",
       false},
  };
  return tipos;
}

// The sum of the account's launches that meet `condicao`, each at cents.
std::string Soma(const std::string& condicao, const char* nome, bool zero) {
  // Rounding happens inside the sum: two launches of 1.005 give 1.01 + 1.01 = 2.02, as the printed
  // lines add up, and not 2.01. SUM over no rows is null; `zero` decides whether that null reaches
  // the report or becomes 0.
  const std::string soma = "SUM(ROUND(COALESCE(L.VALOR_TOTAL, 0), 2))";
  // A correlated subquery: C comes from the statement around it, and so does U when the condition
  // uses it. MEDICO_CONVENIO is joined on the account's insurer as well, so the flag read is the
  // one that applies to this account.
  return "(SELECT " + (zero ? "COALESCE(" + soma + ", 0)" : soma) +
         " FROM CONTAS_LANCTOS L LEFT JOIN CADMEDICO M ON M.CD_MEDICO = L.CD_MEDICO "
         "LEFT JOIN MEDICO_CONVENIO MC ON MC.CD_MEDICO = L.CD_MEDICO AND MC.CD_CONVENIO = C.CD_CONVENIO "
         "WHERE L.CD_CONTA = C.CD_CONTA AND " + condicao + ") AS " + nome;
}

std::string SqlFechamento(const TipoProfissional& t) {
  // The totals are computed in the inner select and added in the outer one, where their names can
  // be used. Each is wrapped in COALESCE because one null total would otherwise make the whole
  // TOTAL_GERAL null.
  std::string sql = "SELECT X.*, COALESCE(X.TOTAL_PROCEDIMENTO, 0) + COALESCE(X.TOTAL_HONORARIO, 0) + "
                    "COALESCE(X.TOTAL_GASES, 0) + COALESCE(X.TOTAL_MEDICAMENTO, 0) + COALESCE(X.TOTAL_MATERIAL, 0) + "
                    "COALESCE(X.TOTAL_TAXAS, 0) + COALESCE(X.TOTAL_DIARIA, 0) + COALESCE(X.TOTAL_ALUGUEL, 0) "
                    "AS TOTAL_GERAL FROM (SELECT C.CD_CONTA, C.APRESENTACAO, C.DT_CONTA, C.NMATRICULA, P.NOME, "
                    "C.CD_CONVENIO, CV.ABRV_CONVENIO, " +
                    Soma(kProcedimento + " AND " + t.procedimento, "TOTAL_PROCEDIMENTO", true) + ", " +
                    Soma(kProcedimento + " AND " + t.honorario, "TOTAL_HONORARIO", t.honorario_zero);
  // The expense group of the launch and the column it feeds; the range 1 to 6 in kGradeInsumos
  // covers exactly these six.
  const std::pair<const char*, const char*> grupos[] = {{"1", "TOTAL_GASES"},    {"2", "TOTAL_MEDICAMENTO"},
                                                        {"3", "TOTAL_MATERIAL"}, {"4", "TOTAL_TAXAS"},
                                                        {"5", "TOTAL_DIARIA"},   {"6", "TOTAL_ALUGUEL"}};
  for (const auto& [tipo, nome] : grupos)
    sql += ", " + Soma("(" + kGradeInsumos + ") AND L.CD_TIPO_DESPESA = " + std::string(tipo) +
                           (t.grupos.empty() ? "" : " AND " + t.grupos),
                       nome, false);
  // The filter goes inside the inner select, where the alias C exists; outside it only X could be
  // referred to.
  return sql + " FROM CONTAS C LEFT JOIN CADSOCIAL P ON P.NMATRICULA = C.NMATRICULA "
               "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = C.CD_CONVENIO "
               "LEFT JOIN CADUNI U ON U.CD_UNIDADE = C.CD_UNIDADE WHERE C.CD_CONTA IS NOT NULL{FILTRO}) X";
}

// The title by the kind of professional (the three kinds with the ignored keep the layout's) and the
// kind of account.
void AntesImprimirFechamento(TfrmRel_Padrao& f, TRelatorioPadrao& r) {
  report::Component* titulo = r.Relatorio.FindComponent("ppLabel1");
  if (!titulo) return;
  const char* const titulos[] = {"RELATÓRIO DE FECHAMENTO DE CONVÊNIO (GERAL)",
                                 "RELATÓRIO DE FECHAMENTO DE CONVÊNIO (APENAS PROF. CREDENCIADOS)",
                                 "RELATÓRIO DE FECHAMENTO DE CONVÊNIO (SEM PROF. CREDENCIADOS)"};
  const char* const contas[] = {"", " (Ref. Internações)", " (Ref. Atend. Ambulatoriais)", " (Ref. Serviços)"};
  // A combo with nothing selected gives a negative index; the range tests below leave the caption
  // alone in that case.
  const int tipo = f.Combo("cbTipo")->ItemIndex(), conta = f.Combo("cbTipoConta")->ItemIndex();
  // The first assignment replaces the caption and the second only appends. Type 1 with account
  // kind 1 prints "... (APENAS PROF. CREDENCIADOS) (Ref. Internações)", and type 3 adds the suffix
  // to the layout's own title.
  if (tipo >= 0 && tipo < 3) titulo->caption = titulos[tipo];
  if (conta > 0 && conta < 4) titulo->caption += contas[conta];
}

// --- Conference summary ---

const char* const kSqlConferencia =
    "SELECT C.*, CAST(CASE WHEN C.ID_INTERNACAO IS NOT NULL THEN 'INTER' WHEN C.NFICHA IS NOT NULL THEN 'FA' "
    "ELSE 'SADT' END AS VARCHAR(5)) AS TIPO, I.CD_INTERNACAO, I.DT_INTERNA, I.HR_INTERNA, I.DT_SAIDA, I.HR_SAIDA, "
    "I.CD_COBRANCA, I.CD_CID_PRINC, FA.DATA, FA.HORA, FA.CD_CARATER_ATEND, SA.CD_UNIDADE_EX, SA.NR_REQUI, "
    "SA.CD_UNIDADE_RX, SA.RX_REQ_NUMERO, CO.CD_HOSP_CONVENIO, CO.NOME AS NOME_CONVENIO, CO.ABRV_CONVENIO, P.NOME, "
    "P.CONV_CARTEIRA FROM CONTAS C "
    "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = C.ID_INTERNACAO "
    "LEFT JOIN FICHAATENDIMENTO FA ON FA.CD_UNIDADE = C.CD_UNIDADE AND FA.NFICHA = C.NFICHA "
    "LEFT JOIN SADT SA ON SA.CD_UNIDADE = C.CD_UNIDADE AND SA.NFICHA = C.NSADT "
    "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = C.CD_CONVENIO "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = C.NMATRICULA WHERE C.CD_CONTA IS NOT NULL{FILTRO}";

// Shared by the procedure statement and both supply statements. It ends in a space so that a
// further join or the WHERE can follow directly. PROCEDIMENTO is joined with LEFT JOIN because a
// supply launch may have a product and no procedure.
const std::string kJuncoesConferencia =
    " FROM CONTAS_LANCTOS L JOIN CONTAS C ON C.CD_CONTA = L.CD_CONTA "
    "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = C.ID_INTERNACAO "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = C.NMATRICULA "
    "LEFT JOIN CONVENIOS CO ON CO.CD_CONVENIO = C.CD_CONVENIO "
    "LEFT JOIN PROCEDIMENTO PR ON PR.ID_PROCED = L.ID_PROCED ";

// The account's procedures, with a professional or without, summed per professional, procedure and degree,
// lines at cents.
const std::string kSqlProcedimentosConferencia =
    "SELECT CO.CD_HOSP_CONVENIO, C.APRESENTACAO, C.CD_CONTA, I.DT_INTERNA, I.DT_SAIDA, C.NMATRICULA, P.NOME, "
    "P.CONV_CARTEIRA, C.CD_CID1, L.CD_MEDICO, PR.CD_PROCED, PR.DE_PROCED, C.CD_CONVENIO, "
    "MC.FLG_HONORARIO AS CREDENCIADO, C.TOTAL_GERAL, L.CD_GRAU_PARTICIPACAO, G.DE_GRAU_PARTICIPACAO, "
    "SUM(L.QTD_REAL) AS QTD_REAL, SUM(ROUND(COALESCE(L.VALOR_TOTAL, 0), 2)) AS VALOR_TOTAL" +
    kJuncoesConferencia +
    "LEFT JOIN MEDICO_CONVENIO MC ON MC.CD_MEDICO = L.CD_MEDICO AND MC.CD_CONVENIO = C.CD_CONVENIO "
    "LEFT JOIN TISS_GRAU_PARTICIPACAO G ON G.CD_GRAU_PARTICIPACAO = L.CD_GRAU_PARTICIPACAO "
    "WHERE L.CD_CONTA = :CD_CONTA AND " + kGradeProcedimentos +
    " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17 ORDER BY 16";

// The grouping is by column position, so a column added to the select shifts the numbers. Launches
// with only a product have no procedure columns, so all of an account's drugs without procedure
// fall into a single row, and its materials into another.
const std::string kSqlInsumosAgrupados =
    "SELECT L.CD_CONTA, CO.CD_HOSP_CONVENIO, L.CD_TIPO_DESPESA, PR.CD_PROCED, PR.DE_PROCED, "
    "SUM(L.QTD_REAL) AS QTD_REAL, SUM(ROUND(COALESCE(L.VALOR_TOTAL, 0), 2)) AS VALOR_TOTAL" +
    kJuncoesConferencia + "WHERE L.CD_CONTA = :CD_CONTA AND " + kGradeInsumos + " GROUP BY 1, 2, 3, 4, 5";

// One row per launch, with the same column names as the grouped text, so one layout serves both.
// The product's description is preferred to the procedure's, and a null value stays null here.
const std::string kSqlInsumosDetalhados =
    "SELECT L.CD_CONTA, CO.CD_HOSP_CONVENIO, L.CD_TIPO_DESPESA, PR.CD_PROCED, L.QTD_REAL, "
    "ROUND(L.VALOR_TOTAL, 2) AS VALOR_TOTAL, COALESCE(E.DISC1, PR.DE_PROCED) AS DE_PROCED" +
    kJuncoesConferencia + "LEFT JOIN CADEST E ON E.CADPRO = L.CADPRO "
    "WHERE L.CD_CONTA = :CD_CONTA AND " + kGradeInsumos + " ORDER BY 1, 2, 3, 4, 5, 6, 7";

// The account edit with its search and the patient's name.
void MontaTelaConferencia(TfrmRel_Padrao& f, web::Panel& filtros) {
  auto* linha = filtros.Add<web::Panel>("pnConta", web::Panel::Direction::kRow);
  linha->SetTitle("Conta");
  auto* conta = linha->Add<web::Edit>("edConta");
  auto* busca = linha->Add<web::Button>("btnBusca_Conta", "...");
  auto* nome = linha->Add<web::Edit>("deConta");
  nome->SetReadOnly(true);
  // Registered by name so that the condition on "edConta" can find the control, as it does with
  // the controls built from the filter list.
  f.RegistraControle("edConta", conta);
  f.RegistraControle("deConta", nome);
  conta->OnExit = [conta, nome] {
    const std::string texto = Trim(conta->Text());
    if (texto.empty()) return;
    // Checked before the conversion further down, because std::stoll throws on text that is not a
    // number. Text that fails clears the name and brings the focus back to the edit.
    if (!Inteiro32(texto)) {
      nome->SetText("");
      MostraMensagem("Número da conta inválido! Verifique...", 2);
      conta->SetFocus();
      return;
    }
    data::TClientDataSet leitura("cdsLeitura");
    dm().AbreConsulta(leitura, TContas::Classe().Get_SQL(kSgbd, 10),
                      {{"CD_CONTA", data::Variant(static_cast<int64_t>(std::stoll(texto)))}});
    // An account that does not exist only empties the name; no message is shown at this point.
    nome->SetText(leitura.IsEmpty() ? "" : leitura.FieldByName("NOME").AsString());
  };
  busca->OnClick = [conta] {
    TfrmPesq_Conta_Convenio& p = frmPesq_Conta_Convenio();
    // The number is taken only when the search was confirmed and its list has a current row;
    // otherwise the edit keeps its text.
    if (p.ShowModal() == web::mrOk && p.cdsLista.Active() && !p.cdsLista.IsEmpty())
      conta->SetText(p.cdsLista.FieldByName("CD_CONTA").AsString());
    // Focus goes back to the account, so that leaving the edit runs OnExit and fills in the
    // patient's name.
    conta->SetFocus();
  };
  // The insurer search moves on to the account.
  if (web::Button* b = dynamic_cast<web::Button*>(f.FindComponent("btnBusca_edConvenio"))) {
    // The button belongs to the insurer filter, which must be on screen by now. Its earlier
    // handler is kept and called first, because replacing it outright would lose the insurer
    // search.
    auto antes = b->OnClick;
    b->OnClick = [antes, conta] {
      if (antes) antes();
      conta->SetFocus();
    };
  }
}

void AntesImprimirConferencia(TfrmRel_Padrao& f, TRelatorioPadrao& r) {
  report::Report& rep = r.Relatorio;
  // An accredited professional's line shows his own code, and any other line the hospital's code
  // with the insurer. A launch without professional has no flag and so takes the hospital's.
  rep.OnComponent("ppVariable1", report::ComponentEvent::OnCalc, [](report::EventArgs& a) {
    *a.value = NaoVazio(a.Field("CREDENCIADO", "Procedimentos")) == "S" ? a.Field("CD_MEDICO", "Procedimentos")
                                                                        : a.Field("CD_HOSP_CONVENIO", "Procedimentos");
  });
  // When the launch has a degree of participation, its description replaces the procedure's in
  // this column.
  rep.OnComponent("ppVariable4", report::ComponentEvent::OnCalc, [](report::EventArgs& a) {
    const report::Value grau = a.Field("DE_GRAU_PARTICIPACAO", "Procedimentos");
    *a.value = grau.IsNull() ? a.Field("DE_PROCED", "Procedimentos") : grau;
  });
  // Groups 2 and 3 print one fixed code each, 112 and 111, in both modes; the other groups print
  // the procedure's code.
  rep.OnComponent("ppVariable2", report::ComponentEvent::OnCalc, [](report::EventArgs& a) {
    const std::string tipo = NaoVazio(a.Field("CD_TIPO_DESPESA", "Insumos"));
    *a.value = tipo == "2" ? report::Value("112") : tipo == "3" ? report::Value("111") : a.Field("CD_PROCED", "Insumos");
  });
  // Read once while the handlers are attached, so the whole print keeps one mode. The value "0" is
  // the item "Agrupar"; the supplies detail tests for "1", and the two must agree on the items'
  // order.
  const bool agrupar = f.Valor("cbInsumos") == "0";
  // In grouped mode the rows of groups 2 and 3 stand for many products, so they print a general
  // name. Detailed rows, and the other groups in either mode, print their own description.
  rep.OnComponent("ppVariable3", report::ComponentEvent::OnCalc, [agrupar](report::EventArgs& a) {
    const std::string tipo = NaoVazio(a.Field("CD_TIPO_DESPESA", "Insumos"));
    if (agrupar && tipo == "2")
      *a.value = report::Value("MEDICAMENTO");
    else if (agrupar && tipo == "3")
      *a.value = report::Value("MATERIAL");
    else
      *a.value = a.Field("DE_PROCED", "Insumos");
  });
  rep.OnComponent("ppVariable5", report::ComponentEvent::OnCalc,
                  [](report::EventArgs& a) { *a.value = report::Value(a.Field("QTD_REAL", "Insumos").AsDecimal()); });
}

// --- Procedures summary ---

// Every launch with a procedure of the insurer accounts, lines at cents.
const char* const kSqlProcedimentosRealizados =
    "SELECT C.CD_UNIDADE, C.APRESENTACAO, C.CD_CONVENIO, CV.NOME, CV.ABRV_CONVENIO, C.CD_CONTA, L.DATA, "
    "COALESCE(L.CD_TIPO_DESPESA, 0) AS CD_TIPO_DESPESA, CAST(CASE WHEN C.ID_INTERNACAO IS NOT NULL THEN 'I' "
    "WHEN C.NFICHA IS NOT NULL THEN 'C' ELSE 'S' END AS VARCHAR(1)) AS TIPO, L.CD_MEDICO, M.NOME AS MEDICO, M.CPF, "
    "M.CNS, L.ID_PROCED, P.CD_PROCED, P.DE_PROCED, L.QTD_REAL, L.VALOR_UNIT, ROUND(L.VALOR_TOTAL, 2) AS VALOR_TOTAL, "
    "C.ID_INTERNACAO, C.NFICHA, C.NSADT, I.CD_CLINICA, COALESCE(FA.CD_ESPEC, SA.CD_ESPEC) AS CD_ESPEC "
    "FROM CONTAS_LANCTOS L JOIN CONTAS C ON C.CD_CONTA = L.CD_CONTA "
    "JOIN PROCEDIMENTO P ON P.ID_PROCED = L.ID_PROCED "
    "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = C.CD_CONVENIO "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = L.CD_MEDICO "
    "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = C.ID_INTERNACAO "
    "LEFT JOIN FICHAATENDIMENTO FA ON FA.CD_UNIDADE = C.CD_UNIDADE AND FA.NFICHA = C.NFICHA "
    "LEFT JOIN SADT SA ON SA.CD_UNIDADE = C.CD_UNIDADE AND SA.NFICHA = C.NSADT "
    "WHERE L.CD_CONTA IS NOT NULL{FILTRO} "
    "ORDER BY C.CD_UNIDADE, C.APRESENTACAO, CV.NOME, C.CD_CONVENIO, P.DE_PROCED, P.CD_PROCED, L.ID_PROCED, L.DATA";

// The title and the filter line, its pieces joined by " | ".
void AntesImprimirProcedimentosRealizados(TfrmRel_Padrao& f, TRelatorioPadrao& r) {
  report::Report& rep = r.Relatorio;
  if (report::Component* t = rep.FindComponent("ppTitulo"))
    t->caption = "Resumo de Procedimentos Realizados - Apresentação: " + f.Valor("edApresentacao") + " - Analítico";
  // Starts empty and grows piece by piece, so with no filter chosen an empty line is printed.
  std::string linha;
  for (const auto& [edit, rotulo] : {std::pair{"edConvenio", "Convênio: "}, std::pair{"edEspecialidade", "Especialidade: "},
                                     std::pair{"edClinica", "Clinica: "}}) {
    // A blank code adds no piece. Code 12 with the description "X" gives "Convênio: 12-X", the
    // description coming from the companion value named after the edit with "_Descricao".
    const std::string codigo = Trim(f.Valor(edit));
    if (codigo.empty()) continue;
    linha = ConcatenaSeparador(linha, rotulo + codigo + "-" + f.Valor(std::string(edit) + "_Descricao"));
  }
  const char* const atendimentos[] = {"", "Atendimento: CONSULTA", "Atendimento: INTERNAÇÃO", "Atendimento: SERVIÇO"};
  const char* const despesas[] = {"", "Despesa: PROCEDIMENTOS", "Despesa: GASES MEDICINAIS", "Despesa: MEDICAMENTOS",
                                  "Despesa: MATERIAIS", "Despesa: TAXAS", "Despesa: DIARIAS", "Despesa: ALUGUEIS"};
  // The texts above follow the combos' items by position, and index 0, "Todas", adds nothing. In
  // this form item 1 of cbTipoConta is the consultations, whereas in the closing it is the
  // hospitalisations, so the lists cannot be exchanged.
  const int atendimento = f.Combo("cbTipoConta")->ItemIndex(), despesa = f.Combo("cbDespesa")->ItemIndex();
  if (atendimento > 0 && atendimento < 4) linha = ConcatenaSeparador(linha, atendimentos[atendimento]);
  if (despesa > 0 && despesa < 8) linha = ConcatenaSeparador(linha, despesas[despesa]);
  if (report::Component* c = rep.FindComponent("ppFiltro")) c->caption = linha;
}

// --- Fee reports ---

const std::string kJuncoesHonorarios =
    " FROM CONTAS_LANCTOS CL JOIN CONTAS C ON C.CD_CONTA = CL.CD_CONTA "
    "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = CL.ID_PROCED "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = CL.CD_MEDICO "
    "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = C.CD_CONVENIO "
    "LEFT JOIN MEDICO_CONVENIO MC ON MC.CD_MEDICO = CL.CD_MEDICO AND MC.CD_CONVENIO = C.CD_CONVENIO ";
// Leaves out launches without a professional in all the fee statements. The text begins with WHERE
// and no space, so whatever comes before it has to end in one.
const std::string kOndeHonorarios = "WHERE CL.CD_MEDICO IS NOT NULL{FILTRO}";

// COUNT(*) works on launch rows: an account with three launches of the same professional adds 3 to
// QTD_CONTAS. The rows are grouped by professional and insurer abbreviation.
const std::string kSqlHonorariosSintetico =
    "SELECT CL.CD_MEDICO, M.NOME, CV.ABRV_CONVENIO, CAST(COUNT(*) AS INTEGER) AS QTD_CONTAS, SUM(CL.QTD_REAL) AS QTD, "
    "SUM(ROUND(COALESCE(CL.VALOR_TOTAL, 0), 2)) AS TOTAL" +
    kJuncoesHonorarios + kOndeHonorarios + " GROUP BY CL.CD_MEDICO, M.NOME, CV.ABRV_CONVENIO";
// One row per launch, unsummed. The patient's join is added between the shared joins and the
// WHERE, since the synthetic text has no use for it.
const std::string kSqlHonorariosAnalitico =
    "SELECT CL.CD_MEDICO, M.NOME, CV.ABRV_CONVENIO, C.CD_CONTA, C.DT_CONTA AS DATA_CONTA, CL.DATA AS DATA_LANCAMENTO, "
    "ROUND(CL.VALOR_TOTAL, 2) AS VALOR_TOTAL, P.CD_PROCED, P.DE_PROCED, CL.CD_GRAU_PARTICIPACAO, C.NMATRICULA, "
    "S.NOME AS PACIENTE" +
    kJuncoesHonorarios + "LEFT JOIN CADSOCIAL S ON S.NMATRICULA = C.NMATRICULA " + kOndeHonorarios;

// Refers to the alias P, so it has to come after kJuncoesHonorarios.
const std::string kJuncoesGrupo = "LEFT JOIN GRUPO_LANCTO G ON G.CD_GRUPO_LANCTO = P.CD_GRUPO_LANCTO ";
// Procedures without a group are gathered under '000' "GERAL" instead of a null group. The
// fragment stands for two columns, and the positional GROUP BY of the synthetic text counts both
// of them.
const std::string kGrupoLancto =
    "COALESCE(P.CD_GRUPO_LANCTO, '000') AS CD_GRUPO_LANCTO, COALESCE(G.DE_GRUPO_LANCTO, 'GERAL') AS DE_GRUPO_LANCTO";
// QTD counts the launch rows with a real quantity, whatever the quantity.
const std::string kSqlHonorariosProcedSintetico =
    "SELECT C.CD_CONVENIO, CV.ABRV_CONVENIO, P.CD_PROCED, P.DE_PROCED, " + kGrupoLancto +
    ", CAST(COALESCE(CV.ABRV_CONVENIO, '') || '-' || COALESCE(P.CD_PROCED, '') AS VARCHAR(50)) AS GRUPO, "
    "CL.CD_MEDICO, M.NOME, CAST(COUNT(*) AS INTEGER) AS QTD_CONTAS, "
    "CAST(SUM(CASE WHEN CL.QTD_REAL > 0 THEN 1 ELSE 0 END) AS INTEGER) AS QTD, "
    "SUM(ROUND(COALESCE(CL.VALOR_TOTAL, 0), 2)) AS TOTAL" +
    kJuncoesHonorarios + kJuncoesGrupo + kOndeHonorarios + " GROUP BY 1, 2, 3, 4, 5, 6, 7, 8, 9";
const std::string kSqlHonorariosProcedAnalitico =
    "SELECT CL.CD_MEDICO, M.NOME, C.CD_CONVENIO, CV.ABRV_CONVENIO, C.CD_CONTA, ROUND(CL.VALOR_TOTAL, 2) AS VALOR_TOTAL, "
    "P.CD_PROCED, P.DE_PROCED, " + kGrupoLancto + ", CL.CD_GRAU_PARTICIPACAO, C.NMATRICULA, S.NOME AS PACIENTE" +
    kJuncoesHonorarios + kJuncoesGrupo + "LEFT JOIN CADSOCIAL S ON S.NMATRICULA = C.NMATRICULA " + kOndeHonorarios;

// The fee filter panel: competence, insurer, professional, procedure codes and keys, kind of professional.
std::vector<TFiltro> FiltrosHonorarios(const char* competencia) {
  // Common to the two fee forms, which differ only in the label of the competence; each then
  // appends its own combos. The three items of cbTipo are matched by position in
  // CondicoesHonorarios and in TituloHonorarios.
  return {{TipoFiltro::Competencia, "edMes", competencia},
          {TipoFiltro::CodigoUnico, "edConvenio", "Convênio", {}, 0,
           {TipoBusca::Simples, "CONVENIOS", "CD_CONVENIO", "NOME"}, false, "Convenio não encontrado!"},
          {TipoFiltro::CodigoUnico, "edProf", "Profissional / Prestador", {}, 0,
           {TipoBusca::Simples, "CADMEDICO", "CD_MEDICO", "NOME"}, false, "Profissional / Prestador não encontrado!"},
          // The fee panel's lookups come with no table or modality chosen.
          {TipoFiltro::ListaCodigos, "edProcedimento", "Procedimento(s) - Código na Tabela", {}, 0,
           {.tipo = TipoBusca::Procedimento, .modalidade = "", .tabela_procedimento = ""}},
          {.tipo = TipoFiltro::ListaCodigos, .nome = "edProcedimentoR", .legenda = "Procedimento(s) - Código Reduzido",
           .busca = {.tipo = TipoBusca::Procedimento, .campo_codigo = "ID_PROCED", .modalidade = "",
                     .tabela_procedimento = ""},
           .numerico = true},
          {TipoFiltro::Combo, "cbTipo", "Tipo de Profissional", {"Credenciados", "Não Credenciados", "Ambos"}}};
}

std::vector<TCondicao> CondicoesHonorarios(size_t fontes) {
  // Here a professional is accredited when he has a MEDICO_CONVENIO row for the account's insurer,
  // whatever its flag says; the closing looks at FLG_HONORARIO instead. The third choice, "Ambos",
  // adds no condition.
  std::vector<TCondicao> c = {
      {"edMes", {"C.APRESENTACAO"}, Comparacao::Igual},
      {.controle = "edConvenio", .colunas = {"C.CD_CONVENIO"}, .comparacao = Comparacao::Faixa,
       .mensagem = "Convenio não encontrado!"},
      {"edProf", {"CL.CD_MEDICO"}, Comparacao::Igual},
      {"edProcedimento", {"P.CD_PROCED"}, Comparacao::Lista},
      {"edProcedimentoR", {"CL.ID_PROCED"}, Comparacao::Lista},
      {.controle = "cbTipo", .colunas = {"C"}, .comparacao = Comparacao::Escolha,
       .valores = {"MC.CD_MEDICO IS NOT NULL", "MC.CD_MEDICO IS NULL", ""}},
  };
  // A condition names one column per source of the definition. The sources of a form use the same
  // aliases, so the first column is repeated: with three sources, "C.APRESENTACAO" stands three
  // times.
  for (TCondicao& k : c) k.colunas.resize(fontes, k.colunas.front());
  return c;
}

// The title of the printed model by the kind of professional.
std::function<void(TfrmRel_Padrao&, TRelatorioPadrao&)> TituloHonorarios(
    std::vector<std::pair<const char*, std::vector<const char*>>> titulos) {
  // The outer list follows the printed model and the inner one the kind of professional, so each
  // inner list needs three titles. Model 1 with kind 0 takes the first title of the second entry.
  return [titulos = std::move(titulos)](TfrmRel_Padrao& f, TRelatorioPadrao& r) {
    const int modelo = f.RelatorioEscolhido(), tipo = f.Combo("cbTipo")->ItemIndex();
    // Any index out of range, such as a combo with no selection, leaves the layout's own title.
    if (modelo < 0 || modelo >= static_cast<int>(titulos.size()) || tipo < 0 || tipo > 2) return;
    if (report::Component* c = r.Relatorio.FindComponent(titulos[modelo].first)) c->caption = titulos[modelo].second[tipo];
  };
}

}  // namespace

const std::vector<TCondicao>& CondicoesContas(const std::string& conta) {
  // Static, because the function returns a reference. Callers that assign the result get a copy,
  // so the closing can widen its columns without touching the lists of the other forms.
  static const std::vector<TCondicao> ct = [] {
    return std::vector<TCondicao>{
        {"edMes", {"CT.APRESENTACAO"}, Comparacao::Igual},
        {.controle = "edConvenio", .colunas = {"CT.CD_CONVENIO"}, .comparacao = Comparacao::Faixa,
         .mensagem = "Convenio não encontrado!"},
        {.controle = "edContaDe", .colunas = {"CT.CD_CONTA"}, .comparacao = Comparacao::Faixa, .ate = "edContaAte",
         .mensagem = "Número da conta inválido! Verifique..."},
    };
  }();
  // The same three conditions for statements whose accounts have the alias C; a change to one list
  // belongs in the other too.
  static const std::vector<TCondicao> c = [] {
    return std::vector<TCondicao>{
        {"edMes", {"C.APRESENTACAO"}, Comparacao::Igual},
        {.controle = "edConvenio", .colunas = {"C.CD_CONVENIO"}, .comparacao = Comparacao::Faixa,
         .mensagem = "Convenio não encontrado!"},
        {.controle = "edContaDe", .colunas = {"C.CD_CONTA"}, .comparacao = Comparacao::Faixa, .ate = "edContaAte",
         .mensagem = "Número da conta inválido! Verifique..."},
    };
  }();
  if (conta == "CT") return ct;
  if (conta == "C") return c;
  // Only the exact texts "CT" and "C" are known. A definition with another alias fails as soon as
  // it is built, before any SQL with a wrong column prefix is sent.
  throw std::out_of_range("contas " + conta);
}

std::vector<TDefinicaoRelatorio> DefinicoesRelatoriosConvenio() {
  std::vector<TDefinicaoRelatorio> d;
  {
    TDefinicaoRelatorio r{"TfrmRel_Conv_Espelho_Conta", "frmRel_Conv_Espelho_Conta", ".: Espelho da Conta"};
    r.configura = false;
    r.filtros = {{TipoFiltro::Contas, "pnFiltroContas", ""}};
    // Static because the definition keeps only the pointer and is used after this function has
    // returned; the same holds for the other static texts below.
    static const std::string sql = SqlContasEspelho();
    r.fontes = {{sql.c_str()}};
    r.condicoes = CondicoesContas("CT");
    r.relatorios = {{"ppReport", "ESPCONX.json", "Rel", "ESPCONX", "rpt_espelho_conta", "Modelos do Espelho da Conta",
                     {"CD_CONTA"}}};
    r.mensagem_vazio = "Não há dados para impressão!";
    r.vazio_silencioso = true;
    r.primeiro_foco = "edMes";
    // Reads all the launches in one go after the accounts; the details that follow only filter
    // them for each account.
    r.apos_leitura = LeLancamentosEspelho;
    // The callbacks hold references to the elements of kSecoes and not to a loop copy, so they
    // stay valid when the loop ends.
    for (const SecaoEspelho& s : kSecoes)
      r.detalhes.push_back({s.pipeline, [&s](TfrmRel_Padrao&, data::TClientDataSet& ds, const report::EventArgs& m) {
                              CortaSecao(s, ds, m);
                            }});
    r.antes_imprimir = AntesImprimirEspelho;
    d.push_back(std::move(r));
  }
  // All accounts, whatever their origin; only the other-expenses guide uses this text.
  static const std::string contas = TContas::Classe().Get_SQL(kSgbd, 0) +
                                    " WHERE C.CD_CONTA IS NOT NULL{FILTRO} ORDER BY C.CD_CONTA";
  // As the TISS run: the hospitalisation summary (and the fees guide) for admissions, the SP/SADT guide for
  // the other accounts, so that each account is billed once.
  static const std::string internacoes =
      TContas::Classe().Get_SQL(kSgbd, 0) + " WHERE C.ID_INTERNACAO IS NOT NULL{FILTRO} ORDER BY C.CD_CONTA";
  static const std::string ambulatoriais =
      TContas::Classe().Get_SQL(kSgbd, 0) + " WHERE C.ID_INTERNACAO IS NULL{FILTRO} ORDER BY C.CD_CONTA";
  {
    TDefinicaoRelatorio r = Guia("TfrmRel_Conv_Guia_Resumo_Internacao", "frmRel_Conv_Guia_Resumo_Internacao",
                                 ".: Resumo de Internações", internacoes.c_str(), "C", "RESINT.json", "RESINT",
                                 "rpt_guia_resumo_internacao", "Modelos de Internações", {"CD_CONTA"});
    r.layout = VarianteLayout::ComDados;
    // ProcR and ProcR2 stand ahead of "Equipe" because NumeraEquipe searches the rows they hold
    // for this guide.
    r.detalhes = {
        {"ProcR", [](TfrmRel_Padrao&, data::TClientDataSet& ds, const report::EventArgs& m) { LeLinhas(ds, 11, m); }},
        {"ProcR2",
         [](TfrmRel_Padrao&, data::TClientDataSet& ds, const report::EventArgs& m) { LeContinuacao(ds, 38, m); }},
        {"Equipe",
         [](TfrmRel_Padrao& f, data::TClientDataSet& ds, const report::EventArgs& m) {
           // The members are read first and numbered afterwards, since SEQ is written into the
           // rows just loaded.
           LeLinhas(ds, 7, m);
           NumeraEquipe(f, ds);
         }},
        DetalheUnidadeConta(),
    };
    // Brings the totals up to date before the boxes add them; the sums in
    // AntesImprimirResumoInternacao read these columns and nothing else.
    r.apos_leitura = TotaisAtuais;
    r.antes_imprimir = AntesImprimirResumoInternacao;
    d.push_back(std::move(r));
  }
  {
    TDefinicaoRelatorio r = Guia("TfrmGuia_Servico_Profissional", "frmGuia_Servico_Profissional",
                                 ".: Guia de Serviço Profissional", ambulatoriais.c_str(), "C", "SERPRO.json", "SERPRO",
                                 "rpt_guia_servico_profissional", "Modelos de Serviço Profissional", {"CD_CONTA"});
    r.detalhes = {
        {"ProcS", [](TfrmRel_Padrao&, data::TClientDataSet& ds, const report::EventArgs& m) { LeLinhas(ds, 20, m); }},
        {"ProcR", [](TfrmRel_Padrao&, data::TClientDataSet& ds, const report::EventArgs& m) { LeLinhas(ds, 44, m); }},
        {"ProcR2",
         [](TfrmRel_Padrao&, data::TClientDataSet& ds, const report::EventArgs& m) { LeContinuacao(ds, 45, m); }},
        DetalheUnidadeConta(),
    };
    r.apos_leitura = TotaisAtuais;
    r.antes_imprimir = AntesImprimirServicoProfissional;
    d.push_back(std::move(r));
  }
  {
    // Statement 40 is continued with AND, so it must already carry a WHERE clause. The order
    // follows the guide's key, which keeps the lines of one account, professional and degree
    // together.
    static const std::string honorarios = TContas_lanctos::Classe().Get_SQL(kSgbd, 40) +
                                          "AND (CT.ID_INTERNACAO IS NOT NULL){FILTRO} "
                                          "ORDER BY CL.CD_CONTA, CL.CD_MEDICO, CL.CD_GRAU_PARTICIPACAO";
    TDefinicaoRelatorio r = Guia("TfrmRel_Conv_Guia_Honorario_Individual", "frmRel_Conv_Guia_Honorario_Individual",
                                 ".: Guia de Honorário Individual", honorarios.c_str(), "CT", "HONIND.json", "HONIND",
                                 "rpt_guia_horario_individual", "Modelos de Guia de Honorário Individual",
                                 {"CD_CONTA;CD_MEDICO;CD_GRAU_PARTICIPACAO"});
    r.detalhes = {{"ProcR", [](TfrmRel_Padrao&, data::TClientDataSet& ds, const report::EventArgs& m) {
                     // A test for equality never matches a null in SQL, so a guide without degree
                     // uses statement 21 and passes no degree; the others use statement 10 with
                     // the degree as a further parameter.
                     const report::Value grau = m.Field("CD_GRAU_PARTICIPACAO");
                     std::vector<data::TParam> p = {{"CD_MEDICO", data::Variant(m.Field("CD_MEDICO").AsString())}};
                     if (!grau.IsNull()) p.push_back({"CD_GRAU_PARTICIPACAO", data::Variant(grau.AsString())});
                     LeLinhas(ds, grau.IsNull() ? 21 : 10, m, std::move(p));
                   }},
                  DetalheUnidadeConta()};
    // No TotaisAtuais here: the guide's total is the sum of its own lines, taken from "ProcR", and
    // not an account total.
    r.antes_imprimir = AntesImprimirHonorarioIndividual;
    d.push_back(std::move(r));
  }
  {
    TDefinicaoRelatorio r = Guia("TfrmRel_Conv_Guia_Outras_Despesas", "frmRel_Conv_Guia_Outras_Despesas",
                                 ".: Guia de Outras Despesas", contas.c_str(), "C", "OUTDESP.json", "OUTDESP",
                                 "rpt_guia_outras_despesas", "Modelos de Guia de Outras Despeas", {"CD_CONTA"});
    r.detalhes = {
        {"Desp", [](TfrmRel_Padrao&, data::TClientDataSet& ds, const report::EventArgs& m) { LeLinhas(ds, 26, m); }},
        DetalheUnidadeConta()};
    r.apos_leitura = TotaisAtuais;
    r.antes_imprimir = AntesImprimirOutrasDespesas;
    d.push_back(std::move(r));
  }
  {
    TDefinicaoRelatorio r{"TfrmRel_Conv_Fechamento", "frmRel_Conv_Fechamento", ".: Relatório de Fechamento do Convênio"};
    r.filtros = {{TipoFiltro::Contas, "pnFiltroContas", ""},
                 {TipoFiltro::Combo, "cbOrdImp", "Ordem de Impressão", {"Nº da Conta", "Paciente", "Data da Conta"}},
                 {TipoFiltro::Combo, "cbTipo", "Tipo de Profissional",
                  {"Todos", "Credenciados", "Não Credenciados", "Ignorados", "Credenciados + Ignorados",
                   "Não Credenciados + Ignorados"}},
                 {TipoFiltro::Combo, "cbTipoConta", "Tipo de Conta", {"Todas", "Internações", "Ambulatoriais", "Serviços"}}};
    r.verificacoes = {{TipoVerificacao::CompetenciaOuMesAtual, "edMes", "Informe o Mês do fechamento!"}};
    // Holds the six complete statements, one per kind of professional. The vector is static and no
    // longer changes once filled, so the pointers taken from its strings stay valid.
    static const std::vector<std::string> fontes = [] {
      std::vector<std::string> v;
      for (const TipoProfissional& t : TiposProfissional()) v.push_back(SqlFechamento(t));
      return v;
    }();
    static const char* const indices[] = {"0", "1", "2", "3", "4", "5"};
    // Source i answers to the value i of cbTipo: choosing "Ignorados", item 3, runs the statement
    // built from row 3 of TiposProfissional.
    for (size_t i = 0; i < fontes.size(); ++i) r.fontes.push_back({fontes[i].c_str(), "cbTipo", "C.CD_UNIDADE", indices[i]});
    r.condicoes = CondicoesContas("C");
    // CondicoesContas gives one column per condition, but this form has six sources, so each
    // column is repeated for all of them.
    for (TCondicao& c : r.condicoes) c.colunas.resize(fontes.size(), c.colunas.front());
    // Added after the loop above, so it has to bring its own list with one entry per source. The
    // choices follow the items of cbTipoConta, and the empty first one means no restriction.
    r.condicoes.push_back({.controle = "cbTipoConta",
                           .colunas = std::vector<const char*>(fontes.size(), "C"),
                           .comparacao = Comparacao::Escolha,
                           .valores = {"", "C.ID_INTERNACAO IS NOT NULL", "C.NFICHA IS NOT NULL", "C.NSADT IS NOT NULL"}});
    r.conjunto = "cdsImp";
    // The three sort keys follow the items of cbOrdImp: account, patient, date. Each begins with
    // the insurer, so an insurer's accounts stay together in whichever order is chosen.
    r.relatorios = {{"repRel", "OVLU_FECCONV.json", "Imp", "OVLU_FECCONV", "rpt_rel_fechamento_convenio",
                     "Modelos de Fechamento do Convênio",
                     {"CD_CONVENIO;CD_CONTA", "CD_CONVENIO;NOME", "CD_CONVENIO;DT_CONTA"},
                     {{"ppLabel29", [](const TfrmRel_Padrao& f) { return f.Valor("edMes"); }}}}};
    r.ordem = "cbOrdImp";
    r.mensagem_vazio = "Nenhuma Conta foi encontrada para este mês";
    r.tipo_mensagem_vazio = 0;
    r.primeiro_foco = "edMes";
    r.antes_imprimir = AntesImprimirFechamento;
    d.push_back(std::move(r));
  }
  {
    TDefinicaoRelatorio r{"TfrmRel_Conv_Resumo_Conferencia", "frmRel_Conv_Resumo_Conferencia",
                          ".: Resumo de Conferência de Convênio"};
    r.filtros = {{TipoFiltro::Competencia, "edMes", "Competência/Apresentação"},
                 {TipoFiltro::CodigoUnico, "edConvenio", "Convênio", {}, 0,
                  {TipoBusca::Simples, "CONVENIOS", "CD_CONVENIO", "NOME"}, false, "Convenio não encontrado!"},
                 {TipoFiltro::Combo, "cbInsumos", "Insumos", {"Agrupar", "Detalhar"}},
                 {TipoFiltro::Combo, "cbOrdem", "Ordem de Impressão", {"Nº da Conta", "Paciente", "Data da Conta"}}};
    r.monta_tela = MontaTelaConferencia;
    r.fontes = {{kSqlConferencia, "", "C.CD_UNIDADE"}};
    // The statement already has a WHERE with {FILTRO}, so an edit left blank need not add a term.
    // The account condition reads the edit that MontaTelaConferencia registers.
    r.condicoes = {{"edMes", {"C.APRESENTACAO"}, Comparacao::Competencia},
                   {.controle = "edConvenio", .colunas = {"C.CD_CONVENIO"}, .comparacao = Comparacao::Faixa,
                    .mensagem = "Convenio não encontrado!"},
                   {.controle = "edConta", .colunas = {"C.CD_CONTA"}, .comparacao = Comparacao::Faixa,
                    .mensagem = "Número da conta inválido! Verifique..."}};
    r.relatorios = {{"repRel", "OVLU_RESCONFCONV.json", "Rel", "OVLU_RESCONFCONV", "rpt_rel_resumo_conf_convenio",
                     "Modelos de Conferência de Convênio", {"CD_CONTA", "NOME", "DT_CONTA"}}};
    r.ordem = "cbOrdem";
    r.mensagem_vazio = "Nenhuma Conta foi encontrada para estes parâmetros de impressão!";
    r.tipo_mensagem_vazio = 0;
    r.primeiro_foco = "edMes";
    r.detalhes = {
        {"Procedimentos",
         [](TfrmRel_Padrao&, data::TClientDataSet& ds, const report::EventArgs& m) {
           dm().AbreConsulta(ds, kSqlProcedimentosConferencia, {{"CD_CONTA", Conta(m)}});
         }},
        {"Insumos",
         [](TfrmRel_Padrao& f, data::TClientDataSet& ds, const report::EventArgs& m) {
           // The sort index is dropped before the dataset is loaded with another statement and set
           // again on the new rows.
           ds.SetIndexFieldNames("");
           // Only the value "1", "Detalhar", selects the launch by launch text; anything else gets
           // the grouped one.
           dm().AbreConsulta(ds, f.Valor("cbInsumos") == "1" ? kSqlInsumosDetalhados : kSqlInsumosAgrupados,
                             {{"CD_CONTA", Conta(m)}});
           ds.SetIndexFieldNames("CD_CONTA;CD_PROCED");
           // Setting the index changes the order of the rows, so the cursor is moved to the first
           // in the new order.
           ds.First();
         }},
    };
    r.apos_leitura = TotaisAtuais;
    r.antes_imprimir = AntesImprimirConferencia;
    d.push_back(std::move(r));
  }
  {
    TDefinicaoRelatorio r{"TfrmRel_Conv_Procedimentos", "frmRel_Conv_Procedimentos",
                          ".: Resumo de Procedimentos Realizados"};
    r.configura = false;
    r.filtros = {
        {TipoFiltro::Competencia, "edApresentacao", "Apresentação"},
        {TipoFiltro::Combo, "cbTipoConta", "Tipos de Atendimento", {"Todas", "Consultas", "Internações", "Serviços"}},
        {TipoFiltro::CodigoUnico, "edConvenio", "Convênio", {}, 0,
         {TipoBusca::Simples, "CONVENIOS", "CD_CONVENIO", "NOME"}, false, "Convênio não encontrado!"},
        {TipoFiltro::Combo, "cbDespesa", "Despesa",
         {"Todas", "Procedimento", "Gases Medicinais", "Medicamentos", "Materiais", "Taxas", "Diárias", "Aluguéis"}},
        {TipoFiltro::CodigoUnico, "edEspecialidade", "Especialidade (Consultas e Serviços)", {}, 0,
         {TipoBusca::Simples, "ESPECIALIDADES", "CD_ESPEC", "ESPECIFICACAO"}, false, "Especialidade não encontrada!"},
        {TipoFiltro::CodigoUnico, "edClinica", "Clínica (Internações)", {}, 0,
         {TipoBusca::Simples, "CLINICA", "CD_CLINICA", "DE_CLINICA"}, false, "Clínica não encontrada!"}};
    r.verificacoes = {{TipoVerificacao::CompetenciaOuMesAtual, "edApresentacao", "Informe o Mês do fechamento!"}};
    r.fontes = {{kSqlProcedimentosRealizados, "", "C.CD_UNIDADE"}};
    // The choices of cbDespesa are shifted by one against the expense group, because item 1 stands
    // for the launches without group: item 3, "Medicamentos", gives L.CD_TIPO_DESPESA = 2. The
    // specialty is compared through the same COALESCE that the select shows, so the consultation's
    // comes before the service's.
    r.condicoes = {
        {"edApresentacao", {"C.APRESENTACAO"}, Comparacao::Igual},
        {.controle = "edConvenio", .colunas = {"C.CD_CONVENIO"}, .comparacao = Comparacao::Faixa,
         .mensagem = "Convênio não encontrado!"},
        {"edEspecialidade", {"COALESCE(FA.CD_ESPEC, SA.CD_ESPEC)"}, Comparacao::Igual},
        {"edClinica", {"I.CD_CLINICA"}, Comparacao::Igual},
        {.controle = "cbTipoConta", .colunas = {"C"}, .comparacao = Comparacao::Escolha,
         .valores = {"", "C.NFICHA IS NOT NULL", "C.ID_INTERNACAO IS NOT NULL", "C.NSADT IS NOT NULL"}},
        {.controle = "cbDespesa", .colunas = {"C"}, .comparacao = Comparacao::Escolha,
         .valores = {"", "COALESCE(L.CD_TIPO_DESPESA, 0) = 0", "L.CD_TIPO_DESPESA = 1", "L.CD_TIPO_DESPESA = 2",
                     "L.CD_TIPO_DESPESA = 3", "L.CD_TIPO_DESPESA = 4", "L.CD_TIPO_DESPESA = 5", "L.CD_TIPO_DESPESA = 6"}}};
    // A layout key of its own: a default stored for the closing report would print other data.
    r.relatorios = {{"repRelatorio", "OVLU_RESPROCCONV.json", "Rel", "OVLU_RESPROCCONV", "rpt_rel_conv_procedimentos",
                     "Modelos de Resumo de Procedimentos Realizados", {}}};
    r.mensagem_vazio = "Nada a imprimir!";
    r.primeiro_foco = "edApresentacao";
    r.antes_imprimir = AntesImprimirProcedimentosRealizados;
    d.push_back(std::move(r));
  }
  {
    TDefinicaoRelatorio r{"TfrmRel_Conv_Honorarios", "frmRel_Conv_Honorarios", " .: Relatório de Honorários por Profissional"};
    r.filtros = FiltrosHonorarios("Apresentação");
    r.filtros.push_back({TipoFiltro::Combo, "cbModelo", "Modelo de Impressão", {"Sintético", "Analítico"}});
    r.filtros.push_back(
        {TipoFiltro::Combo, "cbOrdem", "Ordenar por", {"Médico e Convênio", "Médico e Paciente", "Médico e Exame"}});
    r.verificacoes = {{TipoVerificacao::CompetenciaOuMesAtual, "edMes", "Informe o Mês do fechamento!"}};
    // The last value ties each text to an item of cbModelo. The printed models below are in the
    // same order, since `escolha` uses the combo's index to pick one.
    r.fontes = {{kSqlHonorariosSintetico.c_str(), "cbModelo", "C.CD_UNIDADE", "0"},
                {kSqlHonorariosAnalitico.c_str(), "cbModelo", "C.CD_UNIDADE", "1"}};
    r.condicoes = CondicoesHonorarios(r.fontes.size());
    r.relatorios = {
        {"repSintetico", "OVLU_RELHON.json", "Sintetico", "OVLU_RELHON", "rpt_rel_honorarios_sintetico",
         "Modelos de Honorários por Profissional Sintético", {"NOME;CD_MEDICO;ABRV_CONVENIO"}, {}, "Modelo Sintético"},
        {"repAnalitico", "OVLU_RELHONANA.json", "Analitico", "OVLU_RELHONANA", "rpt_rel_honorarios_analitico",
         "Modelos de Honorários por Profissional Analítico",
         {"NOME;CD_MEDICO;ABRV_CONVENIO;CD_CONTA;DE_PROCED", "NOME;CD_MEDICO;PACIENTE", "NOME;CD_MEDICO;DE_PROCED"}, {},
         "Modelo Analítico"}};
    r.escolha = [](const TfrmRel_Padrao& f) { return f.Combo("cbModelo")->ItemIndex(); };
    r.ordem = "cbOrdem";
    r.modelo = "cbModelo";
    r.mensagem_vazio = "Nenhuma Conta foi encontrada para este mês!";
    r.tipo_mensagem_vazio = 0;
    r.primeiro_foco = "edMes";
    // "Ordenar por" is for the analytic model only.
    r.monta_tela = [](TfrmRel_Padrao& f, web::Panel&) {
      web::ComboBox* modelo = f.Combo("cbModelo");
      web::ComboBox* ordem = f.Combo("cbOrdem");
      ordem->SetEnabled(false);
      modelo->OnChange = [modelo, ordem] {
        if (modelo->ItemIndex() != 1) ordem->SetItemIndex(0);
        ordem->SetEnabled(modelo->ItemIndex() == 1);
      };
    };
    // One entry per model, in the order of cbModelo: the synthetic layout has its title in
    // ppLabel1 and the analytic one in ppTitulo.
    r.antes_imprimir = TituloHonorarios(
        {{"ppLabel1",
          {"RESUMO DE HONORÁRIOS (PROF. CREDENCIADOS)", "RESUMO DE HONORÁRIOS (PROF. NÃO CREDENCIADOS)",
           "RESUMO DE HONORÁRIOS"}},
         {"ppTitulo",
          {"RELATÓRIOS DE HONORÁRIOS (PROF. CREDENCIADOS)", "RELATÓRIOS DE HONORÁRIOS (PROF. NÃO CREDENCIADOS)",
           "RELATÓRIOS DE HONORÁRIOS"}}});
    d.push_back(std::move(r));
  }
  {
    TDefinicaoRelatorio r{"TfrmRel_Conv_Honorarios_Proced", "frmRel_Conv_Honorarios_Proced",
                          " .: Relatório de Honorários por Procedimento"};
    r.filtros = FiltrosHonorarios("Competência/Apresentação");
    r.filtros.push_back({TipoFiltro::Combo, "cbModelo", "Modelo de Impressão", {"Sintético", "Analítico", "Agrupado"}});
    r.verificacoes = {{TipoVerificacao::CompetenciaOuMesAtual, "edMes", "Informe o Mês do fechamento!"}};
    // Three models over two statements: "Agrupado" reads the same rows as "Sintético" and differs
    // in its layout and sort key. The text is listed twice so that each item of cbModelo finds its
    // own source.
    r.fontes = {{kSqlHonorariosProcedSintetico.c_str(), "cbModelo", "C.CD_UNIDADE", "0"},
                {kSqlHonorariosProcedAnalitico.c_str(), "cbModelo", "C.CD_UNIDADE", "1"},
                {kSqlHonorariosProcedSintetico.c_str(), "cbModelo", "C.CD_UNIDADE", "2"}};
    // Passing the number of sources, three here, gives every condition a column for each; a new
    // source added above is covered by this call.
    r.condicoes = CondicoesHonorarios(r.fontes.size());
    // The order must be that of cbModelo. The grouped model puts the launch group before the
    // procedure in its key, which keeps the rows of one group together.
    r.relatorios = {
        {"repSintetico", "OVLU_RELHONPROC.json", "Sintetico", "OVLU_RELHONPROC", "rpt_honorarios_proced_sintetico",
         "Modelos de Honorários por Procedimentos Sintético", {"ABRV_CONVENIO;CD_CONVENIO;CD_PROCED;NOME"}, {},
         "Modelo Sintético"},
        {"repAnalitico", "OVLU_RELHONPROCANA.json", "Analitico", "OVLU_RELHONPROCANA", "rpt_honorarios_proced_analitico",
         "Modelos de Honorários por Procedimentos Analítico", {"ABRV_CONVENIO;CD_CONVENIO;CD_PROCED;NOME;CD_MEDICO"}, {},
         "Modelo Analítico"},
        {"repAgrupado", "OVLU_RELHONPROCGRU.json", "Agrupado", "OVLU_RELHONPROCGRU", "rpt_honorarios_proced_agrupado",
         "Modelos de Honorários por Procedimentos Agrupado",
         {"ABRV_CONVENIO;CD_CONVENIO;DE_GRUPO_LANCTO;CD_GRUPO_LANCTO;CD_PROCED;NOME"}, {}, "Modelo Agrupado"}};
    r.escolha = [](const TfrmRel_Padrao& f) { return f.Combo("cbModelo")->ItemIndex(); };
    r.modelo = "cbModelo";
    r.mensagem_vazio = "Nenhuma Conta foi encontrada para este mês!";
    r.tipo_mensagem_vazio = 0;
    r.primeiro_foco = "edMes";
    // Shared by the first and third entries below, since the synthetic and grouped models print
    // the same title in the same component.
    const std::vector<const char*> resumo = {"Resumo de Honorários por Procedimento (Prof. Credenciados)",
                                             "Resumo de Honorários por Procedimento (Prof. Não Credenciados)",
                                             "Resumo de Honorários por Procedimento"};
    r.antes_imprimir = TituloHonorarios(
        {{"ppLabel1", resumo},
         {"ppTitulo",
          {"Relatório de Honorários por Procedimento (Prof. Credenciados)",
           "Relatório de Honorários por Procedimento (Prof. Não Credenciados)", "Relatório de Honorários por Procedimento"}},
         {"ppLabel1", resumo}});
    d.push_back(std::move(r));
  }
  return d;
}

}  // namespace orv
