/*
 * Assembles the SELECTs on PRODUCAO and passes them to the base entity under statement numbers.
 * Column list, joins and condition are separate pieces: Colunas varies the columns,
 * kJuncoesProducao supplies the aliases they name, and a WHERE closes the text. The pieces are
 * glued without any check, so the spaces at their ends matter, and each constant must stay below
 * the ones it uses. Billing extracts come from the extracao functions with the Producao source.
 */
#include "model/u_classe_producao.h"

#include "model/u_producao_extracao.h"

namespace orv {
namespace {

// Given to DATA, the one field here with a mask: eight digits, with slashes after the second and
// the fourth.
const char* const kMascaraDataProducao = "!99/99/9999;1;_";

// D is the entry; FAIXAET F adds the age band's DESCRICAO after the CID's. `conselho` keeps the
// professional's council columns, `extra` adds columns after them.
std::string Colunas(bool conselho, const std::string& extra) {
  // The leading std::string is needed because two character pointers can't be added with +.
  // `extra` lands right behind FC.HORA_OK, so it must be empty or begin with a comma, and the
  // closing space lets FROM follow. With false and an empty `extra`, CR_MEDICO and NCR_MEDICO drop
  // out and nothing else changes. Aliases used in `extra` that kJuncoesProducao lacks, such as U
  // or TC, need their own joins after it.
  return std::string("SELECT D.*, P.NOME AS PROCED, M.NOME AS MEDICO, M.CNS AS CNS_MEDICO, ") +
         (conselho ? "M.TIPCODIGO AS CR_MEDICO, M.NUMEROCR AS NCR_MEDICO, " : "") +
         "E.ESPECIFICACAO, E.CD_CBO, CD.DESCRICAO, F.DESCRICAO, PA.NOME AS PACIENTE, PA.FLG_FLUTUANTE, PA.NCARTAO, "
         "PA.DATANASCIMENTO, C.DE_CARATER_ATEND, SC.DE_CLASS, FC.HORA_OK" +
         extra + " ";
}

// Left joins keep an entry whose patient, professional or diagnosis is missing, with nulls in
// those columns. Each joined code has to be unique in its table, or the entry would come back once
// per match. A renamed alias must be changed in Colunas too.
const std::string kJuncoesProducao =
    "FROM PRODUCAO D "
    "LEFT JOIN CADPROCED P ON P.CD_PROCED = D.CD_PROCED "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = D.CD_MEDICO "
    "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = D.CD_ESPEC "
    "LEFT JOIN CID CD ON CD.CD_CID = D.CD_CID "
    "LEFT JOIN FAIXAET F ON F.CD_FXETA = D.CD_FXETA "
    "LEFT JOIN CADSOCIAL PA ON PA.NMATRICULA = D.NMATRICULA "
    "LEFT JOIN TU_CARATER_ATENDIMENTO C ON C.CD_CARATER_ATEND = D.CD_CARATER_ATEND "
    "LEFT JOIN TU_SERV_CLASS SC ON SC.CD_SERVICO = D.CD_SERVICO AND SC.CD_CLASS = D.CD_CLASS "
    "LEFT JOIN FICHAATENDIMENTO_CRONOGRAMA FC ON FC.ID_CRONOGRAMA = D.ID_CRONOGRAMA ";

// Ends in a space and has no WHERE yet, so each statement adds its own.
const std::string kBaseProducao = Colunas(true, "") + kJuncoesProducao;
// The WHERE is already open here; what is appended must start with AND and needs no space before
// it.
const std::string kDaUnidadeProducao = kBaseProducao + " WHERE (D.CD_UNIDADE = :CD_UNIDADE) ";
// Both parts of the key are compared, since the same NPRODUCAO may occur in two units. The leading
// space is required: the last join of kImpressaoProducao ends right at E.CD_CBO.
const std::string kUmLancamento = " WHERE (D.CD_UNIDADE = :CD_UNIDADE) AND (D.NPRODUCAO = :NPRODUCAO)";

// Printing data of one entry: unit, the patient's documents and address, the CBO's description.
const std::string kImpressaoProducao =
    Colunas(true,
                    ", M.FLG_GENERICO, U.NOMEFANTASIA, PA.PAI, PA.MAE, PA.SEXO, PA.RG, PA.CPF, PA.ENDERECO, PA.NUMERO, "
                    "PA.CEP, B.DESCRICAO AS BAIRRO, MU.MUNICIPIO, MU.UF, TC.DE_CBO") +
    kJuncoesProducao +
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = D.CD_UNIDADE "
    "LEFT JOIN REGIAO B ON B.CD_BAIRRO = PA.CD_BAIRRO "
    "LEFT JOIN CADMUN MU ON MU.CD_MUNICIPIO = PA.CD_MUNICIPIO "
    "LEFT JOIN TU_CBO TC ON TC.CD_CBO = E.CD_CBO" +
    kUmLancamento;

}  // namespace

// The names in nao_gravados come from the joined tables, so a column added to Colunas from another
// table belongs there as well. VALOR is a field here because D.* brings the entry's own value.
// Statement 1 asks for unit -1 and so returns no rows while no unit has that number. Statements 8
// and 14 share one text, as do 13 and 15; a change to one of a pair doesn't reach the other.
// Statement 7 leaves out the council columns, and 16 adds FLG_GENERICO to a single entry.
TProducao::TProducao()
    : TEntidade({
          .tabela = "PRODUCAO",
          .chaves = {"CD_UNIDADE", "NPRODUCAO"},
          .nao_gravados = {"PROCED", "MEDICO", "CNS_MEDICO", "CR_MEDICO", "NCR_MEDICO", "ESPECIFICACAO", "CD_CBO",
                           "DESCRICAO", "PACIENTE", "FLG_FLUTUANTE", "NCARTAO", "DATANASCIMENTO", "DE_CARATER_ATEND",
                           "DE_CLASS", "HORA_OK"},
          .campos = {{"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"NPRODUCAO", "NPRODUCAO", 0, "", true},
                     {"DATA", "DATA", 0, kMascaraDataProducao, true},
                     {"NMATRICULA", "NMATRICULA"},
                     {"CD_PROCED", "CD_PROCED", 11, "", true},
                     {"CD_FXETA", "CD_FXETA", 2},
                     {"CD_ESPEC", "CD_ESPEC", 3, "", true},
                     {"QTD", "QTD"},
                     {"VALOR", "VALOR"},
                     {"SEXO", "SEXO", 1},
                     {"IDADE", "IDADE"},
                     {"CD_MEDICO", "CD_MEDICO", 7},
                     {"NFICHA", "NFICHA"},
                     {"CD_CARATER_ATEND", "CD_CARATER_ATEND", 2},
                     {"CD_SERVICO", "CD_SERVICO", 3},
                     {"CD_CLASS", "CD_CLASS", 3}},
          .sql = {{0, kBaseProducao},
                  {9, kBaseProducao},
                  {1, kBaseProducao + " WHERE (D.CD_UNIDADE = -1)"},
                  {2, kDaUnidadeProducao + "AND (D.NFICHA = :NFICHA) "},
                  {3, kDaUnidadeProducao + "AND (D.NPRODUCAO = :NPRODUCAO) "},
                  {4, kBaseProducao + " WHERE (D.CD_VIAGEM = :CD_VIAGEM) "},
                  {6, kDaUnidadeProducao + "AND (D.NCOLETIVA = :NCOLETIVA)"},
                  {8, kDaUnidadeProducao + "AND (D.NFICHA = :NFICHA) AND (D.FLG_ORIGEM = 'P') "},
                  {14, kDaUnidadeProducao + "AND (D.NFICHA = :NFICHA) AND (D.FLG_ORIGEM = 'P') "},
                  {13, kDaUnidadeProducao + "AND (D.NFICHA = :NFICHA) AND (D.CD_EVOLUCAO = :CD_EVOLUCAO)"},
                  {15, kDaUnidadeProducao + "AND (D.NFICHA = :NFICHA) AND (D.CD_EVOLUCAO = :CD_EVOLUCAO)"},
                  // The entry number travels in NFICHA.
                  {5,
                   "SELECT PR.*, CADPROCED.NOME AS PROCEDIMENTO, CID.DESCRICAO AS CID, CADMEDICO.NOME AS MEDICO, "
                   "CADMEDICO.CNS AS CNS_MEDICO, CADMEDICO.TIPCODIGO AS CONSELHO_MEDICO, CADMEDICO.NUMEROCR AS "
                   "REGISTRO_MEDICO, ESPECIALIDADES.ESPECIFICACAO FROM PRODUCAO PR "
                   "LEFT JOIN CADPROCED ON CADPROCED.CD_PROCED = PR.CD_PROCED "
                   "LEFT JOIN CID ON CID.CD_CID = PR.CD_CID "
                   "LEFT JOIN CADMEDICO ON CADMEDICO.CD_MEDICO = PR.CD_MEDICO "
                   "LEFT JOIN ESPECIALIDADES ON ESPECIALIDADES.CD_ESPEC = PR.CD_ESPEC "
                   "WHERE PR.CD_UNIDADE = :CD_UNIDADE AND PR.NPRODUCAO = :NFICHA"},
                  {7, Colunas(false, "") + kJuncoesProducao +
                          "WHERE D.CD_UNIDADE = :CD_UNIDADE AND D.NFICHA = :NFICHA"},
                  {16, Colunas(true, ", M.FLG_GENERICO") + kJuncoesProducao + kUmLancamento},
                  {10, kImpressaoProducao},
                  {11, extracao::CihaConsolidado(extracao::Fonte::Producao, false)},
                  {12, extracao::CihaConsolidado(extracao::Fonte::Producao, true)},
                  {17, extracao::ConferenciaBpa(extracao::Fonte::Producao)},
                  {18, extracao::BpaConsolidado(extracao::Fonte::Producao)},
                  {19, extracao::BpaIndividual(extracao::Fonte::Producao)}},
      }) {}

}  // namespace orv
