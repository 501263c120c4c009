/*
 * Assembles the SQL texts for appointments and passes them, with the key, the captions and the
 * columns that are not written, to the TEntidade base. The column lists and join blocks are
 * constants initialised from top to bottom, so each may use only those defined above it.
 * TAgenda::Classe() creates the descriptor on first use, and Get_SQL then picks a text by query
 * index. Those index numbers are the contract with callers, who bind the named parameters and run
 * the query themselves.
 */
#include "model/u_classe_agenda.h"

#include <vector>

namespace orv {
namespace {

// Left joins keep an appointment whose patient, professional or slot type is not found, with nulls
// in those columns. MU reads P and UE reads TV, so they must come after them. CADMEDICO is joined
// twice, as M by CD_MEDICO and as MS by CD_MEDICO_SOLICITANTE. A joined table that matched two
// rows would return the appointment twice. The closing blank lets a WHERE follow directly.
const std::string kJuncoesAgenda =
    "FROM AGENDA A "
    "LEFT JOIN CADSOCIAL P ON P.NMATRICULA = A.NMATRICULA "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = A.CD_ESPEC "
    "LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = P.CD_MUNICIPIO "
    "LEFT JOIN TIPO_VAGA TV ON TV.CD_TIPO_VAGA = A.CD_TIPO_VAGA "
    "LEFT JOIN CADMEDICO MS ON MS.CD_MEDICO = A.CD_MEDICO_SOLICITANTE "
    "LEFT JOIN CADUNI UE ON UE.CD_UNIDADE = TV.CD_UNIDADE_EXCLUSIVA "
    "LEFT JOIN CONVENIOS C ON C.CD_CONVENIO = A.CD_CONVENIO "
    "LEFT JOIN CADSOCIAL_CADUNI PF ON PF.NMATRICULA = A.NMATRICULA AND PF.CD_UNIDADE = A.CD_UNIDADE "
    "LEFT JOIN UNIDADE_PROF_ESPEC UPE ON UPE.CD_UNIDADE = A.CD_UNIDADE AND UPE.CD_MEDICO = A.CD_MEDICO "
    "AND UPE.CD_ESPEC = A.CD_ESPEC ";

// The columns the base text adds to A.*, in order; all of them are not written.
const std::vector<ColunaJuntada> kJuntadasAgenda = {
    {"P.NOME", "PACIENTE"},
    {"P.DATANASCIMENTO", "DATANASCIMENTO"},
    {"P.NCARTAO", "NCARTAO"},
    {"P.CD_MUNICIPIO", "CD_MUNICIPIO"},
    {"M.NOME", "MEDICO"},
    {"E.ESPECIFICACAO", "ESPECIFICACAO"},
    {"E.DESCEXCLI", "DESCEXCLI"},
    {"E.MSG_AGENDA", "MSG_AGENDA"},
    {"E.CD_TIPOFICHA", "CD_TIPOFICHA"},
    {"MU.MUNICIPIO", "MUNICIPIO"},
    {"MU.UF", "UF"},
    {"TV.DE_TIPO_VAGA", "DE_TIPO_VAGA"},
    {"TV.CD_UNIDADE_EXCLUSIVA", "CD_UNIDADE_EXCLUSIVA"},
    {"TV.OBSERVACAO", "OBSERVACAO"},
    {"TV.CD_TIPO_ATEND", "CD_TIPO_ATEND"},
    {"TV.CD_TIPOFICHA", "CD_TIPOFICHA_VAGA"},
    {"MS.NOME", "MEDICO_SOLICITANTE"},
    {"UE.NOMEFANTASIA", "DE_UNIDADE_EXCLUSIVA"},
    {"C.NOME", "CONVENIO"},
    {"PF.USOMUN", "PRONTUARIO_FISICO"},
    {"UPE.CD_CONSULTORIO", "CD_CONSULTORIO"},
};

// ListaJuntadas puts a comma before each item, so it follows A.* directly: SELECT A.*, P.NOME AS
// PACIENTE, P.DATANASCIMENTO and so on.
const std::string kBaseAgenda = "SELECT A.*" + ListaJuntadas(kJuntadasAgenda) + " " + kJuncoesAgenda;

// The patient's, the appointment unit's and the booking user's columns of a voucher.
const std::vector<ColunaJuntada> kComprovante = {
    {"P.SEGMENTO", "SEGMENTO"},        {"P.AREA", "AREA"},
    {"P.MICROAREA", "MICROAREA"},      {"P.FAMILIA", "FAMILIA"},
    {"P.CELULAR", "PAC_CELULAR"},      {"P.FONE", "PAC_FONE_RESIDENCIAL"},
    {"P.EMPRESA_FONE", "PAC_FONE_COMERCIAL"}, {"P.ENDERECO", "PAC_ENDERECO"},
    {"P.NUMERO", "PAC_NUMERO"},        {"P.CEP", "PAC_CEP"},
    {"PB.DESCRICAO", "PAC_BAIRRO"},    {"PM.MUNICIPIO", "PAC_MUNICIPIO"},
    {"P.MAE", "MAE"},                  {"U.NOMEFANTASIA", "NOMEFANTASIA"},
    {"U.LOGRADOURO", "LOGRADOURO"},    {"U.NUMERO", "NUMERO"},
    {"U.TEL", "TEL"},                  {"US.NOME", "USUARIO"},
};
// The unit again under UNI_ names: U.NOMEFANTASIA is NOMEFANTASIA in kComprovante and UNI_NOME
// here. The voucher text uses this list; kNovo leaves it out.
const std::vector<ColunaJuntada> kUnidadeComprovante = {
    {"U.NOMEFANTASIA", "UNI_NOME"},   {"U.LOGRADOURO", "UNI_ENDERECO"}, {"U.NUMERO", "UNI_NUMERO"},
    {"U.COMPLEMENTO", "UNI_COMPLEMENTO"}, {"U.BAIRRO", "UNI_BAIRRO"},   {"UM.MUNICIPIO", "UNI_MUNICIPIO"},
    {"UM.UF", "UNI_UF"},
};
// Works only after kJuncoesAgenda, which defines the aliases A and P used here. PM looks up the
// same municipality as MU there, so the patient's city comes back both as MUNICIPIO and as
// PAC_MUNICIPIO.
const std::string kJuncoesComprovante =
    "LEFT JOIN REGIAO PB ON PB.CD_BAIRRO = P.CD_BAIRRO "
    "LEFT JOIN CADMUN PM ON PM.CD_MUNICIPIO = P.CD_MUNICIPIO "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE "
    "LEFT JOIN CADMUN UM ON UM.CD_MUNICIPIO = U.CD_MUNICIPIO "
    "LEFT JOIN USUARIOS US ON US.CODIGO = A.CD_USUARIO_INC ";

// The pieces written by hand between the lists carry their own leading comma, and the last one
// ends in a blank before FROM. A booking user that is not found leaves USUARIO and USUARIO_NOME
// null but still returns the voucher.
const std::string kComprovanteSql = "SELECT A.*" + ListaJuntadas(kJuntadasAgenda) + ", P.ESUS_APELIDO AS NOME_SOCIAL" +
                                    ListaJuntadas(kComprovante) + ListaJuntadas(kUnidadeComprovante) +
                                    ", US.NOMECOMPLETO AS USUARIO_NOME " + kJuncoesAgenda + kJuncoesComprovante +
                                    "WHERE A.CD_AGENDA = :CD_AGENDA";

// The booking form's empty row: the voucher's columns and the patient's address, age and documents.
const std::string kNovo =
    "SELECT A.*" + ListaJuntadas(kJuntadasAgenda) + ListaJuntadas(kComprovante) +
    ", CAST(P.ENDERECO || ', ' || COALESCE(P.NUMERO, '') AS VARCHAR(80)) AS ENDERECOPACIENTE, "
    "CAST(TRUNC((A.DATARETORNO - P.DATANASCIMENTO) / 365) AS INTEGER) AS IDADE, PB.DESCRICAO AS BAIRRO, "
    "P.COMPLEMENTO, P.FONE AS FONEPACIENTE, P.FONE2 AS FONEPACIENTE2, P.CPF, P.SEXO, P.PAI " +
    kJuncoesAgenda + kJuncoesComprovante + "WHERE A.CD_AGENDA IS NULL";

// The appointments of a patient at a unit on a date, and the same columns with the validity (7, 8, 10).
const std::string kDoDiaAgenda =
    "SELECT A.DATARETORNO, A.HORA, A.CD_MEDICO, A.FLG_REALIZOU, M.NOME AS MEDICO, TV.DE_TIPO_VAGA "
    "FROM AGENDA A "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO "
    "LEFT JOIN TIPO_VAGA TV ON TV.CD_TIPO_VAGA = A.CD_TIPO_VAGA "
    "WHERE A.NMATRICULA = :NMATRICULA AND A.CD_UNIDADE = :CD_UNIDADE AND A.DATARETORNO = :DATARETORNO";
// Ends inside an open WHERE, so each use adds conditions that start with AND. Index 10 looks back
// by VIGENCIA in days: with 30 and a :DATARETORNO of 30 June it accepts appointments from 31 May
// on, and a null VIGENCIA counts as 0. The CAST there gives the parameter a date type for the
// subtraction. Index 7 treats a null FLG_REALIZOU as 'S'; a plain <> 'N' would drop those rows.
const std::string kVigencia =
    "SELECT A.DATARETORNO, A.HORA, A.CD_MEDICO, A.FLG_REALIZOU, E.VIGENCIA, M.NOME AS MEDICO, TV.DE_TIPO_VAGA, "
    "U.NOMEFANTASIA FROM AGENDA A "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = A.CD_ESPEC "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO "
    "LEFT JOIN TIPO_VAGA TV ON TV.CD_TIPO_VAGA = A.CD_TIPO_VAGA "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE "
    "WHERE A.NMATRICULA = :NMATRICULA AND A.CD_ESPEC = :CD_ESPEC ";

// A patient's history; the form appends its date condition and order.
const std::string kHistoricoAgenda =
    "SELECT A.DATARETORNO AS DATA, A.HORA, A.FLG_REALIZOU, "
    "CASE WHEN A.FLG_REALIZOU = 'N' THEN " +
    LiteralVarchar("NÃO", 4) + " WHEN A.FLG_REALIZOU = 'A' THEN " + LiteralVarchar("Alta", 4) + " ELSE " +
    LiteralVarchar("Sim", 4) +
    " END AS OK, A.CD_AGENDA, A.OBS, U.NOMEFANTASIA AS UNIDADE, M.NOME AS MEDICO, E.ESPECIFICACAO, " +
    LiteralVarchar("N", 1) +
    " AS EXCLUIR FROM AGENDA A "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = A.CD_UNIDADE "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = A.CD_MEDICO "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = A.CD_ESPEC "
    "WHERE A.NMATRICULA = :NMATRICULA";

// Shared by both date fields; the 1 keeps the slashes in the edited text and _ marks the empty
// positions.
const char* const kDataAgenda = "!99/99/9999;1;_";

}  // namespace

// The unwritten columns come from the same list that builds the SELECT, so a column added to
// kJuntadasAgenda is read and kept out of updates in one step. Indexes 0 and 9 have no WHERE and
// return the whole table unless the caller adds one. Index 4 returns one row even when no
// appointment fits, with a null HORA. In index 13 IDADE counts whole periods of 365 days: 7299
// days give 19 and 7300 give 20.
TAgenda::TAgenda()
    : TEntidade({
          .tabela = "AGENDA",
          .chaves = {"CD_AGENDA"},
          .nao_gravados = NomesJuntadas(kJuntadasAgenda),
          .campos =
              {
                  {"CD_AGENDA", "CD_AGENDA", 0, "", true},
                  {"NMATRICULA", "NMATRICULA", 0, "", true},
                  {"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                  {"HORA", "HORA", 0, "!99:99;1;_", true},
                  {"DATAAGEND", "DATAAGEND", 0, kDataAgenda},
                  {"DATARETORNO", "DATARETORNO", 0, kDataAgenda},
                  {"CD_ESPEC", "CD_ESPEC", 3},
                  {"CD_MEDICO", "CD_MEDICO", 7},
                  {"CD_MEDICO_SOLICITANTE", "CD_MEDICO_SOLICITANTE", 7},
                  {"OBS", "OBS", 300},
                  {"FONE", "Fone", 14, "!\\(99\\)#9999-9999;1;_"},
              },
          .sql =
              {
                  {0, kBaseAgenda},
                  {1, kBaseAgenda + "WHERE A.CD_AGENDA IS NULL"},
                  {2, kBaseAgenda + "WHERE A.CD_AGENDA = :CD_AGENDA"},
                  {3, kDoDiaAgenda},
                  {4,
                   "SELECT MAX(A.HORA) AS HORA FROM AGENDA A WHERE A.CD_UNIDADE = :CD_UNIDADE "
                   "AND A.CD_MEDICO = :CD_MEDICO AND A.CD_ESPEC = :CD_ESPEC AND A.DATARETORNO = :DATA "
                   "AND A.HORA >= :HR_INI AND A.HORA <= :HR_FIM"},
                  {5, kHistoricoAgenda},
                  {6, kComprovanteSql},
                  {7, kVigencia + "AND A.CD_UNIDADE = :CD_UNIDADE AND A.DATARETORNO = :DATARETORNO "
                                  "AND COALESCE(A.FLG_REALIZOU,'S')<>'N'"},
                  {8, kVigencia + "AND A.DATARETORNO >= CURRENT_DATE"},
                  {9, kBaseAgenda},
                  {10, kVigencia + "AND A.FLG_REALIZOU = 'N' "
                                   "AND A.DATARETORNO >= CAST(:DATARETORNO AS DATE) - COALESCE(E.VIGENCIA, 0)"},
                  {11, kBaseAgenda + "WHERE A.CD_CROSS = :CD_CROSS"},
                  {12, kBaseAgenda + "WHERE A.CD_UNIDADE = :CD_UNIDADE AND A.CD_MEDICO = :CD_MEDICO "
                                     "AND A.CD_ESPEC = :CD_ESPEC AND A.NMATRICULA = :NMATRICULA "
                                     "AND A.CD_TIPO_VAGA = :CD_TIPO_VAGA AND A.DATARETORNO >= :DATARETORNO"},
                  {13, kNovo},
              },
      }) {}

}  // namespace orv
