// The national health card lookup authenticated with the institution's A1 certificate: the
// certificate gets a token from the authentication service, the token goes with the patient query;
// the people found are listed and the chosen one returned to the patient forms.
#pragma once

#include <optional>
#include <string>

#include "patients/f_pesquisa_cadsus_base.h"

namespace orv {

class TfrmPesq_Paciente_CNS_Certificado : public TfrmPesq_CADSUS_Base {
 public:
  TfrmPesq_Paciente_CNS_Certificado();

  void UniFormShow();
  void btnConsultarClick() override;

  // The certificate file's bytes from the institution settings (held in memory only, never written
  // out), with _Certificado and _Senha set; nothing when no current certificate is stored.
  std::optional<std::string> ArquivoCertificado();
  // The authentication service's token for the certificate; empty when none was obtained (the
  // reason shown). Raises web::HttpError or EFalhaCADSUS when the service cannot be reached.
  std::string GeraToken();

 private:
  enum class Envio { Lido, Recusado, Falhou };
  Envio EnviaConsulta(const std::string& mensagem);

  std::string _Certificado;
  std::string _Senha;
  // Kept for the form's life; dropped and asked again when the service refuses it.
  std::string _TOKEN;
};

// The session's instance.
TfrmPesq_Paciente_CNS_Certificado& frmPesq_Paciente_CNS_Certificado();

}  // namespace orv
