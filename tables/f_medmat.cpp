/*
 * Edits the stock products used as drugs and materials, without inserting any. In normal use the
 * form opens on the search page, where cbTipo picks the base query and edNome narrows it. When a
 * caller sets the quick-insertion tag, UniFormShow runs the search itself, finds the product and
 * goes straight to editing, and saving or cancelling then takes a different way out. The open
 * record, dmOvlu().cdsCadEst, is shared with the data module and is closed with the form.
 */
#include "tables/f_medmat.h"

#include "billing/u_dm_ovlu.h"
#include "model/u_classe_cadest.h"
#include "platform/base/text.h"
#include "platform/web/data_field.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_funcoes_dataset.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/f_pesq_brasindice.h"
#include "tables/u_lista_impressa.h"

namespace orv {
TfrmMedMat& frmMedMat() { return web::Session::Current().Single<TfrmMedMat>(); }

TfrmMedMat::TfrmMedMat()
    : TfrmCadastro({.nome = "frmMedMat",
                    .caption = ".: Cadastro de Medicamentos e Materiais",
                    .classe = &TCadest::Classe(),
                    .chave = "CADPRO",
                    .descricao = "DISC1",
                    .titulo_detalhes = "Detalhes do Medicamento e Material",
                    .colunas = {{"CADPRO", "Código"}, {"DISC1", "Descrição"}}},
                   dmOvlu().cdsCadEst) {
  btnIncluir->SetVisible(false);
  cbTipo = pnPesquisa->Add<web::ComboBox>("cbTipo");
  cbTipo->SetFieldLabel("Tipo");
  cbTipo->SetTag(3);
  cbTipo->SetItems({"Medicamento", "Material"});
  // The order of the items matters: MontaPesquisa uses query 21 for index 1 (Material) and query
  // 20 for anything else.
  cbTipo->SetItemIndex(0);
  edNome = EditPesquisa("edNome", "Descrição (Contendo)", true);

  data::TClientDataSet& cds = Registro();
  // Builds an edit bound to the column of the same name, so "DISC1" becomes the control dbeDISC1.
  // Read-only edits also get the tag 1.
  auto campo = [&cds](web::Container* pai, const std::string& nome, const std::string& rotulo, bool leitura) {
    auto* ed = pai->Add<web::DBEdit>("dbe" + nome);
    if (!rotulo.empty()) ed->SetFieldLabel(rotulo);
    ed->SetField(web::DataField(cds, nome));
    if (leitura) {
      ed->SetTag(1);
      ed->SetReadOnly(true);
    }
    return ed;
  };
  auto* pnCodigo = pnDetalhes->Add<web::Panel>("pnCodigo", web::Panel::Direction::kRow);
  dbeCADPRO = campo(pnCodigo, "CADPRO", "Código", true);
  campo(pnCodigo, "NOME_GRUPO", "", true);
  campo(pnCodigo, "SUBGRUPO_NOME", "", true);
  dbeDISC1 = campo(pnDetalhes, "DISC1", "Descrição", false);
  dbeDISC1->AddCls("orv-upper");
  auto* pnBrasindice = pnDetalhes->Add<web::Panel>("pnBrasindice", web::Panel::Direction::kRow);
  dbeBRASINDICE = campo(pnBrasindice, "BRASINDICE", "Código BRASINDICE", false);
  dbeBRASINDICE->SetMaxLength(12);
  btnBusca_Brasindice = pnBrasindice->Add<web::Button>("btnBusca_Brasindice", "");
  btnBusca_Brasindice->SetImageIndex(0);
  campo(pnBrasindice, "DE_MEDI", "", true);
  campo(pnBrasindice, "VALOR_UNT", "Valor Unitário", true);
  campo(pnBrasindice, "QTD_EMB", "Qtd. Emb.", true);
  auto* pnCodigos = pnDetalhes->Add<web::Panel>("pnCodigos", web::Panel::Direction::kRow);
  campo(pnCodigos, "CD_CADEST_TISS", "Código TISS", false);
  campo(pnCodigos, "CD_CADEST_TUSS", "Código TUSS", false);
  campo(pnCodigos, "CD_CADEST_SIMPRO", "Código SIMPRO", false);
  campo(pnCodigos, "CD_CADEST_ABCFARMA", "Código ABCFARMA", false);
  auto* pnPrecos = pnDetalhes->Add<web::Panel>("pnPrecos", web::Panel::Direction::kRow);
  campo(pnPrecos, "VAUNVEN", "Preço de Venda", false);
  campo(pnPrecos, "VAUNVEN2", "Preço de Venda [2]", false);
  campo(pnPrecos, "VAUNVEN3", "Preço de Venda [3]", false);

  btnBusca_Brasindice->OnClick = [this] { btnBusca_BrasindiceClick(); };
  OnClose = [this](web::CloseAction&) { Registro().Close(); };
}

void TfrmMedMat::UniFormShow() {
  ConfiguraFormulario(this);
  // Repeated after ConfiguraFormulario, so the insert button stays hidden whatever that call sets
  // on the form.
  btnIncluir->SetVisible(false);
  pnNavegar->SetVisible(false);
  pgcPrincipal->SetActivePage(tsCadastro);
  edNome->SetFocus();
  Estado(false);
  if (Tag() != kTagInsercaoRapida) return;
  // The product is opened by its code: another product's description may contain its own.
  tsCadastro->SetTabVisible(false);
  // The search reads cbTipo and edNome, so the caller must fill them before showing the form. The
  // order is fixed: search, move to the product, then edit the current row. With Produto empty,
  // the row the search stopped on is the one edited.
  btnPesquisaClick();
  if (!Produto.empty()) cdsLista.Locate("CADPRO", data::Variant(Produto));
  btnAlterarClick();
}

void TfrmMedMat::MontaPesquisa(std::string& sql, std::vector<data::TParam>& params) {
  sql = TCadest::Classe().Get_SQL(kSGBD, cbTipo->ItemIndex() == 1 ? 21 : 20);
  // Assigned rather than appended, so the unit is present even with no description filter.
  params = {{"CD_UNIDADE", UnidadeEstoque()}};
  if (!Trim(edNome->Text()).empty()) {
    // Joined with AND directly, which relies on both base queries already having a WHERE. The text
    // is put in capitals: "dipirona" searches for "%DIPIRONA%".
    sql += " AND (C.DISC1 LIKE :NOME) ";
    params.push_back({"NOME", data::Variant("%" + UpperCase(edNome->Text()) + "%")});
  }
}

// A product is opened by its code and the stock unit together, since the record query is given
// both.
std::vector<data::TParam> TfrmMedMat::ChaveDaLinha() {
  return {{"CADPRO", cdsLista.FieldByName("CADPRO").Value()}, {"CD_UNIDADE", UnidadeEstoque()}};
}

bool TfrmMedMat::ValidaGravacao() {
  return Obrigatorio("DISC1", "A descrição do produto é obrigatória!", dbeDISC1);
}

std::string TfrmMedMat::PerguntaExclusao() {
  return "Deseja excluir a medicamento " + Registro().FieldByName("DISC1").AsString() + " ?";
}

void TfrmMedMat::btnSalvarClick() {
  // Validation comes before the waiting mask, so its alert isn't shown under it.
  if (!ValidaGravacao()) return;
  ShowMask("Aguarde ...");
  const bool gravou = Grava();
  HideMask();
  // A refused save keeps the editing state and the user's changes.
  if (gravou) ConcluiGravacao(Tag() == kTagInsercaoRapida);
}

void TfrmMedMat::btnCancelarClick() {
  // In quick insertion the search page is hidden, so there is no list to go back to and cancelling
  // closes the form.
  if (Tag() == kTagInsercaoRapida) {
    FechaFormulario();
    return;
  }
  TfrmCadastro::btnCancelarClick();
}

void TfrmMedMat::btnBusca_BrasindiceClick() {
  TfrmPesq_Brasindice& f = frmPesq_Brasindice();
  if (f.ShowModal() != web::mrOk) return;
  data::TClientDataSet& p = Registro();
  const data::TClientDataSet& b = f.cdsPesquisa;
  // The record must be in an editing state before the fields below can be written.
  EditaDataSet(p);
  // The link is the three codes joined in this order with nothing between them: "A1", "B2" and
  // "C3" give "A1B2C3".
  p.FieldByName("BRASINDICE")
      .SetAsString(b.FieldByName("CD_LABO").AsString() + b.FieldByName("CD_MEDI").AsString() +
                   b.FieldByName("CD_APRE").AsString());
  // These describe the chosen row, so they are replaced at every choice, unlike the product's own
  // codes below.
  for (const char* c : {"QTD_EMB", "DE_MEDI", "CD_TISS", "CD_TUSS", "VALOR_UNT"})
    p.FieldByName(c).SetValue(b.FieldByName(c).Value());
  // The product's own codes are kept; only empty ones take the row's.
  if (Trim(p.FieldByName("CD_CADEST_TISS").AsString()).empty())
    p.FieldByName("CD_CADEST_TISS").SetValue(b.FieldByName("CD_TISS").Value());
  // A code made only of spaces counts as empty and is filled too.
  if (Trim(p.FieldByName("CD_CADEST_TUSS").AsString()).empty())
    p.FieldByName("CD_CADEST_TUSS").SetValue(b.FieldByName("CD_TUSS").Value());
  dbeBRASINDICE->SetFocus();
}

bool TfrmMedMat::Imprime() {
  ImprimeLista(cdsLista, "Medicamentos_Materiais", "medmat.json");
  return true;
}

}  // namespace orv
