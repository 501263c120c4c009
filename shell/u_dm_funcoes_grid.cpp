/*
 * Gives one grid a context menu that searches, sums, prints and keeps its column layout.
 * CarregaDBGrid must run first, with DBGrid, FRMGrid and Tela_Grid already set: it creates the
 * layout snapshot and the settings object that saving and restoring use. Opening the menu installs
 * a handler that sends the module's captions to ExecutaItemPopup and other captions to the form's
 * own handler. The callbacks hold a weak pointer to vivo_, which expires with the module, so they
 * do not call into it after its destruction.
 */
#include "shell/u_dm_funcoes_grid.h"

#include <algorithm>

#include "platform/base/collate.h"
#include "platform/base/decimal.h"
#include "platform/base/display_format.h"
#include "platform/base/text.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"
#include "platform/web/menus.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_grid_colunas.h"
#include "shell/u_imprime_grid.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {

namespace {

bool EhTextoOuInteiro(data::FieldType t) { return t == data::FieldType::String || data::IsIntegerType(t); }

// The menu's handler while a grid module last opened it; the entries it does not know go to the
// handler the menu had before (the form's own).
struct ManipuladorPopup {
  // Guards `modulo`, a bare pointer that may be used only while this has not expired.
  std::weak_ptr<int> vivo;
  TdmFuncoesGrid* modulo;
  std::function<void(web::MenuItem&)> anterior;
  void operator()(web::MenuItem& item) const {
    std::string caption = item.Caption();
    caption.erase(std::remove(caption.begin(), caption.end(), '&'), caption.end());
    const bool nosso = std::find_if(std::begin(kItensPopupGrid), std::end(kItensPopupGrid), [&](const char* c) {
                         return caption == c && caption != "-";
                       }) != std::end(kItensPopupGrid);
    // Once the module is gone, its own captions also fall through to the earlier handler, if there
    // is one.
    if (nosso && !vivo.expired()) {
      modulo->ExecutaItemPopup(caption);
    } else if (anterior) {
      anterior(item);
    }
  }
};

}  // namespace

int LocalizaPadrao(data::TClientDataSet& ds, const std::string& campo, const std::string& padrao, int depois_de,
                   bool case_insensitive) {
  if (!ds.Active()) return 0;
  data::TField& f = ds.FieldByName(campo);
  const int total = ds.RecordCount();
  int achado = 0;
  // Record numbers start at 1: a search after 0 begins at record 1, one after 4 at record 5. It
  // ends at the last record without wrapping round.
  for (int r = std::max(0, depois_de) + 1; r <= total && !achado; ++r) {
    ds.PeekRecord(r, [&] {
      const data::Variant v = f.Value();
      // A null never matches, not even the pattern "%".
      if (!v.IsNull() && MatchLike(v.AsString(), padrao, case_insensitive)) achado = r;
    });
  }
  return achado;
}

std::optional<std::string> SomaColuna(data::TClientDataSet& ds, const std::string& campo) {
  data::TField& f = ds.FieldByName(campo);
  const bool inteiro = data::IsIntegerType(f.DataType);
  if (!inteiro && f.DataType != data::FieldType::Decimal && f.DataType != data::FieldType::Float) return std::nullopt;
  // A closed dataset gives a null sum, which is written as zero in the format of the field's type.
  const data::Variant soma = ds.Active() ? ds.SumOf(campo) : data::Variant::Null();
  const std::string prefixo = "A soma da coluna é: ";
  if (inteiro) return prefixo + std::to_string(soma.IsNull() ? 0 : soma.AsInt64());
  if (f.DataType == data::FieldType::Decimal) return prefixo + FormatFloat("#,0.00", soma.IsNull() ? Decimal() : soma.AsDecimal());
  return prefixo + FormatFloat("#,0.00", soma.IsNull() ? 0.0 : soma.AsDouble());
}

TdmFuncoesGrid::TdmFuncoesGrid(Tdm& dm) : dm_(dm) {}

TdmFuncoesGrid::~TdmFuncoesGrid() = default;

void TdmFuncoesGrid::CarregaDBGrid() {
  // The context menu first: a stored layout that cannot be read still leaves the entries.
  if (!DBGrid->ContextMenu()) DBGrid->SetContextMenu(FRMGrid->Add<web::PopupMenu>("pm" + DBGrid->Name()));
  // The grid may outlive this module, so `this` is touched only after the weak pointer has been
  // checked.
  DBGrid->OnContextPopup = [this, vivo = std::weak_ptr<int>(vivo_)](int x, int y) {
    if (!vivo.expired() && DBGrid->ContextMenu()) AbrePopupDBGrid(*DBGrid->ContextMenu(), x, y);
  };
  // The snapshot must precede the stored layout below; taken later, it would hold the user's
  // columns and restoring would change nothing.
  stmColunasGridAnterior = ColunasParaStream(*DBGrid);
  ZAVGrid = std::make_unique<TConfigGrid>(dm_.Conexao);
  ZAVGrid->SetUsuario(StrToIntSeguro(dm_.UniMainModule.US_CODIGO));
  ZAVGrid->SetTela(Tela_Grid);
  ZAVGrid->SetComponente(DBGrid->Name());
  if (auto guardado = ZAVGrid->GetColunasPersonalizadas()) AplicaColunasStream(*DBGrid, *guardado);
}

void TdmFuncoesGrid::SalvarColunasDBGRID() {
  auto colunas = ColunasParaStream(*DBGrid);
  ZAVGrid->SetColunasPersonalizadas(colunas.get());
}

void TdmFuncoesGrid::RestaurarColunasDBGRID() {
  if (!ZAVGrid->GetTemColunasPersonalizadas()) return;
  AplicaColunasStream(*DBGrid, *stmColunasGridAnterior);
  HabilitaOrdenacao(*DBGrid);
  ZAVGrid->SetColunasPersonalizadas(nullptr);
}

void TdmFuncoesGrid::AbrePopupDBGrid(web::PopupMenu& menu, int X, int Y) {
  const auto& itens = menu.Items().Items();
  // "Localizar" serves as the mark that the entries were added by an earlier opening.
  const bool tem = std::any_of(itens.begin(), itens.end(), [](const auto& i) { return i->Caption() == "Localizar"; });
  if (!tem) {
    // A menu with two or more entries of its own gets a separator first; one with a single entry
    // or none does not.
    if (itens.size() > 1) menu.Add("-");
    for (const char* caption : kItensPopupGrid) AddToPopupMenu(menu, caption);
    menu.ItemsChanged();
  }
  std::function<void(web::MenuItem&)> anterior = menu.OnItemClick;
  // Takes the form's handler out of the wrapper left by an earlier opening. Without this every
  // opening would wrap the last one, and the chain would keep growing.
  if (const auto* nosso = anterior.target<ManipuladorPopup>()) anterior = nosso->anterior;
  menu.OnItemClick = ManipuladorPopup{vivo_, this, anterior};
  menu.Popup(X, Y);
}

void TdmFuncoesGrid::AddToPopupMenu(web::PopupMenu& menu, const std::string& caption) { menu.Add(caption); }

void TdmFuncoesGrid::ExecutaItemPopup(const std::string& caption) {
  if (caption == "Localizar") {
    Localizar();
  } else if (caption == "Localizar Próximo") {
    LocalizarProximo();
  } else if (caption == "Somar") {
    Somar();
  } else if (caption == "Salvar Grid") {
    SalvarColunasDBGRID();
  } else if (caption == "Restaurar Grid") {
    RestaurarColunasDBGRID();
  } else if (caption == "Imprimir") {
    Imprimir();
  }
}

data::TField* TdmFuncoesGrid::CampoAtual() const {
  data::TClientDataSet* ds = DBGrid->DataSet();
  if (!ds || !ds->Active()) return nullptr;
  return ds->FindField(DBGrid->CurrentField());
}

void TdmFuncoesGrid::Localizar() {
  data::TField* f = CampoAtual();
  if (!f || !EhTextoOuInteiro(f->DataType)) return;
  const web::GridColumn* coluna = DBGrid->FindColumn(f->FieldName);
  std::string resposta = Trim(InputMemo("Localizar", (coluna ? coluna->Title : f->DisplayName()) + ":"));
  if (resposta.empty()) return;
  data::TClientDataSet& ds = f->DataSet();
  // A leading "%" asks for a pattern search: "%ana" becomes "%ana%" and finds the text anywhere in
  // the field. Other answers, even "a%b", go to Locate as the start of the value and leave the
  // remembered pattern untouched.
  if (resposta[0] == '%') {
    if (resposta.back() != '%') resposta += '%';
    _UltimoFiltro = resposta;
    _CampoUltimoFiltro = f->FieldName;
    // No match leaves the cursor where it was.
    if (int r = LocalizaPadrao(ds, f->FieldName, resposta, 0, ds.FilterOptions() & data::foCaseInsensitive))
      ds.SetRecNo(r);
  } else {
    ds.Locate(f->FieldName, data::Variant(resposta), data::loPartialKey);
  }
}

void TdmFuncoesGrid::LocalizarProximo() {
  data::TField* f = CampoAtual();
  // The current column only has to be text or integer; the search itself runs on the column
  // remembered from the last "%" search.
  if (!f || !EhTextoOuInteiro(f->DataType) || IsBlank(_UltimoFiltro)) return;
  data::TClientDataSet& ds = f->DataSet();
  // The grid may by now show a dataset that lacks the remembered field.
  if (ds.FindField(_CampoUltimoFiltro) == nullptr) return;
  // After the last match the cursor stays on it.
  if (int r = LocalizaPadrao(ds, _CampoUltimoFiltro, _UltimoFiltro, ds.RecNo(),
                             ds.FilterOptions() & data::foCaseInsensitive))
    ds.SetRecNo(r);
}

void TdmFuncoesGrid::Somar() {
  data::TField* f = CampoAtual();
  if (!f) return;
  // A column that cannot be summed gives no text, so no message appears.
  if (std::optional<std::string> texto = SomaColuna(f->DataSet(), f->FieldName)) MostraMensagem(*texto, 2);
}

void TdmFuncoesGrid::Imprimir() {
  data::TClientDataSet* ds = DBGrid->DataSet();
  if (!ds || !ds->Active() || ds->IsEmpty()) {
    MostraMensagem("Nada a imprimir.", 2);
    return;
  }
  const std::string titulo = FRMGrid->Name() + DBGrid->Name();
  std::unique_ptr<TRelatorioGrid> rel = ImprimeGrid(*ds, DBGrid, titulo, 8, "", NomeMunicipio());
  if (!rel) return;
  const auto& registro = SessaoAtual().formularios;
  // With no print handler registered the report is dropped without a message.
  if (!registro || !registro->Impressao()) return;
  // The report reads the rows through the dataset; the user's record stays the current one.
  data::TBookmark posicao = ds->GetBookmark();
  // Controls stay off while the report moves through the rows, so the grid does not follow the
  // cursor.
  ds->DisableControls();
  try {
    registro->Impressao()(titulo, rel->Relatorio);
  } catch (...) {
    // The same restoring as after a normal end: without it a failed print would leave the controls
    // disabled. The position goes back first, and only if its record still exists.
    if (ds->BookmarkValid(posicao)) ds->GotoBookmark(posicao);
    ds->EnableControls();
    throw;
  }
  if (ds->BookmarkValid(posicao)) ds->GotoBookmark(posicao);
  ds->EnableControls();
}

std::string TdmFuncoesGrid::NomeMunicipio() {
  // Closing first keeps an earlier copy from answering when the main module's dataset is no longer
  // open.
  cdsCliente.Close();
  if (dm_.cdsCliente.Active()) cdsCliente.SetData(dm_.cdsCliente.Data());
  if (!cdsCliente.Active() || cdsCliente.IsEmpty()) return {};
  data::TField* f = cdsCliente.FindField("MUNICIPIO");
  return f ? f->AsString() : std::string();
}

}  // namespace orv
