// The session's main module: who the user is, which databases the session works on, where its
// files live, and the transaction of a save in progress.
#pragma once

#include <filesystem>
#include <string>

namespace orv {

// The session's tokens of the document-flow service, each stored with its "Bearer " prefix; empty until
// the session logs in.
struct TTrevinusTokens {
  std::string AccessToken;
  std::string RefreshToken;
};

class TuMM {
 public:
  std::string FB_Versao_Conexao;
  std::string FB_Versao_Banco;

  std::string US_CODIGO;
  int CodigoUsuario = 0;  // US_CODIGO as a number, read once by the admission
  std::string US_NOME;
  std::string US_LOGIN;
  std::string US_CARGO;
  std::string Us_Usuario_medico;
  std::string Us_PublicaCI;
  std::string US_CODIGO_CRIP;

  std::string ZAV_MODULO;
  std::string ZAV_QTRM = "N";
  std::string ZAV_WSQTRM;
  std::string ZAV_REPORTS;

  std::string CAM_BANCO;
  std::string CAM_LOG;
  std::string CAM_FOTOS;
  std::filesystem::path CAM_SESSAO;
  std::string CAM_URLSESSAO;

  TTrevinusTokens Trevinus;
};

}  // namespace orv
