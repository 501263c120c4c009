// The launcher's user record of a session: decoded from the URL parameter `user` and held as a
// one-row record set whose fields are the record's keys.
#pragma once

#include <string>

#include "platform/data/dataset.h"

namespace orv {

class TdmConexao {
 public:
  data::TClientDataSet cdsUser{"cdsUser"};

  // Loads the record set from the unscrambled JSON text; true when it holds at least one row.
  // A text that is no JSON array of objects leaves it empty.
  bool CarregaVariaveisGlobais(const std::string& json);

  std::string getCODIGO() const { return Valor("CODIGO"); }
  std::string getNOME() const { return Valor("NOME"); }
  std::string getNOMECOMPLETO() const { return Valor("NOMECOMPLETO"); }
  std::string getCD_MEDICO() const { return Valor("CD_MEDICO"); }
  std::string getCD_PERFIL() const { return Valor("CD_PERFIL"); }
  std::string getCD_PROF() const { return Valor("CD_PROF"); }
  std::string getSECAOPAI() const { return Valor("SECAOPAI"); }
  std::string getSESSAO() const { return Valor("SESSAO"); }
  std::string getCODIGO_CRIP() const { return Valor("CODIGO_CRIP"); }
  std::string getDE_CARGO() const { return Valor("DE_CARGO"); }
  std::string getPERMITE_PUBLICAR_REL() const { return Valor("PERMITE_PUBLICAR_REL"); }
  std::string getCAMINHODB() const { return Valor("CAMINHODB"); }
  std::string getCAMINHOLOG() const { return Valor("CAMINHOLOG"); }
  std::string getCAMINHOFOTOS() const { return Valor("CAMINHOFOTOS"); }

 private:
  // The field's text in the current row; the dataset's field-not-found error when the record lacks it.
  std::string Valor(const char* campo) const;
};

}  // namespace orv
