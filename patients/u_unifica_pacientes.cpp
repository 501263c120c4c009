/*
 * Moves what the database holds under one patient number, ORIGEM, to another, DESTINO. The tables
 * to change are data: ComandosUnificacao turns a step into SQL, and ReapontaPaciente runs the
 * steps in list order on the connection it is given. UnificaProntuarios treats CADSOCIAL_CADUNI
 * apart, because each chart number must also leave a line in the history. No transaction is
 * started or ended here, so when a statement throws, the earlier ones are left for the caller to
 * undo.
 */
#include "patients/u_unifica_pacientes.h"

#include "platform/base/datetime.h"
#include "shell/u_dm_principal.h"

namespace orv {

namespace {

using R = TRegraUnificacao;

}  // namespace

// A line that names no rule gets Todas. CADSOCIAL_CADUNI is left out on purpose, as
// UnificaProntuarios moves its rows.
const std::vector<TPassoUnificacao> kPassosUnificacao = {
    {"AGENDA", "NMATRICULA"},
    {"AGENDATRANSP", "NMATRICULA"},
    {"AGENDASERV", "NMATRICULA"},
    {"FICHAATENDIMENTO", "NMATRICULA"},
    {"AUTO_CUSTO", "NMATRICULA"},
    // Items of other medicines carry no product code: the item number tells them apart.
    {"CADSOCIAL_CONTINUO", "NMATRICULA", R::SemChave, {"CD_ITEM"}},
    {"PRODUCAO", "NMATRICULA"},
    {"BS_REQUISICAO", "NMATRICULA"},
    {"VACINA", "NMATRICULA"},
    {"EXAMES_REALIZADOS", "NMATRICULA"},
    {"RECEITA", "NMATRICULA"},
    {"INTERNACAO", "NMATRICULA"},
    {"RX_REQUISICAO", "NMATRICULA"},
    // One template per patient.
    {"DIGITAL", "NMATRICULA", R::SemLinhas},
    {"SADT", "NMATRICULA"},
    {"EX_REQUISICAO", "NMATRICULA"},
    {"REQUISICAO", "NMATRICULA"},
    {"ENCAMINHAMENTO", "NMATRICULA"},
    {"PSF_HISTORICO", "NMATRICULA"},
    {"VIG_EPIDEMIOLOGICA", "NMATRICULA"},
    {"CONTAS", "NMATRICULA"},
    {"SPN_GESTACAO", "NMATRICULA"},
    {"BS_DOADOR", "NMATRICULA"},
    {"VIAGEM_PASSAGEIROS", "NMATRICULA"},
    {"JUDICIAL", "NMATRICULA"},
    {"DOCUMENTO_ANEXO", "NMATRICULA"},
    {"TRANSACOMP", "NMATRICULA_ACOMP"},
    {"COLETIVA_PACIENTES", "NMATRICULA", R::SemChave, {"CD_UNIDADE", "NCOLETIVA"}},
    {"ESPERA", "NMATRICULA"},
    {"DOMICILIO", "CD_RESPONSAVEL"},
    {"CADSOCIAL_ODONTOGRAMA", "NMATRICULA", R::SemChave, {"CD_DENTE"}},
    {"ODONTOGRAMA", "NMATRICULA", R::SemLinhas},
    {"CADSOCIAL_HISTORICO", "NMATRICULA"},
};

// One picture row per patient.
const TPassoUnificacao kPassoFotos = {"FOTOS", "NMATRICULA", R::SemLinhas};

// Table and column names come from the tables above, never from outside.
std::vector<std::string> ComandosUnificacao(const TPassoUnificacao& passo) {
  const std::string t = passo.Tabela;
  const std::string c = passo.Coluna;
  std::string move = "UPDATE " + t + " SET " + c + " = :DESTINO WHERE " + c + " = :ORIGEM";
  // A plain move leaves no row of the origin behind, so it needs no DELETE.
  if (passo.Regra == R::Todas) return {move};
  // K is the kept patient's row in the same table. For CADSOCIAL_ODONTOGRAMA the guard also asks
  // for K.CD_DENTE = CADSOCIAL_ODONTOGRAMA.CD_DENTE, so a tooth the kept patient already has stays
  // with the origin.
  move += " AND NOT EXISTS (SELECT 1 FROM " + t + " K WHERE K." + c + " = :DESTINO";
  if (passo.Regra == R::SemChave)
    for (const char* k : passo.Chave) move += std::string(" AND K.") + k + " = " + t + "." + k;
  move += ")";
  // The order matters: the DELETE takes whatever the move left, and run first it would take every
  // row of the origin.
  return {move, "DELETE FROM " + t + " WHERE " + c + " = :ORIGEM"};
}

void ReapontaPaciente(data::TSQLConnection& cnx, const std::vector<TPassoUnificacao>& passos, int64_t origem,
                      int64_t destino, const std::function<void()>& progresso) {
  const std::vector<data::TParam> chaves = {{"ORIGEM", data::Variant(origem)}, {"DESTINO", data::Variant(destino)}};
  for (const TPassoUnificacao& passo : passos) {
    for (const std::string& sql : ComandosUnificacao(passo)) cnx.ExecuteDirect(sql, chaves);
    // Called once a step, even when the step ran two statements; an empty function is skipped.
    if (progresso) progresso();
  }
}

void UnificaProntuarios(Tdm& dm, int64_t origem, int64_t destino) {
  data::TSQLConnection& cnx = dm.Conexao;
  data::TClientDataSet cdsAux;
  // The units are read into memory first, because the loop changes the very rows this query
  // selects.
  cdsAux.SetData(cnx.Query("SELECT NMATRICULA, CD_UNIDADE, USOMUN FROM CADSOCIAL_CADUNI WHERE NMATRICULA = :ORIGEM "
                           "ORDER BY CD_UNIDADE",
                           {{"ORIGEM", data::Variant(origem)}}));
  const std::vector<data::TParam> chaves = {{"ORIGEM", data::Variant(origem)}, {"DESTINO", data::Variant(destino)}};
  const Date hoje = dm.Relogio().date;
  for (cdsAux.First(); !cdsAux.Eof(); cdsAux.Next()) {
    const data::Variant unidade = cdsAux.FieldByName("CD_UNIDADE").Value();
    std::vector<data::TParam> params = chaves;
    params.push_back({"CD_UNIDADE", unidade});
    cnx.ExecuteDirect("UPDATE CADSOCIAL_CADUNI SET NMATRICULA = :DESTINO WHERE NMATRICULA = :ORIGEM AND "
                      "CD_UNIDADE = :CD_UNIDADE AND NOT EXISTS (SELECT 1 FROM CADSOCIAL_CADUNI K WHERE "
                      "K.NMATRICULA = :DESTINO AND K.CD_UNIDADE = :CD_UNIDADE)",
                      params);
    // The same list now grows to the six values of the INSERT; the UPDATE above needed just the
    // first three.
    params.push_back({"ID", data::Variant(static_cast<int64_t>(dm.GeraID("CADSOCIAL_HISTORICO")))});
    params.push_back({"USOMUN", cdsAux.FieldByName("USOMUN").Value()});
    params.push_back({"DATA", data::Variant(hoje)});
    cnx.ExecuteDirect("INSERT INTO CADSOCIAL_HISTORICO (ID_CADSOCIAL_HISTORICO, NMATRICULA, NMATRICULA_ANTERIOR, "
                      "CD_UNIDADE, USOMUN, DATA) VALUES (:ID, :DESTINO, :ORIGEM, :CD_UNIDADE, :USOMUN, :DATA)",
                      params);
  }
  // What is left are rows of units where the kept patient already had a chart number; theirs are
  // in the history by now.
  cnx.ExecuteDirect("DELETE FROM CADSOCIAL_CADUNI WHERE NMATRICULA = :ORIGEM", chaves);
}

}  // namespace orv
