/*
 * Describes CADSOCIAL_OBRIGATORIOS to TEntidade as a table keyed by field name, with queries for
 * the whole list or one field.
 */
#include "model/u_classe_cadsocial_obrigatorios.h"

namespace orv {
namespace {

const std::string kBaseCadsocialObrigatorios = "SELECT * FROM CADSOCIAL_OBRIGATORIOS";

}  // namespace

// Index 1 looks for a null key, which gives the columns without rows while CAMPO is filled.
TCadsocial_obrigatorios::TCadsocial_obrigatorios()
    : TEntidade({
          .tabela = "CADSOCIAL_OBRIGATORIOS",
          .chaves = {"CAMPO"},
          .campos = {{"CAMPO", "CAMPO", 30},
                     {"DESCRICAO", "DESCRICAO", 30},
                     {"FLG_PACIENTE", "FLG_PACIENTE"},
                     {"FLG_ESUS", "FLG_ESUS"}},
          .sql = {{0, kBaseCadsocialObrigatorios},
                  {9, kBaseCadsocialObrigatorios},
                  {1, kBaseCadsocialObrigatorios + " WHERE CAMPO IS NULL"},
                  {2, kBaseCadsocialObrigatorios + " WHERE CAMPO = :CAMPO"}},
      }) {}

}  // namespace orv
