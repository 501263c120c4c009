/*
 * Builds the AIH billing summary, both its SQL and its on-screen totals. MontaSql writes one
 * grouped query over the procedures performed, and its two callers differ only in the opening
 * condition on the admission. MontaTelaResumoAIH creates the labels, and btnGerarClick runs the
 * query through MontaConsulta, adds the rows up and writes the results into those labels by name.
 * The admissions count comes from a separate query, run again just before printing.
 */
#include "reports/forms/f_resumo_fatura_aih.h"

#include "platform/base/text.h"
#include "reports/forms/f_rel_padrao.h"
#include "shell/u_sessao.h"

namespace orv {

// These names serve as column suffix after "PR.VAL_", as result alias and as label suffix, so
// changing one changes the SQL and the component lookups together.
const char* const kValoresAIH[6] = {"SH_DIRETO_PROPRIO",  "SH_DIRETO_TERCEIRO",  "SP_DIRETO_PROPRIO",
                                    "SP_DIRETO_TERCEIRO", "SP_RATEADO_PROPRIO", "SP_RATEADO_TERCEIRO"};

namespace {

// Each amount enters at two decimals (CAST rounds half away from zero) and TOTAL adds those; `onde`
// opens the conditions the filter continues.
std::string MontaSql(const char* onde) {
  // TOTAL repeats the full sum expressions because SQL does not let a select list refer to its own
  // aliases. Adding rounded terms keeps it equal to the columns shown: two amounts of 1.004 give
  // 1.00 + 1.00 = 2.00, not 2.01.
  std::string valores, total;
  for (const char* v : kValoresAIH) {
    const std::string soma = std::string("CAST(SUM(COALESCE(PR.VAL_") + v + ", 0)) AS NUMERIC(18,2))";
    valores += ", " + soma + " AS " + v;
    total += (total.empty() ? "" : " + ") + soma;
  }
  // The table joins are LEFT so that a performed procedure without a match in the unified table
  // still counts, grouped under null codes.
  return "SELECT PT.CD_GRUPO_PROCED, G.DE_GRUPO_PROCED, PT.CD_SUBGRUPO_PROCED, S.DE_SUBGRUPO_PROCED, "
         "PT.CD_FORMA_ORGANIZACAO, F.DE_FORMA_ORGANIZACAO" + valores + ", " + total + " AS TOTAL "
         "FROM INTER_PROCED_REALIZADO PR "
         "JOIN INTERNACAO I ON I.ID_INTERNACAO = PR.ID_INTERNACAO "
         "LEFT JOIN PROCED_TABUNIF PT ON PT.ID_PROCED = PR.ID_PROCED "
         "LEFT JOIN TU_GRUPO_PROCED G ON G.CD_GRUPO_PROCED = PT.CD_GRUPO_PROCED "
         "LEFT JOIN TU_SUBGRUPO_PROCED S ON S.CD_GRUPO_PROCED = PT.CD_GRUPO_PROCED "
         "AND S.CD_SUBGRUPO_PROCED = PT.CD_SUBGRUPO_PROCED "
         "LEFT JOIN TU_FORMA_ORGANIZACAO F ON F.CD_GRUPO_PROCED = PT.CD_GRUPO_PROCED "
         "AND F.CD_SUBGRUPO_PROCED = PT.CD_SUBGRUPO_PROCED AND F.CD_FORMA_ORGANIZACAO = PT.CD_FORMA_ORGANIZACAO "
         "WHERE " + onde + "{FILTRO} "
         "GROUP BY PT.CD_GRUPO_PROCED, G.DE_GRUPO_PROCED, PT.CD_SUBGRUPO_PROCED, S.DE_SUBGRUPO_PROCED, "
         "PT.CD_FORMA_ORGANIZACAO, F.DE_FORMA_ORGANIZACAO";
}

// COALESCE and TRIM make a null and a blank AIH count alike as having no number.
const char* const kSqlContaInternacoes =
    "SELECT COUNT(*) AS TOTAL FROM INTERNACAO WHERE CD_UNIDADE = :CD_UNIDADE AND APRESENTACAO = :APRESENTACAO "
    "AND COALESCE(TRIM(AIH), '') <> ''";

// Gives 0 when the unit dataset is closed, so callers still have a value to bind.
int UnidadeAtual() {
  const Tdm& d = dm();
  return d.cdsUA.Active() ? d.cdsUA.FieldByName("CD_UNIDADE").AsInteger() : 0;
}

// The working unit's admissions with AIH number of the presentation typed.
int64_t ContaInternacoes(const TfrmRel_Padrao& form) {
  data::TClientDataSet leitura("cdsLeitura");
  dm().AbreConsulta(leitura, kSqlContaInternacoes,
                    {{"CD_UNIDADE", data::Variant(UnidadeAtual())},
                     {"APRESENTACAO", data::Variant(form.Valor("edApresentacao"))}});
  return leitura.IsEmpty() ? 0 : leitura.FieldByName("TOTAL").AsInteger();
}

// A name that is missing or belongs to something other than a label is passed over silently.
void Mostra(TfrmRel_Padrao& form, const std::string& nome, const std::string& texto) {
  if (auto* l = dynamic_cast<web::Label*>(form.FindComponent(nome))) l->SetCaption(texto);
}

}  // namespace

const char* SqlResumoFaturaAIH() {
  // Static, so the pointer handed out stays valid after the return and the text is built once.
  static const std::string sql = MontaSql("COALESCE(TRIM(I.AIH), '') <> ''");
  return sql.c_str();
}

void MontaTelaResumoAIH(TfrmRel_Padrao& form, web::Panel& filtros) {
  auto* abrir = filtros.Add<web::Button>("btnGerar", "Abrir");
  // The handler keeps a reference to the form, which must therefore outlive the button.
  abrir->OnClick = [&form] { btnGerarClick(form); };
  // Enter only moves the focus to the button; the query waits for the click.
  if (web::Edit* e = form.Edit("edApresentacao")) e->OnEnterKey = [abrir] { abrir->SetFocus(); };
  auto* numero = form.Add<web::Panel>("pnInternacoes", web::Panel::Direction::kRow);
  numero->Add<web::Label>("lblNumero_Internacao", "Número de Internações: ");
  numero->Add<web::Label>("pnNumero_Internacao", "0");
  auto* valores = form.Add<web::Panel>("pnValores", web::Panel::Direction::kRow);
  // Paired with kValoresAIH by index, so both lists must keep the same order.
  const char* titulos[6] = {"Serviço Hospitalar - Direto - Próprio",      "Serviço Hospitalar - Direto - Terceiro",
                            "Serviço Profissional - Direto - Próprio",    "Serviço Profissional - Direto - Terceiro",
                            "Serviço Profissional - Rateado - Próprio",   "Serviço Profissional - Rateado - Terceiro"};
  for (int i = 0; i < 6; ++i) {
    auto* p = valores->Add<web::Panel>(std::string("pn") + kValoresAIH[i]);
    p->Add<web::Label>(std::string("lblTit") + kValoresAIH[i], titulos[i]);
    p->Add<web::Label>(std::string("lbl") + kValoresAIH[i], "0,00");
  }
  auto* total = form.Add<web::Panel>("pnTotal", web::Panel::Direction::kRow);
  total->Add<web::Label>("lblTotalGeral", "Total  Geral");
  total->Add<web::Label>("lbTotal", "0,00");
}

void btnGerarClick(TfrmRel_Padrao& form) {
  // The screen sums every admission of the presentation, with or without AIH number.
  static const std::string todas = MontaSql("I.ID_INTERNACAO IS NOT NULL");
  // Works on a copy, so replacing the SQL leaves the form's own definition as it was.
  TDefinicaoRelatorio tela = form.Definicao;
  tela.fontes.at(0).sql = todas.c_str();
  // With no active unit the list holds 0 and is still not empty, so MontaConsulta keeps its unit
  // condition instead of dropping it.
  const std::vector<int> unidade = {UnidadeAtual()};
  TConsultaMontada c =
      MontaConsulta(tela, [&form](const std::string& controle) { return form.Valor(controle); }, &unidade);
  data::TClientDataSet linhas("cdsResumo");
  dm().AbreConsulta(linhas, c.sql, std::move(c.params));
  // Each row's TOTAL adds the same rounded amounts, so the grand total matches the sum of the six
  // labels.
  Decimal somas[6], total;
  for (linhas.First(); !linhas.Eof(); linhas.Next()) {
    for (int i = 0; i < 6; ++i) somas[i] += linhas.FieldByName(kValoresAIH[i]).AsDecimal();
    total += linhas.FieldByName("TOTAL").AsDecimal();
  }
  Mostra(form, "pnNumero_Internacao", std::to_string(ContaInternacoes(form)));
  for (int i = 0; i < 6; ++i) Mostra(form, std::string("lbl") + kValoresAIH[i], somas[i].FormatBR(2, true));
  Mostra(form, "lbTotal", total.FormatBR(2, false));
  form.btnImprimir->SetFocus();
}

void AntesImprimirResumoAIH(TfrmRel_Padrao& form, TRelatorioPadrao& relatorio) {
  // Counted afresh, since the presentation typed may have changed after the last click on "Abrir".
  const std::string numero = std::to_string(ContaInternacoes(form));
  Mostra(form, "pnNumero_Internacao", numero);
  if (report::Component* c = relatorio.Relatorio.FindComponent("ppLabel24")) c->caption = "Nº de Internações: " + numero;
}

}  // namespace orv
