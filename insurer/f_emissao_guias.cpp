/*
 * Collects a month, an insurer and an account range and opens the report form of the chosen guide
 * with them; nothing is printed or stored here. The constructor builds the controls and hooks the
 * handlers, and an account number is checked when its edit is left. The values travel as plain
 * text under the names the report form is given.
 */
#include "insurer/f_emissao_guias.h"

#include "model/u_classe_Contas.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_registro_formularios.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_conta_convenio.h"

namespace orv {
namespace {

// The choices of cbGuia and the actions of their report forms, in order.
struct Guia {
  const char* texto;
  const char* acao;
};
// The position in cbGuia is the index in this table, for the text shown as well as for the action
// opened, so texts and actions must stay paired in one row.
constexpr Guia kGuias[] = {
    {"Guia de Resumo da Internação", "F_Guia_Resumo_Internacao"},
    {"Guia de Serviço Profissional/SADT", "F_Guia_Servico_Profissional"},
    {"Guia de Honorário Individual", "F_Guia_Honorario_Individual"},
    {"Guia de Outras Despesas", "F_Guia_Outras_Despesas"},
    {"Espelho da Conta", "F_Espelho_Conta"},
};

}  // namespace

TfrmEmissao_Guias& frmEmissao_Guias() { return web::Session::Current().Single<TfrmEmissao_Guias>(); }

TfrmEmissao_Guias::TfrmEmissao_Guias() : web::Form("frmEmissao_Guias") {
  SetCaption(".: Emissão de Guias");
  auto* filtros = Add<web::Panel>("pnFiltros");
  filtros->SetTitle("Parâmetros da Impressão");
  edMes = filtros->Add<web::Edit>("edMes");
  edMes->SetFieldLabel("Mês Referência");
  edMes->SetMask("99/9999");
  auto* linha_convenio = filtros->Add<web::Panel>("pnConvenio", web::Panel::Direction::kRow);
  edConvenio = linha_convenio->Add<web::Edit>("edConvenio");
  edConvenio->SetFieldLabel("Convênio");
  btnBusca_Convenio = linha_convenio->Add<web::Button>("btnBusca_Convenio", "...");
  auto* linha_contas = filtros->Add<web::Panel>("pnContas", web::Panel::Direction::kRow);
  edConta = linha_contas->Add<web::Edit>("edConta");
  edConta->SetFieldLabel("Conta(s)");
  btnBusca_Conta1 = linha_contas->Add<web::Button>("btnBusca_Conta1", "...");
  linha_contas->Add<web::Label>("lblA", "à");
  edConta2 = linha_contas->Add<web::Edit>("edConta2");
  btnBusca_Conta2 = linha_contas->Add<web::Button>("btnBusca_Conta2", "...");
  cbGuia = filtros->Add<web::ComboBox>("cbGuia");
  cbGuia->SetFieldLabel("Guia");
  std::vector<std::string> itens;
  for (const Guia& g : kGuias) itens.push_back(g.texto);
  cbGuia->SetItems(itens);
  cbGuia->SetItemIndex(0);

  auto* botoes = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnImprimir = botoes->Add<web::Button>("btnImprimir", "Imprimir");
  btnCancelar = botoes->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->AddCls("orv-cancel");

  btnImprimir->OnClick = [this] { btnImprimirClick(); };
  btnCancelar->OnClick = [this] { Close(); };
  btnBusca_Convenio->OnClick = [this] { btnBusca_ConvenioClick(); };
  // Both account edits get the same search and the same check on leaving. The lambdas copy the
  // pointer to their own edit, which lives as long as the form does.
  for (auto [botao, edit] : {std::pair{btnBusca_Conta1, edConta}, std::pair{btnBusca_Conta2, edConta2}}) {
    botao->OnClick = [edit] {
      TfrmPesq_Conta_Convenio& p = frmPesq_Conta_Convenio();
      // Leaving the search without OK, or with an empty list, keeps the text already in the edit.
      if (p.ShowModal() == web::mrOk && p.cdsLista.Active() && !p.cdsLista.IsEmpty())
        edit->SetText(p.cdsLista.FieldByName("CD_CONTA").AsString());
    };
    edit->OnExit = [this, edit] { VerificaConta(*edit); };
  }
  OnShow = [this] { UniFormShow(); };
}

void TfrmEmissao_Guias::UniFormShow() { edMes->SetFocus(); }

void TfrmEmissao_Guias::btnBusca_ConvenioClick() {
  PesquisaEdit("Convênios", "CONVENIOS", "CD_CONVENIO", "NOME", *edConvenio);
}

void TfrmEmissao_Guias::VerificaConta(web::Edit& conta) {
  const std::string texto = Trim(conta.Text());
  // An empty edit passes, so either end of the range may be left open.
  if (texto.empty()) return;
  const std::optional<int> numero = TryStrToInt(texto);
  if (!numero) {
    MostraMensagem("Número da conta inválido!", 2);
    conta.SetFocus();
    return;
  }
  // By number alone: another unit's account is accepted too.
  data::TClientDataSet leitura("cdsLeitura");
  // The dataset is local to the call: the query just tells whether the account exists.
  dm().AbreConsulta(leitura, TContas::Classe().Get_SQL("FB", 10), {{"CD_CONTA", data::Variant(*numero)}});
  if (!leitura.IsEmpty()) return;
  MostraMensagem("Número da conta não encontrado! Verifique...", 2);
  conta.SetFocus();
}

void TfrmEmissao_Guias::btnImprimirClick() {
  const int i = cbGuia->ItemIndex();
  // Keeps the index inside kGuias when nothing is selected in the box.
  if (i < 0 || i >= static_cast<int>(std::size(kGuias))) return;
  // The texts go on as typed; whether the month is complete or the range runs upwards is not
  // looked at here.
  AbreFormularioRegistrado(kGuias[i].acao, {.textos = {{"edMes", edMes->Text()},
                                                       {"edConvenio", edConvenio->Text()},
                                                       {"edContaDe", edConta->Text()},
                                                       {"edContaAte", edConta2->Text()}}});
}

}  // namespace orv
