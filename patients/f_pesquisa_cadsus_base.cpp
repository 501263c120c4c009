/*
 * Builds the filters, result grid and buttons for both card lookups and drives the steps around a
 * search. A derived form calls PreparaFormulario and then IniciaPesquisa when shown; the search
 * itself is its btnConsultarClick, which fills cdsLista and ends in AbreLista or, on a failed
 * call, in MostraFalhaChamada. The forms close with mrOk or mrCancel, and after mrOk the caller
 * reads the current row of cdsLista.
 */
#include "patients/f_pesquisa_cadsus_base.h"

#include "patients/u_cadsus.h"
#include "platform/web/http_client.h"
#include "shell/u_configura_form.h"
#include "shell/u_mensagens.h"

namespace orv {

TfrmPesq_CADSUS_Base::TfrmPesq_CADSUS_Base(const std::string& nome, const std::string& titulo) : web::Form(nome) {
  SetCaption(titulo);
  // The list gets its fields before the grid below is bound to it.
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

  // The virtual call is made at the click, when the derived form is complete, so its override
  // runs.
  btnConsultar->OnClick = [this] { btnConsultarClick(); };
  btnImportar->OnClick = [this] { SetModalResult(web::mrOk); };
  btnCancelar->OnClick = [this] { SetModalResult(web::mrCancel); };
}

void TfrmPesq_CADSUS_Base::PreparaFormulario() {
  const std::string nascimento = edNascimento->Text();
  ConfiguraFormulario(this);
  // The TLS library is the system's, linked through the HTTP client: nothing is loaded from PastaModulo().
  edNascimento->SetText(nascimento);
}

void TfrmPesq_CADSUS_Base::LimpaFiltros() {
  // The birth date is a DateEdit and cannot join this array of Edit pointers, hence its own line.
  for (web::Edit* c : {edNome, edCPF, edCNS, edNomeMae}) c->SetText("");
  edNascimento->SetText("");
}

void TfrmPesq_CADSUS_Base::IniciaPesquisa() {
  cdsLista.EmptyDataSet();
  dbgCNS->SetVisible(false);
  // The mother's name is not in this list and stays editable in update mode.
  for (web::Control* c : std::initializer_list<web::Control*>{edNome, edNascimento, edCPF, edCNS})
    c->SetEnabled(!Alterando);
  btnImportar->SetCaption(Alterando ? "Atualizar" : "Importar");
  if (Alterando) {
    // Runs inside the showing of the form, so a derived form must finish its own set-up before
    // calling IniciaPesquisa.
    btnConsultarClick();
  } else {
    edNome->SetFocus();
    lblRegistro->SetCaption("Informe ao menos um filtro e clique em \"Pesquisar\"");
  }
}

void TfrmPesq_CADSUS_Base::Foca(const std::string& nome) {
  for (web::Control* c : std::initializer_list<web::Control*>{edNome, edNascimento, edCPF, edCNS, edNomeMae}) {
    if (c->Name() == nome) c->SetFocus();
  }
}

bool TfrmPesq_CADSUS_Base::MostraFalhaChamada(const std::exception& e) {
  // The casts also match classes derived from these two. The caller rethrows when the answer is
  // false, so this must stay ahead of any message.
  if (!dynamic_cast<const web::HttpError*>(&e) && !dynamic_cast<const EFalhaCADSUS*>(&e)) return false;
  cdsLista.EmptyDataSet();
  MostraMensagem("Falha ao consumir webservice. Verifique sua conexão com a internet...", 1);
  MostraMensagem(std::string("Mensagem original!\r\rErro: ") + e.what(), 1);
  AbreLista();
  return true;
}

void TfrmPesq_CADSUS_Base::AbreLista() {
  const int total = cdsLista.RecordCount();
  // With 12 people found and the first one current the label reads "1/12"; with none it asks for
  // other filters and the grid stays hidden.
  lblRegistro->SetCaption(total > 0 ? std::to_string(cdsLista.RecNo()) + "/" + std::to_string(total)
                                    : "Nenhum registro encontrado. Verifique os filtros informados!");
  dbgCNS->SetVisible(total > 0);
}

}  // namespace orv
