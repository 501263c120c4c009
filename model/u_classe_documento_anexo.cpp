/*
 * Describes DOCUMENTO_ANEXO to TEntidade and supplies its numbered queries, most of them one
 * joined SELECT with a different WHERE. That SELECT computes the type name and the observation
 * shown, so a request numbered 12 of 5 March 2024 gives "DATA: 05/03/2024 -> REQ: 12 OBS: " and
 * then the observation. A request without a date loses the date alone, since COALESCE turns the
 * null date text into an empty one.
 */
#include "model/u_classe_documento_anexo.h"

namespace orv {
namespace {

// A document of a radiology request shows as "RADIOLOGIA", its observation with the request's date and number.
const std::string kBaseDocumentoAnexo =
    "SELECT D.*, CAST(CASE WHEN R.RX_REQ_NUMERO IS NOT NULL THEN 'RADIOLOGIA' ELSE T.DE_TIPO_ANEXO END "
    "AS VARCHAR(40)) AS DE_TIPO_ANEXO, "
    "CAST(CASE WHEN R.RX_REQ_NUMERO IS NOT NULL THEN 'DATA: ' || COALESCE(LPAD(EXTRACT(DAY FROM R.RX_REQ_DATA), 2, "
    "'0') || '/' || LPAD(EXTRACT(MONTH FROM R.RX_REQ_DATA), 2, '0') || '/' || EXTRACT(YEAR FROM R.RX_REQ_DATA), '') "
    "|| ' -> REQ: ' || R.RX_REQ_NUMERO || ' OBS: ' || COALESCE(D.OBSERVACAO, '') ELSE D.OBSERVACAO END "
    "AS VARCHAR(300)) AS OBS "
    "FROM DOCUMENTO_ANEXO D "
    "LEFT JOIN TIPO_ANEXO T ON T.ID_TIPO_ANEXO = D.ID_TIPO_ANEXO "
    "LEFT JOIN RX_REQUISICAO R ON R.CD_UNIDADE = D.CD_UNIDADE AND R.RX_REQ_NUMERO = D.RX_REQ_NUMERO ";
// The identifier breaks ties within a date: of documents 40 and 41 attached on the same day, 41
// comes first. The leading space separates it from the parameter name before it.
const std::string kRecentes = " ORDER BY D.DT_ANEXOU DESC, D.ID_ANEXO DESC";
// The document row alone, with an empty signature column.
const std::string kAssinatura =
    "SELECT D.*, CAST('' AS BLOB SUB_TYPE BINARY) AS ASSINATURA FROM DOCUMENTO_ANEXO D ";

}  // namespace

// DE_TIPO_ANEXO and OBS are kept from being written because the SELECT computes them; the editable
// text stays in OBSERVACAO. Index 7 also finds documents whose radiology request belongs to the
// patient, even when the document row itself lacks his number, which 3 would miss. Indexes 8 and
// 11 start from kAssinatura and so return neither computed column. Apart from 3, 7 and 14 the
// texts set no order, so callers can't rely on one.
TDocumento_anexo::TDocumento_anexo()
    : TEntidade({
          .tabela = "DOCUMENTO_ANEXO",
          .chaves = {"ID_ANEXO"},
          .nao_gravados = {"DE_TIPO_ANEXO", "OBS"},
          .campos = {{"ID_ANEXO", "Código", 0, "", true},
                     {"NMATRICULA", "Matrícula"},
                     {"ID_TIPO_ANEXO", "Tipo de Documento", 0, "", true},
                     {"OBSERVACAO", "Observação", 200},
                     {"FLAG_DIGITAL", "Digital", 1},
                     {"DT_ANEXOU", "Data", 0, "!99/99/9999;1;_"},
                     {"NUMERO", "Número", 20}},
          .sql = {{0, kBaseDocumentoAnexo},
                  {9, kBaseDocumentoAnexo},
                  {1, kBaseDocumentoAnexo + "WHERE D.ID_ANEXO IS NULL"},
                  {2, kBaseDocumentoAnexo + "WHERE D.ID_ANEXO = :ID_ANEXO"},
                  {3, kBaseDocumentoAnexo + "WHERE D.NMATRICULA = :NMATRICULA" + kRecentes},
                  {4, kBaseDocumentoAnexo + "WHERE D.CD_PROF = :CD_PROF"},
                  {5, kBaseDocumentoAnexo + "WHERE D.CD_ZOO = :CD_ZOO"},
                  {6, kBaseDocumentoAnexo + "WHERE D.CD_UNIDADE = :CD_UNIDADE AND D.RX_REQ_NUMERO = :RX_REQ_NUMERO"},
                  {7,
                   kBaseDocumentoAnexo + "WHERE D.NMATRICULA = :NMATRICULA OR R.NMATRICULA = :NMATRICULA" + kRecentes},
                  {8, kAssinatura + "WHERE D.CD_PROF = :CD_PROF"},
                  {10, kBaseDocumentoAnexo + "WHERE D.CD_RX_PROF = :CD_RX_PROF"},
                  {11, kAssinatura + "WHERE D.CD_RX_PROF = :CD_RX_PROF"},
                  {12, kBaseDocumentoAnexo + "WHERE D.CD_UNIDADE = :CD_UNIDADE AND D.FM_REQ_ANO = :FM_REQ_ANO AND "
                                             "D.FM_REQ_NUMERO = :FM_REQ_NUMERO"},
                  {13, kBaseDocumentoAnexo + "WHERE D.CD_UNIDADE = :CD_UNIDADE AND D.CD_VISITA = :CD_VISITA"},
                  {14, kBaseDocumentoAnexo + "WHERE D.FM_CONTROLE = :FM_CONTROLE ORDER BY D.ID_ANEXO DESC"},
                  {15, kBaseDocumentoAnexo + "WHERE D.CD_ESTABELECIMENTO = :CD_ESTABELECIMENTO"},
                  {16, kBaseDocumentoAnexo + "WHERE D.ID_GUIA_ENCA = :ID_GUIA_ENCA"},
                  {17, kBaseDocumentoAnexo + "WHERE D.ID_INTERNACAO = :ID_INTERNACAO"},
                  {18, kBaseDocumentoAnexo + "WHERE D.ID_EXAMES_REALIZADOS = :ID_EXAMES_REALIZADOS"}},
      }) {}

}  // namespace orv
