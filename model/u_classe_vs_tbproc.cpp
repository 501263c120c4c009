/*
 * Binds the VS_TBPROC table of surveillance actions to the generic entity base, with numbered
 * queries over one joined SELECT.
 */
#include "model/u_classe_vs_tbproc.h"

namespace orv {
namespace {

// Left joins keep an action that has no specialty, procedure or class. DE_CLASS needs service and
// class to match together.
const std::string kBaseVsTbproc =
    "SELECT P.*, E.ESPECIFICACAO, C.NOME AS PROCED, SC.DE_CLASS FROM VS_TBPROC P "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = P.CD_ESPEC "
    "LEFT JOIN CADPROCED C ON C.CD_PROCED = P.CD_PROCED "
    "LEFT JOIN TU_SERV_CLASS SC ON SC.CD_SERVICO = P.CD_SERVICO AND SC.CD_CLASS = P.CD_CLASS";

}  // namespace

// Index 3 uses LIKE and adds no wildcard, so the caller puts any % into :PR_DESCRI.
TVs_tbproc::TVs_tbproc()
    : TEntidade({
          .tabela = "VS_TBPROC",
          .chaves = {"PR_CODIGO"},
          .nao_gravados = {"PROCED", "ESPECIFICACAO", "DE_CLASS"},
          .campos = {{"PR_CODIGO", "Código", 0, "", true},
                     {"PR_DESCRI", "Descrição", 50},
                     {"CD_PROCED", "Procedimento BPA", 11}},
          .sgbds = Sgbds::FB,
          .sql = {{0, kBaseVsTbproc},
                  {1, kBaseVsTbproc + " WHERE P.PR_CODIGO IS NULL"},
                  {2, kBaseVsTbproc + " WHERE P.PR_CODIGO = :PR_CODIGO"},
                  {3, kBaseVsTbproc + " WHERE P.PR_DESCRI LIKE :PR_DESCRI "},
                  {9, kBaseVsTbproc}},
      }) {}

}  // namespace orv
