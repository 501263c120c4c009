#include "model/u_classe_Relatorio.h"

namespace orv {
namespace {

const std::string kBaseRelatorio = "SELECT * FROM RELATORIO";
// The default layout of a key; ordered so that several defaults always give the same one.
const std::string kPadrao = "FROM RELATORIO WHERE (ORIGEM = :ORIGEM) AND (FLG_PADRAO = 'S') ORDER BY NOME";

}  // namespace

TRelatorio::TRelatorio()
    : TEntidade({
          .tabela = "RELATORIO",
          .chaves = {"NOME"},
          .campos = {{"NOME", "Nome", 20, "", true},
                     {"DESCRICAO", "Descrição", 60},
                     {"ORIGEM", "Origem", 25},
                     {"LAYOUT", "Layout"},
                     {"LAYOUT_ANTERIOR", "Layout Anterior"},
                     {"FLG_PADRAO", "Padrão"}},
          .sql = {{0, kBaseRelatorio},
                  {9, kBaseRelatorio},
                  {1, kBaseRelatorio + " WHERE NOME IS NULL"},
                  {2, kBaseRelatorio + " WHERE NOME = :NOME"},
                  // The layouts of a key, each marked to print when it is the default.
                  {3,
                   "SELECT NOME, DESCRICAO, ORIGEM, FLG_PADRAO, COALESCE(FLG_PADRAO,'N') AS FLG_IMP, LAYOUT "
                   "FROM RELATORIO WHERE (ORIGEM = :ORIGEM) "},
                  {4, kBaseRelatorio + " WHERE ID_RELATORIO = :ID_RELATORIO"},
                  {5, "SELECT FIRST 1 * " + kPadrao},
                  {6, "SELECT FIRST 1 NOME " + kPadrao},
                  // The layouts a report-server job may use: the one named, or the key's defaults.
                  {10, kBaseRelatorio + " WHERE NOME = :NOME AND ORIGEM = :ORIGEM"},
                  {11, kBaseRelatorio + " WHERE ORIGEM = :ORIGEM AND FLG_PADRAO = 'S'"},
                  // A layout meant for the unit wins over the key's default.
                  {7,
                   "SELECT R.NOME, R.DESCRICAO, R.CD_UNIDADE_EXCLUSIVA, R.FLG_PADRAO, "
                   "CASE WHEN R.CD_UNIDADE_EXCLUSIVA = :CD_UNIDADE THEN 'S' "
                   "WHEN EXISTS (SELECT * FROM RELATORIO R2 WHERE R2.ORIGEM = R.ORIGEM "
                   "AND R2.CD_UNIDADE_EXCLUSIVA = :CD_UNIDADE) THEN 'N' "
                   "ELSE R.FLG_PADRAO END AS FLG_IMP FROM RELATORIO R WHERE R.ORIGEM = :ORIGEM"}},
      }) {}

}  // namespace orv
