/*
 * Searches the BRASINDICE price table by product description, on top of the generic search form,
 * which receives the columns to show. The field selector and the extra panel are hidden because
 * the description is the only field searched here.
 */
#include "tables/f_pesq_brasindice.h"

#include "model/u_classe_Brasindice.h"
#include "platform/base/text.h"
#include "platform/web/session.h"
#include "shell/u_sessao.h"

namespace orv {

TfrmPesq_Brasindice& frmPesq_Brasindice() { return web::Session::Current().Single<TfrmPesq_Brasindice>(); }

TfrmPesq_Brasindice::TfrmPesq_Brasindice()
    : TfrmPesquisa({.nome = "frmPesq_Brasindice",
                    .caption = "Localizando Produtos na Tabela BRASINDICE",
                    .colunas = {{"CD_MEDI", "Código"},
                                {"CD_LABO", "Labor."},
                                {"CD_APRE", "Apres."},
                                {"DE_MEDI", "Descrição"},
                                {"DE_LABO", "Laboratório"},
                                {"VALOR_UNT", "Valor"},
                                {"CD_TUSS", "Cód. TUSS"},
                                {"CD_TISS", "Cód. TISS"}},
                    .nome_opcao = "cbOpcao"}) {
  cmbCampo->SetVisible(false);
  pnAdicional->SetVisible(false);
  edConteudo->SetFieldLabel("Informe o conteúdo a ser pesquisado");
  edConteudo->AddCls("orv-upper");
  cmbOpcao->SetFieldLabel("Opções");
}

// The condition and its CONTEUDO parameter are added together, so a blank box runs the plain
// statement with no parameter and lists without a filter. Otherwise the text is trimmed, put in
// upper case and turned into a pattern by Padrao.
void TfrmPesq_Brasindice::Pesquisa() {
  std::string sql = TBrasindice::Classe().Get_SQL(kSGBD, 0);
  std::vector<data::TParam> params;
  const std::string texto = Trim(edConteudo->Text());
  if (!texto.empty()) {
    sql += " WHERE " + Semelhante("DE_MEDI");
    params.push_back({"CONTEUDO", data::Variant(Padrao(UpperCase(texto)))});
  }
  AbreLista(sql, std::move(params), "DE_MEDI");
}

}  // namespace orv
