/*
 * Turns a report definition into a working screen: it creates the filter controls, the unit
 * selection, the buttons and one report object per entry, then checks, reads and prints on
 * request. Controls are registered by name in controles_, and Valor gives their contents as text
 * to the checks and the query builder. Printing and the layout manager share the dataset cdsRel,
 * whose Tag is 1 while the manager works on live data; that makes Imprime stop after the read and
 * keeps the dataset open. The form's own Tag is separate and says that a caller opened it to print
 * one item.
 */
#include "reports/forms/f_rel_padrao.h"

#include <cstdint>

#include "platform/base/ini_file.h"
#include "platform/db/firebird.h"
#include "platform/base/text.h"
#include "reporting/u_relatorio_sessao.h"
#include "reports/forms/u_relatorios_forms.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "model/u_classe_Contas.h"
#include "tables/f_pesq_conta_convenio.h"
#include "tables/f_pesq_procedimento_geral.h"
#include "tables/f_pesq_profissional.h"

namespace orv {
namespace {

constexpr int kCinzaFundo = 0xF6F6F6;  // RGB 246, 246, 246

// DISTINCT gives each unit once however many billing rows it has in the month. Year and month are
// separate parameters, cut from the typed competence.
const char* const kSqlUnidadesCompetencia =
    "SELECT DISTINCT F.CD_UNIDADE, U.NOMEFANTASIA, U.CNES FROM FATURA_BPA_TU F "
    "JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE WHERE F.ANO = :ANO AND F.MES = :MES ORDER BY F.CD_UNIDADE";

// "MM/YYYY" of the session's clock.
std::string CompetenciaDoRelogio() {
  // The month is padded by hand: May 2024 gives 05/2024, the seven characters that the competence
  // checks in Imprime ask for.
  const Date hoje = dm().Relogio().date;
  return (hoje.Month() < 10 ? "0" : "") + std::to_string(hoje.Month()) + "/" + std::to_string(hoje.Year());
}

// Drops trailing separators before the text is used as index field names: "CD_MEDICO;NOME;"
// becomes "CD_MEDICO;NOME", and a text of separators alone becomes empty.
std::string SemPontoFinal(std::string indice) {
  while (!indice.empty() && indice.back() == ';') indice.pop_back();
  return indice;
}

// The Detail band of the report's layout, -1 when it has none.
int BandaDetalhe(const report::Report& r) {
  // The position matters, since band events are attached by index; with several Detail bands the
  // first is taken.
  const auto& bandas = r.layout().bands;
  for (size_t i = 0; i < bandas.size(); ++i)
    if (bandas[i].kind == report::BandKind::Detail) return static_cast<int>(i);
  return -1;
}

}  // namespace

// Builds the whole screen from the definition. Handlers below keep references to elements of
// definicao.filtros, so the definition passed in must outlive the form. It must also hold at least
// one report, because the first one names the main pipeline.
TfrmRel_Padrao::TfrmRel_Padrao(const TDefinicaoRelatorio& definicao)
    : web::Form(definicao.nome), Definicao(definicao) {
  SetCaption(definicao.caption);
  SetColor(kCinzaFundo);
  SetBorderVisible(true);
  SetWidth(640);

  auto* filtros = Add<web::Panel>("pnFiltros");
  filtros->SetTitle("Parâmetros da Impressão");
  // Each filter gets a row of its own, and its control is registered under the filter's name, the
  // key by which conditions, checks and focus find it.
  for (const TFiltro& f : definicao.filtros) {
    auto* linha = filtros->Add<web::Panel>(std::string("pn_") + f.nome, web::Panel::Direction::kRow);
    switch (f.tipo) {
      case TipoFiltro::Competencia: {
        auto* e = linha->Add<web::Edit>(f.nome);
        e->SetFieldLabel(f.legenda);
        e->SetMask("99/9999");
        controles_[f.nome] = e;
        break;
      }
      case TipoFiltro::Data: {
        auto* d = linha->Add<web::DateEdit>(f.nome);
        d->SetFieldLabel(f.legenda);
        controles_[f.nome] = d;
        break;
      }
      case TipoFiltro::ListaCodigos:
      case TipoFiltro::CodigoUnico: {
        linha->SetTitle(f.legenda);
        auto* e = linha->Add<web::Edit>(f.nome);
        controles_[f.nome] = e;
        // The search writes to a hidden edit, so that Busca can append the chosen code to those
        // already typed instead of replacing them.
        if (f.busca.tipo != TipoBusca::Nenhuma) {
          auto* aux = linha->Add<web::Edit>(std::string(f.nome) + "_Aux");
          aux->SetVisible(false);
          controles_[std::string(f.nome) + "_Aux"] = aux;
          auto* b = linha->Add<web::Button>(std::string("btnBusca_") + f.nome, "...");
          b->OnClick = [this, &f] { Busca(f); };
        }
        if (f.tipo == TipoFiltro::CodigoUnico) {
          auto* d = linha->Add<web::Edit>(std::string(f.nome) + "_Descricao");
          d->SetReadOnly(true);
          controles_[std::string(f.nome) + "_Descricao"] = d;
          // Leaving the box looks up the description. A value the database refuses clears the old
          // description and is reported to the user; other database errors go on to the caller.
          e->OnExit = [this, &f, e, d] {
            try {
              BuscaDescricao(f.busca.tabela, f.busca.campo_codigo, f.busca.campo_nome, *e, d, f.nao_encontrado);
            } catch (const db::Error& erro) {
              if (!erro.RefusedValue()) throw;
              d->SetText("");
              RecusaValor(f.nome);
            }
          };
        }
        break;
      }
      case TipoFiltro::Combo: {
        auto* c = linha->Add<web::ComboBox>(f.nome);
        c->SetFieldLabel(f.legenda);
        c->SetItems(f.itens);
        // The same padrao field is an item index for a combo and, for a check box, 1 for checked.
        c->SetItemIndex(f.padrao);
        controles_[f.nome] = c;
        break;
      }
      case TipoFiltro::Caixa: {
        auto* c = linha->Add<web::CheckBox>(f.nome, f.legenda);
        c->SetChecked(f.padrao == 1);
        controles_[f.nome] = c;
        break;
      }
      // This filter registers several fixed names instead of its own, so its values are read as
      // edMes, edConvenio, edContaDe and edContaAte.
      case TipoFiltro::Contas:
        MontaPainelContas(*linha);
        break;
    }
  }
  // Runs after the filters are registered, so the hook can look them up by name.
  if (definicao.monta_tela) definicao.monta_tela(*this, *filtros);
  // Assigned after the hook, so this handler replaces one that the hook may have put on the same
  // edit.
  if (*definicao.competencia_unidades)
    if (web::Edit* e = Edit(definicao.competencia_unidades)) e->OnExit = [this] { edCompetenciaExit(); };

  if (definicao.unidades == SelecaoUnidades::Grade) {
    cdsUni.AddField("CD_UNIDADE", data::FieldType::Integer);
    cdsUni.AddField("NOMEFANTASIA", data::FieldType::String, 80);
    cdsUni.AddField("CHK", data::FieldType::String, 1);
    cdsUni.AddField("CNES", data::FieldType::Integer);
    // The picture is computed from CHK, S giving 1 and anything else 0, and the number picks the
    // image from the column's two addresses. Code that changes a mark therefore writes CHK alone.
    cdsUni.AddField("IMG_CHK", data::FieldType::Integer, 0, data::FieldKind::Calculated);
    cdsUni.OnCalcFields = [](data::TClientDataSet& d) {
      d.FieldByName("IMG_CHK").SetAsInteger(d.FieldByName("CHK").AsString() == "S" ? 1 : 0);
    };
    auto* grade = Add<web::Panel>("pnUnidades");
    dbgUnidades = grade->Add<web::DBGrid>("dbgUnidades");
    web::GridColumn& chk = dbgUnidades->AddColumn("IMG_CHK", "", 40);
    chk.Image = true;
    chk.ImageUrls = {"imgs/vantarel/desmarcado.svg", "imgs/vantarel/marcado.svg"};
    dbgUnidades->AddColumn("CD_UNIDADE", "Unidade", 70);
    dbgUnidades->AddColumn("NOMEFANTASIA", "Nome", 380);
    // Marks are changed by clicking the picture or by the buttons, not by editing cells.
    dbgUnidades->SetReadOnly(true);
    dbgUnidades->SetPaged(false);
    dbgUnidades->SetDataSet(&cdsUni);
    dbgUnidades->OnCellClick = [this](const web::GridColumn&) { dbgUnidadesCellClick(); };
    auto* botoes = grade->Add<web::Panel>("pnBotoesUnidades", web::Panel::Direction::kRow);
    botoes->Add<web::Button>("btnAtual", "Atual")->OnClick = [this] { btnAtualClick(); };
    botoes->Add<web::Button>("btnMarcar", "Marcar Todos")->OnClick = [this] { btnMarcarClick(); };
    botoes->Add<web::Button>("btnDesmarcar", "Desmarcar Todos")->OnClick = [this] { btnDesmarcarClick(); };
  } else if (definicao.unidades == SelecaoUnidades::Escolha) {
    auto* linha = filtros->Add<web::Panel>("pnUnidade", web::Panel::Direction::kRow);
    linha->Add<web::Label>("lblUnidade", "Unidade:");
    cbUnidade = linha->Add<web::ComboBox>("cbUnidade");
    // The order is fixed by the code that reads the index: 0 is the working unit, 1 all units, 2
    // the typed list.
    cbUnidade->SetItems({"Unidade Atual", "Todas", "Escolher"});
    cbUnidade->SetItemIndex(0);
    cbUnidade->OnChange = [this] { cbUnidadeChange(); };
    pnUnidades = filtros->Add<web::Panel>("pnUnidades", web::Panel::Direction::kRow);
    edUnidades = pnUnidades->Add<web::Edit>("edUnidades");
    // Registered like a filter though it is none in the definition, so that a refused unit code
    // can be traced to this edit and focused.
    controles_["edUnidades"] = edUnidades;
    pnUnidades->Add<web::Label>("lblUnidades", "Separar por vírgula se desejar mais de uma");
    // The search writes into a hidden edit; only the code chosen there is appended.
    web::Edit* aux = pnUnidades->Add<web::Edit>("edUnidades_Aux");
    aux->SetVisible(false);
    pnUnidades->Add<web::Button>("btnBusca_Unidades", "...")->OnClick = [this, aux] {
      edUnidades->SetFocus();
      aux->SetText("");
      PesquisaEditFiltro("Unidades", "CADUNI", "CD_UNIDADE", "NOMEFANTASIA", "(FLG_ATIVO = 'S')", *aux);
      if (!Trim(aux->Text()).empty()) AdicionaTextoEdit(*edUnidades, aux->Text());
      edUnidades->SetFocus();
    };
  }

  auto* rodape = Add<web::Panel>("pnBotoes", web::Panel::Direction::kRow);
  btnImprimir = rodape->Add<web::Button>("btnImprimir", "Imprimir");
  btnImprimir->SetWaitText("Aguarde imprimindo....");
  bool menu = false;
  // One report with a menu caption is enough to turn the Layout button into a menu; with none, the
  // button opens the report chosen by the filters.
  for (const TRelatorioDef& r : definicao.relatorios) menu = menu || *r.menu;
  if (menu) {
    btnLayoutMenu = rodape->Add<web::MenuButton>("btnLayout", "Layout");
    for (const TRelatorioDef& r : definicao.relatorios) btnLayoutMenu->Add(r.menu);
    btnLayoutMenu->ItemsChanged();
    // The item is matched to its report by caption, so captions must differ within one definition.
    btnLayoutMenu->OnItemClick = [this](web::MenuItem& item) {
      for (size_t i = 0; i < Definicao.relatorios.size(); ++i)
        if (item.Caption() == Definicao.relatorios[i].menu) btnLayoutClick(static_cast<int>(i));
    };
  } else {
    btnLayout = rodape->Add<web::Button>("btnLayout", "Layout");
    btnLayout->OnClick = [this] { btnLayoutClick(RelatorioEscolhido()); };
  }
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->AddCls("orv-cancel");
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  btnImprimir->OnClick = [this] { btnImprimirClick(); };

  // Every report reads the report dataset and the shared header pipelines of the main data module.
  Tdm& d = dm();
  // The form owns the pipelines through pipelines_. Being held by pointer, they keep their address
  // as the vector grows, and the reports can hold the raw pointers returned here.
  auto pipeline = [this](data::TClientDataSet& ds, const std::string& nome, const std::string& usuario,
                         const std::string& dono, report::OwnerKind tipo) {
    pipelines_.push_back(std::make_unique<report::DataSetPipeline>(ds, nome, usuario, dono, tipo));
    return pipelines_.back().get();
  };
  // A single pipeline feeds the reports from cdsRel. It takes the first report's pipeline name,
  // and further down each report attaches it under the name its own layout uses.
  report::DataSetPipeline* rel = pipeline(cdsRel, std::string("pp") + definicao.relatorios.at(0).pipeline,
                                          definicao.relatorios.at(0).pipeline, definicao.nome, report::OwnerKind::Form);
  report::DataSetPipeline* cabmun =
      pipeline(d.cdsCliente, "ppCabMun", "CabMunicipio", "dm", report::OwnerKind::DataModule);
  report::DataSetPipeline* logo = pipeline(d.cdsLogo, "ppLogo", "Logotipo", "dm", report::OwnerKind::DataModule);
  report::DataSetPipeline* cabuni = pipeline(d.cdsUA, "ppCabUni", "CabUnidade", "dm", report::OwnerKind::DataModule);
  report::DataSetPipeline* cab = pipeline(d.cdsCliente, "ppCab", "Cab", definicao.nome, report::OwnerKind::Form);
  dono_.Nome = definicao.nome;
  dono_.Tipo = report::OwnerKind::Form;
  // What the layout manager is given as the form's own data: the report dataset first, then each
  // detail dataset as it is created.
  dono_.Pipelines = {rel};
  std::vector<report::DataSetPipeline*> detalhes;
  for (const auto& det : definicao.detalhes) {
    // Held by pointer in the map, so the reference given to the pipeline stays valid while more
    // details are added.
    auto& ds = Detalhes[det.pipeline] = std::make_unique<data::TClientDataSet>(std::string("cds") + det.pipeline);
    detalhes.push_back(pipeline(*ds, std::string("pp") + det.pipeline, det.pipeline, definicao.nome,
                                report::OwnerKind::Form));
    dono_.Pipelines.push_back(detalhes.back());
  }
  for (const TRelatorioDef& r : definicao.relatorios) {
    // Kept in the order of definicao.relatorios; the chosen index is used on both lists, so they
    // must stay parallel.
    Relatorios.push_back(
        std::make_unique<TRelatorioPadrao>(LayoutRelatoriosForms(r.desenho), r.origem, r.titulo));
    report::Report& rep = Relatorios.back()->Relatorio;
    rep.SetPipeline(r.pipeline, rel);
    rep.SetPipeline("CabMunicipio", cabmun);
    rep.SetPipeline("Logotipo", logo);
    rep.SetPipeline("CabUnidade", cabuni);
    rep.SetPipeline("Cab", cab);
    for (report::DataSetPipeline* p : detalhes) rep.SetPipeline(p->UserName, p);
    dono_.Relatorios.push_back(&rep);
  }

  OnShow = [this] { UniFormShow(); };
  // Prints without a click when the definition asks for it and the opener set the tag to 1. The
  // form then closes with mrOk whether Imprime printed or refused, unless an exception leaves
  // btnImprimirClick.
  OnAfterShow = [this] {
    // The opener sets the tag here or on the form (a form opened through the registry).
    if ((Tag != 1 && web::Form::Tag() != 1) || !Definicao.imprime_ao_abrir) return;
    btnImprimirClick();
    SetModalResult(web::mrOk);
  };
}

TfrmRel_Padrao::~TfrmRel_Padrao() = default;

// Builds the billing filter: month, agreement with its name, and a range of accounts. The control
// names are fixed, so a form can hold just one such panel. The handlers capture the controls they
// serve, not the form.
void TfrmRel_Padrao::MontaPainelContas(web::Panel& painel) {
  painel.SetDirection(web::Panel::Direction::kColumn);
  auto* mes = painel.Add<web::Edit>("edMes");
  mes->SetFieldLabel("Competência/Apresentação");
  mes->SetMask("99/9999");
  controles_["edMes"] = mes;

  auto* linha_convenio = painel.Add<web::Panel>("pnConvenio", web::Panel::Direction::kRow);
  linha_convenio->SetTitle("Convênio");
  auto* convenio = linha_convenio->Add<web::Edit>("edConvenio");
  auto* busca_convenio = linha_convenio->Add<web::Button>("btnBusca_Convenio", "...");
  auto* nome_convenio = linha_convenio->Add<web::Edit>("deConvenio");
  nome_convenio->SetReadOnly(true);
  controles_["edConvenio"] = convenio;
  controles_["deConvenio"] = nome_convenio;
  convenio->OnExit = [convenio, nome_convenio] {
    BuscaDescricao("CONVENIOS", "CD_CONVENIO", "NOME", *convenio, nome_convenio, "Convenio não encontrado!");
  };

  auto* linha_contas = painel.Add<web::Panel>("pnContas", web::Panel::Direction::kRow);
  linha_contas->SetTitle("Conta");
  auto* de = linha_contas->Add<web::Edit>("edContaDe");
  de->SetFieldLabel("De");
  auto* busca_de = linha_contas->Add<web::Button>("btnBusca_Conta_De", "...");
  auto* ate = linha_contas->Add<web::Edit>("edContaAte");
  ate->SetFieldLabel("Até");
  auto* busca_ate = linha_contas->Add<web::Button>("btnBusca_Conta_Ate", "...");
  controles_["edContaDe"] = de;
  controles_["edContaAte"] = ate;
  de->OnExit = [de] { VerificaConta(*de, "Número da conta inválido! Verifique..."); };
  ate->OnExit = [ate] { VerificaConta(*ate, "Número da conta inválido!"); };

  busca_convenio->OnClick = [convenio, de] {
    convenio->SetFocus();
    PesquisaEdit("Convênio", "CONVENIOS", "CD_CONVENIO", "NOME", *convenio);
    // The exit handler is run by hand so that the agreement's name is refreshed for the code just
    // chosen, before the focus moves on to the account.
    if (convenio->OnExit) convenio->OnExit();
    de->SetFocus();
  };
  // Both search buttons share one handler body, each with its own edit captured. The edit keeps
  // its text unless the search is confirmed on a row.
  for (auto [botao, edit] : {std::pair{busca_de, de}, std::pair{busca_ate, ate}}) {
    botao->OnClick = [edit] {
      edit->SetFocus();
      TfrmPesq_Conta_Convenio& p = frmPesq_Conta_Convenio();
      if (p.ShowModal() == web::mrOk && p.cdsLista.Active() && !p.cdsLista.IsEmpty())
        edit->SetText(p.cdsLista.FieldByName("CD_CONTA").AsString());
    };
  }
}

// Accepts an empty box, refuses text that is no 32-bit integer with the caller's message, and then
// looks the account up. A refusal sends the focus back to the box but leaves the text for
// correction.
void TfrmRel_Padrao::VerificaConta(web::Edit& conta, const char* invalido) {
  const std::string texto = Trim(conta.Text());
  if (texto.empty()) return;
  // Also guards the std::stoll below, which would throw on text that is no number.
  if (!Inteiro32(texto)) {
    MostraMensagem(invalido, 2);
    conta.SetFocus();
    return;
  }
  data::TClientDataSet leitura("cdsLeitura");
  dm().AbreConsulta(leitura, TContas::Classe().Get_SQL("FB", 10),
                    {{"CD_CONTA", data::Variant(static_cast<int64_t>(std::stoll(texto)))}});
  if (!leitura.IsEmpty()) return;
  MostraMensagem("Número da conta não encontrado! Verifique...", 2);
  conta.SetFocus();
}

// Gives null both for an unknown name and for a control of another type, so a caller can probe a
// name. Combo, Caixa and Data work the same way, and Valor relies on it.
web::Edit* TfrmRel_Padrao::Edit(const std::string& nome) const {
  auto it = controles_.find(nome);
  return it == controles_.end() ? nullptr : dynamic_cast<web::Edit*>(it->second);
}
web::ComboBox* TfrmRel_Padrao::Combo(const std::string& nome) const {
  auto it = controles_.find(nome);
  return it == controles_.end() ? nullptr : dynamic_cast<web::ComboBox*>(it->second);
}
web::CheckBox* TfrmRel_Padrao::Caixa(const std::string& nome) const {
  auto it = controles_.find(nome);
  return it == controles_.end() ? nullptr : dynamic_cast<web::CheckBox*>(it->second);
}
web::DateEdit* TfrmRel_Padrao::Data(const std::string& nome) const {
  auto it = controles_.find(nome);
  return it == controles_.end() ? nullptr : dynamic_cast<web::DateEdit*>(it->second);
}

// Reduces each kind of control to text, so checks and queries need not know the type. A combo
// gives its index, such as "1" for the second item, a check box "S" or nothing, and an unknown
// name an empty text.
std::string TfrmRel_Padrao::Valor(const std::string& nome) const {
  if (web::Edit* e = Edit(nome)) return e->Text();
  if (web::DateEdit* d = Data(nome)) return d->Text();
  if (web::ComboBox* c = Combo(nome)) return std::to_string(c->ItemIndex());
  if (web::CheckBox* c = Caixa(nome)) return c->Checked() ? "S" : "";
  return "";
}

// Meant for edits, dates and check boxes: a combo gives at least an index, "0" for its first item,
// and so counts as filled.
bool Preenchido(const TfrmRel_Padrao& f, const char* controle) { return !Trim(f.Valor(controle)).empty(); }

// The _Descricao edit is made for single-code filters; for another control the result is empty.
std::string Descricao(const TfrmRel_Padrao& f, const char* controle) {
  web::Edit* d = f.Edit(std::string(controle) + "_Descricao");
  return d ? d->Text() : std::string();
}

// Without a choice hook, or with an index outside the list such as -1 from a combo with no
// selection, the first report is taken. The result is thus a valid index into Relatorios.
int TfrmRel_Padrao::RelatorioEscolhido() const {
  if (!Definicao.escolha) return 0;
  const int i = Definicao.escolha(*this);
  return i >= 0 && i < static_cast<int>(Relatorios.size()) ? i : 0;
}

// Sets the starting values each time the form is shown: today's competence, the default period,
// the visibility of the unit list, the box limits and the first focus.
void TfrmRel_Padrao::UniFormShow() {
  // An opener through the form registry sets the form's own Tag.
  if (Tag == 0) Tag = web::Form::Tag();
  if (Definicao.configura) ConfiguraFormulario(this, "", true);
  for (auto& r : Relatorios) r->SalvaPadrao();
  // The named control must be an edit of this form, as the lookup result is used directly.
  if (*Definicao.competencia_hoje) Edit(Definicao.competencia_hoje)->SetText(CompetenciaDoRelogio());
  if (Definicao.periodo_padrao) {
    // The first date of the form starts the month, the others are today.
    const Date hoje = dm().Relogio().date;
    bool primeira = true;
    for (const TFiltro& f : Definicao.filtros) {
      if (f.tipo != TipoFiltro::Data) continue;
      // On 17 May the first date filter gets 1 May and each later one 17 May.
      Data(f.nome)->SetDate(primeira ? Date::FromYMD(hoje.Year(), hoje.Month(), 1) : hoje);
      primeira = false;
    }
  }
  if (cbUnidade) cbUnidadeChange();
  // A single code's box takes no more than its column holds, so the lookup and the read never refuse it.
  for (const TFiltro& f : Definicao.filtros) {
    if (f.tipo != TipoFiltro::CodigoUnico || !*f.busca.tabela || !*f.busca.campo_codigo) continue;
    LimitaCaixaDaChave(*Edit(f.nome), f.busca.tabela, f.busca.campo_codigo);
  }
  // The definition's own choice wins, then the first filter. With neither the name is empty, and
  // the lookup below finds no control to focus.
  const char* foco = *Definicao.primeiro_foco ? Definicao.primeiro_foco
                     : Definicao.filtros.empty() ? ""
                                                 : Definicao.filtros.front().nome;
  auto it = controles_.find(foco);
  if (it != controles_.end()) it->second->SetFocus();
}

// Reloads the unit grid with the units billed in the typed competence, all marked, so earlier
// marks are lost on each exit. An empty competence leaves the grid as it was; one with no billing
// closes it and tells the user.
void TfrmRel_Padrao::edCompetenciaExit() {
  const std::string competencia = Trim(Edit(Definicao.competencia_unidades)->Text());
  if (competencia == "/" || competencia.empty()) return;
  data::TClientDataSet leitura("cdsLeitura");
  // From 05/2024 the month is "05" and the year "2024". A text shorter than seven characters gets
  // an empty year instead of a substr beyond its end.
  dm().AbreConsulta(leitura, kSqlUnidadesCompetencia,
                    {{"ANO", data::Variant(competencia.size() >= 7 ? competencia.substr(3, 4) : std::string())},
                     {"MES", data::Variant(competencia.substr(0, 2))}});
  if (cdsUni.Active()) cdsUni.Close();
  cdsUni.CreateDataSet();
  if (leitura.IsEmpty()) {
    // Closed, not just empty, so that the mark buttons and UnidadesSelecionadas treat the grid as
    // having no units.
    cdsUni.Close();
    MostraMensagem("Competência do BPA não encontrada", 2);
    return;
  }
  // The grid is not refreshed for each appended row, just once when the controls are enabled
  // again.
  cdsUni.DisableControls();
  for (leitura.First(); !leitura.Eof(); leitura.Next()) {
    cdsUni.Append();
    cdsUni.FieldByName("CD_UNIDADE").SetValue(leitura.FieldByName("CD_UNIDADE").Value());
    cdsUni.FieldByName("NOMEFANTASIA").SetValue(leitura.FieldByName("NOMEFANTASIA").Value());
    cdsUni.FieldByName("CNES").SetValue(leitura.FieldByName("CNES").Value());
    cdsUni.FieldByName("CHK").SetAsString("S");
    cdsUni.Post();
  }
  cdsUni.First();
  cdsUni.EnableControls();
}

// Toggles the mark of the current row, and only when the click fell on the picture column.
void TfrmRel_Padrao::dbgUnidadesCellClick() {
  if (!cdsUni.Active() || cdsUni.IsEmpty() || dbgUnidades->CurrentField() != "IMG_CHK") return;
  cdsUni.Edit();
  cdsUni.FieldByName("CHK").SetAsString(cdsUni.FieldByName("CHK").AsString() == "S" ? "N" : "S");
  cdsUni.Post();
}

// Writes the given mark to each row that lacks it, then returns to the row the user was on.
void TfrmRel_Padrao::MarcaTodos(const char* marca) {
  if (!cdsUni.Active()) return;
  const data::TBookmark atual = cdsUni.GetBookmark();
  cdsUni.DisableControls();
  for (cdsUni.First(); !cdsUni.Eof(); cdsUni.Next()) {
    if (cdsUni.FieldByName("CHK").AsString() == marca) continue;
    cdsUni.Edit();
    cdsUni.FieldByName("CHK").SetAsString(marca);
    cdsUni.Post();
  }
  cdsUni.GotoBookmark(atual);
  cdsUni.EnableControls();
}

// Leaves just the working unit marked. When no working unit is loaded the code compared is 0,
// which unmarks the units with any other code.
void TfrmRel_Padrao::btnAtualClick() {
  if (!cdsUni.Active()) return;
  const int atual = dm().cdsUA.Active() ? dm().cdsUA.FieldByName("CD_UNIDADE").AsInteger() : 0;
  // The row number is enough to come back here, since the loop neither adds nor removes rows.
  const int registro = cdsUni.RecNo();
  cdsUni.DisableControls();
  for (cdsUni.First(); !cdsUni.Eof(); cdsUni.Next()) {
    cdsUni.Edit();
    cdsUni.FieldByName("CHK").SetAsString(cdsUni.FieldByName("CD_UNIDADE").AsInteger() == atual ? "S" : "N");
    cdsUni.Post();
  }
  cdsUni.SetRecNo(registro);
  cdsUni.EnableControls();
}

// The list of codes shows only for "Escolher", index 2.
void TfrmRel_Padrao::cbUnidadeChange() { pnUnidades->SetVisible(cbUnidade->ItemIndex() == 2); }

// Resolves the selection mode to unit codes. For "Todas" the list is empty, the same as for a grid
// with no marks, so the caller has to look at the combo to tell all units from none.
std::vector<int> TfrmRel_Padrao::UnidadesSelecionadas() const {
  std::vector<int> unidades;
  const Tdm& d = dm();
  const int atual = d.cdsUA.Active() ? d.cdsUA.FieldByName("CD_UNIDADE").AsInteger() : 0;
  switch (Definicao.unidades) {
    case SelecaoUnidades::Atual:
      unidades.push_back(atual);
      break;
    case SelecaoUnidades::Grade: {
      if (!cdsUni.Active()) break;
      // The method is const, yet reading the marks moves the dataset's cursor. The bookmark puts
      // it back, so the user's row does not change.
      auto& uni = const_cast<data::TClientDataSet&>(cdsUni);
      const data::TBookmark b = uni.GetBookmark();
      uni.DisableControls();
      for (uni.First(); !uni.Eof(); uni.Next())
        if (uni.FieldByName("CHK").AsString() == "S") unidades.push_back(uni.FieldByName("CD_UNIDADE").AsInteger());
      uni.GotoBookmark(b);
      uni.EnableControls();
      break;
    }
    case SelecaoUnidades::Escolha:
      if (cbUnidade->ItemIndex() == 0) unidades.push_back(atual);
      // std::stoi throws on a piece that does not start with a number or does not fit an int;
      // Imprime goes through the pieces before it asks for the selection.
      if (cbUnidade->ItemIndex() == 2)
        for (const std::string& p : PecasListaCodigos(edUnidades->Text())) unidades.push_back(std::stoi(p));
      break;
  }
  return unidades;
}

// The heading for the unit label. With "Escolher" it repeats the codes as typed; without the
// combo, as in grid mode, it names the working unit.
std::string TfrmRel_Padrao::TextoUnidade() const {
  const Tdm& d = dm();
  if (cbUnidade && cbUnidade->ItemIndex() == 1) return "Todas as Unidades";
  if (cbUnidade && cbUnidade->ItemIndex() == 2) return "Unidades: " + edUnidades->Text();
  return "Unidade: " + d.cdsUA.FieldByName("CD_UNIDADE").AsString() + " - " +
         d.cdsUA.FieldByName("NOMEFANTASIA").AsString();
}

std::string TfrmRel_Padrao::TextoPeriodo(const std::string& de, const std::string& ate) const {
  return "Período de: " + Valor(de) + " à " + Valor(ate);
}

// Opens the search that fits the filter and puts the result in its edit: a single code is
// replaced, a list gets the code appended. A cancelled search leaves the typed text alone.
void TfrmRel_Padrao::Busca(const TFiltro& f) {
  web::Edit* e = Edit(f.nome);
  e->SetFocus();
  std::string codigo;
  switch (f.busca.tipo) {
    case TipoBusca::Nenhuma:
      return;
    case TipoBusca::Simples: {
      web::Edit& aux = *Edit(std::string(f.nome) + "_Aux");
      // Cleared first, so a cancelled search does not append the code of the previous one.
      aux.SetText("");
      if (*f.busca.filtro)
        PesquisaEditFiltro(f.legenda, f.busca.tabela, f.busca.campo_codigo, f.busca.campo_nome, f.busca.filtro, aux);
      else
        PesquisaEdit(f.legenda, f.busca.tabela, f.busca.campo_codigo, f.busca.campo_nome, aux);
      codigo = aux.Text();
      break;
    }
    case TipoBusca::Procedimento: {
      TfrmPesq_Procedimento_Geral& p = frmPesq_Procedimento_Geral();
      p.vTabela = f.busca.tabela_procedimento;
      p.vModalidade = f.busca.modalidade;
      // A definition may take another column of the search list than the procedure code. A column
      // the list lacks is ignored and nothing is chosen.
      const char* campo = *f.busca.campo_codigo ? f.busca.campo_codigo : "CD_PROCED";
      if (p.ShowModal() == web::mrOk && p.cdsLista.Active() && !p.cdsLista.IsEmpty())
        if (data::TField* c = p.cdsLista.FindField(campo)) codigo = c->AsString();
      break;
    }
    case TipoBusca::Profissional: {
      TfrmPesq_Profissional& p = frmPesq_Profissional();
      if (p.ShowModal() == web::mrOk && p.cdsPesquisa.Active() && !p.cdsPesquisa.IsEmpty())
        codigo = p.cdsPesquisa.FieldByName("CD_MEDICO").AsString();
      break;
    }
  }
  codigo = Trim(codigo);
  if (f.tipo == TipoFiltro::CodigoUnico) {
    if (!codigo.empty()) e->SetText(codigo);
    // Run even when nothing was chosen, so the description always matches the code in the box.
    if (e->OnExit) e->OnExit();
  } else if (!codigo.empty()) {
    AdicionaTextoEdit(*e, codigo);
  }
  e->SetFocus();
}

// Wraps Imprime and decides what becomes of the dataset. An ordinary print closes it, on an
// exception too, while a call from the layout manager leaves it open for the manager to show.
void TfrmRel_Padrao::btnImprimirClick() {
  bool leu = false;
  try {
    leu = Imprime();
  } catch (...) {
    if (cdsRel.Tag != 1) cdsRel.Close();
    throw;
  }
  if (cdsRel.Tag != 1) cdsRel.Close();
  // Opened by its caller to print one item: it closes once the user's print was shown or found nothing.
  if (leu && cdsRel.Tag != 1 && Tag == 1 && !Definicao.imprime_ao_abrir) SetModalResult(web::mrOk);
}

// Checks the filters, reads the data and prints the chosen report. It returns false when a check
// or the database refused a value, and true once the read was done, even with no rows;
// btnImprimirClick uses that to decide whether to close the form. The cheap checks come first, so
// nothing is read until the filters pass.
bool TfrmRel_Padrao::Imprime() {
  const TDefinicaoRelatorio& def = Definicao;
  auto foca = [this](const char* nome) {
    auto it = controles_.find(nome);
    if (it != controles_.end()) it->second->SetFocus();
  };
  // "Escolher" with no code typed falls back to the working unit, on screen as well.
  if (cbUnidade && cbUnidade->ItemIndex() == 2 && Trim(edUnidades->Text()).empty()) {
    cbUnidade->SetItemIndex(0);
    cbUnidadeChange();
  }
  // Run in the definition's order, stopping at the first failure, so the user sees one message at
  // a time.
  for (const TVerificacao& v : def.verificacoes) {
    bool ok = true;
    switch (v.tipo) {
      case TipoVerificacao::Competencia:
        // Seven characters are a complete competence such as 05/2024; this tests the length, not
        // the month.
        ok = Trim(Valor(v.controle)).size() == 7;
        break;
      case TipoVerificacao::CompetenciaOuMesAtual:
        ok = Trim(Valor(v.controle)).size() == 7;
        // For the layout manager a missing month is filled with the current one, so the layout can
        // be shown with data. An ordinary print still gets the message.
        if (!ok && cdsRel.Tag != 0)
          if (web::Edit* e = Edit(v.controle)) {
            e->SetText(CompetenciaDoRelogio());
            ok = true;
          }
        break;
      case TipoVerificacao::Preenchida:
        ok = !DataVazia(Valor(v.controle));
        break;
      case TipoVerificacao::AlgumaMarcada:
        ok = false;
        for (const char* c : v.controles) ok = ok || Valor(c) == "S";
        break;
      case TipoVerificacao::AlgumaData:
        ok = false;
        for (const char* c : v.controles) ok = ok || !DataVazia(Valor(c));
        break;
    }
    if (ok) continue;
    MostraMensagem(v.mensagem, v.tipo_mensagem);
    // The control at fault is focused unless the verification names another.
    foca(*v.foco ? v.foco : v.controle);
    return false;
  }
  // Dates that are typed but are no dates.
  for (const TFiltro& f : def.filtros) {
    if (f.tipo != TipoFiltro::Data) continue;
    const std::string texto = Trim(Valor(f.nome));
    // An empty date passes here; a report that requires one says so in its verifications.
    if (texto.empty() || Date::ParseBR(texto)) continue;
    MostraMensagem(*def.data_invalida ? def.data_invalida : "Data Inválida!", def.tipo_data_invalida);
    foca(def.foca_data_invalida ? f.nome : def.filtros.front().nome);
    return false;
  }
  // Comes after the date checks, so the hook can count on typed dates being real ones.
  if (def.verifica && !def.verifica(*this)) return false;
  if (cbUnidade && cbUnidade->ItemIndex() == 2) {
    for (const std::string& p : PecasListaCodigos(edUnidades->Text())) {
      // A unit code is a whole number the INTEGER column holds.
      if (CondicaoListaCodigos("U", p, true, "U").invalido.empty() &&
          (p.find('%') != std::string::npos || (std::stoll(p) >= INT32_MIN && std::stoll(p) <= INT32_MAX)))
        continue;
      MostraMensagem("Código inválido: " + p, 2);
      edUnidades->SetFocus();
      return false;
    }
  }
  if (def.unidades == SelecaoUnidades::Grade) {
    // Tells a grid never loaded or left without units from one where nothing is marked, which gets
    // its own message below.
    if (*def.lista_vazia && (!cdsUni.Active() || cdsUni.IsEmpty())) {
      cdsUni.Close();
      MostraMensagem(def.lista_vazia, 2);
      return false;
    }
    if (UnidadesSelecionadas().empty()) {
      MostraMensagem(def.sem_unidade, 2);
      return false;
    }
  }
  const std::vector<int> unidades = UnidadesSelecionadas();
  const int escolhido = RelatorioEscolhido();
  const TRelatorioDef& rd = def.relatorios[escolhido];
  // For "Todas" a null pointer is passed instead of the empty list that UnidadesSelecionadas
  // gives, which keeps all units distinct from no unit.
  TConsultaMontada consulta =
      MontaConsulta(def, [this](const std::string& c) { return Valor(c); },
                    def.unidades == SelecaoUnidades::Escolha && cbUnidade->ItemIndex() == 1 ? nullptr : &unidades,
                    escolhido);
  // A malformed code is found while the query is being built, so it is reported before the
  // database is reached.
  if (!consulta.invalido.empty()) {
    MostraMensagem(consulta.mensagem_invalido.empty() ? "Código inválido: " + consulta.invalido
                                                      : consulta.mensagem_invalido,
                   2);
    foca(consulta.controle_invalido.c_str());
    return false;
  }
  // Stored before the read, so the after-read hook and the label texts work with the line of this
  // print.
  linha_filtro_ = consulta.linha_filtro;
  try {
    AbreRelatorio(consulta.sql, std::move(consulta.params));
  } catch (const db::Error& e) {
    // A value the database refused is traced from its parameter back to the control that supplied
    // it. If no control is behind it, or the error is of another kind, the exception goes on.
    const std::string controle = consulta.ControleDoParametro(e.Param());
    if (!e.RefusedValue() || controle.empty()) throw;
    RecusaValor(controle);
    return false;
  }
  // The layout manager needs just the open dataset. Only a definition with vazio_no_layout goes on
  // to the empty check below.
  if (cdsRel.Tag != 0 && !def.vazio_no_layout) return true;
  // A null message in the report means the form's own is used; an empty one silences the check,
  // and the report then prints without rows.
  const char* vazio = rd.mensagem_vazio ? rd.mensagem_vazio : def.mensagem_vazio;
  if (*vazio && cdsRel.IsEmpty()) {
    // A caller printing one item may ask for silence. The result is still true, so the form
    // closes.
    if (Tag != 1 || !def.vazio_silencioso) MostraMensagem(vazio, def.tipo_mensagem_vazio);
    return true;
  }
  if (cdsRel.Tag != 0) return true;
  // The report's own order combo takes precedence over the form's.
  const char* combo_ordem = *rd.ordem ? rd.ordem : def.ordem;
  // A combo with no selection gives -1, raised here to 0. Below, an order past the end takes the
  // last index: choice 2 with two indices uses index 1.
  const int ordem = *combo_ordem ? std::max(0, Combo(combo_ordem)->ItemIndex()) : 0;
  if (!rd.indices.empty())
    cdsRel.SetIndexFieldNames(SemPontoFinal(rd.indices[std::min<size_t>(ordem, rd.indices.size() - 1)]));
  cdsRel.First();

  Tdm& d = dm();
  if (!d.cdsCliente.Active()) d.CarregaCliente();
  d.AbreLogo();
  TRelatorioPadrao& r = *Relatorios[escolhido];
  // Loaded before the labels are written, so the texts go to the components of the layout that
  // will print. A label that this layout lacks is skipped.
  r.CarregaLayout();
  for (const TRotulo& rot : rd.rotulos)
    if (report::Component* c = r.Relatorio.FindComponent(rot.componente)) c->caption = rot.texto(*this);
  // The supplier's label and the PDF's author are one installation setting.
  const std::string fornecedor = IniFile(d.Config.arquivo).ReadString("relatorios", "fornecedor", "");
  if (report::Component* c = r.Relatorio.FindComponent("lblFornecedor")) c->caption = fornecedor;
  RelatorioSessao().AutorPdf = fornecedor;
  const int detalhe = BandaDetalhe(r.Relatorio);
  // Each master row loads its detail datasets just before its Detail band prints, so the details
  // follow the current row. A layout without that band reads none.
  if (!def.detalhes.empty() && detalhe >= 0) {
    r.Relatorio.OnBand(detalhe, report::BandEvent::BeforePrint, [this](report::EventArgs& mestre) {
      for (const auto& det : Definicao.detalhes) det.le(*this, *Detalhes[det.pipeline], mestre);
    });
  }
  // The last hook before output, so it sees the finished labels and can still change them.
  if (def.antes_imprimir) def.antes_imprimir(*this, r);
  GerarImpressao(rd.saida, r.Relatorio);
  return true;
}

// Opens the report dataset on the query and runs the after-read hook, which finds it open and may
// rebuild its columns. Both the print and the empty structure come through here, so they show the
// same columns.
void TfrmRel_Padrao::AbreRelatorio(const std::string& sql, std::vector<data::TParam> params) {
  // Fields the after-read hook made are the hook's: the query's read starts from its own columns.
  if (Definicao.apos_leitura) {
    cdsRel.Close();
    while (cdsRel.FieldCount() > 0) cdsRel.RemoveField(cdsRel.Fields(cdsRel.FieldCount() - 1));
    cdsRel.FieldDefs.clear();
  }
  dm().AbreConsulta(cdsRel, sql, std::move(params));
  if (Definicao.apos_leitura) Definicao.apos_leitura(*this);
}

void TfrmRel_Padrao::EstruturaSemDados() {
  // The query as the filters stand, no row read; a filter that is no code leaves the dataset closed.
  const std::vector<int> unidades = UnidadesSelecionadas();
  TConsultaMontada consulta = MontaConsulta(Definicao, [this](const std::string& c) { return Valor(c); }, &unidades,
                                            RelatorioEscolhido());
  if (!consulta.invalido.empty()) return;
  // The condition is never true, so the query yields its columns and no rows. The parameters are
  // still bound, since the inner query names them.
  AbreRelatorio("SELECT * FROM (" + consulta.sql + ") WHERE 1 = 0", std::move(consulta.params));
}

// Names the field by its legend, or by the control name when no filter carries it, as with
// edUnidades, and then focuses the control.
void TfrmRel_Padrao::RecusaValor(const std::string& controle) {
  std::string legenda = controle;
  for (const TFiltro& f : Definicao.filtros)
    if (controle == f.nome) legenda = f.legenda;
  MostraMensagem("Valor inválido no campo " + legenda + ": " + Trim(Valor(controle)), 2);
  auto it = controles_.find(controle);
  if (it != controles_.end()) it->second->SetFocus();
}

// Opens the layout manager for one report, either on the bare columns or with data read through
// the normal print path, as the definition says.
void TfrmRel_Padrao::btnLayoutClick(int relatorio) {
  TRelatorioPadrao& r = *Relatorios.at(relatorio);
  // The model combo follows the menu item, so that a report chosen through it reads the data of
  // the layout being opened.
  if (*Definicao.modelo)
    if (web::ComboBox* c = Combo(Definicao.modelo)) c->SetItemIndex(relatorio);
  if (Definicao.layout == VarianteLayout::SoDesenho) {
    // No data is read, but the dataset shows its columns while the manager is open: a package
    // exported before the first print carries the fields its layout prints.
    struct Estrutura {
      TfrmRel_Padrao& f;
      bool aberta;
      // Remembers whether the dataset was closed on entry; only then is the structure opened here
      // and closed again by the destructor, even if the manager throws.
      explicit Estrutura(TfrmRel_Padrao& form) : f(form), aberta(!form.cdsRel.Active()) {
        if (aberta) f.EstruturaSemDados();
      }
      ~Estrutura() {
        if (aberta) f.cdsRel.Close();
      }
    } estrutura(*this);
    // With no callback the manager has no means here of asking for data.
    r.AbreGerenciador(dono_, nullptr);
    return;
  }
  // Marks the dataset as in use by the manager for the length of this scope. The destructor closes
  // it and resets the Tag on an exception too; a Tag left at 1 would make the next ordinary print
  // stop after its read.
  struct Modo {
    data::TClientDataSet& cds;
    explicit Modo(data::TClientDataSet& c) : cds(c) { cds.Tag = 1; }
    ~Modo() {
      cds.Close();
      cds.Tag = 0;
    }
  } modo(cdsRel);
  // The callback runs the same checks and query as the Imprimir button. With the Tag at 1 it
  // returns after the read and leaves the rows open for the manager.
  r.AbreGerenciador(dono_, [this] { btnImprimirClick(); });
}

}  // namespace orv
