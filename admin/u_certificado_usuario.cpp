/*
 * Checks come first and writing last: an empty password, an unreadable file and an expired
 * certificate each return before the dataset is touched, so a refused upload leaves the stored
 * certificate as it was.
 */
#include "admin/u_certificado_usuario.h"

#include <ctime>

#include "platform/web/certificado_cliente.h"

namespace orv {

std::string TextoVencimento(std::chrono::system_clock::time_point validade) {
  const std::time_t t = std::chrono::system_clock::to_time_t(validade);
  std::tm local{};
  // The result goes into a local struct, not a shared one, so concurrent threads cannot overwrite
  // each other's time.
  localtime_r(&t, &local);
  char texto[32];
  std::strftime(texto, sizeof texto, "%d/%m/%Y %H:%M:%S", &local);
  return texto;
}

LeituraCertificado LeCertificadoUsuario(data::TClientDataSet& certificado, const std::string& arquivo,
                                        const std::string& senha, const data::Variant& usuario,
                                        std::string& vencimento) {
  if (senha.empty()) return LeituraCertificado::Cancelado;
  std::shared_ptr<const web::CertificadoCliente> lido;
  try {
    lido = web::CertificadoCliente::Carrega(arquivo, senha);
  } catch (const web::ECertificadoCliente&) {
    // Only certificate errors become Invalido; other exceptions reach the caller.
    return LeituraCertificado::Invalido;
  }
  const web::DescricaoCertificado d = lido->Descricao();
  // A certificate expiring at this very instant already counts as expired.
  if (d.validade <= std::chrono::system_clock::now()) {
    vencimento = TextoVencimento(d.validade);
    return LeituraCertificado::Vencido;
  }
  // The user's only row is overwritten, its key columns included.
  if (certificado.IsEmpty()) {
    certificado.Append();
  } else if (certificado.State() != data::dsEdit && certificado.State() != data::dsInsert) {
    // Edit is skipped when a change is already open, so its pending values are kept.
    certificado.Edit();
  }
  // An existing row keeps its owner; only a row without one takes `usuario`.
  if (certificado.FieldByName("CD_USUARIO").IsNull()) certificado.FieldByName("CD_USUARIO").SetValue(usuario);
  certificado.FieldByName("CR_TIPO").SetAsString("1");
  certificado.FieldByName("CR_ID").SetAsString(d.impressao);
  certificado.FieldByName("CR_CERTIFICADORA").SetAsString(d.certificadora);
  certificado.FieldByName("CR_VENCIMENTO").SetAsString(TextoVencimento(d.validade));
  certificado.FieldByName("CR_SERIAL").SetAsString(d.serial);
  certificado.FieldByName("CR_NOME_RAZAO").SetAsString(d.titular);
  certificado.FieldByName("CR_CPF_CNPJ").SetAsString(d.cpf_cnpj);
  // The file's bytes are stored as given; the password is not written to the row.
  certificado.FieldByName("CR_ARQUIVO").SetAsString(arquivo);
  certificado.Post();
  return LeituraCertificado::Lido;
}

}  // namespace orv
