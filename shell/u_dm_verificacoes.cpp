// The main data module's shared checks and lookups: closed billing periods, lotations, active
// patients, button rights, postal codes, required fields, free logins, neighbourhoods, the texts
// of the unification screens, the procedure check and the queue calls. Every value is bound.
#include <algorithm>
#include <cctype>

#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_chamadas.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_regiao.h"
#include "model/u_classe_usuarios.h"
#include "platform/base/charset.h"
#include "platform/base/text.h"
#include "shell/u_dm_principal.h"
#include "shell/u_funcoes.h"
#include "shell/u_permissoes.h"
#include "shell/u_valida_procedimento.h"

namespace orv {
namespace {

// Answers yes-or-no questions for the screens from database rows, builds texts for them and writes
// new neighbourhoods and queue calls. The lookups share one reader, cdsGet_Values (cdsAux2 for the
// reference count), so a method that reads fields itself opens it, copies what it needs and closes
// it before going on. Loads into a client dataset go through cdsGet_Data, whose SQL and parameters
// stay set between calls. Some checks show their own message and return false, while others only
// return the answer and leave the wording to the caller.
const char* const kCompetenciaFechada =
    "SELECT FIRST 1 * FROM FATURA_BPA_TU F INNER JOIN CBPA C ON C.ANO = F.ANO AND C.MES = F.MES "
    "WHERE F.CD_UNIDADE = :CD_UNIDADE AND :DATA BETWEEN C.DT_INI AND C.DT_FIM ";
const char* const kSituacaoPaciente = "SELECT ATIVO, OBITO FROM CADSOCIAL WHERE NMATRICULA = :NMATRICULA";
const char* const kCep = "SELECT * FROM CEP WHERE CD_CEP = :CEP ";
const char* const kCepMunicipio = "SELECT * FROM CEP WHERE CD_CEP = :CEP AND CD_MUNICIPIO = :CD_MUNICIPIO";
const char* const kCamposObrigatorios = "SELECT * FROM CAMPOS_OBRIGATORIOS WHERE TABELA = :TABELA";
// FLG_MOSTROU is fixed at 'N', so a call written with this statement starts as not shown; the
// other values come from the caller.
const char* const kChamada =
    "INSERT INTO CHAMADAS (CD_CHAMADA, CD_UNIDADE, NFICHA, SENHA, DT_CHAMADA, HR_CHAMADA, FLG_ORIGEM, FLG_MOSTROU, "
    "FLG_CHAMOU, MENSAGEM) VALUES (:CD_CHAMADA, :CD_UNIDADE, :NFICHA, :SENHA, :DT_CHAMADA, :HR_CHAMADA, :FLG_ORIGEM, "
    "'N', :FLG_CHAMOU, :MENSAGEM)";

const char* const kCR = "\r";

// The procedure check's texts; this module has no 8-character or patient's card step.
const TextosValidaProcedimento kTextosProcedimento = {
    .oito_caracteres = "",
    .inativo = "Este procedimento está inativo!",
    .tipo_prestador =
        "Procedimento não é compatível com o tipo de prestador definido no cadastro da Unidade de Saúde!",
    .modalidade = "Procedimento não é compatível com a modalidade do lançamento!",
    .idade = "Procedimento não é compatível com a idade do paciente!",
    .sexo = "Procedimento não é compatível com o sexo do paciente!",
    .cns_profissional = "CNS do profissional é obrigatório para este procedimento",
    .carater = "Caráter de atendimento é obrigatório para este procedimento",
    .paciente = "Informar o paciente é obrigatório para este procedimento",
    .cns_paciente = "",
    .cid_obrigatorio = "O CID é obrigatório para este procedimento",
    .cid = "Procedimento não é compatível com o CID informado!",
    .cbo = "Procedimento não é compatível com o CBO da Especialidade do Lançamento!",
};

// A date written "MM/DD/YYYY", the form SQL texts take, as a date; any other text as it came.
data::Variant DataParametro(const std::string& texto) {
  // The first two parts change places before parsing: "03/25/2024" becomes "25/03/2024", which
  // ParseBR reads day first. Callers must pass the month first, because "05/03/2024" is taken as 3
  // May. Text with fewer than two slashes, or that doesn't parse, is bound unchanged.
  const std::string t = Trim(texto);
  const size_t mes = t.find('/');
  const size_t dia = mes == std::string::npos ? mes : t.find('/', mes + 1);
  if (dia != std::string::npos)
    if (std::optional<Date> d = Date::ParseBR(t.substr(mes + 1, dia - mes - 1) + "/" + t.substr(0, mes) + t.substr(dia)))
      return data::Variant(*d);
  return data::Variant(texto);
}

// Table and column names are written into the count, so only plain identifiers pass.
namespace dm_verificacoes {
// Letters, digits, '_' and '$' pass; an empty name, a space, a quote, a dot or a semicolon fails.
// The characters are taken as unsigned char because isalnum is undefined for negative values,
// which accented bytes can be where char is signed.
bool Identificador(const std::string& nome) {
  return !nome.empty() && std::all_of(nome.begin(), nome.end(), [](unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '$';
  });
}
}  // namespace dm_verificacoes

// The current time without its fractions of a second.
Time Segundos(const Time& t) { return Time::FromHMS(t.Hour(), t.Minute(), t.Second()); }

}  // namespace

// True means closed: the unit has a billing row whose year and month match a CBPA period
// containing the date. BETWEEN includes both ends, so a date equal to DT_INI or DT_FIM counts.
bool Tdm::Verifica_Competencia_Fechada(const std::string& Unidade, const std::string& Data) {
  return ExisteLinha(cdsGet_Values, kCompetenciaFechada,
                     {{"CD_UNIDADE", data::Variant(Unidade)}, {"DATA", DataParametro(Data)}});
}

bool Tdm::Validar_Lotacao(const std::string& Unidade, const std::string& Medico, const std::string& Especialidade) {
  // With no professional there is nothing to match, so the check passes without a query. A blank
  // unit or specialty gets no such exemption and goes into the lookup as it is.
  if (IsBlank(Medico)) return true;
  if (ExisteLinha(cdsGet_Values, TUnidade_prof_espec::Classe().Get_SQL(kSGBD, 6),
                  {{"CD_UNIDADE", data::Variant(Unidade)},
                   {"CD_MEDICO", data::Variant(Medico)},
                   {"CD_ESPEC", data::Variant(Especialidade)}}))
    return true;
  Mensagem("Profissional não está habilitado para esta ESPECIALIDADE! \r\n\r\nA operação será cancelada!",
           TipoMensagem::Erro);
  return false;
}

bool Tdm::Validar_Paciente_Ativo(const std::string& Matricula) {
  if (IsBlank(Matricula)) return true;
  // A number with no CADSOCIAL row leaves both flags false and so passes; this method doesn't
  // prove that the patient exists.
  AbreLeitor(cdsGet_Values, kSituacaoPaciente, {{"NMATRICULA", data::Variant(Trim(Matricula))}});
  const bool inativo = !cdsGet_Values.IsEmpty() && cdsGet_Values.FieldByName("ATIVO").AsString() == "F";
  const bool falecido = !cdsGet_Values.IsEmpty() && ObitoMarcado(cdsGet_Values.FieldByName("OBITO").AsString());
  // Both flags are copied out before the close, since the reader is shared and its fields belong
  // to the open row.
  FechaLeitor(cdsGet_Values);
  // The two conditions are tested separately, so a patient who is both inactive and deceased
  // produces two messages.
  if (inativo) Mensagem("Paciente INATIVO! A operação será cancelada!", TipoMensagem::Alerta);
  if (falecido) Mensagem("Paciente FALECIDO! A operação será cancelada!", TipoMensagem::Alerta);
  return !inativo && !falecido;
}

// The meaning of the result depends on vTipo: for "BLQ" true means the button is blocked, for
// other kinds it means allowed. Hence the early exits return !bloqueio, which leaves the button
// usable in both cases. "BLQ" and "VIS" are compared exactly, in capitals.
bool Tdm::VerificaPermissaoBotao(const std::string& vOpcao, int vUsuario_Codigo, const std::string& vTipo) {
  const bool bloqueio = vTipo == "BLQ";
  std::string modulo;
  const std::string opcao = UpperAscii(vOpcao);
  for (const std::string& codigo : Config.modulos) {
    // The module is the first configured code found anywhere inside the option's name, ignoring
    // ASCII case. If one code is contained in another, their order in Config.modulos decides which
    // wins.
    if (opcao.find(UpperAscii(codigo)) != std::string::npos) {
      modulo = UpperAscii(codigo);
      break;
    }
  }
  // An option of the register's buttons names no module: its rows are those of the module it belongs to.
  if (const OpcaoSemMenu* sem_menu = modulo.empty() ? ProcuraOpcaoSemMenu(vOpcao) : nullptr)
    modulo = UpperAscii(sem_menu->modulo);
  // User 0 is never restricted, so no rights are read for it.
  if (vUsuario_Codigo == 0) return !bloqueio;

  // Neither the user nor the profile has rights in the module: everything is open.
  AbreLeitor(cdsGet_Values, TUsuario::Classe().Get_SQL(kSGBD, 22),
             {{"MODULO", data::Variant(modulo)}, {"CODIGO", data::Variant(vUsuario_Codigo)}});
  const int64_t permissoes = cdsGet_Values.IsEmpty() ? 0 : cdsGet_Values.FieldByName("PERMISSOES").AsLargeInt();
  FechaLeitor(cdsGet_Values);
  if (permissoes == 0) return !bloqueio;

  AbreLeitor(cdsGet_Values, TPermissao::Classe().Get_SQL(kSGBD, 5),
             {{"OPCAO", data::Variant(vOpcao)}, {"CODIGO", data::Variant(vUsuario_Codigo)}});
  // From here on rights exist in the module, so an option without a row is refused: "VIS" and
  // "INC" give false. For "BLQ" the row itself is the block, so a missing row gives false, meaning
  // not blocked.
  bool resultado = !cdsGet_Values.IsEmpty();
  if (resultado && vTipo != "VIS" && !bloqueio) {
    // Any other kind names a right: INC, ALT or EXC.
    const data::TField* direito = cdsGet_Values.FindField(UpperAscii(vTipo));
    // A kind that matches no column of the result gives a null field and is refused; otherwise
    // only "S" grants the right. The pointer belongs to the reader, so it is used before the close
    // below.
    resultado = direito && direito->AsString() == "S";
  }
  FechaLeitor(cdsGet_Values);
  return resultado;
}

bool Tdm::Validar_CEP(const std::string& CEP) {
  const std::string digitos = SomenteNumeros(CEP);
  // Only digits are compared, so "12345-678" is looked up as "12345678". Text without digits
  // passes, and so does every code while ImportouCEP is false, as the lookup is then skipped.
  if (digitos.empty() || !ImportouCEP) return true;
  return ExisteLinha(cdsGet_Values, kCep, {{"CEP", data::Variant(digitos)}});
}

bool Tdm::Validar_CEP_Municipio(const std::string& CEP, const std::string& Municipio) {
  const std::string digitos = SomenteNumeros(CEP);
  // A municipality without digits also skips the check. Otherwise its code is trimmed and cut to
  // six characters, so "1234567" is compared as "123456".
  if (digitos.empty() || SomenteNumeros(Municipio).empty() || !ImportouCEP) return true;
  return ExisteLinha(cdsGet_Values, kCepMunicipio,
                     {{"CEP", data::Variant(digitos)}, {"CD_MUNICIPIO", data::Variant(Utf8Left(Trim(Municipio), 6))}});
}

bool Tdm::CamposObrigatorios(const std::string& Tabela, data::TClientDataSet& cds) {
  cdsGet_Data.CommandText = kCamposObrigatorios;
  cdsGet_Data.Params = {{"TABELA", data::Variant(Tabela)}};
  OpenSetDataTo(cdsGet_Data, cdsRetorno);
  // cdsGet_Data is reused by methods here that set only its CommandText, so a TABELA parameter
  // left behind would go along with their SQL.
  cdsGet_Data.Params.clear();
  for (cdsRetorno.First(); !cdsRetorno.Eof(); cdsRetorno.Next()) {
    // A required field that the dataset doesn't have counts as unfilled, just like null or blank
    // text. A value of "0" is not blank and passes.
    const data::TField* campo = cds.FindField(Trim(cdsRetorno.FieldByName("CAMPO").AsString()));
    if (campo && !campo->IsNull() && !IsBlank(campo->AsString())) continue;
    Mensagem("O Campo [ " + cdsRetorno.FieldByName("DESCRICAO").AsString() + " ] é obrigatório!",
             TipoMensagem::Informacao);
    // Stops at the first unfilled field, so the user sees one message per attempt.
    return false;
  }
  // Also reached when the table has no required fields registered.
  return true;
}

bool Tdm::LoginDisponivel(const std::string& Login, const std::string& Codigo) {
  // The answer is the reverse of the lookup: a row found means the login is taken. The user's code
  // is bound beside the name, so the SQL decides which rows count.
  return !ExisteLinha(cdsGet_Values, TUsuario::Classe().Get_SQL(kSGBD, 18),
                      {{"NOME", data::Variant(Login)}, {"CODIGO", data::Variant(int64_t{StrToIntSeguro(Codigo)})}});
}

void Tdm::RetornaBairro(const std::string& Nome, const std::string& Municipio, bool Cadastrar,
                        std::string& CD_BAIRRO) {
  // Cleared before anything else, so an empty result covers a blank name, no match and a failed
  // insert. Nome and Municipio must not refer to the same string as CD_BAIRRO, or they would be
  // emptied here too.
  CD_BAIRRO.clear();
  if (IsBlank(Nome)) return;
  AbreLeitor(cdsGet_Values, TRegiao::Classe().Get_SQL(kSGBD, 4),
             {{"DESCRICAO", data::Variant(Nome)}, {"CD_MUNICIPIO", data::Variant(Municipio)}});
  if (!cdsGet_Values.IsEmpty()) CD_BAIRRO = cdsGet_Values.FieldByName("CD_BAIRRO").AsString();
  FechaLeitor(cdsGet_Values);
  // The insert is tried only when nothing was found and the caller asked for it with Cadastrar.
  if (!CD_BAIRRO.empty() || !Cadastrar) return;
  try {
    cdsGet_Data.CommandText = TRegiao::Classe().Get_SQL(kSGBD, 1);
    OpenSetDataTo(cdsGet_Data, cdsBairro);
    cdsBairro.Append();
    cdsBairro.FieldByName("DESCRICAO").SetAsString(Nome);
    cdsBairro.FieldByName("CD_MUNICIPIO").SetAsString(Municipio);
    cdsBairro.Post();
    int falhas = 0;
    // The row is posted without CD_BAIRRO, so its code has to be read from the packet that comes
    // back after the write. With failures or an empty packet the result stays empty.
    data::TDataPacket gravado = GravaDadosRetorno({&cdsBairro}, true, falhas);
    if (falhas != 0 || gravado.Empty()) return;
    cdsRetorno.SetData(gravado);
    cdsRetorno.First();
    CD_BAIRRO = cdsRetorno.FieldByName("CD_BAIRRO").AsString();
  } catch (const std::exception&) {
    // The exception ends here without a message; the caller learns of the failure only from the
    // empty code.
    CD_BAIRRO.clear();
  }
}

// Mind the argument order: the old record comes as code then description, the new one as
// description then code. ("10", "CENTRO", "CENTRO NOVO", "25") prints "10-CENTRO" and then
// "25-CENTRO NOVO". All four are strings, so swapped arguments still compile.
std::string Tdm::UnificarMontaConfirmacao(const std::string& CodAntigo, const std::string& DescAntigo,
                                          const std::string& DescNovo, const std::string& CodNovo) {
  const std::string dois = std::string(kCR) + kCR;
  return "Substituir o cadastro: " + dois + CodAntigo + "-" + DescAntigo + dois + "Pelo: " + dois + CodNovo + "-" +
         DescNovo + dois + kCR + "Atenção, pois esta alteração não poderá ser desfeita!" + dois + "Deseja continuar?";
}

std::string Tdm::UnificarMontaMensagem(const std::string& Cadastro) {
  const std::string dois = std::string(kCR) + kCR;
  return "Para realizar a unificação de " + Cadastro + ", será necessário escolher dois cadastros!" + dois + kCR +
         "Siga os seguintes passos para realizar a operação: " + dois +
         "1) Primeiro clique sobre o cadastro que será excluído do sistema. " + dois +
         "2) Segurando a tecla CTRL apertada, clique sobre o cadastro que substituirá o excluído." + dois +
         "3) Clique no botão Unificar.";
}

std::string Tdm::UnificarPegaReferencias(const std::string& Tabela, const std::string& Campo,
                                         const std::string& Codigo) {
  // SQL parameters can carry values but not table or column names, so both names are checked
  // before they join the text, and a bad one throws. The code itself is bound.
  if (!dm_verificacoes::Identificador(Tabela) || !dm_verificacoes::Identificador(Campo))
    throw data::EDatabaseError("Nome inválido para a contagem de referências: " + Tabela + "." + Campo);
  AbreLeitor(cdsAux2, "SELECT COUNT(" + Campo + ") AS TOTAL FROM " + Tabela + " WHERE " + Campo + " = :CODIGO",
             {{"CODIGO", data::Variant(Codigo)}});
  const int64_t total = cdsAux2.IsEmpty() ? 0 : cdsAux2.FieldByName("TOTAL").AsLargeInt();
  FechaLeitor(cdsAux2);
  // The leading space lets the text be appended to a sentence: 3 rows give " com 3 referência(s)",
  // and none gives an empty string.
  return total != 0 ? " com " + std::to_string(total) + " referência(s)" : "";
}

bool Tdm::Validar_Procedimento(const std::string& Cbo, const std::string& Procedimento, const std::string& Matricula,
                               const std::string& Carater_Atend, const std::string& Cid,
                               const std::string& Cns_Profissional, const std::string& Sexo,
                               const std::string& IdadeTexto) {
  // The braced values follow the order of the receiving structure, not of this method's
  // parameters: the age comes third and the patient's number last. An empty return means that the
  // procedure passed; other text is shown as it is.
  const std::string falha = ValidaProcedimentoSigtap(
      *this, {Cbo, Procedimento, IdadeTexto, Sexo, Cns_Profissional, Cid, Carater_Atend, Matricula},
      kTextosProcedimento, "'01','05'", false);
  if (falha.empty()) return true;
  Mensagem(falha, TipoMensagem::Informacao);
  return false;
}

void Tdm::Atualiza_Historico_Chamadas(int Unidade, int Ficha, const std::string& Mensagem_,
                                      const std::string& Chamou, const std::string& Origem,
                                      const std::string& Senha) {
  // The clock is read once, so the limit and the stored date and time come from the same instant,
  // even around midnight.
  const DateTime agora = Relogio();
  const DateTime limite = agora.AddSeconds(-600);
  // The sheet's latest call not shown yet, by its full date and time.
  std::optional<DateTime> ultima;
  AbreLeitor(cdsGet_Values, TChamadas::Classe().Get_SQL(kSGBD, 6),
             {{"CD_UNIDADE", data::Variant(Unidade)}, {"NFICHA", data::Variant(Ficha)}});
  for (cdsGet_Values.First(); !cdsGet_Values.Eof(); cdsGet_Values.Next()) {
    const data::TField& dia = cdsGet_Values.FieldByName("DT_CHAMADA");
    if (dia.IsNull()) continue;
    // Date and time are joined before comparing, so a call at 23:58 yesterday is rightly older
    // than one at 00:03 today. The time alone would order them the other way.
    const DateTime quando{dia.AsDate(), cdsGet_Values.FieldByName("HR_CHAMADA").AsTime()};
    if (!ultima || quando > *ultima) ultima = quando;
  }
  FechaLeitor(cdsGet_Values);
  // A recent pending call makes this one a repeat, and nothing is written. At 10:00:00 the limit
  // is 09:50:00: a call from 09:50:00 or later stops the insert, one from 09:49:59 doesn't.
  if (ultima && *ultima >= limite) return;

  // GeraID runs only after the repeat check, so a skipped call uses up no number.
  ExecutaSQL(kChamada, {{"CD_CHAMADA", data::Variant(static_cast<int64_t>(GeraID("CHAMADAS")))},
                        {"CD_UNIDADE", data::Variant(Unidade)},
                        {"NFICHA", data::Variant(Ficha)},
                        {"SENHA", data::Variant(SomenteNumeros(Senha))},
                        {"DT_CHAMADA", data::Variant(agora.date)},
                        {"HR_CHAMADA", data::Variant(Segundos(agora.time))},
                        {"FLG_ORIGEM", data::Variant(Origem)},
                        {"FLG_CHAMOU", data::Variant(Chamou)},
                        {"MENSAGEM", data::Variant(Mensagem_)}});
}

// Unlike the overload with a message, this one has no ten-minute check, so each call adds a row.
// Leaving out one string argument of the longer form selects this method without a compile error
// and shifts the meaning of the rest.
void Tdm::Atualiza_Historico_Chamadas(int Unidade, int Ficha, const std::string& Chamou, const std::string& Origem,
                                      const std::string& Senha) {
  const DateTime agora = Relogio();
  cdsGet_Data.CommandText = TChamadas::Classe().Get_SQL(kSGBD, 1);
  // Loads cdsChamadas afresh and closes it at the end, so callers must not count on rows they had
  // open in it.
  OpenSetDataTo(cdsGet_Data, cdsChamadas);
  cdsChamadas.Append();
  cdsChamadas.FieldByName("CD_UNIDADE").SetAsInteger(Unidade);
  cdsChamadas.FieldByName("NFICHA").SetAsInteger(Ficha);
  cdsChamadas.FieldByName("SENHA").SetAsString(SomenteNumeros(Senha));
  cdsChamadas.FieldByName("DT_CHAMADA").SetAsDate(agora.date);
  cdsChamadas.FieldByName("HR_CHAMADA").SetValue(data::Variant(Segundos(agora.time)));
  cdsChamadas.FieldByName("FLG_ORIGEM").SetAsString(Origem);
  cdsChamadas.FieldByName("FLG_MOSTROU").SetAsString(Chamou);
  cdsChamadas.Post();
  GravaDados({&cdsChamadas});
  cdsChamadas.Close();
}

}  // namespace orv
