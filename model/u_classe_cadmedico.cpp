/*
 * Describes the CADMEDICO table to the base entity class: key, columns with labels and masks,
 * value checks and numbered SELECT texts. Texts 0 to 6 and 9 extend one base SELECT that brings in
 * the names behind the stored codes. Texts 7 and 99 are written out in full because they also read
 * the professional's units and specialties from UNIDADE_PROF_ESPEC.
 */
#include "model/u_classe_cadmedico.h"

namespace orv {
namespace {

// The occupation is reached in two steps, from M.CARGO to the specialty and from its CD_CBO to
// TU_CBO, so the E join must come before the C join. The LEFT JOINs keep a professional whose
// codes are empty or unmatched, with null names.
const std::string kBaseCadmedico =
    "SELECT M.*, C.DE_CBO, E.ESPECIFICACAO, V.DE_TIPO_VINCULO, A.DE_TIPO_ATO "
    "FROM CADMEDICO M "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = M.CARGO "
    "LEFT JOIN TU_CBO C ON C.CD_CBO = E.CD_CBO "
    "LEFT JOIN TIPO_VINCULO V ON V.CD_TIPO_VINCULO = M.CD_TIPO_VINCULO "
    "LEFT JOIN TIPO_ATO A ON A.CD_TIPO_ATO = M.CD_TIPO_ATO ";

// Shared by the admission and dismissal dates, so both change together.
const char* const kMascaraDataCadmedico = "!99/99/9999;1;_";

}  // namespace

// Text 3 puts the highest code first when several records match the CPF or CNS. Text 7 takes an
// inclusive range, so passing one code twice selects one professional; someone without a lotation
// still gets a row, with null LOTACAO columns. There E and C belong to the lotation, and EC and CC
// to the contract, unlike in the base text. Text 99 gathers the specialties in a subselect, which
// keeps one row per professional.
TCadmedico::TCadmedico()
    : TEntidade({
          .tabela = "CADMEDICO",
          .chaves = {"CD_MEDICO"},
          .nao_gravados = {"ESPECIFICACAO", "DE_TIPO_VINCULO", "DE_TIPO_ATO", "DE_CBO"},
          .campos = {{"CD_MEDICO", "Código", 7, "", true},
                     {"NOME", "Nome do Profissional", 60},
                     {"CARGO", "CARGO", 3},
                     {"ENDERECO", "Endereço", 60},
                     {"CIDADE", "Cidade", 60},
                     {"FONE", "Telefone", 14, "!\\(99\\)#9999-9999;1;_"},
                     {"TIPCODIGO", "Conselho", 10},
                     {"ABREVIACAO", "Tratamento", 25},
                     {"CNS", "CNS", 15},
                     {"CPF", "CPF", 14},
                     {"NUMEROCR", "Nº Conselho", 15},
                     {"UFCR", "Nº Conselho", 2},
                     {"CD_TIPO_VINCULO", "Tipo Vínculo", 2},
                     {"CD_TIPO_ATO", "Tipo Ato", 2},
                     // Columns that accept only a few values, checked when the record is posted.
                     {.campo = "FLG_TIPO",
                      .rotulo = "Tipo",
                      .tamanho = 1,
                      .mensagem = "Tipo de Cadastro Inválido!",
                      .restricao = "(FLG_TIPO = 'P') OR (FLG_TIPO = 'L') OR (FLG_TIPO = 'F')"},
                     {"FLG_CREDOR", "Credor", 1},
                     {"DT_ADMISSAO", "Data Admissão", 0, kMascaraDataCadmedico},
                     {"DT_DEMISSAO", "Data Demissão", 0, kMascaraDataCadmedico},
                     {.campo = "FLG_ATIVO",
                      .rotulo = "Ativo",
                      .tamanho = 1,
                      .mensagem = "Tipo Inválido!",
                      .restricao = "(FLG_ATIVO = 'T') OR (FLG_ATIVO = 'F')"}},
          .sql = {{0, kBaseCadmedico},
                  {9, kBaseCadmedico},
                  {1, kBaseCadmedico + " WHERE M.CD_MEDICO IS NULL"},
                  {2, kBaseCadmedico + " WHERE M.CD_MEDICO = :CD_MEDICO"},
                  {3, kBaseCadmedico + " WHERE M.CPF = :CPF OR M.CNS = :CNS " + "ORDER BY M.CD_MEDICO DESC"},
                  {4, kBaseCadmedico + " WHERE M.CNS = :CNS "},
                  // The CPF typed in two forms.
                  {5, kBaseCadmedico + " WHERE M.CPF = :CPF1 OR M.CPF = :CPF2 "},
                  {6, kBaseCadmedico + " WHERE M.NOME = :NOME "},
                  // One row per lotation, beside the contract specialty.
                  {7,
                   "SELECT M.*, CC.DE_CBO AS CONTRATO_CBO, EC.ESPECIFICACAO AS CONTRATO_ESPECIALIDADE, "
                   "V.DE_TIPO_VINCULO, U.NOMEFANTASIA AS LOTACAO_UNIDADE, E.ESPECIFICACAO AS LOTACAO_ESPECIALIDADE, "
                   "C.DE_CBO AS LOTACAO_CBO "
                   "FROM CADMEDICO M "
                   "LEFT JOIN ESPECIALIDADES EC ON EC.CD_ESPEC = M.CARGO "
                   "LEFT JOIN TU_CBO CC ON CC.CD_CBO = EC.CD_CBO "
                   "LEFT JOIN TIPO_VINCULO V ON V.CD_TIPO_VINCULO = M.CD_TIPO_VINCULO "
                   "LEFT JOIN UNIDADE_PROF_ESPEC UPE ON UPE.CD_MEDICO = M.CD_MEDICO "
                   "LEFT JOIN CADUNI U ON U.CD_UNIDADE = UPE.CD_UNIDADE "
                   "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = UPE.CD_ESPEC "
                   "LEFT JOIN TU_CBO C ON C.CD_CBO = E.CD_CBO "
                   "WHERE M.CD_MEDICO >= :CD_MEDICO1 AND M.CD_MEDICO <= :CD_MEDICO2 ORDER BY M.CD_MEDICO"},
                  {99,
                   "SELECT M.CD_MEDICO AS Codigo, M.NOME AS Nome, M.CNS, M.CPF, "
                   "(SELECT LIST(DISTINCT E.ESPECIFICACAO) FROM UNIDADE_PROF_ESPEC UPE "
                   "INNER JOIN ESPECIALIDADES E ON E.CD_ESPEC = UPE.CD_ESPEC WHERE UPE.CD_MEDICO = M.CD_MEDICO) "
                   "AS Especialidades FROM CADMEDICO M WHERE M.CD_MEDICO IS NOT NULL"}},
      }) {}

}  // namespace orv
