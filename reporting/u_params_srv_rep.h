// The general parameters a report data module is created with: the connections it reads and who and
// where the print is for.
#pragma once

#include <string>

namespace orv {

namespace data {
class TSQLConnection;
}

struct pParamsSrvRep {
  data::TSQLConnection* _ConREP = nullptr;   // the report server's database
  data::TSQLConnection* _ConRUZ = nullptr;   // the main database
  data::TSQLConnection* _ConFoto = nullptr;  // the photo database
  int _Municipio = 0;                        // CONT of the institution row
  int _Unidade = 0;                          // the working unit
  std::string _CodUSR;
  std::string _Login;
  std::string _Usuario;
  std::string _IDCertidao;
  std::string _CaminhoCache;
  std::string _CampoChave;
  std::string _Titulo;
  std::string _idLayout;
  std::string _idImpressao;
};

}  // namespace orv
