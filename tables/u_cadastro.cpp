/*
 * Runs the common life of a register form: search, browse, insert, change, delete and print.
 * cdsLista holds the search result and registro_ the single record being shown or edited; moving
 * in the list reopens registro_ by key through CarregaLinha. Derived forms supply the definition,
 * the fields and the virtual steps. Estado switches the fields between reading and editing, and a
 * successful save or delete ends in Pesquisa, which rebuilds the list and loads the record again.
 */
#include "tables/u_cadastro.h"

#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_rodape_cadastro.h"
#include "shell/u_sessao.h"

namespace orv {

void AbreConsulta(const TClasse_Base& classe, int indice, std::vector<data::TParam> params,
                  data::TClientDataSet& destino) {
  // The index picks one of the class's statements. This form uses 2 for the record of a list row,
  // 1 to open the dataset before an insert, 3 as the starting search and 0 for a description
  // search left blank.
  dm().AbreConsulta(destino, classe.Get_SQL(kSGBD, indice), std::move(params));
}

// Keeps the user's place when the list is reloaded. From row 5, a list of 5 or more stays on 5, a
// list of 4 goes to 4 (the last row was deleted) and a list of 3 goes back to 1. An empty list
// also gives 1, so the caller must check the total first.
int PosicaoAposPesquisa(int anterior, int total) {
  if (anterior >= 1 && anterior <= total) return anterior;
  if (anterior - 1 >= 1 && anterior - 1 <= total) return anterior - 1;
  return 1;
}

// The base class is initialised before def_, so nome is read before def is moved from; after that
// the body must use def_. Derived constructors run later and can add fields to the panels made
// here or replace the handlers.
TfrmCadastro::TfrmCadastro(Definicao def, data::TClientDataSet& registro)
    : web::Form(def.nome), def_(std::move(def)), registro_(registro) {
  SetCaption(def_.caption);

  auto* pnTopo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  btnIncluir = pnTopo->Add<web::Button>("btnIncluir", "Inserir");
  btnAlterar = pnTopo->Add<web::Button>("btnAlterar", "Alterar");
  btnExcluir = pnTopo->Add<web::Button>("btnExcluir", "Excluir");
  btnImprimir = pnTopo->Add<web::Button>("btnImprimir", "Imprimir");

  auto* pnPrincipal = Add<web::Panel>("pnPrincipal");
  pgcPrincipal = pnPrincipal->Add<web::PageControl>("pgcPrincipal");
  tsCadastro = pgcPrincipal->AddPage("tsCadastro", "   Cadastro   ");
  tsVisualizar = pgcPrincipal->AddPage("tsVisualizar", "   Visualizar   ");

  pnDetalhes = tsVisualizar->Add<web::Panel>("pnDetalhes");
  pnDetalhes->SetTitle(def_.titulo_detalhes);

  auto* pnBusca = tsCadastro->Add<web::Panel>("pnBusca", web::Panel::Direction::kRow);
  pnPesquisa = pnBusca->Add<web::Panel>("pnPesquisa", web::Panel::Direction::kRow);
  btnPesquisa = pnBusca->Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Carregando...");
  dbgLista = tsCadastro->Add<web::DBGrid>("dbgLista");
  dbgLista->SetReadOnly(true);
  for (const auto& [campo, titulo] : def_.colunas) dbgLista->AddColumn(campo, titulo);
  dbgLista->SetDataSet(&cdsLista);
  ColunasOrdenaveis(dbgLista);

  MontaRodapeCadastro(*this,
                      {pnNavegar, btnPrimeiro, btnAnterior, lblRegistro, btnProximo, btnUltimo, btnSalvar, btnCancelar,
                       btnSair},
                      [this](int passo) { Navega(passo); }, true);

  btnIncluir->OnClick = [this] { btnIncluirClick(); };
  btnAlterar->OnClick = [this] { btnAlterarClick(); };
  btnExcluir->OnClick = [this] { btnExcluirClick(); };
  btnImprimir->OnClick = [this] { btnImprimirClick(); };
  btnSalvar->OnClick = [this] { btnSalvarClick(); };
  btnCancelar->OnClick = [this] { btnCancelarClick(); };
  btnSair->OnClick = [this] { Close(); };
  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  dbgLista->OnDblClick = [this] { pgcPrincipal->SetActivePage(tsVisualizar); };
  // Inactive rows stand apart in grey.
  dbgLista->OnRowColor = [this](data::TClientDataSet& cds, int& fundo, int& fonte) {
    data::TField* ativo = cds.FindField("FLG_ATIVO");
    // A list without the FLG_ATIVO column keeps its normal colours.
    if (ativo && ativo->AsString() == def_.inativo) {
      fundo = kCorBranca;
      fonte = 0x808080;
    }
  };
  // This link keeps registro_ on the row under the cursor, whatever moved the list.
  cdsLista.AfterScroll = [this](data::TClientDataSet&) {
    if (!cdsLista.IsEmpty()) CarregaLinha();
  };
  OnShow = [this] { UniFormShow(); };
}

web::Edit* TfrmCadastro::EditPesquisa(const std::string& nome, const std::string& rotulo, bool maiusculas) {
  auto* ed = pnPesquisa->Add<web::Edit>(nome);
  ed->SetFieldLabel(rotulo);
  ed->SetTag(3);
  if (maiusculas) ed->AddCls("orv-upper");
  ed->OnEnterKey = [this] { btnPesquisaClick(); };
  return ed;
}

// The form goes to reading mode before the quick insertion starts, because btnIncluirClick turns
// editing on and a later Estado(false) would lock the fields again.
void TfrmCadastro::UniFormShow() {
  ConfiguraFormulario(this, def_.direito);
  pnNavegar->SetVisible(false);
  pgcPrincipal->SetActivePage(tsCadastro);
  for (web::Control* c : pnPesquisa->Children()) {
    if (dynamic_cast<web::Edit*>(c)) {
      c->SetFocus();
      break;
    }
  }
  AoMostrar();
  Estado(false);
  if (Tag() == kTagInsercaoRapida) btnIncluirClick();
}

void TfrmCadastro::Estado(bool edicao) {
  editando_ = edicao;
  if (edicao) {
    HabilitaCampos(this);
  } else {
    DesabilitaCampos(this);
  }
}

void TfrmCadastro::AbreRegistro(int indice, std::vector<data::TParam> params) {
  AbreConsulta(*def_.classe, indice, std::move(params), registro_);
  AposAbrirRegistro();
}

// The parameter carries the key column's own name, so statement 2 of the class has to use that
// name.
std::vector<data::TParam> TfrmCadastro::ChaveDaLinha() {
  return {{def_.chave, cdsLista.FieldByName(def_.chave).Value()}};
}

void TfrmCadastro::CarregaLinha() {
  MostraPosicao();
  AbreRegistro(2, ChaveDaLinha());
}

void TfrmCadastro::MostraPosicao() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) {
    lblRegistro->SetCaption("0/0");
    return;
  }
  lblRegistro->SetCaption(std::to_string(cdsLista.RecNo()) + "/" + std::to_string(cdsLista.RecordCount()));
}

void TfrmCadastro::btnPesquisaClick() { Pesquisa(cdsLista.Active() ? cdsLista.RecNo() : 1); }

void TfrmCadastro::Pesquisa(int registro) {
  // MontaPesquisa receives the statement by reference and may replace it, as PesquisaDescricao
  // does, or just add parameters.
  std::string sql = def_.classe->Get_SQL(kSGBD, 3);
  std::vector<data::TParam> params;
  MontaPesquisa(sql, params);
  cdsLista.DisableControls();
  try {
    dm().AbreConsulta(cdsLista, sql, std::move(params));
  } catch (...) {
    // Without this a failed query would leave the grid's controls disabled.
    cdsLista.EnableControls();
    throw;
  }
  if (!def_.ordem.empty()) {
    // A fixed order from the definition wins. Otherwise the key is used when no index is in force,
    // so an order already chosen survives a new search.
    cdsLista.SetIndexFieldNames(def_.ordem);
  } else if (def_.ordena_pela_chave && cdsLista.IndexFieldNames().empty() && cdsLista.IndexName().empty())
    cdsLista.SetIndexFieldNames(def_.chave);
  const int total = cdsLista.RecordCount();
  if (total > 0) cdsLista.SetRecNo(PosicaoAposPesquisa(registro, total));
  cdsLista.EnableControls();
  if (total > 0) {
    CarregaLinha();
  } else {
    // With the record closed, Alterar and Excluir answer that nothing is selected instead of
    // acting on a record from the previous search.
    registro_.Close();
    MostraPosicao();
  }
  pnNavegar->SetVisible(total > 0);
}

// The record is not loaded here; the move reaches it through AfterScroll.
void TfrmCadastro::Navega(int passo) { MoveLista(cdsLista, passo); }

void TfrmCadastro::btnIncluirClick() {
  try {
    AbreRegistro(1, {});
    registro_.Append();
    Estado(true);
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetActivePage(tsVisualizar);
    if (web::Control* chave = CampoChave()) {
      // An earlier change may have locked the key, which has to be typed for a new record.
      chave->SetEnabled(true);
      chave->SetFocus();
    }
    // Comes last so that a focus set by the derived form wins over the key's.
    AposIncluir();
  } catch (const std::exception&) {
    MostraMensagem("Impossível incluir registro!", 0);
  }
}

void TfrmCadastro::btnAlterarClick() {
  if (!registro_.Active() || registro_.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  try {
    registro_.Edit();
    Estado(true);
    pnNavegar->SetVisible(false);
    pgcPrincipal->SetActivePage(tsVisualizar);
    // The key identifies the stored record and is not changed here. The lock must follow
    // Estado(true), which enables the fields.
    if (web::Control* chave = CampoChave()) chave->SetEnabled(false);
    AposAlterar();
  } catch (const std::exception&) {
    MostraMensagem("Impossivel alterar registro!", 0);
  }
}

// The typed text is trimmed, put in upper case and matched anywhere in the column: " nota "
// becomes %NOTA%. The statement at indice must take a parameter named parametro; a blank text
// switches to statement 0 and adds no parameter.
void TfrmCadastro::PesquisaDescricao(std::string& sql, std::vector<data::TParam>& params, const web::Edit& edit,
                                     int indice, const std::string& parametro) {
  const std::string texto = Trim(edit.Text());
  if (texto.empty()) {
    sql = def_.classe->Get_SQL(kSGBD, 0);
    return;
  }
  sql = def_.classe->Get_SQL(kSGBD, indice);
  params.push_back({parametro, data::Variant("%" + UpperCase(texto) + "%")});
}

web::DBEdit* TfrmCadastro::CampoRegistro(web::Container* pai, const std::string& nome, const std::string& coluna,
                                         const std::string& rotulo, int tamanho) {
  auto* ed = pai->Add<web::DBEdit>(nome);
  if (!rotulo.empty()) ed->SetFieldLabel(rotulo);
  if (tamanho > 0) ed->SetMaxLength(tamanho);
  ed->AddCls("orv-upper");
  ed->SetField(web::DataField(registro_, coluna));
  return ed;
}

bool TfrmCadastro::Obrigatorio(const std::string& campo, const std::string& mensagem, web::Control* foco) {
  // A value made of spaces alone counts as missing.
  if (!Trim(registro_.FieldByName(campo).AsString()).empty()) return true;
  MostraMensagem(mensagem, 0);
  foco->SetFocus();
  return false;
}

bool TfrmCadastro::Grava() {
  // Posting is limited to a record in edit or insert state, so a repeated save after a failed
  // write goes straight to GravaDados.
  if (registro_.State() == data::dsEdit || registro_.State() == data::dsInsert) registro_.Post();
  return dm().GravaDados({&registro_}) == 0;
}

void TfrmCadastro::btnSalvarClick() {
  if (!ValidaGravacao()) return;
  ShowMask("Aguarde ...");
  const bool gravou = Grava();
  HideMask();
  // When the write is refused, Estado(false) is not reached and the fields stay open for
  // correction.
  if (gravou) ConcluiGravacao(Tag() == kTagInsercaoRapida && IsModal());
}

void TfrmCadastro::AposGravar(const std::string& descricao) {
  // Gives the form a chance to fill its search box, as TfrmTabelas does with edNome, so that the
  // search that follows finds the new record.
  if (!cdsLista.Active() || cdsLista.IsEmpty()) ListaVaziaAposGravar(descricao);
}

void TfrmCadastro::ConcluiGravacao(bool fecha) {
  Estado(false);
  // Read before the new search, which loads another row into registro_.
  const std::string descricao = registro_.FieldByName(def_.descricao).AsString();
  AposGravar(descricao);
  MostraMensagem("Registro salvo com sucesso!", 2);
  AposMensagemGravacao();
  if (fecha) {
    FechaFormulario();
    return;
  }
  Pesquisa(cdsLista.Active() ? cdsLista.RecNo() : 1);
  // Pesquisa restores the row number, but the saved record may have sorted elsewhere, so the list
  // is moved to its description.
  if (cdsLista.Active()) cdsLista.Locate(def_.descricao, data::Variant(descricao));
}

void TfrmCadastro::FechaFormulario() {
  if (IsModal()) {
    SetModalResult(web::mrOk);
  } else {
    Close();
  }
}

void TfrmCadastro::btnCancelarClick() {
  // Closing drops the unsaved changes, since GravaDados is not called. If the list has rows,
  // CarregaLinha below reads the current one from the database again.
  registro_.Close();
  pgcPrincipal->SetActivePage(tsVisualizar);
  Estado(false);
  if (Tag() == kTagInsercaoRapida && IsModal() && def_.fecha_ao_cancelar) {
    SetModalResult(web::mrCancel);
    return;
  }
  if (cdsLista.Active()) {
    pnNavegar->SetVisible(!cdsLista.IsEmpty());
    if (!cdsLista.IsEmpty()) CarregaLinha();
  } else {
    pnNavegar->SetVisible(false);
  }
}

void TfrmCadastro::btnExcluirClick() {
  if (!registro_.Active() || registro_.IsEmpty()) {
    MostraMensagem("Nenhum registro foi selecionado!", 2);
    return;
  }
  try {
    if (MostraPergunta(PerguntaExclusao(), 3, 3, false) != web::mrYes) return;
    registro_.Delete();
    // The list still holds the deleted row, so its RecNo is the old position: deleting row 5 of 5
    // leaves the cursor on row 4 after the search.
    if (dm().GravaDados({&registro_}) == 0) Pesquisa(cdsLista.Active() ? cdsLista.RecNo() : 1);
  } catch (const std::exception&) {
    MostraMensagem("Impossível excluir este registro!", 0);
  }
}

void TfrmCadastro::btnImprimirClick() {
  if (!cdsLista.Active() || cdsLista.IsEmpty()) return;
  try {
    Imprime();
  } catch (const std::exception&) {
    MostraMensagem("Não há nada para imprimir!", 0);
  }
}

// A form holds its record dataset by reference, so two forms may share one. Opening a second while
// the first is inserting or editing would replace the unsaved record; a closed or merely browsed
// dataset is free.
bool CadastroLivre(const data::TClientDataSet& registro) {
  const data::TDataSetState estado = registro.State();
  if (estado != data::TDataSetState::dsEdit && estado != data::TDataSetState::dsInsert) return true;
  MostraMensagem("Este cadastro já está aberto. Feche-o e tente novamente!", 2);
  return false;
}

}  // namespace orv
