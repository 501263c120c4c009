/*
 * Turns the tables of actions into the session's main page. The constructor creates the controls
 * and ends in UniFormCreate, which registers the actions, builds the menu from those whose form is
 * registered, runs the permission pass and then fills the quick-access tree. Screen entries from
 * both the menu and the tree end in AbreFormulario, which opens a tab or a modal form.
 * UniFormAfterShow settles the working unit, and until then no dashboard is computed. Dashboard
 * results carry a request number, so one that arrives after a newer request is dropped.
 */
#include "shell/f_main.h"

#include <algorithm>

#include "model/u_classe_caduni.h"
#include "model/u_classe_dadosmunicipios.h"
#include "platform/base/ini_file.h"
#include "platform/base/text.h"
#include "platform/web/db_controls.h"
#include "platform/web/server.h"
#include "shell/f_escolhe_unidade.h"
#include "shell/u_arquivos.h"
#include "shell/u_mensagens.h"
#include "shell/u_permissoes.h"
#include "shell/u_sessao.h"

namespace orv {

// Row order is menu order, since UniFormCreate walks the table from top to bottom. The group text
// serves as a map key there, so rows meant for the same group must spell it identically, spaces
// included. An empty group keeps the action out of the menu but not out of the permission pass.
const std::vector<DefinicaoAcao>& AcoesDoModulo() {
  // One row per action, kept on one line each.
  // clang-format off
  static const std::vector<DefinicaoAcao> acoes = {
      {"F_Convenios", "01.01. Convênios e Planos", "01. Cadastros", "Cad. Convênios"},
      {"F_Tabelas", "01.02. Tabelas", "01. Cadastros", "Cad. Tab. Proced."},
      {"F_Procedimentos", "01.03. Procedimentos", "01. Cadastros", "Cad. Procedimentos"},
      {"F_Coeficientes", "01.04. Coeficientes", "01. Cadastros", "Cad. Coeficientes"},
      {"F_Especialidades", "01.05.01. Especialidades", "01. Cadastros|01.05. Tabelas Auxiliares", "Cad. Especialidades"},
      {"F_CBO", "01.05.02. CBO (Ocupações/Especialidades)", "01. Cadastros|01.05. Tabelas Auxiliares", "Cad. CBOs"},
      {"F_CID", "01.05.03. CID (Doenças)", "01. Cadastros|01.05. Tabelas Auxiliares", "Cad. CIDs"},
      {"F_Med_Mat_Convenio", "01.06.01. Medicamentos e Materiais X Convênio", "01. Cadastros|01.06. Compatibilidades",
       "Ovl. Materiais/Medicamentos"},
      {"F_Medmat_tiss", "01.06.02. Medicamentos e Materiais X TISS", "01. Cadastros|01.06. Compatibilidades",
       "Codificação Materiais/Med."},
      {"F_Competencia", "02.01. Competências", "02. Ambulatorial-SUS", "Cad. Competências"},
      {"F_Resumo_BPA", "02.02. Produção BPA", "02. Ambulatorial-SUS", "Orvalune Amb."},
      {"F_Orvalune_SIA", "02.03. Fechamento + Exportação BPAMAG", "02. Ambulatorial-SUS", "Exp. BPA"},
      {"F_Resumo_RAAS", "02.04. Produção RAAS", "02. Ambulatorial-SUS", "Produção RAAS"},
      {"F_Orvalune_RAAS", "02.05. Fechamento + Exportação RAAS", "02. Ambulatorial-SUS", "Exp. RAAS"},
      {"F_Lancar_Fatura_Aih", "03.01. Lançar AIH's", "03. Hospitalar-SUS", "Ovl. Internações"},
      {"F_Reapresentar_Aih", "03.02. Reapresentar AIH's", "03. Hospitalar-SUS", "Reapresentar AIHs"},
      {"F_AIH_ApurarValores", "03.03. Atualizar Valores das AIH's Lançadas", "03. Hospitalar-SUS", "Recalcular Valores AIH"},
      {"F_Fatura_aih", "03.04. Gerar Arquivo SISAIH", "03. Hospitalar-SUS", "Exp. AIH"},
      {"F_Lancar_Fatura_Convenio", "04.01. Lançar Conta", "04. Convênios", "Ovl. Convênios"},
      {"F_Tiss", "04.02. Gerar Arquivos TISS", "04. Convênios", "Gera Guia TISS"},
      {"F_Emissao_Guias", "04.03. Impressão de Guias TISS", "04. Convênios", "Impressão Guias"},
      {"F_Lancar_CIH", "04.04. Lançar CIHA ", "04. Convênios", "Lançamento CIHA"},
      {"F_Gerar_CIH", "04.05 Gerar Arquivos CIHA", "04. Convênios", "Exp. CIHA"},
      {"F_Gerar_CIH_C", "04.06. Gerar Arquivo CIHA Consolidado", "04. Convênios", "Exp. CIH Consolidado"},
      // Report forms open modally; their entries have no tab title.
      {"F_Rel_Fatura_BPAMAG", "05.01.01. Fatura", "05. Relatórios|05.01. Ambulatorial-SUS", ""},
      {"F_Rel_Fechamento", "05.01.02. Procedimentos Faturados", "05. Relatórios|05.01. Ambulatorial-SUS", ""},
      {"F_Rel_Compara_BPAMAG", "05.01.03. Comparativo de Produção", "05. Relatórios|05.01. Ambulatorial-SUS", ""},
      {"F_Rel_Orvalune_Prof", "05.01.06. Orvalune por Profissional (Honorários)", "05. Relatórios|05.01. Ambulatorial-SUS", ""},
      {"F_Rel_Orvalune_Analitico", "", "", ""},
      {"F_Rel_Orvalune_Sintetico", "", "", ""},
      {"F_Resumo_Fatura_AIH", "05.02.01. Resumo de Fatura AIH", "05. Relatórios|05.02. Hospitalar-SUS", ""},
      {"F_Espelho_AIH_MedMat", "05.02.02. Guia de Espelho de AIH com Medicamentos e Materiais", "05. Relatórios|05.02. Hospitalar-SUS", ""},
      {"F_Espelho_AIH", "05.02.03. Guia de Espelho da AIH", "05. Relatórios|05.02. Hospitalar-SUS", ""},
      {"F_Rel_Sih_Proced_Rea", "05.02.04. Relatório de Procedimentos Faturados", "05. Relatórios|05.02. Hospitalar-SUS", ""},
      {"f_rel_SIH_internacao", "05.02.05. Relatório de Internações Faturadas", "05. Relatórios|05.02. Hospitalar-SUS", ""},
      {"F_Rel_Sih_Inter_Proced", "05.02.06. Relatório de Internações Faturadas com Procedimentos", "05. Relatórios|05.02. Hospitalar-SUS", ""},
      {"F_Rel_Sih_Internacao_Aih", "05.02.07. Relatório de Internações x AIH", "05. Relatórios|05.02. Hospitalar-SUS", ""},
      {"F_Rel_Honorarios_HospSUS", "05.02.08. Orvalune por Profissional (Honorários)", "05. Relatórios|05.02. Hospitalar-SUS", ""},
      {"F_Espelho_Conta", "05.03.01. Espelho da Conta", "05. Relatórios|05.03. Convênios", ""},
      {"F_Guia_Resumo_Internacao", "05.03.02. Guia de Resumo da Internação", "05. Relatórios|05.03. Convênios", ""},
      {"F_Guia_Servico_Profissional", "05.03.03. Guia de Serviço Profissional", "05. Relatórios|05.03. Convênios", ""},
      {"F_Guia_Honorario_Individual", "05.03.04. Guia de Honorário Individual", "05. Relatórios|05.03. Convênios", ""},
      {"F_Guia_Outras_Despesas", "05.03.05. Guia de Outras Despesas", "05. Relatórios|05.03. Convênios", ""},
      {"F_Rel_Fechamento_Convenio", "05.03.06. Relatório de Fechamento do Convênio", "05. Relatórios|05.03. Convênios", ""},
      {"F_Rel_Resumo_Conf_Conv", "05.03.07. Resumo de Conferência de Convênios", "05. Relatórios|05.03. Convênios", ""},
      {"F_Rel_Honorarios", "05.03.08. Relatório de Honorários por Profissional", "05. Relatórios|05.03. Convênios", ""},
      {"F_Rel_Honorarios_Proced", "05.03.09. Relatório de Honorários por Procedimento", "05. Relatórios|05.03. Convênios", ""},
      {"F_Rel_Tabunif_Proced_Cbo", "05.04.01. Relatório de Procedimentos por CBO", "05. Relatórios|05.04. Compatibilidades", ""},
      {"F_Rel_Tabunif_Proced_Clinica", "05.04.02. Relatório de Procedimentos por Especialidade Clínica", "05. Relatórios|05.04. Compatibilidades", ""},
      {"F_Rel_CID_Proced", "05.04.03. Relatório de CID Compatíveis por Procedimento/CBO", "05. Relatórios|05.04. Compatibilidades", ""},
      {"F_Rel_Tabunif_Proced_Comp", "05.04.04. Relatório de Procedimentos e OPMs Compatíveis", "05. Relatórios|05.04. Compatibilidades", ""},
      {"F_Atualiza_SIGTAP", "06.01. Tabela Unificada de Procedimentos (SUS)", "06. Atualizações", "Atualida Tabelas SIGTAP"},
      {"F_Atualiza_Brasindice", "06.02. Tabela de Preços BRASINDICE", "06. Atualizações", "Tabela de Preços BRASINDICE"},
      {"F_Atualiza_ABCFarma", "06.03. Tabela de Preços ABCFarma", "06. Atualizações", "Tabela de Preços ABCFarma"},
      {"F_Atualiza_CID", "06.04. Atualização CIDs", "06. Atualizações", "Atualização CIDs"},
      {"F_Usuario", "07.01. Usuários", " 07. Utilitários", "Cad. Usuários"},
      {"Ovlu_Atualizacao", "07.02. Perfis de Usuários", " 07. Utilitários", "Cad. Perfil Usuário"},
      // Actions with neither a handler nor a menu entry: they take part in the permission pass only.
      {"F_Grupo_Lancto", "", "", ""},
      {"F_Porte", "", "", ""},
      {"F_Atualiza_SIH", "", "", ""},
      {"F_Prestador", "", "", ""},
      {"F_Atualiza_TabUnif", "", "", ""},
      {"F_Atualiza_Regra_Procedimento", "", "", ""},
      {"F_Valida_XML_TISS", "", "", ""},
      {"F_Atualiza_BPAMAG", "", "", ""},
      {"F_Atualiza_SISAIH", "", "", ""},
      {"F_Fechamento_BPAMAG", "", "", ""},
      {"F_Fechamento_Consolidado", "", "", ""},
      {"F_Troca_Unidade", "", "", ""},
      {"F_Processar_Arquivos", "", "", ""},
      {"F_Cons_Municipios", "", "", ""},
      {"F_Cons_Fechamento", "", "", ""},
      {"F_Cons_Recibos", "", "", ""},
      {"F_Cons_Imprime_Recibo", "", "", ""},
      {"F_Rel_Cons_Prod_Real", "", "", ""},
      {"F_Rel_Cons_Prod_Prof", "", "", ""},
      {"F_Rel_Cons_Fechamento", "", "", ""},
      {"F_APAC", "", "", ""},
      {"F_Resumo_Convenio", "", "", ""},
      {"F_Resumo_AIH", "", "", ""},
      {"F_Atualiza_CIHA", "", "", ""},
  };
  // clang-format on
  return acoes;
}

// The group prefix decides first, then a short list of names for record-keeping screens in other
// groups. F_CBO, under "01. Cadastros|01.05. Tabelas Auxiliares", gets 0 by prefix; F_Resumo_BPA
// gets 0 by name, while its neighbour F_Orvalune_SIA gets 1.
int TagDaAcao(const DefinicaoAcao& acao) {
  const std::string nome = acao.nome;
  const std::string grupo = acao.grupo;
  // rfind with position 0 can match only at the start of the text, so this is a prefix test, and
  // subgroups pass it along with their top group.
  if (grupo.rfind("01.", 0) == 0 || grupo.rfind("06.", 0) == 0) return 0;
  for (const char* cadastro : {"F_Usuario", "Ovlu_Atualizacao", "F_Resumo_BPA", "F_Resumo_RAAS"})
    if (nome == cadastro) return 0;
  // Actions with an empty group arrive here too, as no prefix matches them.
  return 1;
}

// A click on one of these entries is recognised by its caption alone, so each caption must differ
// from every other caption in the menu, those of the actions included.
const std::vector<EntradaSemAcao>& EntradasSemAcao() {
  // clang-format off
  static const std::vector<EntradaSemAcao> entradas = {
      {"TfrmRel_Amb_Producao_Analitica", "05.01.05. Relatório de Produção Geral", "05. Relatórios|05.01. Ambulatorial-SUS"},
      {"TfrmRel_Amb_BPA", "05.01.07. Boletim de Produção", "05. Relatórios|05.01. Ambulatorial-SUS"},
      {"TfrmRel_Conv_Procedimentos", "05.03.10. Resumo de Procedimentos Realizados", "05. Relatórios|05.03. Convênios"},
      {"TfrmRel_Amb_Procedimentos_Geral", "05.01.04. Procedimentos Realizados", "05. Relatórios|05.01. Ambulatorial-SUS"},
  };
  // clang-format on
  return entradas;
}

namespace {

// Quick-access tree: groups and the node texts of their actions.
struct NoArvore {
  // Text of the group node; a group whose actions are all hidden or unregistered is left out of
  // the tree.
  const char* grupo;
  std::vector<std::pair<const char*, const char*>> filhos;  // node text, action
};
// Node texts become the keys of `menuActions`, so two nodes with the same text would run the same
// action. The lookup sees only the text: a group captioned "Convênios" resolves to F_Convenios,
// like the node of that name under "Cadastros".
const std::vector<NoArvore>& NosArvore() {
  static const std::vector<NoArvore> nos = {
      {"Cadastros", {{"Convênios", "F_Convenios"}, {"Procedimentos", "F_Procedimentos"}}},
      {"Ambulatorial SUS",
       {{"Competências", "F_Competencia"},
        {"Exportar BPAMAG", "F_Orvalune_SIA"},
        {"Exportar RAAS", "F_Orvalune_RAAS"}}},
      {"Hospitalar SUS", {{"Lançar AIH", "F_Lancar_Fatura_Aih"}, {"Exportar AIH - SISAIH01", "F_Fatura_aih"}}},
      {"Convênios", {{"Lançar Contas", "F_Lancar_Fatura_Convenio"}, {"Exportar Contas - TISS", "F_Tiss"}}},
      {"Utilitários", {{"Usuários", "F_Usuario"}}},
  };
  return nos;
}

// The action's registered form, or nullptr.
const TRegistroFormularios::Formulario* FormularioDaAcao(const std::string& acao) {
  // A session without a registry and a name without a form give the same nullptr, so callers need
  // a single test.
  const TRegistroFormularios* registro = SessaoAtual().formularios.get();
  return registro ? registro->Procura(acao) : nullptr;
}

// The menu's entries as the permission pass sees them: an entry with an action by its name.
std::vector<EntradaMenu> EntradasDoMenu(const web::MenuItem& item) {
  // Copies the menu recursively in item order. AplicaEntradas later pairs copy and menu by index,
  // so the menu must not gain, lose or reorder items between the two calls.
  std::vector<EntradaMenu> entradas;
  for (const auto& e : item.Items())
    entradas.push_back({e->Caption(), e->Visible(), EntradasDoMenu(*e), e->Action() ? e->Action()->Name() : ""});
  return entradas;
}

// Entries with an action follow it; the others take the visibility the permission pass gave them.
void AplicaEntradas(web::MenuItem& item, const std::vector<EntradaMenu>& entradas) {
  // Walks both trees in step by position. An entry bound to an action is skipped but its children
  // are still visited.
  for (size_t i = 0; i < entradas.size(); ++i) {
    web::MenuItem& e = *item.Items()[i];
    if (!e.Action()) e.SetVisible(entradas[i].visivel);
    AplicaEntradas(e, entradas[i].entradas);
  }
}

}  // namespace

// Controls are created from the outside in, because each parent must exist before Add is called on
// it. The handlers are then wired, and UniFormCreate runs last because it uses the menu, the
// labels and the page control made here.
TMainForm::TMainForm() : web::Form("MainForm") {
  SetCaption("Orvalune");
  auto* corpo = Add<web::Panel>("pnCorpo", web::Panel::Direction::kRow);
  corpo->SetAlign(web::Align::Client);
  corpo->AddCls("orv-corpo");
  pnMenu_Fundo = corpo->Add<web::Panel>("pnMenu_Fundo");
  pnMenu_Fundo->SetTitle("Menu de Acesso");
  pnMenu_Fundo->SetWidth(240);
  pnMenu_Fundo->AddCls("orv-menu-fundo");
  imgBrasao = pnMenu_Fundo->Add<web::Image>("imgBrasao");
  imgBrasao->SetWidth(70);
  imgBrasao->SetHeight(70);
  imgBrasao->SetStretch(true);
  lblUnidade_Atual = pnMenu_Fundo->Add<web::Label>("lblUnidade_Atual", "Unidade Atual:");
  lblUnidade_Atual->SetBold(true);
  auto* barra = pnMenu_Fundo->Add<web::Panel>("pnCNES", web::Panel::Direction::kRow);
  barra->Add<web::Label>("lblTituloCNES", "CNES:");
  lblCNES = barra->Add<web::Label>("lblCNES");
  btnMudanca_Unidade = barra->Add<web::Button>("btnMudanca_Unidade", "Mudar unidade");
  menuLateral = pnMenu_Fundo->Add<web::TreeView>("menuLateral");
  lblVersion = pnMenu_Fundo->Add<web::Label>("lblVersion");

  auto* area = corpo->Add<web::Panel>("pnPrincipal");
  area->SetAlign(web::Align::Client);
  area->AddCls("orv-area");
  // The top bar: the main menu and, in large bold letters, the working unit's name.
  auto* topo = area->Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  topo->AddCls("orv-topo");
  pmnTopo = topo->Add<web::MainMenu>("pmnTopo");
  lblNomeUnidade = topo->Add<web::Label>("lblNomeUnidade");
  lblNomeUnidade->AddCls("orv-topo-unidade");
  auto* usuario = area->Add<web::Panel>("pnUsuario", web::Panel::Direction::kRow);
  lblUsuario = usuario->Add<web::Label>("lblUsuario", "Usuário:");
  lblCargo = usuario->Add<web::Label>("lblCargo", "Cargo:");
  pnQTRM = area->Add<web::Panel>("pnQTRM", web::Panel::Direction::kRow);
  ckQTRM = pnQTRM->Add<web::CheckBox>("ckQTRM", "Habilitar publicação de relatórios para o Controle Interno");
  // The choice is kept in the session's data, not in the form, as "S" or "N"; UniFormCreate sets
  // it back to "N" when the page is built.
  ckQTRM->OnClick = [this] { UniMainModule().ZAV_QTRM = ckQTRM->Checked() ? "S" : "N"; };
  pgcFrame = area->Add<web::PageControl>("pgcFrame");
  pgcFrame->SetAlign(web::Align::Client);
  pgcFrame->AddCls("orv-area-trabalho");
  // Hidden with its tab bar until a form opens; the start page never shows a tab.
  pgcFrame->AddPage("tsFrame", "")->SetTabVisible(false);
  pgcFrame->SetTabBarVisible(false);
  pgcFrame->SetVisible(false);
  htmlDashBoard = area->Add<web::HtmlFrame>("htmlDashBoard");
  htmlDashBoard->SetAlign(web::Align::Client);
  htmlDashBoard->AddCls("orv-dashboard");
  htmlDashBoard->SetRunScripts(true);
  // The page's own controls report back through this event; htmlDashBoardAjaxEvent ignores those
  // it does not recognise.
  htmlDashBoard->OnAjaxEvent = [this](const std::string& evento, const std::map<std::string, std::string>& params) {
    htmlDashBoardAjaxEvent(evento, params);
  };

  btnMudanca_Unidade->OnClick = [this] { actSelecionarEntidadeExecute(); };
  // Tree nodes carry no action of their own, so the trimmed caption is looked up in `menuActions`
  // and the action found there is executed. A caption without an entry, such as the group
  // "Utilitários", does nothing.
  menuLateral->OnItemClick = [this](web::MenuItem& item) {
    auto it = menuActions.find(Trim(item.Caption()));
    if (it == menuActions.end()) return;
    if (web::TAction* a = ActionList.Find(it->second)) a->Execute();
  };
  OnShow = [this] { UniFormShow(); };
  OnAfterShow = [this] { UniFormAfterShow(); };
  UniFormCreate();
}

// Members are destroyed in reverse order of declaration: the dashboard's calculator goes first,
// then `vivo_`. Work still queued in the session then finds its weak pointer expired and leaves
// the form alone.
TMainForm::~TMainForm() = default;

// The order of the steps matters: actions must exist before menu entries bind to them, the menu
// must be complete before the permission pass copies it, and the tree is built afterwards because
// it reads the visibility that pass has set.
void TMainForm::UniFormCreate() {
  TSessaoOrvalune& s = SessaoAtual();
  // Publication of reports to the internal control, when the installation integrates it.
  pnQTRM->SetVisible(false);
  ckQTRM->SetVisible(false);
  s.mm.ZAV_QTRM = "N";
  IniFile config_ini(s.config.pasta / "Config.ini");
  s.mm.ZAV_WSQTRM = config_ini.ReadString("QTRM", "WS", "");
  // Two conditions must hold: the installation is marked as integrated, and the user either has
  // the publishing right or a login starting with "@". A missing key reads as "N", which leaves
  // the panel hidden.
  if (config_ini.ReadString("QTRM", "INTEGRADO", "N") == "S" &&
      (s.mm.Us_PublicaCI == "S" || s.mm.US_LOGIN.rfind("@", 0) == 0)) {
    pnQTRM->SetVisible(true);
    ckQTRM->SetVisible(true);
  }
  lblVersion->SetCaption("Versão: " + VersaoModulo() + " - Framework: " + web::kVersaoFramework);

  // The institution's switches for the modules above the shell.
  s.dm->cdsGet_Values.Close();
  s.dm->cdsGet_Values.CommandText = TDadosMunicipios::Classe().Get_SQL(kSGBD, 1);
  // The dataset is shared through the data module, so parameters left by an earlier query are
  // cleared before it is opened again.
  s.dm->cdsGet_Values.Params.clear();
  s.dm->cdsGet_Values.Open();
  // A switch is on only for the exact value "S"; a missing column, an empty result or another
  // value all read as off.
  auto chave = [&](const char* campo) {
    data::TField* f = s.dm->cdsGet_Values.FindField(campo);
    return f && s.dm->cdsGet_Values.RecordCount() > 0 && f->AsString() == "S";
  };
  s.chaves.vBloquearCompFechada = chave("FLG_BLOQUEIO_COMPETENCIA");
  s.chaves.vValidarLotacao = chave("FLG_VALIDAR_LOTACAO");
  s.chaves.vVerificarCnsBpi = chave("FLG_CNS_BPI");
  // Zero holds the place until UniFormAfterShow knows the working unit and publishes the switches
  // a second time.
  s.chaves.Unidade_Estoque = 0;
  s.dm->cdsGet_Values.Close();
  s.PublicaChaves();

  // Every action takes part in the permissions; only those whose form exists get a menu entry.
  ActionList.Add("acSobre", "Sobre").OnExecute = [](web::TAction&) {
    MostraMensagem("Orvalune\rVersão: " + VersaoModulo(), 2);
  };
  ActionList.Add("acLogout", "Sair").OnExecute = [this](web::TAction&) {
    // The logout is recorded before the session is ended, because the login and the data module
    // used here belong to that session.
    dm().Log_Logout(UniMainModule().US_LOGIN);
    GetSession().Terminate(web::kTextoSessaoEncerrada);
  };
  for (const auto& d : AcoesDoModulo()) {
    web::TAction& a = ActionList.Add(d.nome, d.caption, TagDaAcao(d));
    std::string titulo = d.titulo;
    // The tab title is captured by value, since the table has no lookup by name; the action's name
    // comes from the action that fires.
    a.OnExecute = [this, titulo](web::TAction& acao) { AbreFormulario(acao.Name(), titulo); };
  }
  // The form manager is created further down, so the check reads `FM` at the moment of the call
  // and lets the action pass while it is still null.
  for (const auto& a : ActionList.Actions())
    a->OnVeto = [this](web::TAction&, bool& allow) { allow = VerificaLimitePaginas(); };

  // The menu: groups holding the actions whose form is registered.
  std::map<std::string, web::MenuItem*> grupos;
  for (const auto& d : AcoesDoModulo()) {
    // Groups are created on the first entry that needs them, and skipping here first keeps empty
    // groups from appearing in the menu.
    if (!*d.grupo || !FormularioDaAcao(d.nome)) continue;
    std::string caminho = d.grupo;
    size_t bar = caminho.find('|');
    // For "01. Cadastros|01.05. Tabelas Auxiliares" the bar is at 13, so the top group is "01.
    // Cadastros" and the subgroup caption starts at 14. Without a bar, find gives npos and substr
    // returns the whole text.
    std::string topo = caminho.substr(0, bar);
    if (!grupos.count(topo)) grupos[topo] = &pmnTopo->Add(topo);
    web::MenuItem* destino = grupos[topo];
    if (bar != std::string::npos) {
      std::string sub = caminho;
      if (!grupos.count(sub)) grupos[sub] = &destino->Add(caminho.substr(bar + 1));
      destino = grupos[sub];
    }
    destino->Add(*ActionList.Find(d.nome));
  }
  // Uses the same `grupos` map, so these entries join groups the actions have already opened and
  // create those still missing.
  for (const auto& e : EntradasSemAcao()) {
    if (!FormularioDaAcao(e.nome)) continue;
    std::string caminho = e.grupo;
    size_t bar = caminho.find('|');
    std::string topo = caminho.substr(0, bar);
    if (!grupos.count(topo)) grupos[topo] = &pmnTopo->Add(topo);
    web::MenuItem* destino = grupos[topo];
    if (bar != std::string::npos) {
      if (!grupos.count(caminho)) grupos[caminho] = &destino->Add(caminho.substr(bar + 1));
      destino = grupos[caminho];
    }
    destino->Add(e.caption);
  }
  // Entries without an action have no OnVeto, so the page limit is checked here, and only after
  // the caption matched; otherwise its message could appear on unrelated clicks.
  pmnTopo->OnItemClick = [this](web::MenuItem& item) {
    for (const auto& e : EntradasSemAcao())
      if (item.Caption() == e.caption && VerificaLimitePaginas()) AbreFormulario(e.nome, "");
  };
  pmnTopo->Add(*ActionList.Find("acSobre"));
  pmnTopo->Add(*ActionList.Find("acLogout"));

  // Every action takes part in the permissions; the menus follow the entries left visible.
  std::vector<AcaoPermissao> permissoes;
  // Built in ActionList order because the results are read back by index; the pass must leave the
  // size and order of both vectors as they are.
  for (const auto& a : ActionList.Actions()) permissoes.push_back({a->Name(), a->Tag(), true});
  std::vector<EntradaMenu> menus = EntradasDoMenu(pmnTopo->Items());
  s.dm->AplicaPermissoesMenu(permissoes, menus, s.mm.CodigoUsuario, "OVLU");
  for (size_t i = 0; i < permissoes.size(); ++i) ActionList.Actions()[i]->SetVisible(permissoes[i].visivel);
  // The entries bound to actions were settled by the loop above; this handles the rest, such as
  // groups and the entries of EntradasSemAcao.
  AplicaEntradas(pmnTopo->Items(), menus);
  pmnTopo->ItemsChanged();
  MontaMenuLateral();
  // Created after the menus, and given the page control whose tabs AbreFormulario fills through
  // ShowForm.
  FM = std::make_unique<web::TFormManager>(this, pgcFrame);
  // The figures are read again each time the start page shows: its last tab closed, or the tab reloaded.
  FM->OnInicio = [this] { AtualizaDashBoard(); };
  GetSession().SetOnPageRenewed([this] { AtualizaDashBoard(); });
}

// May be called again to rebuild the tree from the current visibility: the nodes are cleared each
// time, while the text-to-action map is fixed and filled only once.
void TMainForm::MontaMenuLateral() {
  if (menuActions.empty())
    for (const auto& g : NosArvore())
      for (const auto& [texto, acao] : g.filhos) menuActions[texto] = acao;
  menuLateral->Items().Clear();
  for (const auto& g : NosArvore()) {
    std::vector<const char*> visiveis;
    for (const auto& [texto, acao] : g.filhos) {
      web::TAction* a = ActionList.Find(acao);
      // The permission alone is not enough: an action the user may run but whose form is not
      // registered would give a node that opens nothing.
      if (a && a->Visible() && FormularioDaAcao(acao)) visiveis.push_back(texto);
    }
    // The texts are collected before the group is added, so a group with no usable action leaves
    // no empty node behind.
    if (visiveis.empty()) continue;
    web::MenuItem& grupo = menuLateral->Add(g.grupo);
    grupo.SetImageIndex(0);
    // A node shows its own text and runs its action through `menuActions`, as a group node does.
    for (const char* texto : visiveis) grupo.Add(texto);
  }
  menuLateral->ItemsChanged();
}

void TMainForm::UniFormShow() {
  TSessaoOrvalune& s = SessaoAtual();
  s.mm.ZAV_MODULO = "OVLU";
  s.mm.ZAV_REPORTS = "N";
  s.dm->CarregaCliente();
  s.dm->AbreLogo();
  // Without a logo row the field is not read, and an empty crest leaves the image as it was.
  const std::string brasao = s.dm->cdsLogo.IsEmpty() ? "" : s.dm->cdsLogo.FieldByName("BRASAO").AsString();
  if (!brasao.empty()) imgBrasao->SetPicture(brasao, web::DBImage::PictureType(brasao));
}

// Chooses the working unit and then loads whatever depends on it. A result of 0, as from an empty
// unit list, ends the session before any unit data is opened.
void TMainForm::UniFormAfterShow() {
  if (JaPassouPeloAfterShow) return;
  // Set before the chooser opens, so another after-show event arriving while it is up returns at
  // once and does not open a second one.
  JaPassouPeloAfterShow = true;
  TSessaoOrvalune& s = SessaoAtual();
  int unidade = EscolheUnidade(false);
  if (unidade == 0) {
    GetSession().Terminate(web::kTextoSessaoEncerrada);
    return;
  }
  unidade_ = unidade;
  // Must come before MostraUnidade, which reads the name and CNES from the dataset opened here.
  s.dm->AbreUnidadeAtual(unidade);
  // The stock unit is the institution's own when it has one, else the working unit.
  s.dm->AtualizaParametros();
  data::TField* estoque = s.dm->cdsConf.FindField("CD_UNIDADE_ESTOQUE");
  // A missing column counts the same as a null. With working unit 7, a null stock unit gives 7 and
  // a stored 3 gives 3.
  s.chaves.Unidade_Estoque = estoque && !estoque->IsNull() ? estoque->AsInteger() : unidade;
  s.PublicaChaves();
  lblUsuario->SetCaption("Usuário: " + s.mm.US_NOME);
  lblCargo->SetCaption("Cargo: " + s.mm.US_CARGO);
  MostraUnidade();
  // Zero stands until the user picks a year in the dashboard; a year once picked survives unit
  // changes and reloads, because IniciaDashBoard does not touch these two fields.
  paramsDashBoard_._AnoI = 0;
  paramsDashBoard_._AnoF = 0;
  IniciaDashBoard(true);
}

// Reads the current row of `cdsUA`, so AbreUnidadeAtual has to run first on each change of unit.
void TMainForm::MostraUnidade() {
  Tdm& d = dm();
  std::string nome = d.cdsUA.FieldByName("NOMEFANTASIA").AsString();
  lblUnidade_Atual->SetCaption(nome);
  lblNomeUnidade->SetCaption(nome);
  lblNomeUnidade->SetHint(nome);  // the bar cuts a long name; the whole name shows on hover
  lblCNES->SetCaption(d.cdsUA.FieldByName("CNES").AsString());
}

int TMainForm::EscolheUnidade(bool troca) {
  TSessaoOrvalune& s = SessaoAtual();
  int usuario = s.mm.CodigoUsuario;
  // The shortcut applies at entry only: with exactly one unit the chooser is skipped. On a
  // requested change it opens even for a single unit.
  if (!troca) {
    data::TClientDataSet unidades;
    unidades.SetData(s.dm->Conexao.Query(TCaduni::Classe().Get_SQL(kSGBD, 8), {{"CODIGO", data::Variant(usuario)}}));
    if (unidades.RecordCount() == 1) return unidades.FieldByName("CD_UNIDADE").AsInteger();
  }
  // The chooser is the session's single instance, so both fields are set on every use; otherwise
  // they would keep the values of the previous one.
  TfrmEscolhe_Unidade& escolha = GetSession().Single<TfrmEscolhe_Unidade>();
  escolha.vUsuario_Codigo = usuario;
  escolha.vTroca = troca;
  int resultado = escolha.ShowModal();
  // On a change, "Cancelar" keeps the unit in use.
  if (troca && resultado != web::mrOk) return unidade_;
  // At entry the way the chooser was closed is not examined: the current row counts, and an empty
  // list gives 0.
  return escolha.UnidadeEscolhida();
}

void TMainForm::actSelecionarEntidadeExecute() {
  int unidade = EscolheUnidade(true);
  // Picking the unit already in use leaves the data and the dashboard untouched.
  if (unidade == 0 || unidade == unidade_) return;
  unidade_ = unidade;
  dm().AbreUnidadeAtual(unidade);
  MostraUnidade();
  // The chart keeps its years; the new unit's page comes in without the entry animation.
  IniciaDashBoard(false);
}

// Fills the parameters and hands them to the calculator under a new request number. The call does
// not wait for the figures; they come back later through MostraDashBoard.
void TMainForm::IniciaDashBoard(bool animar) {
  TSessaoOrvalune& s = SessaoAtual();
  const TRegistroFormularios* registro = s.formularios.get();
  if (!registro || !registro->DashBoard()) return;
  paramsDashBoard_._Conexao = s.dm->Conexao.Params;
  paramsDashBoard_._Unidade = unidade_;
  paramsDashBoard_._AnoAtual = s.dm->Relogio().date.Year();
  paramsDashBoard_._Login = s.mm.US_LOGIN;
  paramsDashBoard_._LocalPath = GetSession().CacheDir().string();
  paramsDashBoard_._LocalURL = GetSession().CacheUrl();
  // Kept beyond this call because a year chosen in the page is computed with the same setting.
  animarDashBoard_ = animar;
  // With no text held, a legend click is ignored until the new page arrives, so the old unit's
  // page cannot be shown again over it.
  textoDashBoard_.clear();
  // One calculator serves the form's whole life; later calls reuse it and differ only in number
  // and parameters.
  if (!calculoDashBoard_) {
    // Taken here, in the session's own context, because the callback runs on the calculator's
    // thread and needs the session at hand to post to.
    web::Session* sessao = &GetSession();
    std::weak_ptr<int> vivo = vivo_;
    // The page reaches the session between its events; a session ended meanwhile drops it.
    calculoDashBoard_ = std::make_unique<TCalculoDashBoard>(
        registro->DashBoard(),
        [this, sessao, vivo, painel = htmlDashBoard->Id()](uint64_t pedido, std::optional<std::string> texto) {
          sessao->Post(
              [this, vivo, pedido, texto = std::move(texto)] {
                // `this` may be gone by the time the posted work runs, so the form is touched only
                // if its life token can still be locked.
                if (vivo.lock()) MostraDashBoard(pedido, texto);
              },
              painel);
        });
  }
  // The number is raised before the hand-over, which makes earlier requests stale at once: if 4 is
  // still running when 5 starts, the result of 4 fails the test in MostraDashBoard.
  calculoDashBoard_->Calcula(++pedidoDashBoard_, paramsDashBoard_, animarDashBoard_);
}

void TMainForm::AtualizaDashBoard() {
  // Before the unit is chosen there is nothing to read; the first reading animates, the later ones do not.
  if (unidade_ != 0) IniciaDashBoard(false);
}

// Runs in the session, for posted results and for years answered directly. No text means the
// computation failed to give a page: a notice is shown and the held text is emptied, which also
// turns legend clicks off.
void TMainForm::MostraDashBoard(uint64_t pedido, const std::optional<std::string>& texto) {
  if (pedido != pedidoDashBoard_) return;  // a newer computation is under way
  textoDashBoard_ = texto ? *texto : "";
  htmlDashBoard->SetHtml(texto ? *texto
                               : std::string("<p class=\"orv-painel-aviso\">") + kTextoPainelIndisponivel + "</p>");
}

namespace {

// Replaces every occurrence in place and resumes after the inserted text, so a replacement
// containing the search text is not matched again. `de` must not be empty, since an empty text is
// found at every position and the loop would not end.
void Substitui(std::string& texto, const std::string& de, const std::string& para) {
  for (size_t p = texto.find(de); p != std::string::npos; p = texto.find(de, p + para.size()))
    texto.replace(p, de.size(), para);
}

// Accepts exactly four ASCII digits, which also guarantees that the later stoi neither throws nor
// overflows: "2024" passes, "24" and "-202" do not.
bool AnoValido(const std::string& texto) {
  return texto.size() == 4 && std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

void TMainForm::htmlDashBoardAjaxEvent(const std::string& evento, const std::map<std::string, std::string>& params) {
  // A missing parameter reads as empty text, so it fails the comparisons below without a separate
  // test.
  auto valor = [&](const char* nome) {
    auto it = params.find(nome);
    return it == params.end() ? std::string() : it->second;
  };
  if (valor("sistema") != "ZAV" || valor("quadro") != "BPAMES") return;
  if (evento == "CHKLEGENDA") {
    if (textoDashBoard_.empty()) return;
    // Anything but "false" counts as checked, a missing parameter included.
    if (valor("checked") != "false") {
      // The legend is switched by editing the page text already held, with no new computation.
      // Repeating the same state changes nothing, because the text searched for is no longer
      // there.
      Substitui(textoDashBoard_, "show: false", "show: true");
      Substitui(textoDashBoard_, "value=\"2\" unchecked", "value=\"2\" checked");
    } else {
      Substitui(textoDashBoard_, "show: true", "show: false");
      Substitui(textoDashBoard_, "value=\"2\" checked", "value=\"2\" unchecked");
    }
    // Drops the entry animation's class so that the redraw does not play it again.
    Substitui(textoDashBoard_, "w3-animate-zoom", "");
    htmlDashBoard->SetHtml(textoDashBoard_);
    return;
  }
  if (evento != "SELAI" && evento != "SELAF") return;
  const std::string ano = valor("select");
  // A malformed year leaves the stored range and the page as they are.
  if (!AnoValido(ano)) return;
  (evento == "SELAI" ? paramsDashBoard_._AnoI : paramsDashBoard_._AnoF) = std::stoi(ano);
  const TRegistroFormularios* registro = SessaoAtual().formularios.get();
  if (!registro || !registro->DashBoard()) return;
  // A year chosen is answered in its own request; a computation still under way is dropped.
  const uint64_t pedido = ++pedidoDashBoard_;
  MostraDashBoard(pedido, CalculaDashBoard(registro->DashBoard(), paramsDashBoard_, animarDashBoard_));
}

// The registration decides how the form opens: with an `aba` factory it becomes a tab, otherwise
// the `modal` one is used and the title is ignored. Either factory may return null, and then
// nothing opens.
void TMainForm::AbreFormulario(const std::string& acao, const std::string& titulo) {
  const TRegistroFormularios::Formulario* registrado = FormularioDaAcao(acao);
  if (!registrado) return;
  if (registrado->aba) {
    // The raw pointer goes to the form manager and is not freed here, unlike the modal form, whose
    // unique_ptr destroys it once ShowModal returns.
    if (web::Form* f = registrado->aba()) FM->ShowForm(f, titulo);
  } else if (std::unique_ptr<web::Form> f = registrado->modal()) {
    f->ShowModal();
  }
}

// Shows the message itself, so callers only have to stop on false. While the form manager does not
// exist yet, the answer is true.
bool TMainForm::VerificaLimitePaginas() {
  if (FM && FM->LimiteExcedido()) {
    MostraMensagem(web::kTextoLimitePaginas, 2);
    return false;
  }
  return true;
}

}  // namespace orv
