/*
 * Ties main-form actions to report forms. RegistraRelatorios walks a table of action and class
 * pairs, finds each class among the shared definitions and hands the registry a factory that
 * creates a TfrmRel_Padrao from that definition when called. The first lookup builds the whole set
 * of definitions, and a class name that has none ends the registration with std::out_of_range.
 */
#include "reports/forms/u_registro_relatorios.h"

#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"

namespace orv {

void RegistraRelatorios(TRegistroFormularios& registro) {
  // Two actions may lead to one class: F_Rel_Orvalune_Analitico and TfrmRel_Amb_Producao_Analitica
  // both open the same definition.
  const std::pair<const char*, const char*> formularios[] = {
      {"F_Rel_Fatura_BPAMAG", "TfrmRel_Amb_Fatura"},
      {"F_Rel_Fechamento", "TfrmRel_Amb_Fatura_Procedimentos"},
      {"F_Rel_Compara_BPAMAG", "TfrmRel_Amb_Fatura_Comparativo"},
      {"F_Resumo_Fatura_AIH", "TfrmRel_Hosp_Resumo_AIH"},
      {"F_Rel_Orvalune_Prof", "TfrmRel_Amb_Honorarios"},
      {"F_Rel_Orvalune_Sintetico", "TfrmRel_Amb_Producao_Sintetica"},
      {"F_Rel_Orvalune_Analitico", "TfrmRel_Amb_Producao_Analitica"},
      // A menu entry without an action, registered under the form's class.
      {"TfrmRel_Amb_BPA", "TfrmRel_Amb_BPA"},
      {"TfrmRel_Amb_Producao_Analitica", "TfrmRel_Amb_Producao_Analitica"},
      {"TfrmRel_Conv_Procedimentos", "TfrmRel_Conv_Procedimentos"},
      {"F_Espelho_Conta", "TfrmRel_Conv_Espelho_Conta"},
      {"F_Guia_Resumo_Internacao", "TfrmRel_Conv_Guia_Resumo_Internacao"},
      {"F_Guia_Servico_Profissional", "TfrmGuia_Servico_Profissional"},
      {"F_Guia_Honorario_Individual", "TfrmRel_Conv_Guia_Honorario_Individual"},
      {"F_Guia_Outras_Despesas", "TfrmRel_Conv_Guia_Outras_Despesas"},
      {"F_Rel_Fechamento_Convenio", "TfrmRel_Conv_Fechamento"},
      {"F_Rel_Resumo_Conf_Conv", "TfrmRel_Conv_Resumo_Conferencia"},
      {"F_Rel_Honorarios", "TfrmRel_Conv_Honorarios"},
      {"F_Rel_Honorarios_Proced", "TfrmRel_Conv_Honorarios_Proced"},
      {"TfrmRel_Amb_Procedimentos_Geral", "TfrmRel_Amb_Procedimentos_Geral"},
      {"F_Espelho_AIH_MedMat", "TfrmRel_Hosp_Espelho_AIH_Detalhado"},
      {"F_Espelho_AIH", "TfrmRel_Hosp_Espelho_AIH"},
      {"F_Rel_Sih_Proced_Rea", "TfrmRel_Hosp_Procedimentos_Faturados"},
      {"f_rel_SIH_internacao", "TfrmRel_Hosp_Internacoes_Faturadas"},
      {"F_Rel_Sih_Inter_Proced", "TfrmRel_Hosp_Internacoes_Procedimentos"},
      {"F_Rel_Sih_Internacao_Aih", "TfrmRel_Hosp_Internacoes_AIH"},
      {"F_Rel_Honorarios_HospSUS", "TfrmRel_Hosp_Honorarios"},
      {"F_Rel_Tabunif_Proced_Cbo", "TfrmRel_Comp_Procedimento_CBO"},
      {"F_Rel_Tabunif_Proced_Clinica", "TfrmRel_Comp_Procedimento_Clinica"},
      {"F_Rel_CID_Proced", "TfrmRel_Comp_CID_Procedimento_CBO"},
      {"F_Rel_Tabunif_Proced_Comp", "TfrmRel_Comp_Procedimentos_OPM"},
  };
  for (const auto& [acao, classe] : formularios) {
    // The address stays valid because DefinicaoRelatorio returns a reference into a static vector
    // that is not changed once built; a copy made in this loop would be gone when the factory
    // runs.
    const TDefinicaoRelatorio* d = &DefinicaoRelatorio(classe);
    // The pointer is captured by value, since `d` ends with each turn of the loop.
    registro.RegistraModal(acao, [d] { return std::make_unique<TfrmRel_Padrao>(*d); });
  }
}

}  // namespace orv
