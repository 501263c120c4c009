// The national health card query made with the institution's A1 certificate: its filter checks and
// parameters, the token of the authentication service and the query's HTTP call. The message and
// the reading of the answer are the user/password query's (patients/u_cadsus).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "patients/u_cadsus.h"

namespace orv {

namespace web {
class CertificadoCliente;
}
class Tdm;

// The institution's certificate settings (DADOSMUNICIPIOS through query 6, read while the
// certificate's CR_VENCIMENTO lies after today).
struct CertificadoInstituicao {
  bool encontrado = false;             // the row was returned
  std::optional<std::string> arquivo;  // CR_ARQUIVO, the PFX bytes; nothing when null
  std::string id;                      // CR_ID, the thumbprint the certificate must have
  std::string senha;                   // CR_SENHA
  std::string barramento;              // FLG_CNS_BARRAMENTO
};
// Read through the shared reader, closed again.
CertificadoInstituicao LeCertificadoInstituicao(Tdm& d);

// The first check the filters fail; a birth date alone counts as no filter.
std::optional<FalhaCriterioCADSUS> VerificaCriteriosCADSUSCertificado(const CriteriosCADSUS& c);

// CPF (a 10-digit one gets a leading "0"), else CNS, else the birth time ("YYYYMMDD" padded with
// "0" to 14, empty when the date does not convert) followed by the name and the mother's name that
// are filled, else the name and the mother's name.
ConsultaCADSUS EscolheParametrosCADSUSCertificado(const CriteriosCADSUS& c);

// The token of the authentication service's answer: after the first "token", from 7 characters on,
// the text between the next two double quotes; empty when there is none.
std::string TokenDaRespostaCADSUS(const std::string& resposta);

// Two certificate thumbprints compared without case, blanks and colons.
bool MesmaImpressaoCertificado(const std::string& a, const std::string& b);

// The addresses and limits of the two services, from the settings.
struct ServicosCADSUSCertificado {
  std::string consulta;      // scheme, host and port of the card service
  std::string autenticacao;  // of the authentication service
  int tempo_limite = 20;     // seconds of each call
  std::string ca_arquivo;    // extra trusted authorities
};

// GETs `autenticacao` + "/api/osb/token" with the certificate shown to the server; the answer's
// text. Raises web::HttpError, or EFalhaCADSUS when no address is configured.
std::string PedeTokenCADSUS(const ServicosCADSUSCertificado& s,
                            const std::shared_ptr<const web::CertificadoCliente>& certificado);

// POSTs the message, in UTF-8, to `consulta` + "/cadsus/v2/PDQSupplierJWT" with the token; the
// answer's text. Raises web::HttpError, or EFalhaCADSUS when no address is configured.
std::string EnviaCADSUSCertificado(const ServicosCADSUSCertificado& s, const std::string& token,
                                   const std::string& mensagem);

// The answer's reader of the certificate lookup: the user/password query's walk and rules, under the
// certificate form's names.
class TLeitorCADSUSCertificado : public TLeitorCADSUS {
 public:
  using TLeitorCADSUS::TLeitorCADSUS;

  // The walk of the answer, depth first in document order.
  void PercorreResposta(const pugi::xml_node& no) { PercorreRespostaCADSUS(no); }
  // The attribute pass over an element and its descendants.
  void LeDadosPaciente(const pugi::xml_node& no) { PercorreDadosCADSUS(no); }
  // The attribute rules on one element.
  void LeAtributos(const pugi::xml_node& no) { LeAtributoCADSUS(no); }
  // The text rules on one element's text.
  void LeTexto(const std::string& nome, const std::string& texto) { LeTextoCADSUS(nome, texto); }

 protected:
  void Percorre(const pugi::xml_node& no) override { PercorreResposta(no); }
  void Dados(const pugi::xml_node& no) override { LeDadosPaciente(no); }
  void Atributos(const pugi::xml_node& no) override { LeAtributos(no); }
  void Texto(const std::string& nome, const std::string& texto) override { LeTexto(nome, texto); }
};

}  // namespace orv
