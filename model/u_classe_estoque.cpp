/*
 * Supplies the SQL and the field list through which a unit's product stock is read and saved. The
 * queries are assembled from shared fragments, gathered by number in Textos and passed to the base
 * by the constructor. The fragments rely on fixed aliases: E for stock, C for the product register
 * and B for Brasindice. They are initialised from top to bottom, so a fragment must stand above
 * any constant built from it. When flags are set for saving, the two overrides also take out the
 * joined unit price.
 */
#include "model/u_classe_estoque.h"

#include "platform/data/dataset.h"
#include "platform/data/sql_provider.h"

namespace orv {
namespace {

// The trailing space lets the texts append WHERE directly.
const std::string kBaseEstoque = "SELECT E.* FROM ESTOQUE E ";

// The product's 12-character Brasindice code cut into laboratory, medicine and presentation.
const std::string kBrasindiceEstoque =
    "LEFT JOIN BRASINDICE B ON B.CD_LABO = CAST(SUBSTRING(C.BRASINDICE FROM 1 FOR 3) AS VARCHAR(3)) AND "
    "B.CD_MEDI = CAST(SUBSTRING(C.BRASINDICE FROM 4 FOR 5) AS VARCHAR(5)) AND "
    "B.CD_APRE = CAST(SUBSTRING(C.BRASINDICE FROM 9 FOR 4) AS VARCHAR(4)) ";

// Needs both C and B in the FROM clause. The register's own sale price is renamed VAUNVEN_CADEST
// because the stock row also brings a VAUNVEN. The code cut above turns 123456789012 into 123,
// 45678 and 9012; with no match the three B columns are null.
const std::string kRegistroEstoque =
    "C.ID, C.DISC1, C.UNID1, C.FLG_ATIVO, C.TIPOPRO, C.BRASINDICE, C.DIV_FRACAO, C.VAUNVEN AS VAUNVEN_CADEST, "
    "C.VAUNVEN2, C.VAUNVEN3, B.VALOR, B.VALOR_UNT, B.QTD_EMB";

// The price row of a product: its register row, its stock row in :CD_UNIDADE when there is one, its
// Brasindice row.
const std::string kPreco =
    "SELECT C.CADPRO, " + kRegistroEstoque +
    ", E.CD_UNIDADE, E.QUAN1, E.QUAN2, E.QUAN3, E.VAUN1, E.VATO1, E.VATO2, E.VATO3, E.VATO4, E.VAUNVEN, "
    "E.ESTOQUEMIN, E.ESTOQUEMAX FROM CADEST C "
    "LEFT JOIN ESTOQUE E ON E.CD_UNIDADE = :CD_UNIDADE AND E.CADPRO = C.CADPRO " +
    kBrasindiceEstoque + "WHERE C.CADPRO = :CADPRO";

// Starts from ESTOQUE, so a product without a stock row in the unit gives no row. kPreco starts
// from CADEST and tests the unit inside the join's ON, so there the product still appears with
// null stock columns; moving that test to WHERE would lose it.
const std::string kUmEstoque = "SELECT E.*, " + kRegistroEstoque +
                               " FROM ESTOQUE E INNER JOIN CADEST C ON C.CADPRO = E.CADPRO " + kBrasindiceEstoque +
                               "WHERE E.CD_UNIDADE = :CD_UNIDADE AND E.CADPRO = :CADPRO";

// The stock position of a unit by group and subgroup; `titulos` adds a heading row per group (subgroup
// "000") and per subgroup. Quantities and values stay exact.
std::string Posicao(bool titulos) {
  // The <> 0 test also lets negative balances through, unlike text 7, which asks for more than
  // zero.
  const std::string produtos =
      "SELECT C.GRUPO, C.SUBGRUPO, C.CADPRO, C.DISC1, C.UNID1, CAST(E.QUAN3 AS NUMERIC(18,4)) AS QUAN3, "
      "CAST(E.VATO3 AS NUMERIC(18,4)) AS VATO3, CAST(E.VATO4 AS NUMERIC(18,4)) AS VATO4 "
      "FROM ESTOQUE E INNER JOIN CADEST C ON C.CADPRO = E.CADPRO "
      "WHERE E.CD_UNIDADE = :CD_UNIDADE AND E.QUAN3 <> 0";
  // Column 4 is DISC1, so the plain list runs by product name inside each subgroup, while the list
  // with headings runs by product code.
  if (!titulos) return produtos + " ORDER BY 1, 2, 4";
  // Left open on purpose: each heading query appends its group column, any subgroup test and the
  // closing parenthesis. It keeps out headings that would have no product beneath them.
  const std::string tem =
      "EXISTS (SELECT 1 FROM ESTOQUE E2 INNER JOIN CADEST C2 ON C2.CADPRO = E2.CADPRO "
      "WHERE E2.CD_UNIDADE = :CD_UNIDADE AND E2.QUAN3 <> 0 AND C2.GRUPO = ";
  // Fills the CADPRO position of a heading row; the null is what sorts a subgroup heading ahead of
  // its products.
  const std::string vazios =
      "CAST(NULL AS VARCHAR(11)), ";
  // Fills UNID1 and the three amounts, so that a heading has the same eight columns, in the same
  // order, as a product row.
  const std::string sem_valores =
      ", CAST(NULL AS VARCHAR(5)), CAST(NULL AS NUMERIC(18,4)), CAST(NULL AS NUMERIC(18,4)), "
      "CAST(NULL AS NUMERIC(18,4)) ";
  // For group 01 the order is (01, 000, null), then (01, 001, null), then the products of 001.
  // This relies on 000 sorting before the real subgroup codes.
  return produtos + " UNION ALL SELECT G.GRUPO, CAST('000' AS VARCHAR(3)), " + vazios + "G.NOME" + sem_valores +
         "FROM CADGRUPO G WHERE " + tem + "G.GRUPO) UNION ALL SELECT SG.GRUPO, SG.SUBGRUPO, " + vazios + "SG.NOME" +
         sem_valores + "FROM CADSUBGRUPO SG WHERE " + tem + "SG.GRUPO AND C2.SUBGRUPO = SG.SUBGRUPO) ORDER BY 1, 2, 3 NULLS FIRST, 4";
}

namespace classe_estoque {
// Texts 4 and 14 are the same position with and without headings. Text 5 reads the products from
// ITENS, not from ESTOQUE, so it can name one that has no stock row.
std::map<int, std::string> Textos() {
  return {
      {0, kBaseEstoque},
      {9, kBaseEstoque},
      {1, kBaseEstoque + "WHERE E.CD_UNIDADE IS NULL"},
      {2, kUmEstoque},
      {3,
       "SELECT E.*, U.NOMEFANTASIA FROM ESTOQUE E LEFT JOIN CADUNI U ON U.CD_UNIDADE = E.CD_UNIDADE "
       "WHERE E.CADPRO = :CADPRO ORDER BY E.CD_UNIDADE"},
      {4, Posicao(true)},
      {5, "SELECT DISTINCT I.CADPRO FROM ITENS I WHERE I.CD_UNIDADE = :CD_UNIDADE"},
      {6, kPreco},
      {7, kBaseEstoque + "WHERE E.CD_UNIDADE = :CD_UNIDADE AND E.QUAN3 > 0 ORDER BY E.CADPRO"},
      {8,
       "SELECT E.CD_UNIDADE, E.CADPRO, E.QUAN3 FROM ESTOQUE E "
       "WHERE E.CD_UNIDADE = :CD_UNIDADE AND E.CADPRO = :CADPRO"},
      {14, Posicao(false)},
  };
}
}  // namespace classe_estoque

// Being listed here does not make a column writable: QUAN3, VATO2 and VATO3 have captions here and
// are also in nao_gravados.
const std::vector<CampoPropriedade> kCamposEstoque = {
    {"CD_UNIDADE", "Cód.Unidade", 0, "", true},
    {"CADPRO", "Cód.Produto", 11, "", true},
    {"QUAN1", "Entradas"},
    {"QUAN2", "Saídas"},
    {"QUAN3", "Estoque"},
    {"VAUN1", "Última Compra"},
    {"VATO1", "Valor Entradas"},
    {"VATO4", "Preço Médio"},
    {"VATO2", "Valor Saídas"},
    {"VATO3", "Valor Estoque"},
    {"VAUNVEN", "Preço de Venda"},
    {"ESTOQUEMIN", "Estoque Mínimo"},
};

}  // namespace

TEstoque::TEstoque()
    : TEntidade({
          .tabela = "ESTOQUE",
          .chaves = {"CD_UNIDADE", "CADPRO"},
          .nao_gravados = {"QUAN3", "VATO2", "VATO3"},
          .campos = kCamposEstoque,
          .sql = classe_estoque::Textos(),
      }) {}

// The base runs first so that whatever flags it gives VALOR_UNT are cleared afterwards. With no
// flags the field takes part neither in the update nor in its WHERE.
void TEstoque::SetProviderFlags(data::TDeltaRecord& sqlDS) const {
  TClasseDefinida::SetProviderFlags(sqlDS);
  // The field is present only when the row came from a text that joins Brasindice, such as 2 or 6,
  // hence the null test.
  if (auto* f = sqlDS.FindField("VALOR_UNT")) f->ProviderFlags = 0;
}

// The same rule for an open dataset; keep both overloads in step.
void TEstoque::SetProviderFlags(data::TClientDataSet& sqlDS) const {
  TClasseDefinida::SetProviderFlags(sqlDS);
  if (auto* f = sqlDS.FindField("VALOR_UNT")) f->ProviderFlags = 0;
}

}  // namespace orv
