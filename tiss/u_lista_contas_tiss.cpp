/*
 * Builds the account list's query, adding each typed condition together with its bound parameter
 * so that text and parameters stay in step.
 */
#include "tiss/u_lista_contas_tiss.h"

#include "model/u_classe_Contas.h"
#include "shell/u_funcoes.h"

namespace orv {

std::string SqlContasTiss(const TFiltroContasTiss& f, std::vector<data::TParam>& params) {
  using data::Variant;
  std::string sql = TContas::Classe().Get_SQL(kSGBD, 4);
  // Emptied first, so a vector used for an earlier query brings no stale bindings.
  params.clear();
  sql = AdicionaFiltro2(sql) + "C.CD_UNIDADE = :CD_UNIDADE";
  params.push_back({"CD_UNIDADE", Variant(f.unidade)});
  if (f.convenio) {
    sql = AdicionaFiltro2(sql) + "C.CD_CONVENIO = :CD_CONVENIO";
    params.push_back({"CD_CONVENIO", Variant(*f.convenio)});
  }
  sql = AdicionaFiltro2(sql) + "C.APRESENTACAO = :APRESENTACAO";
  params.push_back({"APRESENTACAO", Variant(f.apresentacao)});
  if (f.conta) {
    sql = AdicionaFiltro2(sql) + "C.CD_CONTA = :CD_CONTA";
    params.push_back({"CD_CONTA", Variant(*f.conta)});
  }
  // Unsent accounts win over a lot number; with neither set, sent and unsent accounts are both
  // listed.
  if (f.nao_enviadas) {
    sql = AdicionaFiltro2(sql) + "C.LOTE_ENVIO_TISS IS NULL";
  } else if (f.lote) {
    sql = AdicionaFiltro2(sql) + "C.LOTE_ENVIO_TISS = :LOTE_ENVIO_TISS";
    params.push_back({"LOTE_ENVIO_TISS", Variant(*f.lote)});
  }
  return sql + " ORDER BY C.CD_CONTA ";
}

}  // namespace orv
