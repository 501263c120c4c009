/*
 * Looks up neighbourhoods by name or municipality and lets the user register a missing one without
 * leaving the dialog. Pesquisa extends the statement of TRegiao with a condition on the chosen
 * column and opens it in the order held in `ordem_`. That order follows the field combo, and
 * "Novo" runs the register modally and then searches again.
 */
#include "tables/f_pesquisa_bairro.h"

#include "model/u_classe_regiao.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/f_bairros.h"
#include "tables/u_cadastro.h"

namespace orv {
namespace {

const char* const kColunasPesquisaBairro[] = {"B.DESCRICAO", "M.MUNICIPIO"};

}  // namespace

TfrmPesq_Bairro& frmPesq_Bairro() { return web::Session::Current().Single<TfrmPesq_Bairro>(); }

TfrmPesq_Bairro::TfrmPesq_Bairro()
    : TfrmPesquisa({.nome = "frmPesq_Bairro",
                    .caption = "Localizando Bairros",
                    .tela = "PESQ_BAIRRO",
                    .campos = {"Descrição", "Município"},
                    .colunas = {{"CD_BAIRRO", "Código"},
                                {"DESCRICAO", "Descrição"},
                                {"MUNICIPIO", "Município"},
                                {"UF", "UF"}}}) {
  pnAdicional->SetVisible(false);
  btnNovo = btnok->Parent()->Add<web::Button>("btnNovo", "Novo");
  btnNovo->OnClick = [this] { btnNovoClick(); };
  cmbCampo->OnChange = [this] { cmbCampoChange(); };
}

void TfrmPesq_Bairro::Pesquisa() {
  std::string sql = TRegiao::Classe().Get_SQL(kSGBD, 0);
  std::vector<data::TParam> params;
  const std::string texto = UpperAscii(Trim(edConteudo->Text()));
  const int campo = cmbCampo->ItemIndex();
  if (!texto.empty() && campo >= 0 && campo < 2) {
    sql += Onde({Semelhante(kColunasPesquisaBairro[campo])});
    params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
  }
  AbreLista(sql, std::move(params), ordem_);
}

// Choosing "Município" (item 1) sorts by MUNICIPIO, any other item by DESCRICAO. A list already
// open is re-sorted in place without a new query; the order is also kept for the next Pesquisa.
// The typed text is dropped, as it was meant for the previous field.
void TfrmPesq_Bairro::cmbCampoChange() {
  ordem_ = cmbCampo->ItemIndex() == 1 ? "MUNICIPIO" : "DESCRICAO";
  if (cdsPesquisa.Active()) cdsPesquisa.SetIndexFieldNames(ordem_);
  edConteudo->SetMask("");
  edConteudo->SetText("");
}

void TfrmPesq_Bairro::btnNovoClick() {
  TfrmBairros& cadastro = frmBairros();
  if (cadastro.Showing()) {
    MostraMensagem("O Cadastro de Bairros já está aberto. Feche-o e tente novamente!", 2);
    return;
  }
  // The tag must be set before ShowModal and cleared after it, or a later ordinary opening of the
  // same form would still carry the quick-insert mark.
  cadastro.SetTag(kTagInsercaoRapida);
  cadastro.ShowModal();
  cadastro.SetTag(0);
  Pesquisa();
}

}  // namespace orv
