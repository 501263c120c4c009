/*
 * Describes the settings row to the entity base: its key, its fields and the texts that read it.
 * The base select adds the names behind the row's unit, status and professional codes, and the
 * numbered texts reuse it or read a few columns directly. MontaCampos() assembles the field list
 * from three sources: fields with their own size or mask, one-character switches, and plain names.
 * A new column goes into just one of them, or it would be listed twice.
 */
#include "model/u_classe_dadosmunicipios.h"

namespace orv {
namespace {

// ENCA_STATUS is joined five times because the row holds five separate status codes, each needing
// its own description; every alias gets a distinct output name so that they do not collide. CADUNI
// is joined twice for the same reason. Left joins matter here: with an inner join, a single code
// left empty would make the settings row disappear.
const std::string kBaseDadosmunicipios =
    "SELECT D.*, U.NOMEFANTASIA AS ESTOQUE, U2.NOMEFANTASIA AS INTERNA, S.DE_ENCA_STATUS, "
    "S1.DE_ENCA_STATUS AS DE_ENCA_STATUS_RESULTADO, S2.DE_ENCA_STATUS AS DE_STATUS_GUIA_AGENDADA, "
    "S3.DE_ENCA_STATUS AS DE_STATUS_INICIAL_GUIA, S4.DE_ENCA_STATUS AS DE_STATUS_AGENDA_EXCLUIDA, "
    "M.NOME AS MEDICO_OVL_SADT "
    "FROM DADOSMUNICIPIOS D "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = D.CD_UNIDADE_ESTOQUE "
    "LEFT JOIN CADUNI U2 ON U2.CD_UNIDADE = D.CD_UNIDADE_INTERNA "
    "LEFT JOIN ENCA_STATUS S ON S.ID_ENCA_STATUS = D.ID_ENCA_STATUS "
    "LEFT JOIN ENCA_STATUS S1 ON S1.ID_ENCA_STATUS = D.ID_ENCA_STATUS_RESULTADO "
    "LEFT JOIN ENCA_STATUS S2 ON S2.ID_ENCA_STATUS = D.ID_STATUS_GUIA_AGENDADA "
    "LEFT JOIN ENCA_STATUS S3 ON S3.ID_ENCA_STATUS = D.ID_ENCA_STATUS_INICIAL "
    "LEFT JOIN ENCA_STATUS S4 ON S4.ID_ENCA_STATUS = D.ID_STATUS_GUIA_AGEND_EXC "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = D.CD_MEDICO_OVL_SADT";

// One mask for the backup date, the two pharmacy block dates and WS_DATA, so they are typed alike.
const char* const kMascaraDataDadosmunicipios = "!99/99/9999;1;_";
// The doubled backslashes are C++ escapes; the mask itself receives one before each parenthesis,
// marking it as a literal. A filled value takes 14 characters, within the size of 15 given to FONE
// and FAX.
const char* const kMascaraFone = "!\\(999\\)9999-9999;1;_";

// The suite's one-character switches.
const char* const kChaves[] = {
    "FLG_LOTE_AUTOMATICO",
    "FLG_RECUPERA_REQUISICAO",
    "FLG_CNS_BPI",
    "FLG_REPLICA_USOMUN",
    "FLG_LIBERA_SADT",
    "FLG_OBRIGA_TIPOATEND_FA",
    "FLG_OBRIGA_TIPOLANCTO",
    "FLG_AGENDAR_OUTRA_UNIDADE",
    "FLG_USAR_PAINEL",
    "FLG_MOSTRAR_SITE1",
    "FLG_MOSTRAR_SITE2",
    "FLG_MOSTRAR_SITE3",
    "FLG_MOSTRAR_SITE4",
    "FLG_MOSTRAR_SITE5",
    "FLG_MOSTRAR_SITE6",
    "FLG_MOSTRAR_SITE7",
    "FLG_MOSTRAR_SITE8",
    "FLG_MOSTRAR_SITE9",
    "FLG_MOSTRAR_SITE10",
    "FLG_CD_INTERNACAO",
    "FLG_LOTE_0",
    "FLG_BLOQUEIO_COMPETENCIA",
    "FLG_GUIA_UNIDADE",
    "FLG_GUIA_REGULACAO",
    "FLG_SOMENTE_CONFERIDO",
    "FLG_CIND_FORCA_ANAMNESE",
    "FLG_CIND_FORCA_CONDUTA",
    "FLG_CIND_FORCA_CID",
    "FLG_CODO_FORCA_ANAMNESE",
    "FLG_CODO_FORCA_CONDUTA",
    "FLG_CODO_FORCA_CID",
    "FLG_CSOC_FORCA_ANAMNESE",
    "FLG_CSOC_FORCA_CONDUTA",
    "FLG_CPERMITE_REABRIR_CONSULTA",
    "FLG_HISTORICO_FA",
    "FLG_VIAGEM_NOME_ACOMP",
    "FLG_PRONT_FISICO",
    "FLG_ESTOQUE_RECEITA",
    "FLG_PAINEL_SIMPLES",
    "FLG_FORCA_PRIMEIRO",
    "FLG_FAP_FORA_CONSULTORIO",
    "FLG_ALTERA_CD_MEDICO",
    "FLG_BLOQUEAR_MUNICIPIO_AGENDA",
    "FLG_CGER_ESUS",
    "FLG_BLOQUEAR_GESTANTE",
    "FLG_BLOQUEAR_HORA_FA",
    "FLG_FALTA_AGENDA",
    "FLG_CONFIRMAR_TRANSF",
    "FLG_CONFIRMAR_OBS",
    "FLG_AGETRANSP_TIPO",
    "FLG_AGC_DUPLICIDADE",
    "FLG_AGC_FUTURO",
    "FLG_AGC_FALTA",
    "FLG_TRANSF_USUARIO",
    "FLG_FATURA_SADT",
    "FLG_FA_TISS",
    "FLG_VIAGEM_UNIDADE",
    "FLG_VALIDAR_LOTACAO",
    "CD_MEDICO_AUTO",
};

// Columns presented by their name alone, without size or mask.
const char* const kSemTamanho[] = {
    "BRASAO",
    "FA_IMP",
    "FLAG_ARREDONDA_EXAME",
    "FLAG_ATU_HORA_FA",
    "FLAG_BLOQUEAR_MEDICAMENTOS",
    "FLAG_RETORNO_1",
    "FLAG_RETORNO_2",
    "FLAG_RETORNO_3",
    "FLAG_AGENDA_TIPO_HORA",
    "FLG_CADSOCIAL_ACENTOS",
    "CD_UNIDADE_ESTOQUE",
    "FLG_SALDO_NA_DATA",
    "CD_UNIDADE_INTERNA",
    "FLG_FAR_CARENCIA",
    "FLG_FAR_CONTROLE_LOTE",
    "FLG_BLOCK_FARMA",
    "QTD_BLOCK_FARMA",
    "CONNECTION_TIMEOUT",
    "ID_STATUS_GUIA_AGENDADA",
    "FLAG_BLOQUEAR_MUNICIPIO",
    "FLAG_AGENDA_FA",
    "FLAG_AC_UNIDADE",
    "FLAG_ORDEM_FA",
    "ID_ENCA_STATUS",
    "ID_ENCA_STATUS_RESULTADO",
    "LAB_REQ_DIA",
    "LAB_EXA_DIA_GERAL",
    "LAB_REQ_DIA_SOLIC",
    "LAB_EXA_DIA_DOM",
    "LAB_EXA_DIA_SEG",
    "LAB_EXA_DIA_TER",
    "LAB_EXA_DIA_QUA",
    "LAB_EXA_DIA_QUI",
    "LAB_EXA_DIA_SEX",
    "LAB_EXA_DIA_SAB",
    "FLG_SITE_PADRAO",
    "ID_ENCA_STATUS_INICIAL",
    "AGT_CD_MOTORISTA",
    "AGT_CD_VEICULO",
};

// Every column's caption is its own name.
namespace classe_dadosmunicipios {
// Returns a new list on each call, in the order explicit fields, switches, plain names. The name
// arrays hold string literals, which live as long as the program, so using their pointers here is
// valid.
std::vector<CampoPropriedade> MontaCampos() {
  // For CONT the size 0 and the empty mask are written out just to reach the fifth value. Where a
  // size and a mask are both given they must agree: the CGC mask produces exactly 18 characters
  // and the CEP mask 9 of its 10.
  std::vector<CampoPropriedade> c = {
      {"CONT", "CONT", 0, "", true},
      {"CLIENTE", "CLIENTE", 70},
      {"MUNICIPIO", "MUNICIPIO", 50},
      {"ENDERECO", "ENDERECO", 50},
      {"SITE", "SITE", 50},
      {"EMAIL", "EMAIL", 50},
      {"NOVO_SERVIDOR", "NOVO_SERVIDOR", 50},
      {"BAIRRO", "BAIRRO", 30},
      {"CEP", "CEP", 10, "99999\\-999;1;_"},
      {"ESTADO", "ESTADO", 2},
      {"FONE", "FONE", 15, kMascaraFone},
      {"FAX", "FAX", 15, kMascaraFone},
      {"CGC", "CGC", 18, "!99.999.999/9999-99;1;_"},
      {"BACKUP", "BACKUP", 0, kMascaraDataDadosmunicipios},
      {"DT_BLOCK_FARMA_INI", "DT_BLOCK_FARMA_INI", 0, kMascaraDataDadosmunicipios},
      {"DT_BLOCK_FARMA_FIM", "DT_BLOCK_FARMA_FIM", 0, kMascaraDataDadosmunicipios},
      {"WS_DATA", "WS_DATA", 0, kMascaraDataDadosmunicipios},
      {"BACKUP_HORA", "BACKUP_HORA", 0, "!99:99;1;_"},
      {"SENHA_LIBERAR_MED", "SENHA_LIBERAR_MED", 15},
      {"SENHA_LIBERAR_ENCA", "SENHA_LIBERAR_ENCA", 15},
      {"SENHA_LIBERAR_LABO", "SENHA_LIBERAR_LABO", 15},
      {"SENHA_LIBERAR_AGENDA", "SENHA_LIBERAR_AGENDA", 15},
      {"PRONTUARIO_SISAIH", "PRONTUARIO_SISAIH", 20},
      {"WS_REF", "WS_REF", 7},
      {"CD_MEDICO_OVL_SADT", "CD_MEDICO_OVL_SADT", 7},
      {"WS_LOCATION", "WS_LOCATION", 200},
      {"CNS_USUARIO", "CNS_USUARIO", 100},
      {"CNS_SENHA", "CNS_SENHA", 100},
  };
  // Size 1 applies to the whole array, so a column that holds longer values does not belong in
  // kChaves.
  for (const char* n : kChaves) c.push_back({n, n, 1});
  // Two values leave size and mask at their defaults.
  for (const char* n : kSemTamanho) c.push_back({n, n});
  return c;
}
}  // namespace classe_dadosmunicipios

}  // namespace

// Texts 1 and 2 both read the row with CONT = 1, so the lookup by key needs no parameter. Text 4
// fetches nine site columns without the joins. Text 5 filters on the stock unit's name, so a row
// without that unit is not returned despite the left join. In text 6 an expiry without a time
// means midnight: one that falls today is not later than CURRENT_DATE and gives no row, just like
// a null expiry, while text that cannot be read as a date makes the query fail.
TDadosMunicipios::TDadosMunicipios()
    : TEntidade({
          .tabela = "DADOSMUNICIPIOS",
          .chaves = {"CONT"},
          .nao_gravados = {"ESTOQUE", "INTERNA", "DE_ENCA_STATUS", "DE_ENCA_STATUS_RESULTADO",
                           "DE_STATUS_GUIA_AGENDADA", "DE_STATUS_AGENDA_EXCLUIDA", "DE_STATUS_INICIAL_GUIA",
                           "MEDICO_OVL_SADT"},
          .campos = classe_dadosmunicipios::MontaCampos(),
          .sql = {{0, kBaseDadosmunicipios},
                  {9, kBaseDadosmunicipios},
                  {1, kBaseDadosmunicipios + " WHERE D.CONT = 1"},
                  {2, kBaseDadosmunicipios + " WHERE D.CONT = 1"},
                  {4,
                   "SELECT FLG_MOSTRAR_SITE1, FLG_MOSTRAR_SITE2, FLG_MOSTRAR_SITE3, FLG_MOSTRAR_SITE4, "
                   "FLG_MOSTRAR_SITE5, FLG_MOSTRAR_SITE6, FLG_MOSTRAR_SITE7, FLG_MOSTRAR_SITE8, FLG_SITE_PADRAO "
                   "FROM DADOSMUNICIPIOS WHERE CONT = 1"},
                  {5, kBaseDadosmunicipios + " WHERE U.NOMEFANTASIA LIKE :NOMEFANTASIA"},
                  // The expiry is kept as text "dd/mm/yyyy"; with dots Firebird reads it day first.
                  {6,
                   "SELECT CR_ID, CR_CPF_CNPJ, CR_VENCIMENTO, CR_ARQUIVO, CR_SENHA, FLG_CNS_BARRAMENTO "
                   "FROM DADOSMUNICIPIOS WHERE CAST(REPLACE(CR_VENCIMENTO,'/','.') AS TIMESTAMP) > CURRENT_DATE"}},
      }) {}

}  // namespace orv
