/*
 * Builds a product search dialog on top of TfrmPesquisa and turns its widgets into one SQL text
 * with bound parameters. The constructor describes the fields and grid and wires the events,
 * AoMostrar restores the stored unit choice and applies the caller's product type, and Pesquisa
 * gathers conditions in a list that Onde joins to the base query. The unit checkbox is a
 * preference per user under the key PRODUTO_PESQUISA, read on showing and written on closing.
 * Callers set vTipoProduto and vSomenteAtivos before showing the form.
 */
#include "insurer/f_pesq_produto_generica.h"

#include "model/u_classe_cadest.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_funcoes.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

constexpr const char* kTelaPesqProdutoGenerica = "PRODUTO_PESQUISA";
// The values are positions in the `campos` list given to the base constructor, so both must keep
// the same order.
enum CampoPesqProdutoGenerica { kNome, kApresentacao, kId, kLista, kBarras, kDetalhado };
constexpr int kBranco = 0xFFFFFF, kMarinho = 0x800000;  // BGR, as the grid takes them

}  // namespace

TfrmPesq_Produto_Generica& frmPesq_Produto_Generica() {
  return web::Session::Current().Single<TfrmPesq_Produto_Generica>();
}

TfrmPesq_Produto_Generica::TfrmPesq_Produto_Generica()
    : TfrmPesquisa({.nome = "frmPesq_Produto_Generica",
                    .caption = "Localizando Produtos/Medicamentos",
                    .tela = kTelaPesqProdutoGenerica,
                    .campos = {"Nome", "Apresentação", "ID", "Lista", "Barras", "Detalhado"},
                    .colunas = {{"CADPRO", "Código"},
                                {"DISC1", "Descrição"},
                                {"UNID1", "Unidade"},
                                {"QUAN3", "Estoque"},
                                {"VAUNVEN", "$ Unitário"},
                                {"VALOR_UNT", "$ Brasíndice"},
                                {"LABORATORIO", "Laboratório"},
                                {"ID", "ID"}}}) {
  cmbTipo = pnAdicional->Add<web::ComboBox>("cmbTipo");
  cmbTipo->SetFieldLabel("Tipo de Produto");
  cmbTipo->SetItems({"Todos", "Medicamentos", "Materiais", "Outros"});
  cmbTipo->SetItemIndex(0);
  chUNIDADE = pnAdicional->Add<web::CheckBox>("chUNIDADE", "Mostrar somente produtos da Unidade Atual");
  cmbOpcao->SetFieldLabel("Opções");
  dbgLista->SetPageSize(12);
  for (const char* preco : {"VAUNVEN", "VALOR_UNT"}) dbgLista->FindColumn(preco)->Alignment = data::TAlignment::Right;

  cmbOpcao->OnChange = [this] { FiltroMudou(); };
  cmbCampo->OnChange = [this] { FiltroMudou(); };
  // A prepared product is painted white on navy. If the flag cannot be read, the catch keeps one
  // row's failure from stopping the grid.
  dbgLista->OnRowColor = [](data::TClientDataSet& lista, int& fundo, int& fonte) {
    try {
      if (lista.FieldByName("FLG_MANIPULADO").AsString() != "T") return;
      fundo = kMarinho;
      fonte = kBranco;
    } catch (...) {
      // The default colours stay.
    }
  };
  // The preferences are loaded for the same user and screen before one of them is changed, and
  // GravaPreferencias then writes them.
  OnClose = [this](web::CloseAction&) {
    UniFormClose();
    Tdm& d = dm();
    const int usuario = UniMainModule().CodigoUsuario;
    d.CarregaPreferencias(usuario, kTelaPesqProdutoGenerica);
    d.SetPreferencia("ESTOQUE_UNIDADE", chUNIDADE->Checked() ? "TRUE" : "FALSE", usuario, kTelaPesqProdutoGenerica);
    d.GravaPreferencias();
  };
}

void TfrmPesq_Produto_Generica::AoMostrar() {
  Tdm& d = dm();
  d.CarregaPreferencias(UniMainModule().CodigoUsuario, kTelaPesqProdutoGenerica);
  chUNIDADE->SetChecked(d.GetPreferencia("ESTOQUE_UNIDADE", "TRUE") == "TRUE");
  d.FechaPreferencias();
  // From here FiltroMudou may move the focus; while Tag is still 0, a combo change just clears the
  // edit.
  SetTag(1);
  if (vTipoProduto == "P") cmbTipo->SetItemIndex(1);
  if (vTipoProduto == "M") cmbTipo->SetItemIndex(2);
  edConteudo->SetFocus();
}

void TfrmPesq_Produto_Generica::FiltroMudou() {
  edConteudo->SetText("");
  edConteudo->SetMask("");
  if (Tag() != 0) edConteudo->SetFocus();
}

// Each condition using :CONTEUDO goes with one parameter of that name, so both are added under the
// same test on `texto`.
void TfrmPesq_Produto_Generica::Pesquisa() {
  const int campo = cmbCampo->ItemIndex();
  std::string texto = UpperCase(Trim(edConteudo->Text()));
  std::vector<std::string> condicoes;
  std::vector<data::TParam> params;
  // "AB-12" searches for 12 and the box shows 12. "abc" leaves no digits, so the false condition
  // gives an empty list instead of the whole catalogue.
  if (campo == kId) {
    const std::string digitos = ApenasNumeros(texto);
    // A text without digits names no identifier.
    if (digitos.empty() && !texto.empty()) condicoes.push_back("(1 = 0)");
    texto = digitos;
    edConteudo->SetText(digitos);
  }
  if (!texto.empty()) {
    switch (campo) {
      case kId:
        condicoes.push_back("(C.ID = :CONTEUDO)");
        break;
      case kBarras:
        condicoes.push_back(
            "EXISTS (SELECT 1 FROM CADEST_CODBAR CB WHERE CB.CADPRO = C.CADPRO AND CB.CODIGO_BARRA = :CONTEUDO)");
        break;
      default: {
        // Both sides are upper case, so the match ignores case. A `campo` not named here falls
        // back to C.DISC1.
        const char* coluna = campo == kApresentacao ? "UPPER(C.APDOS)"
                             : campo == kLista      ? "UPPER(P.DE_PSICO)"
                             : campo == kDetalhado  ? "UPPER(C.DISCR1)"
                                                    : "UPPER(C.DISC1)";
        condicoes.push_back(Semelhante(coluna));
        texto = Padrao(texto);
      }
    }
    params.push_back({"CONTEUDO", data::Variant(texto)});
  }
  static const char* const kTipos[] = {nullptr, "(C.TIPOPRO = 'P')", "(C.TIPOPRO = 'M')", "(C.TIPOPRO = 'O')"};
  const int tipo = cmbTipo->ItemIndex();
  if (tipo > 0 && tipo < 4) condicoes.push_back(kTipos[tipo]);
  if (vSomenteAtivos == "T") condicoes.push_back("(C.FLG_ATIVO = 'T')");
  Tdm& d = dm();
  // With no open unit dataset the parameter is still bound, as null.
  const data::TField* unidade = d.cdsUA.Active() ? d.cdsUA.FindField("CD_UNIDADE") : nullptr;
  params.push_back({"CD_UNIDADE", unidade ? unidade->Value() : data::Variant::Null()});
  AbreLista(TCadest::Classe().Get_SQL(kSGBD, chUNIDADE->Checked() ? 19 : 9) + Onde(condicoes), std::move(params),
            "DISC1");
}

}  // namespace orv
