// The national health card lookup authenticated with the institution's A1 certificate: the
// certificate gets a token from the authentication service, the token goes with the patient query;
// the people found are listed and the chosen one returned to the patient forms.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/data/dataset.h"
#include "platform/web/controls.h"
#include "platform/web/form.h"
#include "platform/web/grid.h"

namespace orv {

namespace web {
class CertificadoCliente;
}

// The list lives in a base listed before the form, so it outlives the grid bound to it.
struct TfrmPesq_Paciente_CNS_CertificadoDados {
  data::TClientDataSet cdsLista{"cdsLista"};
};

class TfrmPesq_Paciente_CNS_Certificado : public TfrmPesq_Paciente_CNS_CertificadoDados, public web::Form {
 public:
  TfrmPesq_Paciente_CNS_Certificado();

  // Set by the caller: the patient record is being edited.
  bool Alterando = false;

  void UniFormShow();
  void btnConsultarClick();

  // The certificate file's bytes from the institution settings (held in memory only, never written
  // out), with _Certificado and _Senha set; nothing when no current certificate is stored.
  std::optional<std::string> ArquivoCertificado();
  // The authentication service's token for the certificate; empty when none was obtained (the
  // reason shown). Raises web::HttpError or EFalhaCADSUS when the service cannot be reached.
  std::string GeraToken();

  web::Edit* edNome;
  web::DateEdit* edNascimento;
  web::Edit* edCPF;
  web::Edit* edCNS;
  web::Edit* edNomeMae;
  web::Button* btnConsultar;
  web::Button* btnImportar;
  web::Button* btnCancelar;
  web::CheckBox* chEndereco;
  web::Label* lblRegistro;
  web::DBGrid* dbgCNS;

 private:
  enum class Envio { Lido, Recusado, Falhou };
  Envio EnviaConsulta(const std::string& mensagem);
  void AbreLista();
  web::Control* Controle(const std::string& nome);

  std::string _Certificado;
  std::string _Senha;
  // Kept for the form's life; dropped and asked again when the service refuses it.
  std::string _TOKEN;
};

// The session's instance.
TfrmPesq_Paciente_CNS_Certificado& frmPesq_Paciente_CNS_Certificado();

}  // namespace orv
