/*
 * Describes the TU_SERVICO table of service codes and names, with its SELECT texts.
 */
#include "model/u_classe_Tu_servico.h"

namespace orv {
namespace {

const std::string kBaseTuServico = "SELECT * FROM TU_SERVICO";

}  // namespace

// TPsrv and TTu_serv_class join this table by CD_SERVICO to show DE_SERVICO, so both names matter
// beyond this class.
TTu_servico::TTu_servico()
    : TEntidade({
          .tabela = "TU_SERVICO",
          .chaves = {"CD_SERVICO"},
          .campos = {{"CD_SERVICO", "CD_SERVICO", 3, "", true}, {"DE_SERVICO", "DE_SERVICO", 120}},
          .sgbds = Sgbds::FbMssql,
          .sql = {{0, kBaseTuServico},
                  {1, kBaseTuServico + " WHERE CD_SERVICO = '-1'"},
                  {2, kBaseTuServico + " WHERE CD_SERVICO = :CD_SERVICO"},
                  {9, kBaseTuServico}},
      }) {}

}  // namespace orv
