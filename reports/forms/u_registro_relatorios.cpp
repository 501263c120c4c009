#include "reports/forms/u_registro_relatorios.h"

#include "reports/forms/f_rel_padrao.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"

namespace orv {

void RegistraRelatorios(TRegistroFormularios& registro) {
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
  };
  for (const auto& [acao, classe] : formularios) {
    const TDefinicaoRelatorio* d = &DefinicaoRelatorio(classe);
    registro.RegistraModal(acao, [d] { return std::make_unique<TfrmRel_Padrao>(*d); });
  }
}

}  // namespace orv
