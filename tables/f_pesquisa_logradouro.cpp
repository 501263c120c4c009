/*
 * Looks up streets by name, neighbourhood or municipality and lets the user add a missing one from
 * within the dialog. Pesquisa appends at most one condition to the statement of TRuas and opens
 * the list sorted by NOME. "Novo" shows the street register modally and repeats the search when it
 * closes, so that a new street can appear.
 */
#include "tables/f_pesquisa_logradouro.h"

#include "model/u_classe_ruas.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "tables/f_logradouros.h"

namespace orv {
namespace {

// The aliases R, B and M must exist in statement 0 of TRuas. Positions match `.campos`: item 1
// "Bairro" searches B.DESCRICAO.
const char* const kColunasPesquisaLogradouro[] = {"R.NOME", "B.DESCRICAO", "M.MUNICIPIO"};

}  // namespace

TfrmPesq_Logradouro& frmPesq_Logradouro() { return web::Session::Current().Single<TfrmPesq_Logradouro>(); }

TfrmPesq_Logradouro::TfrmPesq_Logradouro()
    : TfrmPesquisa({.nome = "frmPesq_Logradouro",
                    .caption = "Localizando Logradouros",
                    .tela = "PESQ_RUAS",
                    .campos = {"Descrição", "Bairro", "Município"},
                    .colunas = {{"CD_LOGRADOURO", "Código"},
                                {"TIPO", "Tipo"},
                                {"NOME", "Nome"},
                                {"BAIRRO", "Bairro"},
                                {"MUNICIPIO", "Município"},
                                {"UF", "UF"}}}) {
  pnAdicional->SetVisible(false);
  btnNovo = btnok->Parent()->Add<web::Button>("btnNovo", "Novo");
  btnNovo->OnClick = [this] { btnNovoClick(); };
}

void TfrmPesq_Logradouro::Pesquisa() {
  std::string sql = TRuas::Classe().Get_SQL(kSGBD, 0);
  std::vector<data::TParam> params;
  const std::string texto = UpperAscii(Trim(edConteudo->Text()));
  const int campo = cmbCampo->ItemIndex();
  if (!texto.empty() && campo >= 0 && campo < 3) {
    sql += Onde({Semelhante(kColunasPesquisaLogradouro[campo])});
    params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
  }
  AbreLista(sql, std::move(params), "NOME");
}

void TfrmPesq_Logradouro::btnNovoClick() {
  TfrmLogradouros& cadastro = frmLogradouros();
  // A form already on screen cannot be shown again modally, so the user is asked to close it first
  // and its tag is left alone.
  if (cadastro.Showing()) {
    MostraMensagem("O Cadastro de Logradouros já está aberto. Feche-o e tente novamente!", 2);
    return;
  }
  // Marks the opening as a quick insert; the tag goes back to 0 after ShowModal so that the mark
  // does not last into the next opening.
  cadastro.SetTag(kTagInsercaoRapida);
  cadastro.ShowModal();
  cadastro.SetTag(0);
  Pesquisa();
}

}  // namespace orv
