/*
 * Shared steps of the CIHA export forms: the month box, its check on leaving, and a wrapper that
 * restores the form when the export throws.
 */
#include "hospital/u_exportacao_cih.h"

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "shell/u_lista_resumo.h"
#include "shell/u_mensagens.h"
#include "tables/u_arquivo_saida.h"

namespace orv {

web::Edit* CaixaApresentacaoCih(web::Container& pai, const char* nome) {
  auto* e = pai.Add<web::Edit>(nome);
  e->SetFieldLabel("Apresentação");
  e->SetMask("99/9999");
  return e;
}

std::string SaiApresentacaoCih(const web::Edit& apresentacao, web::Button& gerar, web::Button& cancelar) {
  std::string mes = CompetenciaDigitada(apresentacao);
  if (mes.empty()) {
    cancelar.SetFocus();
    return mes;
  }
  // Only ever enables the button; an empty month leaves its state as it was.
  gerar.SetEnabled(true);
  return mes;
}

// After a normal return neither the dataset nor the mask is touched; that is left to `exporta`.
void ExportaCih(web::Form& form, data::TClientDataSet& cih, const std::function<void()>& exporta) {
  try {
    exporta();
  } catch (const ERecusaArquivo& e) {
    cih.Close();
    form.HideMask();
    MostraMensagem(e.what(), 1);
  } catch (const EArquivoSaida& e) {
    cih.Close();
    form.HideMask();
    MostraMensagem(e.etapa() == EArquivoSaida::Etapa::Criar
                       ? "Não foi possível criar o arquivo no caminho informado! Verifique e tente novamente."
                       : "Não foi possível salvar o arquivo no caminho informado! Verifique e tente novamente.",
                   1);
  } catch (...) {
    // The bare throw passes on the original exception with its type intact.
    cih.Close();
    form.HideMask();
    throw;
  }
}

}  // namespace orv
