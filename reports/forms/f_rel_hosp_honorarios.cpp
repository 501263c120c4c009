/*
 * Defines the hospital fees report as data for the generic report form: the filters, the query,
 * the conditions that tie the two, and a synthetic and an analytic report over the same rows. The
 * form calls the hooks set here: the check before the query is built, the choice of report when
 * printing, and the label texts once the layout is loaded. Both the conditions and the period
 * label depend on cbOpcao, so they must agree on what its index means.
 */
#include "reports/forms/f_rel_hosp_honorarios.h"

#include <string>

#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/f_rel_sih.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

// The realised procedures of the working unit's SUS admissions, their amounts to the cent.
const char* SqlHonorarios() {
  // Static, so the pointer handed out stays valid after the return. The left joins keep a realised
  // procedure whose patient, professional or price row is absent; with no price row, VALOR and
  // SUBTOTAL come out null.
  static const std::string sql =
    "SELECT PR.*, I.CD_UNIDADE, I.CD_INTERNACAO, I.NMATRICULA, I.DT_INTERNA, I.DT_SAIDA, I.APRESENTACAO, S.NOME, "
    "S.DATANASCIMENTO, P.CD_PROCED, CP.NOME AS PROCEDIMENTO, M.NOME AS MEDICO, TU.VLR_TOTH AS VALOR, "
    "CAST(TU.VLR_TOTH * PR.QTD_ATO AS NUMERIC(18,2)) AS SUBTOTAL, "
    "CAST(PR.VAL_SH_DIRETO_PROPRIO AS NUMERIC(18,2)) AS SUBTOTAL_SH_DIRETO_PROPRIO, "
    "CAST(PR.VAL_SH_DIRETO_TERCEIRO AS NUMERIC(18,2)) AS SUBTOTAL_SH_DIRETO_TERCEIRO, "
    "CAST(PR.VAL_SP_DIRETO_PROPRIO AS NUMERIC(18,2)) AS SUBTOTAL_SP_DIRETO_PROPRIO, "
    "CAST(PR.VAL_SP_DIRETO_TERCEIRO AS NUMERIC(18,2)) AS SUBTOTAL_SP_DIRETO_TERCEIRO, "
    "CAST(PR.VAL_SP_RATEADO_PROPRIO AS NUMERIC(18,2)) AS SUBTOTAL_SP_RATEADO_PROPRIO, "
    "CAST(PR.VAL_SP_RATEADO_TERCEIRO AS NUMERIC(18,2)) AS SUBTOTAL_SP_RATEADO_TERCEIRO "
    "FROM INTER_PROCED_REALIZADO PR JOIN INTERNACAO I ON I.ID_INTERNACAO = PR.ID_INTERNACAO "
    "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = PR.ID_PROCED "
    "LEFT JOIN CADPROCED CP ON CP.CD_PROCED = P.CD_PROCED "
    "LEFT JOIN CADSOCIAL S ON S.NMATRICULA = I.NMATRICULA "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = PR.CD_MEDICO "
    "LEFT JOIN PROCED_TABUNIF TU ON TU.ID_PROCED = PR.ID_PROCED "
    "WHERE PR.ID_INTERNACAO IS NOT NULL AND " + std::string(kSoInternacoesSus) + "{FILTRO}";
  return sql.c_str();
}

// The competence is required; "Layout" reads the current month when none was typed.
bool VerificaHonorarios(TfrmRel_Padrao& f) {
  // An edit masked as month and year may hold a lone slash when nothing was typed, so that counts
  // as empty too.
  web::Edit& e = *f.Edit("edApresentacao");
  const std::string t = Trim(e.Text());
  if (!t.empty() && t != "/") return true;
  // The dataset's Tag is 1 while the layout manager is open. There the month is filled in instead
  // of refused, zero-padded: March 2024 gives 03/2024.
  if (f.cdsRel.Tag == 1) {
    const Date hoje = dm().Relogio().date;
    e.SetText((hoje.Month() < 10 ? "0" : "") + std::to_string(hoje.Month()) + "/" + std::to_string(hoje.Year()));
    return true;
  }
  MostraMensagem("Informe a Apresentação!", 2);
  e.SetFocus();
  return false;
}

namespace rel_hosp_honorarios {
// Index 1 must name the procedure's competence here, in the items of cbOpcao and in the
// conditions, or the printed heading would not match the rows read.
std::string Periodo(const TfrmRel_Padrao& f) {
  return (f.Combo("cbOpcao")->ItemIndex() == 1 ? "Competência do Procedimento: " : "Apresentação da AIH: ") +
         Trim(f.Valor("edApresentacao"));
}
}  // namespace rel_hosp_honorarios

}  // namespace

// Builds the definition anew on each call. Control names are the link between its parts: a name
// used in the conditions or hooks has to be one given to a filter.
TDefinicaoRelatorio DefinicaoHonorariosHospitalares() {
  TDefinicaoRelatorio r{"TfrmRel_Hosp_Honorarios", "frmRel_Hosp_Honorarios", ".: Relatório de Orvalune por Profissional"};
  r.filtros = {{TipoFiltro::Competencia, "edApresentacao", "Apresentação"},
               {TipoFiltro::Combo, "cbOpcao", "Opção", {"Apresentação da AIH", "Competência do Procedimento"}},
               {TipoFiltro::Data, "edDataDe", "Alta (De/Até)"},
               {TipoFiltro::Data, "edDataAte", "Até"},
               {TipoFiltro::ListaCodigos, "edProcedimento", "Procedimento(s) ( Separar por vírgula se desejar mais de um )",
                {}, 0, {TipoBusca::Procedimento}},
               {TipoFiltro::ListaCodigos, "edProfissional", "Profissional(is) ( Separar por vírgula se desejar mais de um )",
                {}, 0, {TipoBusca::Profissional}},
               {TipoFiltro::Combo, "cbModelo", "Modelo de Impressão", {"Sintético", "Analítico"}}};
  // The form runs this after its own date checks and before building the query, so a false return
  // stops the print with nothing read.
  r.verifica = VerificaHonorarios;
  r.data_invalida = "Data Inválida!";
  // Sends the focus to the date that failed instead of the first filter.
  r.foca_data_invalida = true;
  r.fontes = {{SqlHonorarios(), "", "I.CD_UNIDADE"}};
  // One edit filters two columns. The closing pair of each entry names cbOpcao and an index as
  // text, the form in which the form reports a combo: 0 compares the admission's presentation, 1
  // the procedure's own competence.
  r.condicoes = {{"edApresentacao", {"I.APRESENTACAO"}, Comparacao::Igual, "", {}, 10, false, {}, "cbOpcao", "0"},
                 {"edApresentacao", {"PR.CMPT"}, Comparacao::Igual, "", {}, 10, false, {}, "cbOpcao", "1"},
                 {"edDataDe", {"I.DT_SAIDA"}, Comparacao::DataInicio},
                 {"edDataAte", {"I.DT_SAIDA"}, Comparacao::DataFim},
                 {"edProcedimento", {"P.CD_PROCED"}, Comparacao::Lista},
                 {"edProfissional", {"PR.CD_MEDICO"}, Comparacao::Lista}};
  const auto unidade = [](const TfrmRel_Padrao& f) { return f.TextoUnidade(); };
  // The order must follow the items of cbModelo, since its index picks the report: 0 is the
  // synthetic model, 1 the analytic.
  r.relatorios = {{"repSintetico",
                   "REL_HOSP_HONO_PROFS.json",
                   "Rel",
                   "REL_HOSP_HONO_PROFS",
                   "rpt_rel_hosp_honorarios_sintetico",
                   "Relatório de Honorários por Profissional Sintético",
                   {"CD_MEDICO;CD_PROCED"},
                   {{"lblUnidade", unidade}, {"lblPeriodo", rel_hosp_honorarios::Periodo}},
                   "Modelo Sintético"},
                  {"repAnalitico",
                   "REL_HOSP_HONO_PROF.json",
                   "Rel",
                   "REL_HOSP_HONO_PROF",
                   "rpt_rel_hosp_honorarios_analitico",
                   "Relatório de Honorários por Profissional Analítico",
                   {"CD_MEDICO;CMPT;NOME"},
                   {{"lblUnidade", unidade}, {"lblPeriodo", rel_hosp_honorarios::Periodo}},
                   "Modelo Analítico"}};
  // With nothing selected the index is negative, and the form then falls back to the first report.
  r.escolha = [](const TfrmRel_Padrao& f) { return f.Combo("cbModelo")->ItemIndex(); };
  r.primeiro_foco = "edApresentacao";
  return r;
}

}  // namespace orv
