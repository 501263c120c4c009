/*
 * Decides whether a browser session may start from the scrambled user record in its URL parameter,
 * and can build such a record. AdmiteSessao unscrambles the record, compares its two copies of the
 * user code, checks its age and database locations, and only then asks the main database through
 * UsuarioAdmissivel. It fills mm along the way, so mm is complete only when the result says
 * admitted. ParametroUsuario goes the other way with the same two keys, and CaminhoDoRegistro
 * undoes its swap of "\" for "|" in the paths.
 */
#include "shell/u_admissao.h"

#include "platform/base/datetime.h"
#include "platform/base/text.h"

#include <nlohmann/json.hpp>

#include <cstdio>

#include "platform/data/sql_connection.h"
#include "platform/db/location.h"
#include "shell/u_criptografa.h"

namespace orv {

namespace {

// A database slot takes its configured location or one listed for it, never another slot's.
bool Permitido(const std::string& configurado, const std::vector<std::string>& listados, const std::string& local) {
  // Refused first, so that a blank entry in the list can't match a record that names no location.
  if (local.empty()) return false;
  // The setting gets the same "|" swap as the record, so it may be written either way; apart from
  // that the texts must be equal, upper and lower case included.
  if (!configurado.empty() && CaminhoDoRegistro(configurado) == local) return true;
  for (const std::string& l : listados)
    if (CaminhoDoRegistro(l) == local) return true;
  return false;
}

Admissao Recusa(const char* mensagem, std::string motivo) { return {false, mensagem, std::move(motivo)}; }

// Seconds a record's time may run ahead of the server's clock.
constexpr double kAdiantamentoRegistro = 300.0;

}  // namespace

std::string CaminhoDoRegistro(std::string caminho) {
  for (char& c : caminho)
    if (c == '|') c = '\\';
  return caminho;
}

Admissao AdmiteSessao(const std::string& parametro_user, const Configuracao& config, TdmConexao& conexao, TuMM& mm) {
  std::string user = Trim(parametro_user);
  if (user.empty()) return Recusa(kTextoSemUsuario, "sem o parâmetro user");

  TEvCriptografa vantarel(config.chave_launcher);
  std::string json;
  try {
    json = vantarel.CriptoHexToText(user);
  } catch (const std::exception&) {
    return Recusa(kTextoUsuarioInvalido, "parâmetro user ilegível");
  }
  if (!conexao.CarregaVariaveisGlobais(json)) return Recusa(kTextoUsuarioInvalido, "registro do usuário ilegível");

  try {
    // An exception from any getter in this block ends in a refusal carrying its text, which is why
    // values that are not kept are read too.
    mm.US_CODIGO = Trim(conexao.getCODIGO());
    mm.US_LOGIN = Trim(conexao.getNOME());
    // Name, role, professional and publication right come from the user's row below; the record
    // must still carry them.
    (void)conexao.getNOMECOMPLETO();
    (void)conexao.getDE_CARGO();
    (void)conexao.getCD_MEDICO();
    (void)conexao.getPERMITE_PUBLICAR_REL();
    TEvCriptografa geral(config.chave_geral);
    // The scrambled code may hold control characters: only its plain text is trimmed.
    mm.US_CODIGO_CRIP = Trim(geral.CriptoBinToText(conexao.getCODIGO_CRIP()));
    mm.CAM_BANCO = CaminhoDoRegistro(Trim(conexao.getCAMINHODB()));
    mm.CAM_LOG = CaminhoDoRegistro(Trim(conexao.getCAMINHOLOG()));
    mm.CAM_FOTOS = CaminhoDoRegistro(Trim(conexao.getCAMINHOFOTOS()));
  } catch (const std::exception& e) {
    return Recusa(kTextoUsuarioInvalido, std::string("registro incompleto: ") + e.what());
  }
  // The code comes twice, plain and scrambled with chave_geral, and both must agree.
  if (mm.US_CODIGO_CRIP != mm.US_CODIGO) return Recusa(kTextoUsuarioInvalido, "código cifrado não confere");

  // An older launcher writes no time: only a readable one is checked.
  std::string sessao;
  // This field has its own try because failing to read it must not refuse the record, unlike the
  // fields above.
  try {
    sessao = conexao.getSESSAO();
  } catch (const std::exception&) {
    sessao.clear();
  }
  // An empty or unreadable time yields no value and skips both checks.
  if (auto emitido = DateTime::ParseBR(sessao)) {
    // Positive for a record from the past. With a validity of 12 hours the limit is 43200 seconds;
    // a record 2 minutes ahead gives -120 and passes, one 6 minutes ahead gives -360 and is
    // refused.
    const double idade = DateTime::SecondsBetween(*emitido, DateTime::Now());
    if (idade > config.validade_registro_horas * 3600.0) return Recusa(kTextoUsuarioInvalido, "registro vencido");
    if (idade < -kAdiantamentoRegistro) return Recusa(kTextoUsuarioInvalido, "registro adiante do relógio");
  }

  // The record names the databases: each slot only what the settings allow for it.
  const struct {
    // References into mm and config, so mm's paths must be filled before this table is read.
    const std::string& local;
    const std::string& configurado;
    const std::vector<std::string>& listados;
  } slots[] = {{mm.CAM_BANCO, config.banco, config.locais_principal},
               {mm.CAM_LOG, config.banco_log, config.locais_log},
               {mm.CAM_FOTOS, config.banco_fotos, config.locais_fotos}};
  for (const auto& slot : slots)
    if (!Permitido(slot.configurado, slot.listados, slot.local))
      return Recusa(kTextoUsuarioInvalido, "local de banco não permitido: " + slot.local);

  // The record authenticates nothing by itself: the user must exist, as named, in that database.
  int codigo = 0;
  try {
    size_t used = 0;
    codigo = std::stoi(mm.US_CODIGO, &used);
    // stoi stops at the first character that isn't a digit: "12abc" gives 12 with used at 2, not
    // 5, and the code becomes 0. Text without digits and numbers too large throw and end as 0 as
    // well.
    if (used != mm.US_CODIGO.size()) codigo = 0;
  } catch (...) {
    codigo = 0;
  }
  if (codigo <= 0) return Recusa(kTextoUsuarioInvalido, "código de usuário inválido");
  try {
    db::ConnectOptions banco = config.Principal();
    // The location comes from the record, so the slot check above must stay before this
    // connection; the other options come from the settings.
    banco.location = mm.CAM_BANCO;
    data::TClientDataSet usuario;
    usuario.SetData(UsuarioAdmissivel(banco, codigo));
    if (usuario.RecordCount() == 0) return Recusa(kTextoUsuarioInvalido, "usuário inexistente, perfil ou inativo");
    if (Trim(usuario.FieldByName("NOME").AsString()) != mm.US_LOGIN)
      return Recusa(kTextoUsuarioInvalido, "usuário com outro nome");
    mm.US_NOME = Trim(usuario.FieldByName("NOMECOMPLETO").AsString());
    mm.US_CARGO = Trim(usuario.FieldByName("DE_CARGO").AsString());
    mm.Us_Usuario_medico = Trim(usuario.FieldByName("CD_MEDICO").AsString());
    mm.Us_PublicaCI = Trim(usuario.FieldByName("PERMITE_PUBLICAR_REL").AsString());
  } catch (const std::exception& e) {
    return Recusa(kTextoUsuarioInvalido, std::string("banco principal indisponível: ") + e.what());
  }
  // Set last, so this function fills it only for an admitted user.
  mm.CodigoUsuario = codigo;
  return {true, "", ""};
}

// The connection lives for this call only and the rows leave in the packet. FLG_PERFIL needs its
// own NULL test because in SQL a NULL is never IN a list.
data::TDataPacket UsuarioAdmissivel(const db::ConnectOptions& banco, int codigo) {
  data::TSQLConnection cnx("Admissao");
  cnx.Params = banco;
  return cnx.Query(
      "SELECT CODIGO, NOME, NOMECOMPLETO, CD_MEDICO, CD_PERFIL, CD_PROF, DE_CARGO, PERMITE_PUBLICAR_REL "
      "FROM USUARIOS WHERE CODIGO = :CODIGO AND (FLG_PERFIL IS NULL OR FLG_PERFIL IN ('', 'N')) "
      "AND SENHA IS NOT NULL",
      {{"CODIGO", data::Variant(codigo)}});
}

std::string ParametroUsuario(const Configuracao& config, int codigo) {
  data::TClientDataSet u;
  u.SetData(UsuarioAdmissivel(config.Principal(), codigo));
  if (u.RecordCount() == 0) throw std::runtime_error("usuário " + std::to_string(codigo) + " não encontrado");
  TEvCriptografa geral(config.chave_geral);
  auto texto = [&](const char* campo) { return u.FieldByName(campo).AsString(); };
  // The reverse of CaminhoDoRegistro: "C:\dados\base.fdb" becomes "C:|dados|base.fdb".
  auto caminho = [](const std::string& local) {
    std::string s = local;
    for (char& c : s)
      if (c == '\\') c = '|';
    return s;
  };
  // SESSAO takes the time of this call, so the parameter ages from here until AdmiteSessao finds
  // it older than validade_registro_horas.
  nlohmann::json registro = {
      {"CODIGO", texto("CODIGO")},
      {"NOME", texto("NOME")},
      {"NOMECOMPLETO", texto("NOMECOMPLETO")},
      {"CD_MEDICO", texto("CD_MEDICO")},
      {"CD_PERFIL", texto("CD_PERFIL")},
      {"CD_PROF", texto("CD_PROF")},
      {"SECAOPAI", ""},
      {"SESSAO", DateTime::Now().FormatBR()},
      {"CODIGO_CRIP", geral.TextToCriptoBin(texto("CODIGO"))},
      {"DE_CARGO", texto("DE_CARGO")},
      {"PERMITE_PUBLICAR_REL", texto("PERMITE_PUBLICAR_REL")},
      {"CAMINHODB", caminho(config.banco)},
      {"CAMINHOLOG", caminho(config.banco_log)},
      {"CAMINHOFOTOS", caminho(config.banco_fotos)},
  };
  nlohmann::json lista = nlohmann::json::array({registro});
  TEvCriptografa vantarel(config.chave_launcher);
  return vantarel.TextToCriptoHex(lista.dump());
}

}  // namespace orv
