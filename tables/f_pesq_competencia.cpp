/*
 * Lists the billing months of CBPA whose "month/year" text matches what was typed, and lets a
 * permitted user add one without leaving the dialog. AoMostrar fills in the current year as a
 * starting text. Once the nested register form closes, the search runs again so that a new month
 * can appear.
 */
#include "tables/f_pesq_competencia.h"

#include <memory>

#include "billing/u_dm_ovlu.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_configura_form.h"
#include "shell/u_registro_formularios.h"
#include "tables/f_competencia.h"

namespace orv {

namespace {

constexpr const char* kAcaoCompetencia = "F_Competencia";

}  // namespace

TfrmPesq_Competencia& frmPesq_Competencia() { return web::Session::Current().Single<TfrmPesq_Competencia>(); }

TfrmPesq_Competencia::TfrmPesq_Competencia()
    : TfrmPesquisa({.nome = "frmPesq_Competencia",
                    .caption = ".: Pesquisando Competência",
                    .tela = "",
                    .campos = {},
                    .opcoes = {"Começando com", "Contendo"},
                    .colunas = {{"COMPETENCIA", "Competência"}, {"DT_INI", "De"}, {"DT_FIM", "Até"}}}) {
  cmbCampo->SetVisible(false);
  edConteudo->SetFieldLabel("Descrição:");
  // Index 1 is "Contendo". The year stands at the end of the text, so "Começando com" would not
  // find 12/2024 from the prefilled 2024.
  cmbOpcao->SetItemIndex(1);
  pnAdicional->SetVisible(false);
  btnIncluir = btnok->Parent()->Add<web::Button>("btnIncluir", "Novo");
  btnIncluir->OnClick = [this] { btnIncluirClick(); };
  // This dialog keeps no preferences.
  OnShow = [this] {
    ConfiguraFormulario(this);
    AoMostrar();
  };
  OnClose = [](web::CloseAction&) {};
}

void TfrmPesq_Competencia::AoMostrar() {
  btnIncluir->SetVisible(AcaoPermitida(kAcaoCompetencia));
  edConteudo->SetText(std::to_string(Date::Today().Year()));
  edConteudo->SetFocus();
}

void TfrmPesq_Competencia::Pesquisa() {
  std::string sql = "SELECT MES||'/'||ANO AS COMPETENCIA, ANO, MES, DT_INI, DT_FIM FROM CBPA ";
  std::vector<data::TParam> params;
  const std::string texto = Trim(edConteudo->Text());
  if (!texto.empty()) {
    sql += " WHERE MES||'/'||ANO LIKE :COMPETENCIA ";
    params.push_back({"COMPETENCIA", data::Variant(Padrao(texto))});
  }
  // DESC applies to MES alone: years rise while the months in each fall, as in 12/2023, 11/2023,
  // 12/2024.
  AbreLista(sql + "ORDER BY ANO, MES DESC ", std::move(params), "");
}

void TfrmPesq_Competencia::btnIncluirClick() {
  // The permission is tested again because the button's visibility was settled earlier, on
  // showing.
  if (!AcaoPermitida(kAcaoCompetencia) || !CadastroLivre(dmOvlu().cdsCompetencia)) return;
  // An instance of its own: the register's tab, open or not, is left as it was.
  auto f = std::make_unique<TfrmCompetencia>();
  // Set before ShowModal, so that the form already carries the tag when it opens.
  f->SetTag(kTagInsercaoRapida);
  f->ShowModal();
  f.reset();
  Pesquisa();
}

}  // namespace orv
