/*
 * Prepares and sends a patient lookup to the national health card service, with the institution
 * identified by its certificate. The filters are checked first and then turned into query
 * parameters. A GET made with the certificate returns an answer from which the token is cut, and
 * that token authorises the POST of the message. Nothing is remembered between calls: settings,
 * token and message are passed in, so the caller has to keep that order. Both requests start from
 * the same time limits and authority file.
 */
#include "patients/u_cadsus_certificado.h"

#include <algorithm>
#include <cstdio>

#include "model/u_classe_dadosmunicipios.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "platform/web/http_client.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"

namespace orv {
namespace {

// The callers append paths that begin with "/", so slashes at the end are dropped: "host//"
// becomes "host". An address that is empty or only blanks raises before any request is made.
std::string Base(const std::string& endereco, const char* servico) {
  std::string base = Trim(endereco);
  if (base.empty()) throw EFalhaCADSUS(std::string("endereço do serviço ") + servico + " não configurado");
  while (!base.empty() && base.back() == '/') base.pop_back();
  return base;
}

web::HttpRequest Pedido(const ServicosCADSUSCertificado& s) {
  web::HttpRequest req;
  req.timeout = std::chrono::seconds(s.tempo_limite > 0 ? s.tempo_limite : 20);
  // Connecting never gets more than the whole call: a limit of 5 seconds gives 5 here, one of 60
  // gives 10.
  req.connect_timeout = std::min<std::chrono::milliseconds>(req.timeout, std::chrono::seconds(10));
  req.ca_file = s.ca_arquivo;
  return req;
}

}  // namespace

CertificadoInstituicao LeCertificadoInstituicao(Tdm& d) {
  CertificadoInstituicao c;
  d.AbreLeitor(d.cdsGet_Data, TDadosMunicipios::Classe().Get_SQL(kSGBD, 6));
  if (!d.cdsGet_Data.IsEmpty()) {
    c.encontrado = true;
    if (!d.cdsGet_Data.FieldByName("CR_ARQUIVO").IsNull()) c.arquivo = d.cdsGet_Data.FieldByName("CR_ARQUIVO").AsString();
    c.id = d.cdsGet_Data.FieldByName("CR_ID").AsString();
    c.senha = d.cdsGet_Data.FieldByName("CR_SENHA").AsString();
    c.barramento = d.cdsGet_Data.FieldByName("FLG_CNS_BARRAMENTO").AsString();
  }
  // The values are already copied into c, so closing the shared reader loses nothing.
  Tdm::FechaLeitor(d.cdsGet_Data);
  return c;
}

std::optional<FalhaCriterioCADSUS> VerificaCriteriosCADSUSCertificado(const CriteriosCADSUS& c) {
  const std::string nome = Trim(c.Nome), mae = Trim(c.NomeMae), cpf = Trim(c.CPF), cns = Trim(c.CNS);
  const bool nascimento = !DataVazia(c.Nascimento);
  // The birth date is left out of this test, so a date alone ends here. Further down, a single
  // name passes only with the date beside it.
  if (nome.empty() && mae.empty() && cpf.empty() && cns.empty()) return kSemParametroCADSUS;
  if (!cpf.empty() || !cns.empty()) return std::nullopt;
  if (!nome.empty() && mae.empty() && !nascimento) return kSoNomeCADSUS;
  if (!mae.empty() && nome.empty() && !nascimento) return kSoMaeCADSUS;
  return std::nullopt;
}

ConsultaCADSUS EscolheParametrosCADSUSCertificado(const CriteriosCADSUS& c) {
  using T = ParametroCADSUS::Tipo;
  const std::string nome = Trim(c.Nome), mae = Trim(c.NomeMae), cpf = Trim(c.CPF), cns = Trim(c.CNS);
  ConsultaCADSUS q;
  if (!cpf.empty() || !cns.empty()) {
    // The identifier cases are the user/password query's.
    return EscolheParametrosCADSUS(c);
  }
  const ParametroCADSUS pNome{T::Nome, nome, ""}, pMae{T::Mae, mae, ""};
  if (!DataVazia(c.Nascimento)) {
    std::string data;
    if (auto d = Date::ParseBR(Trim(c.Nascimento))) {
      // Eight digits and the terminator fill buf exactly: 5 March 1980 gives "19800305", then
      // "19800305000000".
      char buf[9];
      std::snprintf(buf, sizeof buf, "%04d%02d%02d", d->Year(), d->Month(), d->Day());
      data = std::string(buf) + "000000";
    }
    q.parametros.push_back({T::Nascimento, data, ""});
    if (!nome.empty()) q.parametros.push_back(pNome);
    if (!mae.empty()) q.parametros.push_back(pMae);
  } else {
    // Filters that passed VerificaCriteriosCADSUSCertificado have both names filled here, since
    // one name without a date is refused there.
    q.parametros = {pNome, pMae};
  }
  return q;
}

std::string TokenDaRespostaCADSUS(const std::string& resposta) {
  const size_t p = resposta.find("token");
  if (p == std::string::npos) return {};
  // The 7 characters cover the word, its closing quote and the colon, so in {"token":"abc"} the
  // search starts on the quote that opens abc.
  const size_t a = resposta.find('"', p + 7);
  if (a == std::string::npos) return {};
  const size_t b = resposta.find('"', a + 1);
  if (b == std::string::npos) return {};
  return resposta.substr(a + 1, b - a - 1);
}

bool MesmaImpressaoCertificado(const std::string& a, const std::string& b) {
  auto limpa = [](const std::string& t) {
    std::string out;
    for (char ch : t)
      if (ch != ' ' && ch != ':' && ch != '\t') out += ch;
    return UpperAscii(out);
  };
  const std::string x = limpa(a);
  // Two empty thumbprints do not match, so an empty CR_ID fits no certificate.
  return !x.empty() && x == limpa(b);
}

std::string PedeTokenCADSUS(const ServicosCADSUSCertificado& s,
                            const std::shared_ptr<const web::CertificadoCliente>& certificado) {
  web::HttpRequest req = Pedido(s);
  req.url = Base(s.autenticacao, "de autenticação") + "/api/osb/token";
  req.client_certificate = certificado;
  return web::HttpGet(req).body;
}

std::string EnviaCADSUSCertificado(const ServicosCADSUSCertificado& s, const std::string& token,
                                   const std::string& mensagem) {
  web::HttpRequest req = Pedido(s);
  req.url = Base(s.consulta, "do Cartão SUS") + "/cadsus/v2/PDQSupplierJWT";
  req.headers = {{"Content-Type", "application/soap+xml;"},
                 {"Accept", "*/*"},
                 {"Accept-Encoding", "gzip, deflate, br"},
                 {"Connection", "keep-alive"},
                 {"Authorization", "jwt " + token}};
  req.body = mensagem;
  return web::HttpPost(req).body;
}

}  // namespace orv
