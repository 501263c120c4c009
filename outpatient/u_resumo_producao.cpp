/*
 * Gives the production summaries their common steps, from building the filter boxes to printing
 * the filtered list. MontaCaixasProducao has to run first, since it creates the boxes the other
 * functions read. AbreCompetenciaProducao then tells the form whether the typed competence is
 * registered, and LinhasFiltroProducao turns the filled boxes into the text that
 * ImprimeListaProducao puts on the report.
 */
#include "outpatient/u_resumo_producao.h"

#include "model/u_classe_base.h"
#include "model/u_classe_cbpa.h"
#include "platform/base/text.h"
#include "platform/report/report.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "reporting/u_relatorio_padrao.h"
#include "shell/u_configura_form.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_lista_resumo.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/u_lista_impressa.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_ambulatorial_files();
}

namespace orv {

// The struct is const but its members are references to pointers, so each assignment here sets the
// form's own pointer.
void MontaCaixasProducao(web::Panel& filtros, const TCaixasProducao& c) {
  c.edCompetencia = CaixaFiltro(filtros, "edCompetencia", "Competência");
  c.edCompetencia->SetMask("99/9999");
  c.edProfissional =
      CaixaFiltro(filtros, "edProfissional", "Profissional", "btnBusca_Profissional", &c.btnBusca_Profissional);
  c.edPaciente = CaixaFiltro(filtros, "edPaciente", "Paciente", "btnBusca_Paciente", &c.btnBusca_Paciente);
  c.edCBO = CaixaFiltro(filtros, "edCBO", "CBO", "btnBusca_CBO", &c.btnBusca_CBO);
  c.edProcedimento =
      CaixaFiltro(filtros, "edProcedimento", "Procedimento", "btnBusca_Procedimento", &c.btnBusca_Procedimento);
}

void MostraResumoProducao(web::Form& form, web::Edit& competencia, web::DBGrid& grade) {
  ConfiguraFormulario(&form);
  const Date hoje = dm().Relogio().date;
  // Month 3 of 2024 gives "03/2024", the zero being needed to fill the "99/9999" mask.
  competencia.SetText(ComZeros(hoje.Month(), 2) + "/" + std::to_string(hoje.Year()));
  AjustaPaginacaoGrid(&grade, false);
  competencia.SetFocus();
}

bool AbreCompetenciaProducao(data::TClientDataSet& competencias, web::Edit& competencia) {
  const std::string digitada = CompetenciaDigitada(competencia);
  // "03/2024" splits into "03" and "2024", skipping the slash at index 2. The size test is needed
  // because substr throws when its start lies past the end; a text of three characters or fewer
  // gives an empty year.
  const std::string mes = digitada.substr(0, 2), ano = digitada.size() > 3 ? digitada.substr(3, 4) : "";
  dm().AbreConsulta(competencias, TCbpa::Classe().Get_SQL(kSGBD, 2),
                    {{"MES", data::Variant(mes)}, {"ANO", data::Variant(ano)}});
  if (!competencias.IsEmpty()) return true;
  competencias.Close();
  MostraMensagem("Competência não encontrada. Verifique no menu Ambulatorial-SUS>Competências!", 2);
  competencia.SetFocus();
  return false;
}

std::vector<std::string> LinhasFiltroProducao(const data::TClientDataSet& lista, const web::Edit& competencia,
                                              const web::Edit& profissional, const web::Edit& paciente,
                                              const web::Edit& cbo, const web::Edit& procedimento) {
  std::vector<std::string> linhas;
  const bool linha = lista.Active() && !lista.IsEmpty();
  // Names come from the list's current row, so a closed or empty list gives an empty text instead
  // of a field read, and the line reads just "Paciente = ".
  auto atual = [&](const char* campo) { return linha ? lista.FieldByName(campo).AsString() : std::string(); };
  const std::string digitada = CompetenciaDigitada(competencia);
  if (!digitada.empty()) linhas.push_back("Competência = " + digitada);
  if (!Trim(profissional.Text()).empty()) linhas.push_back("Profissional = " + atual("MEDICO"));
  if (!Trim(paciente.Text()).empty()) linhas.push_back("Paciente = " + atual("NOME"));
  if (!Trim(cbo.Text()).empty()) linhas.push_back("CBO = " + Trim(cbo.Text()));
  if (!Trim(procedimento.Text()).empty()) linhas.push_back("Procedimento = " + Trim(procedimento.Text()));
  return linhas;
}

void ImprimeListaProducao(const data::TClientDataSet& lista, const std::string& titulo, const char* layout,
                          const std::vector<std::string>& linhas) {
  if (!lista.Active() || lista.IsEmpty()) return;
  std::string filtro;
  // The line break goes in before each line but the first, so the text has none at its end.
  for (const std::string& l : linhas) filtro += (filtro.empty() ? "" : "\n") + l;
  ImprimeListaLayout(lista, titulo, ArquivoEmbutido(embedded::relatorios_ambulatorial_files(), layout),
                     [&](report::Report& rel) {
                       // A layout without a "ppFiltro" component still prints, just without the
                       // filter text.
                       if (report::Component* c = rel.FindComponent("ppFiltro")) c->caption = filtro;
                     });
}

}  // namespace orv
