/*
 * Lets the user build filter lines over the columns of the table named in Tabela. UniFormShow
 * reads those columns from the database's metadata into the column box, prefixed with a type
 * letter that the mask and operator checks later read back. Inserir Filtro turns the boxes into a
 * TCondicaoAvancada in condicoes_, and MostraLinhas copies that vector into cdsFiltros for the
 * grid. The vector is the real state and the dataset a picture of it, so Tabela must be set before
 * the form is shown and both must keep the same order.
 */
#include "patients/f_filtro_avancado.h"

#include <algorithm>

#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

TfrmFiltro_Avancado::TfrmFiltro_Avancado() : web::Form("frmFiltro_Avancado") {
  SetCaption(".: Filtros Avançados");
  SetWidth(720);
  SetHeight(460);

  auto* linha = Add<web::Panel>("pnFiltro", web::Panel::Direction::kRow);
  linha->Add<web::Label>("lblCondicao", "Condição");
  cbCondicao = linha->Add<web::ComboBox>("cbCondicao");
  cbCondicao->SetItems({"E", "OU"});
  cbCondicao->SetItemIndex(0);
  linha->Add<web::Label>("lblCampo", "Campo");
  cbCampo = linha->Add<web::ComboBox>("cbCampo");
  linha->Add<web::Label>("lblOperador", "Operador");
  cbOperador = linha->Add<web::ComboBox>("cbOperador");
  cbOperador->SetItems({"=", "<>", ">", "<", ">=", "<=", "Começando com", "Contendo", "Em branco"});
  cbOperador->SetItemIndex(0);
  linha->Add<web::Label>("lblValor", "Valor");
  edValor = linha->Add<web::Edit>("edValor");
  btnAdicionar = linha->Add<web::Button>("btnAdicionar", "Inserir Filtro");

  cdsFiltros.AddField("LINHA", data::FieldType::String, 400);
  cdsFiltros.CreateDataSet();
  lbFiltros = Add<web::DBGrid>("lbFiltros");
  lbFiltros->SetAlign(web::Align::Client);
  lbFiltros->SetReadOnly(true);
  lbFiltros->SetMultiSelect(true);
  lbFiltros->SetPaged(false);
  lbFiltros->AddColumn("LINHA", "Filtros");
  lbFiltros->SetDataSet(&cdsFiltros);

  auto* legenda = Add<web::Panel>("pnLegenda", web::Panel::Direction::kRow);
  legenda->Add<web::Label>("lblTipos", "Tipos de Campos:");
  legenda->Add<web::Label>("lblLegenda", "[C] Caracter, [N] Numérico, [$] Valores, [D] Data, [T] Hora");
  btnConfirmar = legenda->Add<web::Button>("btnConfirmar", "Confirmar");
  btnConfirmar->SetModalResult(web::mrOk);

  cbCampo->OnChange = [this] { cbCampoChange(); };
  cbOperador->OnChange = [this] { cbOperadorChange(); };
  btnAdicionar->OnClick = [this] { btnAdicionarClick(); };
  lbFiltros->OnKeyDown = [this](int key, bool, bool) { lbFiltrosKeyDown(key); };
  OnShow = [this] { UniFormShow(); };
}

// Unbinds the grid from cdsFiltros before either of them is destroyed.
TfrmFiltro_Avancado::~TfrmFiltro_Avancado() { lbFiltros->SetDataSet(nullptr); }

// The texts are joined without a separator, so any spacing between lines has to come from Texto()
// itself.
std::string TfrmFiltro_Avancado::TextoLinhas() const {
  std::string s;
  for (const TCondicaoAvancada& c : condicoes_) s += c.Texto();
  return s;
}

void TfrmFiltro_Avancado::UniFormShow() {
  // The columns of the table with the type of their domain, by name; kinds not offered are left out.
  Tdm& d = dm();
  std::vector<std::string> itens;
  d.AbreLeitor(d.cdsGet_Data,
               "SELECT RF.RDB$FIELD_NAME AS CAMPO, F.RDB$FIELD_TYPE AS TIPO FROM RDB$RELATION_FIELDS RF "
               "JOIN RDB$FIELDS F ON F.RDB$FIELD_NAME = RF.RDB$FIELD_SOURCE "
               "WHERE RF.RDB$RELATION_NAME = :TABELA ORDER BY RF.RDB$FIELD_NAME",
               {{"TABELA", Tabela}});
  // The reader belongs to the session's data module and is used by other queries, so it is closed
  // on the error path as well as on the normal one.
  try {
    for (d.cdsGet_Data.First(); !d.cdsGet_Data.Eof(); d.cdsGet_Data.Next()) {
      const char tipo = TipoCampoAvancado(d.cdsGet_Data.FieldByName("TIPO").AsInteger());
      // Builds items such as "[C]-NOME". Firebird pads the metadata names with blanks, hence the
      // TrimRight.
      if (tipo != 0)
        itens.push_back(std::string("[") + tipo + "]-" + TrimRight(d.cdsGet_Data.FieldByName("CAMPO").AsString()));
    }
  } catch (...) {
    Tdm::FechaLeitor(d.cdsGet_Data);
    throw;
  }
  Tdm::FechaLeitor(d.cdsGet_Data);
  cbCampo->SetItems(std::move(itens));
  cbCampo->SetItemIndex(cbCampo->Items().empty() ? -1 : 0);
  cbCampoChange();
}

// Reads the letter back from the item text: "[D]-DTOBITO" gives 'D'. With no column chosen the
// text is too short and the result is 0.
char TfrmFiltro_Avancado::TipoEscolhido() const {
  const std::string& t = cbCampo->Text();
  return t.size() > 2 && t[0] == '[' ? t[1] : 0;
}

void TfrmFiltro_Avancado::cbCampoChange() {
  const char tipo = TipoEscolhido();
  edValor->SetMask(tipo == 'D' || tipo == 'T' ? "99/99/9999" : "");
}

// The two text operators need a [C] column; for another type the choice falls back to item 0, "=".
void TfrmFiltro_Avancado::cbOperadorChange() {
  const std::string& op = cbOperador->Text();
  if ((op == "Começando com" || op == "Contendo") && TipoEscolhido() != 'C') {
    MostraMensagem("Operador inválido para o tipo de campo !!!", 2);
    cbOperador->SetItemIndex(0);
  }
}

void TfrmFiltro_Avancado::btnAdicionarClick() {
  std::string erro;
  // The first argument tells the builder whether this is the opening line. A refused line leaves
  // the list as it was.
  auto linha = MontaCondicaoAvancada(condicoes_.empty(), cbCondicao->Text(), cbCampo->Text(), cbOperador->Text(),
                                     edValor->Text(), erro);
  if (!linha) {
    MostraMensagem(erro, 2);
    return;
  }
  condicoes_.push_back(std::move(*linha));
  MostraLinhas();
}

void TfrmFiltro_Avancado::lbFiltrosKeyDown(int key) {
  if (key != web::kKeyDelete || cdsFiltros.IsEmpty()) return;
  std::vector<int> linhas;
  for (const data::TBookmark& b : lbFiltros->SelectedRows()) {
    if (!cdsFiltros.BookmarkValid(b)) continue;
    cdsFiltros.GotoBookmark(b);
    // RecNo counts from 1 and condicoes_ from 0; the match holds because MostraLinhas appends in
    // vector order.
    linhas.push_back(cdsFiltros.RecNo() - 1);
  }
  // From the last to the first, so that the positions still hold.
  std::sort(linhas.begin(), linhas.end());
  // A position listed twice would erase its neighbour too: for 1, 1, 3 the second erase at 1 would
  // hit the line that moved up.
  linhas.erase(std::unique(linhas.begin(), linhas.end()), linhas.end());
  for (auto i = linhas.rbegin(); i != linhas.rend(); ++i)
    if (*i >= 0 && *i < static_cast<int>(condicoes_.size())) condicoes_.erase(condicoes_.begin() + *i);
  // The rows are about to be rebuilt, so the old bookmarks are dropped first.
  lbFiltros->ClearSelection();
  MostraLinhas();
}

void TfrmFiltro_Avancado::MostraLinhas() {
  cdsFiltros.EmptyDataSet();
  for (const TCondicaoAvancada& c : condicoes_) cdsFiltros.AppendRecord({c.Texto()});
  cdsFiltros.First();
}

TfrmFiltro_Avancado& frmFiltro_Avancado() { return web::Session::Current().Single<TfrmFiltro_Avancado>(); }

}  // namespace orv
