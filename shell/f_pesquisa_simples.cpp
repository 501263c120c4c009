/*
 * Searches a table by text typed against its name column and leaves the chosen row current in
 * cdsPesquisa. The caller sets the v fields first; UniFormShow turns them into grid columns and
 * clears the last search, btnPesquisaClick runs the statement MontaSQL builds, and UniFormClose
 * stores the search mode per user and table. vCampo_Nome changes on the way: it may come in as a
 * comma list and is cut to its first column, while vCampos_Mostrar keeps the list for the SELECT.
 * A caller wanting extra columns must therefore set vCampo_Nome again before each showing.
 */
#include "shell/f_pesquisa_simples.h"

#include "platform/base/charset.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "shell/u_funcoes.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_registro_formularios.h"
#include "shell/u_sessao.h"

namespace orv {

namespace {

constexpr size_t kTamanhoTela = 30;  // USUARIO_PREFERENCIA.TELA
constexpr const char* kParametro = "PESQUISA";


}  // namespace

// Loading and saving both take their key from here, so a long name is cut alike on both sides.
// "PESQ_" uses 5 of the 30 places: plain ASCII table names that agree in their first 25 characters
// share one preference.
std::string TelaPesquisa(const std::string& Tabela) { return Utf8Left("PESQ_" + Tabela, kTamanhoTela); }

// Grid columns and sort order go by the result's field names, which carry no alias: "C.NOME" gives
// "NOME".
std::string ParteAposPonto(const std::string& Texto) {
  size_t ponto = Texto.find('.');
  return ponto == std::string::npos ? Texto : Texto.substr(ponto + 1);
}

TfrmPesquisa_Simples::TfrmPesquisa_Simples() : Form("frmPesquisa_Simples") {
  SetWidth(584);
  SetHeight(491);
  auto* topo = Add<web::Panel>("pnTopo", web::Panel::Direction::kRow);
  topo->Add<web::Label>("lblDescricao", "Descrição:");
  edConteudo = topo->Add<web::Edit>("edConteudo");
  btnPesquisa = topo->Add<web::Button>("btnPesquisa", "Pesquisa");
  btnPesquisa->SetWaitText("Carregando...");
  cmbOpcao = topo->Add<web::ComboBox>("cmbOpcao");
  cmbOpcao->SetItems({"Começando com", "Contendo"});
  cmbOpcao->SetItemIndex(0);
  dbgLista = Add<web::DBGrid>("dbgLista");
  dbgLista->SetAlign(web::Align::Client);
  dbgLista->SetReadOnly(true);
  dbgLista->SetPaged(false);
  dbgLista->SetPageSize(13);
  dbgLista->SetDataSet(&cdsPesquisa);
  auto* rodape = Add<web::Panel>("pnRodape", web::Panel::Direction::kRow);
  pnRecNo = rodape->Add<web::Label>("pnRecNo", "0/0");
  btnNovo = rodape->Add<web::Button>("btnNovo", "Novo");
  btnOk = rodape->Add<web::Button>("btnOk", "Ok");
  btnOk->SetModalResult(web::mrOk);
  btnCancelar = rodape->Add<web::Button>("btnCancelar", "Cancelar");
  btnCancelar->SetModalResult(web::mrCancel);
  btnCancelar->AddCls("orv-cancel");  // Esc presses it

  btnPesquisa->OnClick = [this] { btnPesquisaClick(); };
  edConteudo->OnEnterKey = [this] { btnPesquisaClick(); };
  btnNovo->OnClick = [this] { btnNovoClick(); };
  dbgLista->OnEnterKey = [this] { Confirma(); };
  dbgLista->OnDblClick = [this] { Confirma(); };
  dbgLista->OnEscapeKey = [this] { SetModalResult(web::mrCancel); };
  cdsPesquisa.AfterScroll = [this](data::TClientDataSet& ds) { MostraPosicao(ds, *pnRecNo); };
  cdsPesquisa.AfterOpen = [this](data::TClientDataSet& ds) { MostraPosicao(ds, *pnRecNo); };
  OnShow = [this] { UniFormShow(); };
  OnClose = [this](web::CloseAction&) { UniFormClose(); };
}

void TfrmPesquisa_Simples::Confirma() {
  // Enter in the grid can come before the first search, so the data set must be open before its
  // rows are asked about.
  if (btnOk->Enabled() && cdsPesquisa.Active() && !cdsPesquisa.IsEmpty()) SetModalResult(web::mrOk);
}

void TfrmPesquisa_Simples::UniFormShow() {
  Tdm& d = dm();
  SetCaption(".: Pesquisando " + vDescricao);
  d.CarregaPreferencias(StrToIntSeguro(UniMainModule().US_CODIGO), TelaPesquisa(vTabela));
  // A stored value other than 1 falls back to 0, which keeps the index within the two items.
  cmbOpcao->SetItemIndex(StrToIntSeguro(d.GetPreferencia("OPCAO", "0")) == 1 ? 1 : 0);
  d.FechaPreferencias();
  // "Novo" follows the register's menu right.
  btnNovo->SetVisible(static_cast<bool>(vClasse_Novo) && AcaoPermitida(vClasse_Novo.Acao));
  edConteudo->SetText("");
  cdsPesquisa.Close();
  // The list of another table keeps no order of the last one's columns.
  cdsPesquisa.SetIndexFieldNames("");
  btnOk->SetEnabled(false);
  pnRecNo->SetCaption("0/0");

  // Code first, then the name column and any extra columns of the list.
  const std::vector<std::string> partes = SeparaLista(vCampo_Nome);
  auto& colunas = dbgLista->Columns();
  colunas.clear();
  dbgLista->AddColumn(ParteAposPonto(vCampo_Codigo), "Código", 76);
  // The list is saved before the next line overwrites it. "C.NOME,C.CIDADE" stays whole here for
  // the SELECT, while vCampo_Nome becomes "NOME".
  vCampos_Mostrar = vCampo_Nome;
  vCampo_Nome = ParteAposPonto(partes.front());
  dbgLista->AddColumn(vCampo_Nome, "Descrição", 398);
  for (size_t i = 1; i < partes.size(); ++i) dbgLista->AddColumn(ParteAposPonto(partes[i]), "", 0);

  // Tag 99 lists the table at once; otherwise the grid stays empty until the user searches.
  if (Tag() == 99) {
    d.cdsGet_Data.CommandText = "SELECT " + vCampo_Codigo + ", " + vCampos_Mostrar + " FROM " + vTabela;
    d.cdsGet_Data.Params.clear();
    d.OpenSetDataTo(d.cdsGet_Data, cdsPesquisa);
    // The list sorts by its name column, never by the whole comma list.
    cdsPesquisa.SetIndexFieldNames(vCampo_Nome);
    cdsPesquisa.First();
    btnOk->SetEnabled(!cdsPesquisa.IsEmpty());
    dbgLista->SetFocus();
  } else {
    edConteudo->SetFocus();
  }
}

std::string TfrmPesquisa_Simples::MontaSQL(std::string& padrao) const {
  std::string sql = "SELECT " + vCampo_Codigo + ", " + vCampos_Mostrar + " FROM " + vTabela;
  bool tem_condicao = false;
  if (UpperAscii(vFiltro).find("WHERE") != std::string::npos) {
    // The filter brings its own WHERE and is joined straight to the table name, so it must start
    // with a blank.
    sql += vFiltro;
    tem_condicao = true;
  } else if (!vFiltro.empty()) {
    // The parentheses keep a filter such as "A = 1 OR B = 2" together when the name condition is
    // added with AND.
    sql += " WHERE (" + vFiltro + ") ";
    tem_condicao = true;
  }
  padrao.clear();
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  if (!texto.empty()) {
    sql += tem_condicao ? " AND " : " WHERE ";
    sql += " UPPER(" + vCampo_Nome + ") LIKE :" + kParametro;
    // "ana" becomes "%ANA%" for the second mode and "ANA%" for the first. With no text padrao
    // stays empty, which tells btnPesquisaClick that the statement has no parameter.
    padrao = cmbOpcao->ItemIndex() == 1 ? "%" + texto + "%" : texto + "%";
  }
  return sql;
}

void TfrmPesquisa_Simples::btnPesquisaClick() {
  Tdm& d = dm();
  std::string padrao;
  d.cdsGet_Data.CommandText = MontaSQL(padrao);
  d.cdsGet_Data.Params.clear();
  if (!padrao.empty()) d.cdsGet_Data.Params.push_back({kParametro, data::Variant(padrao)});
  d.OpenSetDataTo(d.cdsGet_Data, cdsPesquisa);
  // cdsGet_Data is shared by other queries, so the pattern is not left behind in it.
  d.cdsGet_Data.Params.clear();
  cdsPesquisa.SetIndexFieldNames(vCampo_Nome);
  cdsPesquisa.First();
  btnOk->SetEnabled(!cdsPesquisa.IsEmpty());
  MostraPosicao(cdsPesquisa, *pnRecNo);
  dbgLista->SetFocus();
}

void TfrmPesquisa_Simples::btnNovoClick() {
  if (!vClasse_Novo || !AcaoPermitida(vClasse_Novo.Acao)) return;
  // The register's tab is named after its form: the class name without its first letter.
  const std::string aba = "UniTabSheet" + vClasse_Novo.Nome.substr(vClasse_Novo.Nome.empty() ? 0 : 1);
  web::Form* principal = GetSession().MainForm();
  if (principal && principal->FindComponent(aba)) {
    MostraMensagem("Este cadastro já está aberto. Feche-o e tente novamente!", 2);
    return;
  }
  std::unique_ptr<web::Form> cadastro = vClasse_Novo.Cria();
  if (!cadastro) return;
  cadastro->SetTag(10);
  cadastro->ShowModal();
  cadastro.reset();
  // Searches again with the text still in the box, so the new record shows only if it matches.
  btnPesquisaClick();
}

void TfrmPesquisa_Simples::UniFormClose() {
  Tdm& d = dm();
  const int usuario = StrToIntSeguro(UniMainModule().US_CODIGO);
  const std::string tela = TelaPesquisa(vTabela);
  // UniFormShow closed the preferences after reading them, so they are loaded again before one is
  // changed.
  d.CarregaPreferencias(usuario, tela);
  d.SetPreferencia("OPCAO", std::to_string(std::max(0, cmbOpcao->ItemIndex())), usuario, tela);
  d.GravaPreferencias();
}

TfrmPesquisa_Simples& frmPesquisa_Simples() { return web::Session::Current().Single<TfrmPesquisa_Simples>(); }

}  // namespace orv
