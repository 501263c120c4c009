#include "model/u_classe_itens.h"

namespace orv {
namespace {

// Falls back to the name typed on the requisition when the doctor join finds no name. The query
// must therefore join CADMEDICO as M and REQUISICAO as R.
const std::string kMedicoItens = "COALESCE(M.NOME, R.MEDICO_FORA_NOME) AS MEDICO";
// For queries that start from ITENS and join REQUISICAO. A requisition is identified by all three
// columns together. The trailing space matters, because the next fragment starts directly with a
// keyword.
const std::string kJuncaoDeItens = "ON R.CD_UNIDADE = I.CD_UNIDADE AND R.ANO = I.ANO AND R.NUMERO = I.NUMERO ";
// The same condition for queries that start from REQUISICAO and join ITENS, as layouts 3 and 17
// do.
const std::string kJuncaoItens = "ON I.CD_UNIDADE = R.CD_UNIDADE AND I.ANO = R.ANO AND I.NUMERO = R.NUMERO ";

// Left joins keep an item even when its product, stock or laboratory row is absent. The CAST(NULL
// ...) columns read nothing from the tables; they give the result typed, empty fields under those
// names. Here R is ITENS_RECURSO, not REQUISICAO, so the doctor and requisition fragments above
// cannot be added to this text.
const std::string kBaseItens =
    "SELECT I.*, P.DISC1, P.UNID1, P.TIPOPRO, P.FLG_DOSE_DIARIA, P.FLG_LABORATORIO, P.QTD_MIN_SAIDA, "
    "P.QTD_MAX_SAIDA, P.FLG_DOCUM, E.QUAN3, E.VATO3, E.VATO4, L.LUGAR, R.DE_RECURSO, C.DESCRICAO, F.NOME AS DE_LAB, "
    "CAST(NULL AS DATE) AS DT_ULT_RETIRADA, CAST(NULL AS SMALLINT) AS DIAS, "
    "CAST(NULL AS VARCHAR(50)) AS POSOLOGIA_ANTERIOR, CAST(NULL AS VARCHAR(50)) AS UNIDADE_ANTERIOR, "
    "CAST(NULL AS DOUBLE PRECISION) AS QUAN_ANTERIOR, CAST(NULL AS DOUBLE PRECISION) AS DOSE_DIARIA_ANTERIOR, "
    "CAST(NULL AS DATE) AS DATA_LIBERAR, CAST(NULL AS VARCHAR(1)) AS DESBLOQUEADO, CAST(NULL AS VARCHAR(13)) AS ID "
    "FROM ITENS I "
    "LEFT JOIN CADEST P ON P.CADPRO = I.CADPRO "
    "LEFT JOIN ESTOQUE E ON E.CD_UNIDADE = I.CD_UNIDADE AND E.CADPRO = I.CADPRO "
    "LEFT JOIN CADEST_LOCAL L ON L.CD_UNIDADE = I.CD_UNIDADE AND L.CADPRO = I.CADPRO "
    "LEFT JOIN ITENS_RECURSO R ON R.CD_RECURSO = I.CD_RECURSO "
    "LEFT JOIN CID C ON C.CD_CID = I.CD_CID "
    "LEFT JOIN CADLAB F ON F.CD_LAB = I.CD_LAB ";

// Exits grouped by day, time, product, kind and place of use.
std::string Saidas(const std::string& filtro, const std::string& ordem, bool com_preco) {
  // The price goes into both the select list and GROUP BY, since a column that is not aggregated
  // must be grouped. Two lines of one product with the same day, time and place of use, with QUAN2
  // 2 and 3, come back as one row with QTD 5. The order may name only grouped columns.
  const std::string preco = com_preco ? ", P.VAUNVEN" : "";
  return "SELECT R.DATAS, R.HORAS, I.CADPRO, P.TIPOPRO, I.FLG_MEDMAT_UTILIZACAO" + preco +
         ", SUM(I.QUAN2) AS QTD FROM ITENS I INNER JOIN REQUISICAO R " + kJuncaoDeItens +
         "LEFT JOIN CADEST P ON P.CADPRO = I.CADPRO WHERE " + filtro +
         " GROUP BY R.DATAS, R.HORAS, I.CADPRO, P.TIPOPRO, I.FLG_MEDMAT_UTILIZACAO" + preco + " ORDER BY " + ordem;
}

// An admission's medicines ('P') or other products, valued.
std::string DaInternacao(const std::string& tipo) {
  // The argument carries its own operator, as in "= 'P'" or "<> 'P'". A null TIPOPRO satisfies
  // neither, so such an item appears in neither layout. GROUP BY counts positions: the seven
  // columns before the first SUM must stay first. VALOR_UNIT is a plain average per line, so unit
  // values 10 and 20 give 15 whatever the quantities.
  return "SELECT I.CADPRO, P.DISC1, P.UNID1, R.DATAS, I.POSOLOGIA AS FABRICANTE, E.VAUN1, E.VAUNVEN, "
         "SUM(I.QUAN2) AS QTD_REAL, AVG(I.VAUN2) AS VALOR_UNIT, SUM(I.VATO2) AS VALOR_TOTAL FROM ITENS I "
         "LEFT JOIN REQUISICAO R " +
         kJuncaoDeItens +
         "LEFT JOIN CADEST P ON P.CADPRO = I.CADPRO "
         "LEFT JOIN ESTOQUE E ON E.CD_UNIDADE = I.CD_UNIDADE AND E.CADPRO = I.CADPRO "
         "WHERE R.ID_INTERNACAO = :ID_INTERNACAO AND P.TIPOPRO " +
         tipo + " GROUP BY 1,2,3,4,5,6,7";
}

// A patient's last dispensings; `com_unidade` puts the unit's name fourth (the empty layout).
std::string Ultimas(bool com_unidade) {
  // Both forms return the same 13 column names, but the unit's name is fourth in one and eleventh
  // in the other, so positions 4 to 11 differ. FIRST(5) limits item rows, not requisitions, after
  // the sort by newest date. The form filtered on unit -1 needs no parameter.
  return std::string("SELECT ") + (com_unidade ? "" : "FIRST(5) ") + "R.DATAS, P.DISC1, I.CD_UNIDADE, " +
         (com_unidade ? "U.NOMEFANTASIA, " : "") +
         "I.CADPRO, I.QUAN_PRESCRITA, I.QUAN2, I.POSOLOGIA, I.LOTE, I.VALIDADE, I.DOSE_DIARIA, " +
         (com_unidade ? "" : "U.NOMEFANTASIA, ") + kMedicoItens + ", P.UNID1 FROM ITENS I INNER JOIN REQUISICAO R " +
         kJuncaoDeItens +
         "LEFT JOIN CADUNI U ON U.CD_UNIDADE = I.CD_UNIDADE "
         "LEFT JOIN CADEST P ON P.CADPRO = I.CADPRO "
         "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO " +
         (com_unidade ? "WHERE R.CD_UNIDADE = -1" : "WHERE R.NMATRICULA = :NMATRICULA ORDER BY R.DATAS DESC, P.DISC1");
}

// Starts in the middle of a select list and runs through the joins: the caller puts "SELECT" and
// its leading columns before it, and further joins or WHERE after it. It must stay below the
// fragments it concatenates, because these strings are initialized in order of definition.
const std::string kColunasFichaItens =
    "I.CD_UNIDADE, I.CADPRO, I.QUAN_PRESCRITA, I.QUAN2, I.POSOLOGIA, I.LOTE, I.VALIDADE, I.DOSE_DIARIA, P.DISC1, "
    "P.UNID1, " +
    kMedicoItens + ", I.VAUN2, I.VATO2, U.NOMEFANTASIA, US.NOME AS USUARIO FROM ITENS I INNER JOIN REQUISICAO R " +
    kJuncaoDeItens +
    "INNER JOIN CADEST P ON P.CADPRO = I.CADPRO "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = I.CD_UNIDADE "
    "LEFT JOIN USUARIOS US ON US.CODIGO = R.CD_USUARIO ";

// The two halves pair their 18 columns by position, and the casts keep the types compatible; a
// column added to one half needs a partner in the other. ORIGEM tells them apart: 'RS' for
// requisitions, 'AC' for AUTO_CUSTO, whose procedure code arrives as CADPRO. In the second half R
// is AUTO_CUSTO_RETIRADA, so an item of 10 withdrawn as 4 and 6 gives two rows, each with
// QUAN_PRESCRITA 10.
const std::string kHistoricoItens =
    "SELECT R.DATAS, R.HORAS, CAST(P.DISC1 AS VARCHAR(250)) AS DISC1, P.UNID1, CAST('RS' AS VARCHAR(2)) AS ORIGEM, "
    "R.OBSERVACAO, I.CD_UNIDADE, I.CADPRO, I.QUAN_PRESCRITA, I.QUAN2, I.POSOLOGIA, I.LOTE, I.VALIDADE, "
    "I.DOSE_DIARIA, " +
    kMedicoItens +
    ", I.OBSERVACAO AS OBSERVACAO_ITEM, U.NOMEFANTASIA, US.NOME AS USUARIO FROM REQUISICAO R LEFT JOIN ITENS I " +
    kJuncaoItens +
    "INNER JOIN CADEST P ON P.CADPRO = I.CADPRO "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = I.CD_UNIDADE "
    "LEFT JOIN USUARIOS US ON US.CODIGO = R.CD_USUARIO "
    "WHERE R.NMATRICULA = :NMATRICULA "
    "UNION ALL "
    "SELECT R.DATA, CAST(NULL AS TIME), CAST(P.NOME AS VARCHAR(250)), CAST(NULL AS VARCHAR(5)), "
    "CAST('AC' AS VARCHAR(2)), CAST(AC.OBSERVACAO AS VARCHAR(500)), AC.CD_UNI_SOL, I.CD_PROCED, I.QTD, R.QTD, "
    "CAST(NULL AS VARCHAR(50)), CAST(NULL AS VARCHAR(12)), CAST(NULL AS DATE), CAST(NULL AS DOUBLE PRECISION), "
    "M.NOME, AC.OBSERVACAO, U.NOMEFANTASIA, CAST(NULL AS VARCHAR(30)) FROM AUTO_CUSTO AC "
    "LEFT JOIN AUTO_CUSTO_ITEM I ON I.ID_AUTO_CUSTO = AC.ID_AUTO_CUSTO "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = AC.CD_UNI_SOL "
    "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = AC.CD_MEDICO "
    "LEFT JOIN CADPROCED P ON P.CD_PROCED = I.CD_PROCED "
    "INNER JOIN AUTO_CUSTO_RETIRADA R ON R.ID_AUTO_CUSTO = I.ID_AUTO_CUSTO AND R.ID_ITEM = I.ID_ITEM "
    "WHERE AC.NMATRICULA = :NMATRICULA "
    "ORDER BY 1 DESC, 2 DESC, 3";

// A requisition's items for the national data network: products with a CATMAT code only; a unit
// of measure without its network code counts as 20.
const std::string kRnds =
    "SELECT I.*, P.DISC1, P.UNID1, P.TIPOPRO, P.FLG_DOSE_DIARIA, P.FLG_LABORATORIO, P.QTD_MIN_SAIDA, "
    "P.QTD_MAX_SAIDA, P.CD_CATMAT, COALESCE(UN.CD_RNDS, 20) AS UNIDADE_RNDS, L.LOTE, L.VALIDADE, P.FLG_DOCUM, "
    "C.DESCRICAO FROM ITENS I INNER JOIN REQUISICAO R " +
    kJuncaoDeItens +
    "INNER JOIN CADEST P ON P.CADPRO = I.CADPRO "
    "INNER JOIN CATMAT CM ON CM.CD_CATMAT = P.CD_CATMAT "
    "LEFT JOIN CID C ON C.CD_CID = I.CD_CID "
    "LEFT JOIN ITENS_RECURSO IR ON IR.CD_RECURSO = I.CD_RECURSO "
    "LEFT JOIN LOTE_UNIDADE L ON L.CD_UNIDADE = I.CD_UNIDADE AND L.CADPRO = I.CADPRO AND L.LOTE = I.LOTE "
    "LEFT JOIN UNIDADE UN ON UN.UNID1 = P.UNID1 "
    "LEFT JOIN CADLAB F ON F.CD_LAB = I.CD_LAB "
    "WHERE I.CD_UNIDADE = :CD_UNIDADE AND I.ANO = :ANO AND I.NUMERO = :NUMERO ORDER BY I.ITEM";

namespace classe_itens {
// Layouts 12 and 13 find gaps: the left join followed by IS NULL keeps only items without a
// matching stock or lot row, and DISTINCT lists each gap once. Layout 14 takes a patient's exits
// of one day that have no NFICHA, while 15 takes those of one NFICHA. Parameter names differ
// between layouts: 11 compares CD_UNIDADE_FA with :CD_UNIDADE, but 15 with :CD_UNIDADE_FA.
std::map<int, std::string> Textos() {
  return {
      {0, kBaseItens},
      {9, kBaseItens},
      {1, kBaseItens + " WHERE I.CD_UNIDADE IS NULL"},
      {2, kBaseItens + " WHERE I.CD_UNIDADE = :CD_UNIDADE " + "AND I.ANO = :ANO " + "AND I.NUMERO = :NUMERO " +
              "ORDER BY I.ITEM"},
      {3,
       "SELECT R.DATAS, R.HORAS, R.OBSERVACAO, I.CD_UNIDADE, I.CADPRO, I.QUAN_PRESCRITA, I.QUAN2, "
       "I.POSOLOGIA, I.LOTE, I.VALIDADE, I.DOSE_DIARIA, P.DISC1, P.UNID1, I.DOCUM, " +
           kMedicoItens +
           ", I.VAUN2, I.VATO2, I.OBSERVACAO AS OBSERVACAO_ITEM, C.NOME AS NOME_PACIENTE, C.DATANASCIMENTO, C.CPF, "
           "U.NOMEFANTASIA, UM.NOMEFANTASIA AS NOMEFANTASIA_ORIGEM, US.NOME AS USUARIO FROM REQUISICAO R "
           "LEFT JOIN ITENS I " +
           kJuncaoItens +
           "LEFT JOIN CADUNI U ON U.CD_UNIDADE = R.CD_UNIDADE "
           "LEFT JOIN CADUNI UM ON UM.CD_UNIDADE = R.CD_UNIDADE_MEDICO "
           "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = R.CD_MEDICO "
           "LEFT JOIN CADSOCIAL C ON C.NMATRICULA = R.NMATRICULA "
           "INNER JOIN CADEST P ON P.CADPRO = I.CADPRO "
           "LEFT JOIN USUARIOS US ON US.CODIGO = R.CD_USUARIO "
           "WHERE R.NMATRICULA = :NMATRICULA ORDER BY R.DATAS DESC, R.HORAS DESC, P.DISC1"},
      {4, Saidas("R.ID_INTERNACAO = :ID_INTERNACAO AND I.QUAN2 > 0",
                 "R.DATAS, R.HORAS, P.TIPOPRO, I.CADPRO, I.FLG_MEDMAT_UTILIZACAO", false)},
      {5, "SELECT I.CADPRO, SUM(I.QUAN2) AS QTD FROM ITENS I LEFT JOIN REQUISICAO R " + kJuncaoDeItens +
              "WHERE R.ID_INTERNACAO = :ID_INTERNACAO AND I.CADPRO = :CADPRO GROUP BY I.CADPRO"},
      {6, DaInternacao("= 'P'")},
      {7, DaInternacao("<> 'P'")},
      {8, Ultimas(false)},
      {10, Ultimas(true)},
      {11,
       "SELECT R.DATAS, R.HORAS, " + kColunasFichaItens +
           "WHERE R.CD_UNIDADE_FA = :CD_UNIDADE AND R.NFICHA = :NFICHA ORDER BY R.DATAS DESC, R.HORAS DESC, P.DISC1"},
      {12,
       "SELECT DISTINCT I.CD_UNIDADE, I.CADPRO FROM ITENS I LEFT JOIN ESTOQUE E ON E.CD_UNIDADE = "
       "I.CD_UNIDADE AND E.CADPRO = I.CADPRO WHERE I.CD_UNIDADE = :CD_UNIDADE AND I.QUAN1 > 0 AND "
       "E.CADPRO IS NULL"},
      {13,
       "SELECT DISTINCT I.CD_UNIDADE, I.CADPRO, I.LOTE, I.VALIDADE FROM ITENS I LEFT JOIN LOTE_UNIDADE L ON "
       "L.CD_UNIDADE = I.CD_UNIDADE AND L.CADPRO = I.CADPRO AND L.LOTE = I.LOTE WHERE I.CD_UNIDADE = "
       ":CD_UNIDADE AND L.CADPRO IS NULL"},
      {14, Saidas("R.NMATRICULA = :NMATRICULA AND R.DATAS = :DATA AND R.CD_UNIDADE = :CD_UNIDADE_ESTOQUE AND "
                  "R.NFICHA IS NULL",
                  "P.TIPOPRO, I.CADPRO, I.FLG_MEDMAT_UTILIZACAO", true)},
      {15, Saidas("R.CD_UNIDADE_FA = :CD_UNIDADE_FA AND R.NFICHA = :NFICHA",
                  "P.TIPOPRO, I.CADPRO, I.FLG_MEDMAT_UTILIZACAO", true)},
      {16, "SELECT FIRST 100 R.REQUISICAO, R.DATAS, R.HORAS, C.NOME, " + kColunasFichaItens +
               "LEFT JOIN CADSOCIAL C ON C.NMATRICULA = R.NMATRICULA WHERE R.CD_TIPO_LANCTO = :CD_TIPO_LANCTO "
               "ORDER BY R.DATAS DESC, R.HORAS DESC, P.DISC1"},
      {17, kHistoricoItens},
      {18, kRnds},
  };
}
}  // namespace classe_itens

// The columns ending in 1 hold entries and those ending in 2 exits, which is why the dispensing
// queries sum QUAN2. The 11 given for CADPRO fits its mask: nine digits and two dots.
const std::vector<CampoPropriedade> kCamposItens = {
    {"CD_UNIDADE", "Cód.Unidade", 0, "", true},
    {"ANO", "Ano", 4, "", true},
    {"NUMERO", "Número", 7, "", true},
    {"ITEM", "Item", 0, "", true},
    {"CADPRO", "Cód.Produto", 11, "!999.999.999;1;_", true},
    {"QUAN1", "Qtd. Entrada"},
    {"VAUN1", "Val.Unit. Entrada"},
    {"VATO1", "Val.Total Entrada"},
    {"QUAN2", "Qtd. Saída"},
    {"VAUN2", "Val.Unit. Saída"},
    {"VATO2", "Val.Total Saída"},
    {"LOTE", "Lote", 12},
    {"VALIDADE", "Validade", 0, "!99/99/9999;1;_"},
    {"POSOLOGIA", "Posologia", 50},
    {"DOCUM", "Nº da Receita", 12},
    {"QUAN_PRESCRITA", "Qtd.Prescrita"},
    {"DOSE_DIARIA", "Dose Diária"},
    {"FLG_MEDMAT_UTILIZACAO", "Uso Sala ou Enfermagem", 2},
};

}  // namespace

// The names in nao_gravados are exactly the 24 columns kBaseItens adds to I.*: 15 from joined
// tables and 9 typed nulls. Keep the two lists in step when adding a column to that query.
TItens::TItens()
    : TEntidade({
          .tabela = "ITENS",
          .chaves = {"CD_UNIDADE", "ANO", "NUMERO", "ITEM"},
          .nao_gravados = {"DISC1",
                           "UNID1",
                           "VATO4",
                           "TIPOPRO",
                           "QUAN3",
                           "VATO3",
                           "DT_ULT_RETIRADA",
                           "DIAS",
                           "DESBLOQUEADO",
                           "POSOLOGIA_ANTERIOR",
                           "UNIDADE_ANTERIOR",
                           "QUAN_ANTERIOR",
                           "DOSE_DIARIA_ANTERIOR",
                           "DATA_LIBERAR",
                           "ID",
                           "FLG_DOSE_DIARIA",
                           "FLG_DOCUM",
                           "FLG_LABORATORIO",
                           "DESCRICAO",
                           "LUGAR",
                           "DE_RECURSO",
                           "DE_LAB",
                           "QTD_MIN_SAIDA",
                           "QTD_MAX_SAIDA"},
          .campos = kCamposItens,
          .sql = classe_itens::Textos(),
      }) {}

}  // namespace orv
