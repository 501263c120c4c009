/*
 * Gives each web session one report service and passes the forms' layout and print requests to it.
 * The first call of RelatorioSessao builds the service from the session's cache folder and
 * configuration, and later calls in that session return the same object. The other functions all
 * go through that accessor, so a form needs no preparation before calling them.
 */
#include "reporting/u_relatorio_sessao.h"

#include <memory>

#include "reporting/f_impressao.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

struct TRelatorioDaSessao {
  std::unique_ptr<TReportClass> rel;
};

}  // namespace

TReportClass& RelatorioSessao() {
  auto& holder = web::Session::Current().Single<TRelatorioDaSessao>();
  // The package password and unpack limit are taken at creation only; a later configuration change
  // does not reach a service already made.
  if (!holder.rel) {
    holder.rel = std::make_unique<TReportClass>(UniMainModule().CAM_SESSAO.string());
    holder.rel->Sessao = SessaoRelatorioWeb();
    holder.rel->SenhaPacote = dm().Config.senha_pacote_layout;
    holder.rel->DescompactadoMaximo = dm().Config.descompactado_maximo;
    // Read through the session's connection as it stands at each call.
    holder.rel->LerLayoutPadrao = [](const std::string& origem) {
      return LeitorLayoutBanco(dm().Conexao.Attachment())(origem);
    };
  }
  return *holder.rel;
}

bool CarregarLayoutPadrao(report::Report& Report, const std::string& Origem) {
  return RelatorioSessao().Rel_CarregarLayoutPadrao(Report, Origem);
}

void AbrirGerenciadorLayout(TDonoRelatorio& Formulario, const std::string& Origem, report::Report& Relatorio,
                            const std::string& Descricao) {
  RelatorioSessao().Rel_AbrirGerenciadorLayout(&Formulario, Origem, Relatorio, Relatorio, Descricao);
}

void GerarImpressao(const std::string& Titulo, report::Report& Report) {
  try {
    std::string result;
    RelatorioSessao().Rel_GerarRelatorioImpressao(Titulo, Report, result, true);
  } catch (const std::exception&) {
    // Rel_GerarRelatorioImpressao reports its own std::exception failures, so this message covers
    // what escapes it, such as a failure while the service is being created.
    MostraMensagem("Erro, Não foi possível gerar a impressão do documento", 1);
  }
}

}  // namespace orv
