#include "patients/f_pesquisa_cadsus.h"

#include "patients/u_cadsus.h"
#include "platform/base/collate.h"
#include "platform/web/http_client.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

TfrmPesq_Paciente_CNS& frmPesq_Paciente_CNS() { return web::Session::Current().Single<TfrmPesq_Paciente_CNS>(); }

TfrmPesq_Paciente_CNS::TfrmPesq_Paciente_CNS() : web::Form("frmPesq_Paciente_CNS") {
  SetCaption(".: Pesquisando Cidadão na Base Nacional do Cartão SUS");
  CriaListaCADSUS(cdsLista);

  auto* pnFiltros = Add<web::Panel>("pnFiltros", web::Panel::Direction::kRow);
  pnFiltros->SetTitle(" Filtros ");
  edNome = pnFiltros->Add<web::Edit>("edNome");
  edNome->SetFieldLabel("Nome Completo");
  edNome->AddCls("orv-upper");
  edNascimento = pnFiltros->Add<web::DateEdit>("edNascimento");
  edNascimento->SetFieldLabel("Nascimento");
  edCPF = pnFiltros->Add<web::Edit>("edCPF");
  edCPF->SetFieldLabel("CPF");
  edCPF->SetMask("999.999.999-99");
  edCNS = pnFiltros->Add<web::Edit>("edCNS");
  edCNS->SetFieldLabel("CNS");
  edNomeMae = pnFiltros->Add<web::Edit>("edNomeMae");
  edNomeMae->SetFieldLabel("Nome da Mãe");
  edNomeMae->AddCls("orv-upper");
  btnConsultar = pnFiltros->Add<web::Button>("btnConsultar", "Pesquisar");
  btnConsultar->SetWaitText("Aguarde pesquisando...");

  lblRegistro = Add<web::Label>("lblRegistro");
  dbgCNS = Add<web::DBGrid>("dbgCNS");
  dbgCNS->SetReadOnly(true);
  dbgCNS->SetPaged(false);
  dbgCNS->AddColumn("NOME", "Nome", 280);
  dbgCNS->AddColumn("SEXO", "Sexo", 50);
  dbgCNS->AddColumn("CPF", "CPF", 120);
  dbgCNS->AddColumn("NASCIMENTO", "Nascimento", 100);
  dbgCNS->AddColumn("FILIACAO1", "Mãe", 240);
  dbgCNS->AddColumn("FILIACAO2", "Pai", 240);
  dbgCNS->SetDataSet(&cdsLista);
  dbgCNS->SetVisible(false);

  auto* pnBotoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  chEndereco = pnBotoes->Add<web::CheckBox>("chEndereco", "Atualizar Endereço");
  btnImportar = pnBotoes->Add<web::Button>("btnImportar", "Importar");
  btnCancelar = pnBotoes->Add<web::Button>("btnCancelar", "Cancelar");

  btnConsultar->OnClick = [this] { btnConsultarClick(); };
  btnImportar->OnClick = [this] { SetModalResult(web::mrOk); };
  btnCancelar->OnClick = [this] { SetModalResult(web::mrCancel); };
  OnShow = [this] { UniFormShow(); };
}

void TfrmPesq_Paciente_CNS::UniFormShow() {
  // The caller's birth date survives the standard set-up.
  const std::string nascimento = edNascimento->Text();
  ConfiguraFormulario(this);
  // The TLS library is the system's, linked through the HTTP client: nothing is loaded from PastaModulo().
  edNascimento->SetText(nascimento);
  Tdm& d = dm();
  d.AtualizaParametros();
  USUARIO = d.cdsConf.FieldByName("CNS_USUARIO").AsString();
  SENHA = d.cdsConf.FieldByName("CNS_SENHA").AsString();
  chEndereco->SetVisible(true);
  if (Alterando) {
    for (web::Control* c : std::initializer_list<web::Control*>{edNome, edNascimento, edCPF, edCNS}) c->SetEnabled(false);
    btnImportar->SetCaption("Atualizar");
    btnConsultarClick();
  } else {
    edNome->SetFocus();
    lblRegistro->SetCaption("Informe ao menos um filtro e clique em \"Pesquisar\"");
  }
}

web::Control* TfrmPesq_Paciente_CNS::Controle(const std::string& nome) {
  for (web::Control* c : std::initializer_list<web::Control*>{edNome, edNascimento, edCPF, edCNS, edNomeMae}) {
    if (c->Name() == nome) return c;
  }
  return nullptr;
}

void TfrmPesq_Paciente_CNS::btnConsultarClick() {
  const CriteriosCADSUS criterios{UpperCase(edNome->Text()), edNascimento->Text(), edCPF->Text(), edCNS->Text(),
                                  UpperCase(edNomeMae->Text())};
  if (auto falha = VerificaCriteriosCADSUS(criterios)) {
    MostraMensagem(falha->Mensagem, falha->Tipo);
    if (web::Control* c = Controle(falha->Foco)) c->SetFocus();
    return;
  }
  cdsLista.EmptyDataSet();
  const ConsultaCADSUS consulta = EscolheParametrosCADSUS(criterios);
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
    if (!dynamic_cast<const web::HttpError*>(&e) && !dynamic_cast<const EFalhaCADSUS*>(&e)) throw;
    cdsLista.EmptyDataSet();
    MostraMensagem("Falha ao consumir webservice. Verifique sua conexão com a internet...", 1);
    MostraMensagem(std::string("Mensagem original!\r\rErro: ") + e.what(), 1);
    AbreLista();
    return;
  }
  if (resultado == ResultadoCADSUS::CredenciaisInvalidas) {
    MostraMensagem("Credenciais inválidas! Verifique...", 2);
  } else if (resultado == ResultadoCADSUS::Falha) {
    MostraMensagem("Falha ao consumir webservice. Verifique sua conexão com a internet e/ou os filtros informados...",
                   2);
  }
  AbreLista();
}

void TfrmPesq_Paciente_CNS::AbreLista() {
  const int total = cdsLista.RecordCount();
  lblRegistro->SetCaption(total > 0 ? std::to_string(cdsLista.RecNo()) + "/" + std::to_string(total)
                                    : "Nenhum registro encontrado. Verifique os filtros informados!");
  dbgCNS->SetVisible(total > 0);
}

}  // namespace orv
