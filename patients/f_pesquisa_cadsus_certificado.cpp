/*
 * Looks people up in the national card service with a token obtained through the institution's
 * certificate. btnConsultarClick checks the filters and builds the message, GeraToken loads the
 * certificate and asks for a token when _TOKEN is empty, and EnviaConsulta sends the query and
 * fills cdsLista. The token is reused by later searches until the service refuses it, which clears
 * it and allows one more attempt.
 */
#include "patients/f_pesquisa_cadsus_certificado.h"

#include <openssl/crypto.h>

#include "patients/u_cadsus.h"
#include "patients/u_cadsus_certificado.h"
#include "platform/base/collate.h"
#include "platform/base/text.h"
#include "platform/web/certificado_cliente.h"
#include "platform/web/http_client.h"
#include "platform/web/session.h"
#include "shell/u_dm_principal.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"

namespace orv {
namespace {

const char* const kFalhaToken =
    "Falha ao gerar token para consulta. Verifique as configurações do certificado do usuário e tente novamente!";

// A query address left blank falls back to the one used by the password lookup; the authentication
// address has no such fallback.
ServicosCADSUSCertificado Servicos() {
  const Configuracao& cfg = SessaoAtual().config;
  return {Trim(cfg.cadsus_certificado_endereco).empty() ? cfg.cadsus_endereco : cfg.cadsus_certificado_endereco,
          cfg.autenticacao_endereco, cfg.cadsus_tempo_limite, cfg.ca_arquivo};
}

// The PFX bytes wiped from memory when they go.
struct BytesSecretos {
  std::string bytes;
  // OPENSSL_cleanse is used because a plain memset just before the buffer is freed may be
  // optimised away.
  ~BytesSecretos() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

}  // namespace

TfrmPesq_Paciente_CNS_Certificado& frmPesq_Paciente_CNS_Certificado() {
  return web::Session::Current().Single<TfrmPesq_Paciente_CNS_Certificado>();
}

TfrmPesq_Paciente_CNS_Certificado::TfrmPesq_Paciente_CNS_Certificado()
    : TfrmPesq_CADSUS_Base("frmPesq_Paciente_CNS_Certificado",
                           ".: Pesquisando Cidadão na Base Nacional do Cartão SUS (Certificado Digital) ") {
  OnShow = [this] { UniFormShow(); };
}

void TfrmPesq_Paciente_CNS_Certificado::UniFormShow() {
  PreparaFormulario();
  chEndereco->SetChecked(true);
  IniciaPesquisa();
}

std::optional<std::string> TfrmPesq_Paciente_CNS_Certificado::ArquivoCertificado() {
  CertificadoInstituicao c = LeCertificadoInstituicao(dm());
  // Leaves _Certificado and _Senha as they were; they change only together with a file being
  // returned.
  if (!c.encontrado || !c.arquivo) return std::nullopt;
  _Certificado = c.id;
  _Senha = c.senha;
  // A member of a local is not moved implicitly on return; without std::move the certificate's
  // bytes would be copied.
  return std::move(c.arquivo);
}

std::string TfrmPesq_Paciente_CNS_Certificado::GeraToken() {
  BytesSecretos pfx;
  if (auto arquivo = ArquivoCertificado()) {
    // From here the bytes belong to pfx, whose destructor wipes them on every way out, exceptions
    // included.
    pfx.bytes = std::move(*arquivo);
  } else {
    MostraMensagem("Não há informações do Certificado. Faça o preenchimento no cadastro da instituição e tente "
                   "novamente!",
                   1);
    return {};
  }
  // This return and the two further down show nothing themselves; the caller reports any empty
  // token with kFalhaToken.
  if (_Certificado.empty()) return {};
  std::shared_ptr<const web::CertificadoCliente> certificado;
  try {
    certificado = web::CertificadoCliente::Carrega(pfx.bytes, _Senha);
  } catch (const web::ECertificadoCliente& e) {
    // Compared in upper case so the word is found however the error spells it. The general message
    // below follows in either case.
    if (UpperCase(e.what()).find("SENHA") != std::string::npos) MostraMensagem("Senha inválida para o certificado!", 1);
    dm().Senha_Certificado.clear();
    MostraMensagem(std::string("Houve um erro ao carregar o certificado!\r\rRetorno: ") + e.what(), 1);
    return {};
  }
  if (std::chrono::system_clock::now() > certificado->Validade()) return {};
  // The loaded file must be the certificate the settings name: its fingerprint is compared with
  // the stored identifier before any token is requested.
  if (!MesmaImpressaoCertificado(certificado->Impressao(), _Certificado)) return {};
  return TokenDaRespostaCADSUS(PedeTokenCADSUS(Servicos(), certificado));
}

TfrmPesq_Paciente_CNS_Certificado::Envio TfrmPesq_Paciente_CNS_Certificado::EnviaConsulta(
    const std::string& mensagem) {
  std::string resposta;
  try {
    resposta = EnviaCADSUSCertificado(Servicos(), _TOKEN, mensagem);
  } catch (const web::HttpError& e) {
    // A 401 and an answer reporting invalid credentials both become Recusado, which makes the
    // caller renew the token. Other HTTP errors leave here and end in MostraFalhaChamada.
    if (e.status() == 401) return Envio::Recusado;
    throw;
  }
  // Rows found before a Fault stay.
  switch (TLeitorCADSUSCertificado(cdsLista, ConsultasCADSUSBanco(dm()), true).Le(resposta)) {
    case ResultadoCADSUS::CredenciaisInvalidas: return Envio::Recusado;
    case ResultadoCADSUS::Falha: return Envio::Falhou;
    case ResultadoCADSUS::Lido: break;
  }
  return Envio::Lido;
}

void TfrmPesq_Paciente_CNS_Certificado::btnConsultarClick() {
  const CriteriosCADSUS criterios{UpperCase(edNome->Text()), edNascimento->Text(), edCPF->Text(), edCNS->Text(),
                                  UpperCase(edNomeMae->Text())};
  if (auto falha = VerificaCriteriosCADSUSCertificado(criterios)) {
    MostraMensagem(falha->Mensagem, falha->Tipo);
    Foca(falha->Foco);
    return;
  }
  cdsLista.EmptyDataSet();
  const ConsultaCADSUS consulta = EscolheParametrosCADSUSCertificado(criterios);
  if (consulta.limpa_nome) edNome->SetText("");
  if (consulta.limpa_nascimento) edNascimento->SetText("");
  if (consulta.limpa_cpf) edCPF->SetText("");
  if (consulta.limpa_cns) edCNS->SetText("");
  const std::string mensagem = MontaEnvelope(consulta.parametros);

  // Starts as Recusado so that the loop below is entered the first time.
  Envio envio = Envio::Recusado;
  try {
    // A token the service refuses (it may have expired) is dropped and asked once more.
    for (int tentativa = 0; tentativa < 2 && envio == Envio::Recusado; ++tentativa) {
      // Drops rows the refused first answer may have left, so they do not mix with those of the
      // second.
      if (tentativa > 0) cdsLista.EmptyDataSet();
      if (_TOKEN.empty()) _TOKEN = GeraToken();
      if (_TOKEN.empty()) {
        MostraMensagem(kFalhaToken, 1);
        cdsLista.EmptyDataSet();
        AbreLista();
        return;
      }
      envio = EnviaConsulta(mensagem);
      // Cleared after the second refusal too, so the next search begins with a new token. Example:
      // an expired token is refused at attempt 0, a new one is asked for at attempt 1, and Lido
      // ends the loop.
      if (envio == Envio::Recusado) _TOKEN.clear();
    }
  } catch (const std::exception& e) {
    // Only the calls and the reading of their texts fail here; a database error goes on to the session.
    if (!MostraFalhaChamada(e)) throw;
    return;
  }
  // Still Recusado means both attempts were refused, and the list is emptied; after Falhou the
  // rows already read are kept and shown.
  if (envio == Envio::Recusado) {
    cdsLista.EmptyDataSet();
    MostraMensagem("Credenciais inválidas! Verifique...", 2);
  } else if (envio == Envio::Falhou) {
    MostraMensagem("Falha ao consumir webservice. Verifique sua conexão com a internet e/ou os filtros informados...",
                   2);
  }
  AbreLista();
}

}  // namespace orv
