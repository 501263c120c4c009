/*
 * Looks people up in the national card service with a user and password. Showing the form loads
 * both and hands over to the base's IniciaPesquisa, which in update mode runs btnConsultarClick at
 * once, so the credentials must be in place by then. A search checks the filters, turns them into
 * query parameters, and lets the reader fill cdsLista from the answer.
 */
#include "patients/f_pesquisa_cadsus.h"

#include "patients/u_cadsus.h"
#include "platform/base/collate.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

TfrmPesq_Paciente_CNS& frmPesq_Paciente_CNS() { return web::Session::Current().Single<TfrmPesq_Paciente_CNS>(); }

TfrmPesq_Paciente_CNS::TfrmPesq_Paciente_CNS()
    : TfrmPesq_CADSUS_Base("frmPesq_Paciente_CNS", ".: Pesquisando Cidadão na Base Nacional do Cartão SUS") {
  OnShow = [this] { UniFormShow(); };
}

void TfrmPesq_Paciente_CNS::UniFormShow() {
  PreparaFormulario();
  Tdm& d = dm();
  d.AtualizaParametros();
  USUARIO = d.cdsConf.FieldByName("CNS_USUARIO").AsString();
  SENHA = d.cdsConf.FieldByName("CNS_SENHA").AsString();
  chEndereco->SetVisible(true);
  IniciaPesquisa();
}

void TfrmPesq_Paciente_CNS::btnConsultarClick() {
  const CriteriosCADSUS criterios{UpperCase(edNome->Text()), edNascimento->Text(), edCPF->Text(), edCNS->Text(),
                                  UpperCase(edNomeMae->Text())};
  if (auto falha = VerificaCriteriosCADSUS(criterios)) {
    MostraMensagem(falha->Mensagem, falha->Tipo);
    Foca(falha->Foco);
    return;
  }
  // Emptied only once the checks pass, so a refused filter leaves the previous result on screen.
  cdsLista.EmptyDataSet();
  const ConsultaCADSUS consulta = EscolheParametrosCADSUS(criterios);
  // The parameters are already fixed in consulta, so blanking a box changes what the user sees and
  // not what is sent.
  if (consulta.limpa_nome) edNome->SetText("");
  if (consulta.limpa_nascimento) edNascimento->SetText("");
  if (consulta.limpa_cpf) edCPF->SetText("");
  if (consulta.limpa_cns) edCNS->SetText("");

  const Configuracao& cfg = SessaoAtual().config;
  ResultadoCADSUS resultado;
  try {
    const std::string resposta = EnviaCADSUS(cfg.cadsus_endereco, cfg.cadsus_tempo_limite, cfg.ca_arquivo,
                                             MensagemCADSUS(USUARIO, SENHA, consulta.parametros));
    resultado = TLeitorCADSUS(cdsLista, ConsultasCADSUSBanco(dm())).Le(resposta);
  } catch (const std::exception& e) {
    // Only the call and the reading of its text fail here; a database error goes on to the session.
    if (!MostraFalhaChamada(e)) throw;
    return;
  }
  // Neither message ends the method: AbreLista still runs, so label and grid match whatever rows
  // the reader left.
  if (resultado == ResultadoCADSUS::CredenciaisInvalidas) {
    MostraMensagem("Credenciais inválidas! Verifique...", 2);
  } else if (resultado == ResultadoCADSUS::Falha) {
    MostraMensagem("Falha ao consumir webservice. Verifique sua conexão com a internet e/ou os filtros informados...",
                   2);
  }
  AbreLista();
}

}  // namespace orv
