/*
 * Lists the procedures that have at least one of three modalities, leaves out a range of codes and
 * narrows the rest by the typed text. With vCBO filled in, the occupation decides what is listed;
 * without it, a condition on the price table takes its place.
 */
#include "tables/f_pesq_procedimento_sus.h"

#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/session.h"

namespace orv {
namespace {

// The outpatient modalities belong to the inner join, so that a procedure without one is not listed.
const std::string kSelectPesqProcedimentoSus =
    "SELECT DISTINCT P.CD_PROCED, P.NOME, P.VLR_TOTA AS VALOR, P.ATIVO FROM CADPROCED P "
    "INNER JOIN PM PM ON PM.CD_PROCED = P.CD_PROCED "
    " AND ((PM.CD_MODALIDADE = '01') OR (PM.CD_MODALIDADE = '05') OR (PM.CD_MODALIDADE = '06')) ";
// The codes are compared as text. '0599999999' and '0700000001' pass, while '0603010010' and both
// limits themselves are left out.
const std::string kSemGrupo06 = "((P.CD_PROCED < '0600000000') OR (P.CD_PROCED > '0700000000'))";

}  // namespace

TfrmPesq_Procedimento_SUS& frmPesq_Procedimento_SUS() {
  return web::Session::Current().Single<TfrmPesq_Procedimento_SUS>();
}

TfrmPesq_Procedimento_SUS::TfrmPesq_Procedimento_SUS()
    : TfrmPesquisa({.nome = "frmPesq_Procedimento_SUS",
                    .caption = "Localizando Procedimento SUS",
                    .tela = "PESQ_PROCEDIMENTO_SUS",
                    .campos = {"Descrição", "Código"},
                    .colunas = {{"CD_PROCED", "Código"}, {"NOME", "Descrição"}}}) {
  pnAdicional->SetVisible(false);
}

void TfrmPesq_Procedimento_SUS::Pesquisa() {
  // A procedure with modalities 01 and 05 comes out of the join twice; DISTINCT folds it into one
  // row.
  std::string sql = kSelectPesqProcedimentoSus;
  std::vector<std::string> condicoes;
  std::vector<data::TParam> params;
  if (!Trim(vCBO).empty()) {
    // Allowed to that occupation, or to any when the procedure names none.
    sql += "LEFT JOIN PCBO PC ON PC.CD_PROCED = P.CD_PROCED ";
    // The left join keeps a procedure that has no PCBO row. An inner join would drop it before NOT
    // EXISTS could accept it.
    condicoes.push_back("((PC.CD_CBO = :CD_CBO) OR NOT EXISTS (SELECT * FROM PCBO WHERE CD_PROCED = P.CD_PROCED)) ");
    params.push_back({"CD_CBO", data::Variant(Trim(vCBO))});
  } else {
    condicoes.push_back("((P.CD_TABELA = 'TABUNIF') OR (P.CD_TABELA = 'UNIFICADA')) ");
  }
  condicoes.push_back(kSemGrupo06);
  const std::string texto = UpperCase(Trim(edConteudo->Text()));
  if (!texto.empty()) {
    condicoes.push_back(Semelhante(cmbCampo->ItemIndex() == 1 ? "P.CD_PROCED" : "P.NOME"));
    params.push_back({"CONTEUDO", data::Variant(Padrao(texto))});
  }
  AbreLista(sql + Onde(condicoes), std::move(params), "NOME");
}

}  // namespace orv
