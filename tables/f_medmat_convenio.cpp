/*
 * Shows, for one insurer, the priced drugs and materials its accounts can carry, in two parallel
 * groups that run through the same code. The user types or searches for a code, CarregaConvenio
 * reads the insurer into cdsConv, and CarregaGrupo then fills each group from the insurer's
 * columns for it. A group shows either procedures or pharmacy products, decided by its table name,
 * and the list it does not use is closed. The code left in edConvenio is the shared state: after
 * an item or the insurer has been edited, the handlers call CarregaConvenio again and it reloads
 * from that text.
 */
#include "tables/f_medmat_convenio.h"

#include <memory>

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_cadest.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_pesquisa.h"
#include "shell/u_sessao.h"
#include "tables/f_convenios.h"
#include "tables/f_medmat.h"
#include "tables/f_procedimentos.h"
#include "tables/u_cadastro.h"

namespace orv {
namespace {

// The table name that switches a group from the procedure list to the pharmacy products;
// CarregaGrupo compares it exactly.
const char* const kFarmaciaMedmatConvenio = "ZAV_FARMA";

// The product columns an insurer may name as the code of its files.
const char* const kCodigosArquivo[][2] = {
    {"CD_CADEST_ABCFARMA", "ABCFARMA"},
    {"CD_CADEST_SIMPRO", "SIMPRO"},
    {"CD_CADEST_TISS", "TISS"},
    {"CD_CADEST_TUSS", "TUSS"},
};

std::string Campo(const char* base, const char* sufixo) { return std::string(base) + sufixo; }

void FechaListas(std::initializer_list<data::TClientDataSet*> listas) {
  for (data::TClientDataSet* ds : listas) ds->Close();
}

}  // namespace

// The comparison is exact, so a blank, lower-case or unknown kind falls through to the last line.
// For example "C" gives column VAUN1 with label COMPRA, while "c" gives no column and the label
// ÚNICO. Callers must test campo for empty before using it as a field name.
PrecoDoTipo PrecoPorTipo(const std::string& tipo) {
  static const std::pair<const char*, PrecoDoTipo> kTipos[] = {
      {"V", {"VAUNVEN", "VENDA"}},        {"C", {"VAUN1", "COMPRA"}},      {"M", {"VATO4", "MÉDIO"}},
      {"B", {"VALOR_UNT", "BRASINDICE"}}, {"2", {"VAUNVEN2", "VENDA 2"}}, {"3", {"VAUNVEN3", "VENDA 3"}},
  };
  for (const auto& [t, p] : kTipos)
    if (tipo == t) return p;
  return {"", "ÚNICO"};
}

// CarregaGrupo also uses the fallback label as a test of whether the column may be shown, so
// changing that text here means changing it there too.
std::string RotuloCodigoArquivo(const std::string& campo) {
  for (const auto& [c, r] : kCodigosArquivo)
    if (campo == c) return r;
  return "PROCEDIMENTO";
}

// Zero counts as "not set", because multiplying by it would turn every price into zero. Null is
// tested first, so that AsDecimal is asked only of a real value.
Decimal FatorDoConvenio(const data::Variant& percentual) {
  if (percentual.IsNull() || percentual.AsDecimal().IsZero()) return Decimal::FromInt(1);
  return percentual.AsDecimal();
}

// A null price stays null instead of becoming zero, so a product without a price can be told from
// a free one. A price of 10.00 with factor 1.2 gives 12.00.
data::Variant ValorComFator(const data::Variant& preco, const Decimal& fator) {
  if (preco.IsNull()) return data::Variant::Null();
  return data::Variant(preco.AsDecimal() * fator);
}

TfrmMedMat_Convenio& frmMedMat_Convenio() { return web::Session::Current().Single<TfrmMedMat_Convenio>(); }

TfrmMedMat_Convenio::TfrmMedMat_Convenio() : web::Form("frmMedMat_Convenio") {
  SetCaption(".: Medicamentos/Materiais - Orvalune");
  pnPesquisa = Add<web::Panel>("pnPesquisa", web::Panel::Direction::kRow);
  edConvenio = pnPesquisa->Add<web::Edit>("edConvenio");
  edConvenio->SetFieldLabel("Convênio:");
  btnBusca_Convenio = pnPesquisa->Add<web::Button>("btnBusca_Convenio", "");
  btnBusca_Convenio->SetImageIndex(0);

  pnConvenio = Add<web::Panel>("pnConvenio");
  auto* pnNome = pnConvenio->Add<web::Panel>("pnNome", web::Panel::Direction::kRow);
  pnNome->Add<web::Label>("lblConvenio", "Convênio:");
  lblNome = pnNome->Add<web::Label>("lblNome", "");
  lblNome->SetBold(true);
  btnEditar = pnNome->Add<web::Button>("btnEditar", "Editar Convênio");
  btnOutro = pnNome->Add<web::Button>("btnOutro", "Outro Convênio");
  auto* pnGrupos = pnConvenio->Add<web::Panel>("pnGrupos", web::Panel::Direction::kRow);
  // Builds the summary box of one group and stores its labels in the group. The second letter of
  // the suffix picks the control names: "MED" has an E there and gives "Med", while "MAT" gives
  // "Mat". The suffix must therefore be set before this runs.
  auto rotulos = [pnGrupos](Grupo& g, const std::string& titulo) {
    const std::string s = g.sufixo[1] == 'E' ? "Med" : "Mat";
    auto* pn = pnGrupos->Add<web::Panel>("pnConv" + s, web::Panel::Direction::kRow);
    pn->SetTitle(titulo);
    auto par = [pn](const std::string& nome, const std::string& rotulo) {
      pn->Add<web::Label>(nome + "Rotulo", rotulo);
      web::Label* l = pn->Add<web::Label>(nome, "");
      l->SetBold(true);
      return l;
    };
    g.lblTabela = par("lblTabela" + s, "Tabela:");
    g.lblValor = par("lblValor" + s, "Preço:");
    g.lblFator = par("lblFator" + s, "Fator:");
    g.lblCodigo = par("lblCodigo" + s, "Cód. Arquivo:");
  };
  // These assignments replace the whole group, so they have to come before the calls that store
  // control pointers in it; afterwards they would reset those pointers to null.
  Med = {.sufixo = "MED", .tipo_cadastro = 0, .proced = &cdsMedProced, .farma = &cdsMedFarma};
  Mat = {.sufixo = "MAT", .tipo_cadastro = 1, .proced = &cdsMatProced, .farma = &cdsMatFarma};
  rotulos(Med, ".: Orvalune de Medicamentos");
  rotulos(Mat, ".: Orvalune de Materiais");

  pgcPrincipal = Add<web::PageControl>("pgcPrincipal");
  tsMedicamentos = pgcPrincipal->AddPage("tsMedicamentos", ".: Medicamentos :.");
  tsMateriais = pgcPrincipal->AddPage("tsMateriais", ".: Materiais :.");
  MontaGrupo(Med, tsMedicamentos, "Med", "Medicamento");
  MontaGrupo(Mat, tsMateriais, "Mat", "Material");

  auto* pnRodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  btnSair = pnRodape->Add<web::Button>("btnSair", "Sair");

  edConvenio->OnExit = [this] { edConvenioExit(); };
  edConvenio->OnEnterKey = [this] { edConvenioExit(); };
  btnBusca_Convenio->OnClick = [this] { btnBusca_ConvenioClick(); };
  btnEditar->OnClick = [this] { btnEditarClick(); };
  btnOutro->OnClick = [this] { btnOutroClick(); };
  // A modal showing ends through its result, while an ordinary one is closed directly.
  btnSair->OnClick = [this] {
    if (IsModal()) {
      SetModalResult(web::mrCancel);
    } else {
      Close();
    }
  };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this](web::CloseAction&) {
    FechaListas({&cdsConv, &cdsMedProced, &cdsMatProced, &cdsMedFarma, &cdsMatFarma});
  };
}

// Builds the two inner pages of a group, each with a search box, a hint and a read-only grid. The
// event handlers keep a reference to the group, so it must be a member that lives as long as the
// form, as Med and Mat do, and not a temporary.
void TfrmMedMat_Convenio::MontaGrupo(Grupo& g, web::TabSheet* aba, const std::string& nome,
                                     const std::string& item) {
  g.paginas = aba->Add<web::PageControl>("pgc" + nome);
  g.tsProced = g.paginas->AddPage("ts" + nome + "_Proced", "Procedimentos");
  g.tsFarma = g.paginas->AddPage("ts" + nome + "_Farma", "Farmácia");
  auto pagina = [&](web::TabSheet* ts, const std::string& sufixo, const std::string& dica) {
    auto* pn = ts->Add<web::Panel>("pnPesquisa" + nome + sufixo, web::Panel::Direction::kRow);
    web::Edit* ed = pn->Add<web::Edit>("edPesquisa" + nome + sufixo);
    ed->SetFieldLabel("Pesquisa por descrição:");
    pn->Add<web::Label>("lblDica" + nome + sufixo, dica);
    web::DBGrid* grid = ts->Add<web::DBGrid>("dbg" + nome + sufixo);
    grid->SetReadOnly(true);
    return std::make_pair(ed, grid);
  };
  std::tie(g.edProced, g.dbgProced) =
      pagina(g.tsProced, "_Proced", "Duplo clique sobre o " + item + " para alterar Valor/Cadastro");
  std::tie(g.edFarma, g.dbgFarma) =
      pagina(g.tsFarma, "_Farma", "Duplo clique sobre o " + item + " para alterar Cadastro");
  g.dbgProced->AddColumn("ID_PROCED", "Reduzido");
  g.dbgProced->AddColumn("CD_PROCED", "Código");
  g.dbgProced->AddColumn("DE_PROCED", "Descrição");
  g.dbgProced->AddColumn("VALOR", "Valor");
  g.dbgProced->AddColumn("CD_PROCED", "Cód. Arquivo");
  g.dbgProced->SetDataSet(g.proced);
  g.dbgFarma->AddColumn("CADPRO", "Código");
  g.dbgFarma->AddColumn("DISC1", "Descrição");
  // The empty field names here and in the last column are filled in by CarregaGrupo, which finds
  // these columns by position: 2 is the price, 3 the price times the factor and 4 the file code.
  // Adding or moving a column means changing those indexes.
  g.dbgFarma->AddColumn("", "Valor");
  g.dbgFarma->AddColumn("VALOR_FATOR", "Valor X Fator");
  g.dbgFarma->AddColumn("", "Cód. Arquivo");
  g.dbgFarma->SetDataSet(g.farma);
  for (web::DBGrid* grid : {g.dbgProced, g.dbgFarma}) ColunasOrdenaveis(grid);

  g.dbgProced->OnDblClick = [this, &g] { ProcedDblClick(g); };
  g.dbgFarma->OnDblClick = [this, &g] { FarmaDblClick(g); };
  g.edProced->OnChange = [this, &g] { Localiza(*g.proced, "DE_PROCED", *g.edProced); };
  g.edFarma->OnChange = [this, &g] { Localiza(*g.farma, "DISC1", *g.edFarma); };
  // The search text is dropped on leaving the box, so each new search starts from an empty one.
  for (web::Edit* ed : {g.edProced, g.edFarma}) ed->OnExit = [ed] { ed->SetText(""); };
}

void TfrmMedMat_Convenio::UniFormShow() {
  ConfiguraFormulario(this);
  // The inner tabs are hidden because the insurer's table, not the user, decides which page of a
  // group applies.
  for (Grupo* g : {&Med, &Mat}) g->paginas->SetTabBarVisible(false);
  pgcPrincipal->SetActivePage(tsMedicamentos);
  // Opened for one insurer, the form stays on it.
  const bool um_convenio = Tag() > 0;
  btnEditar->SetVisible(!um_convenio);
  btnOutro->SetVisible(!um_convenio);
  pnConvenio->SetVisible(false);
  pnPesquisa->SetVisible(true);
  edConvenio->SetFocus();
  if (!um_convenio) return;
  // CarregaConvenio takes the code from the edit, so the tag has to be written there first. If the
  // insurer is not found, the search panel stays in view.
  edConvenio->SetText(std::to_string(Tag()));
  CarregaConvenio();
}

// Looks the code up in a local dataset first, so a code that matches no insurer leaves cdsConv and
// the panels as they were.
void TfrmMedMat_Convenio::edConvenioExit() {
  const std::string texto = Trim(edConvenio->Text());
  if (texto.empty()) return;
  // A code that is no number loads nothing.
  const std::optional<int> codigo = TryStrToInt(texto);
  if (!codigo) return;
  data::TClientDataSet conv("cdsConvenio");
  AbreConsulta(TConvenios::Classe(), 8, {{"CD_CONVENIO", data::Variant(static_cast<int64_t>(*codigo))}}, conv);
  if (!conv.IsEmpty()) CarregaConvenio();
}

void TfrmMedMat_Convenio::btnBusca_ConvenioClick() {
  edConvenio->SetFocus();
  PesquisaEdit("Convênios", "CONVENIOS", "CD_CONVENIO", "NOME", *edConvenio);
  // If the edit still holds no number after the search, this call returns without changing
  // anything.
  CarregaConvenio();
}

// Loads the insurer whose code is in the edit and swaps the search panel for the result. It is
// also the refresh after an edit, which works because the edit keeps its text while hidden. Each
// successful load ends on the drugs tab, even when a material was being edited.
void TfrmMedMat_Convenio::CarregaConvenio() {
  const std::string texto = Trim(edConvenio->Text());
  const std::optional<int> codigo = TryStrToInt(texto);
  if (!codigo) return;
  AbreConsulta(TConvenios::Classe(), 2, {{"CD_CONVENIO", data::Variant(static_cast<int64_t>(*codigo))}}, cdsConv);
  // Leaving here keeps the labels and panels unchanged, but cdsConv is now open and empty, which
  // is why btnEditarClick tests for both.
  if (cdsConv.IsEmpty()) return;
  lblNome->SetCaption(cdsConv.FieldByName("NOME").AsString());
  for (Grupo* g : {&Med, &Mat}) CarregaGrupo(*g);
  pnConvenio->SetVisible(true);
  pnPesquisa->SetVisible(false);
  pgcPrincipal->SetActivePage(tsMedicamentos);
}

// Fills one group from the current row of cdsConv, which must not be empty. The column names are a
// prefix plus the group's suffix, so for drugs the table name comes from CD_TAB_MED and for
// materials from CD_TAB_MAT.
void TfrmMedMat_Convenio::CarregaGrupo(Grupo& g) {
  const std::string tabela = cdsConv.FieldByName(Campo("CD_TAB_", g.sufixo)).AsString();
  const data::Variant percentual = cdsConv.FieldByName(Campo("PERC_", g.sufixo)).Value();
  const PrecoDoTipo preco = PrecoPorTipo(cdsConv.FieldByName(Campo("TIPO_VALOR_", g.sufixo)).AsString());
  const std::string codigo = cdsConv.FieldByName(Campo("CAMPO_CD_CADEST_", g.sufixo)).AsString();
  const Decimal fator = FatorDoConvenio(percentual);
  g.lblTabela->SetCaption(tabela);
  g.lblValor->SetCaption(preco.rotulo);
  g.lblFator->SetCaption(percentual.IsNull() ? "1,00" : percentual.AsDecimal().FormatBR(2, false));
  g.lblCodigo->SetCaption(RotuloCodigoArquivo(codigo));
  g.edProced->SetText("");
  g.edFarma->SetText("");

  if (tabela != kFarmaciaMedmatConvenio) {
    // Closing the other list keeps only one of the group's two datasets open, and the double-click
    // and search handlers ignore a closed one.
    g.farma->Close();
    AbreConsulta(TProcedimento::Classe(), 4, {{"CD_TABELA", data::Variant(tabela)}}, *g.proced);
    g.proced->SetIndexFieldNames("DE_PROCED");
    g.proced->First();
    g.paginas->SetActivePage(g.tsProced);
    return;
  }
  g.proced->Close();
  std::vector<web::GridColumn>& colunas = g.dbgFarma->Columns();
  colunas[2].FieldName = preco.campo;
  // With a factor of 1 this column would only repeat the price beside it, so it is hidden.
  colunas[3].Visible = fator != Decimal::FromInt(1);
  // Only a column known to RotuloCodigoArquivo is bound. CD_CADEST_TUSS is shown, while an
  // unlisted name leaves the column without a field.
  colunas[4].FieldName = RotuloCodigoArquivo(codigo) == "PROCEDIMENTO" ? "" : codigo;
  g.dbgFarma->ColumnsChanged();
  AbreConsulta(TCadest::Classe(), g.tipo_cadastro == 0 ? 20 : 21, {{"CD_UNIDADE", UnidadeEstoque()}},
               *g.farma);
  data::TClientDataSet& ds = *g.farma;
  // Every row is edited below, and with the controls disabled the grid does not follow each step.
  ds.DisableControls();
  for (ds.First(); !ds.Eof(); ds.Next()) {
    // A price kind without a column has no field to read, so VALOR_FATOR is set to null on every
    // row.
    const data::Variant valor = preco.campo.empty() ? data::Variant::Null() : ds.FieldByName(preco.campo).Value();
    ds.Edit();
    ds.FieldByName("VALOR_FATOR").SetValue(ValorComFator(valor, fator));
    ds.Post();
  }
  // The products are a read-only list: the computed column stays out of any change log.
  ds.MergeChangeLog();
  ds.SetIndexFieldNames("DISC1");
  ds.First();
  ds.EnableControls();
  g.paginas->SetActivePage(g.tsFarma);
}

void TfrmMedMat_Convenio::btnEditarClick() {
  if (!cdsConv.Active() || cdsConv.IsEmpty()) return;
  // An instance of its own for the one insurer; the register's tab shares its dataset.
  if (!CadastroLivre(dmOvlu().cdsConv)) return;
  auto f = std::make_unique<TfrmConvenios>();
  f->SetTag(cdsConv.FieldByName("CD_CONVENIO").AsInteger());
  f->ShowModal();
  // The register form is destroyed before the reload. The reload ignores the modal result, so a
  // cancelled edit also reads the insurer again.
  f.reset();
  CarregaConvenio();
}

// Goes back to the search state: the five lists are closed, so no data of the previous insurer
// stays behind, and the code is cleared, so a later load cannot pick it up again.
void TfrmMedMat_Convenio::btnOutroClick() {
  FechaListas({&cdsConv, &cdsMedProced, &cdsMatProced, &cdsMedFarma, &cdsMatFarma});
  pnConvenio->SetVisible(false);
  pnPesquisa->SetVisible(true);
  edConvenio->SetText("");
  edConvenio->SetFocus();
}

void TfrmMedMat_Convenio::ProcedDblClick(Grupo& g) {
  data::TClientDataSet& ds = *g.proced;
  if (!ds.Active() || ds.IsEmpty()) return;
  // An instance of its own for the one procedure; the register's tab shares its dataset.
  if (!CadastroLivre(dmOvlu().cdsProc)) return;
  auto f = std::make_unique<TfrmProcedimentos>();
  // A procedure is identified by table and code together, so both are handed over before the form
  // is shown.
  f->Tabela = ds.FieldByName("CD_TABELA").AsString();
  f->Codigo = ds.FieldByName("CD_PROCED").AsString();
  f->SetTag(kTagInsercaoRapida);
  f->ShowModal();
  f.reset();
  CarregaConvenio();
}

void TfrmMedMat_Convenio::FarmaDblClick(Grupo& g) {
  data::TClientDataSet& ds = *g.farma;
  if (!ds.Active() || ds.IsEmpty()) return;
  TfrmMedMat& f = frmMedMat();
  // tipo_cadastro is 0 for drugs and 1 for materials, and serves directly as the item index of
  // this combo.
  f.cbTipo->SetItemIndex(g.tipo_cadastro);
  f.edNome->SetText(ds.FieldByName("DISC1").AsString());
  f.Produto = ds.FieldByName("CADPRO").AsString();
  f.SetTag(kTagInsercaoRapida);
  f.ShowModal();
  // This form instance is not created here and outlives the call, so the tag and the product are
  // reset to keep them out of its next use.
  f.SetTag(0);
  f.Produto.clear();
  CarregaConvenio();
}

// Moves the list's cursor to a row whose field starts with the typed text, ignoring case: "dip"
// can stop at "DIPIRONA". With no match nothing is reported, and an exception from the lookup
// becomes a message, since this runs on each change of the box.
void TfrmMedMat_Convenio::Localiza(data::TClientDataSet& ds, const std::string& campo, web::Edit& edit) {
  const std::string texto = Trim(edit.Text());
  if (texto.empty() || !ds.Active()) return;
  try {
    ds.Locate(campo, data::Variant(texto), data::loCaseInsensitive | data::loPartialKey);
  } catch (const std::exception&) {
    MostraMensagem("Conteúdo inválido para pesquisa!", 2);
  }
}

}  // namespace orv
