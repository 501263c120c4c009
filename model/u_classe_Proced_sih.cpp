/*
 * Describes the PROCED_SIH table to its base class: the procedure ID as key, the columns with
 * their Portuguese wording, and numbered SELECT texts. The texts read this table alone, so there
 * are no joined columns to list as not written.
 */
#include "model/u_classe_Proced_sih.h"

namespace orv {
namespace {

const std::string kBaseProcedSih = "SELECT * FROM PROCED_SIH";

}  // namespace

// The names VAL11, VAL12 and VAL13 do not say which amount they hold; the wording beside them
// does: hospital service, professional service and S.A.D.T.
TProced_sih::TProced_sih()
    : TEntidade({
          .tabela = "PROCED_SIH",
          .chaves = {"ID_PROCED"},
          .campos = {{"ID_PROCED", "ID", 0, "", true},
                     {"TEMPO", "Tempo", 3},
                     {"VAL11", "Serviço Hospitalar"},
                     {"VAL12", "Serviço Profissional"},
                     {"VAL13", "S.A.D.T."},
                     {"PTOSATO", "Pontos Ato"},
                     {"PTOSANEST", "Pontos Anestesísta"},
                     {"SEXO", "Sexo", 1},
                     {"IDMIN", "Idade Mínima"},
                     {"IDMAX", "Idade Máxima"},
                     {"VERSAO", "Versão", 2},
                     {"RESULT", "Resultado", 8},
                     {"ADPERM", "Admite Perm. Maior?", 1},
                     {"GRUPO", "Grupo", 8},
                     {"COMPLEX", "Complexidade", 2},
                     {"CNRAC", "CNRAC"},
                     {"ELET", "Eletivo"}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseProcedSih},
                  {1, kBaseProcedSih + " WHERE ID_PROCED IS NULL"},
                  {2, kBaseProcedSih + " WHERE ID_PROCED = :ID_PROCED"},
                  {9, kBaseProcedSih}},
      }) {}

}  // namespace orv
