/*
 * Builds the numbered SQL texts for an account's launches and hands them, with the key, the field
 * table and the list of unsaved columns, to the entity base. Small fragments (conditions, joins,
 * column lists) are joined into larger selects, and Textos() closes each one with its filter under
 * its number. Text 4 is the procedures grid and text 5 the other-expenses grid; the guide, total
 * and cleanup texts reuse their conditions so that they agree on which launches count. The strings
 * are initialised from top to bottom, so a fragment must stand above the constants built from it,
 * and Textos() must run after them.
 */
#include "model/u_classe_contas_lanctos.h"

namespace orv {
namespace {

// Launch kinds: the first digit of CD_ITEM is the grid (1 procedures and fees, 2 other expenses);
// a fee launch is one of a professional accredited for fees with the account's insurer.
const std::string kConta = "(CL.CD_CONTA = :CD_CONTA)";
// CD_ITEM is turned into text to read its first digit, so the test is not a numeric range: items
// 1, 12 and 1045 all belong to the procedures grid. VARCHAR(5) bounds the item at five characters;
// a longer number makes the cast fail instead of being cut.
const std::string kProcedimento = "(SUBSTRING(CAST(CL.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) = '1')";
const std::string kOutraDespesa = "(SUBSTRING(CAST(CL.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) = '2')";
// MC is left joined, so its flag is null for a launch without a professional or without an
// accreditation row; such a launch fails this test.
const std::string kHonorario = "(MC.FLG_HONORARIO = 'S')";
// Exact complement of kHonorario. Without the COALESCE, a null flag compared with 'S' would be
// unknown, and launches without an accreditation row would drop out of both the fee and the
// non-fee texts.
const std::string kNaoHonorario = "(COALESCE(MC.FLG_HONORARIO, 'N') <> 'S')";
// Zero and null both count as not performed, so a launch that was just requested stays out of the
// guides that use this condition.
const std::string kRealizado = "((NOT CL.QTD_REAL IS NULL) AND (CL.QTD_REAL > 0))";
const std::string kSolicitado = "((NOT CL.QTD_SOLIC IS NULL) AND (CL.QTD_SOLIC > 0))";
const std::string kProcedOuProduto = "((CL.ID_PROCED IS NOT NULL) OR (CL.CADPRO IS NOT NULL))";

// The rows the other-expenses grid loads (text 5): only these count in an account's totals.
const std::string kDaGradeOutras = "(" + kOutraDespesa + " AND " + kProcedOuProduto + ")";
// A grouped line's value: its launches each at two decimals (halves away from zero), as the group totals
// and the guides' total boxes count them.
const std::string kSomaLinhas = "SUM(ROUND(CL.VALOR_TOTAL, 2)) AS VALOR_TOTAL";

// Joins the conditions into one clause: the first gets WHERE, the later ones AND, so two
// conditions a and b give " WHERE a AND b". The leading blank lets the result follow a text that
// does not end in one, and an empty list gives an empty string. Conditions are not wrapped here,
// so one containing OR must bring its own parentheses, as kProcedOuProduto does.
std::string Onde(std::initializer_list<std::string> condicoes) {
  std::string s;
  for (const auto& c : condicoes) s += (s.empty() ? " WHERE " : " AND ") + c;
  return s;
}

// The join fragments end in a blank so that they can be chained. This one goes before
// kJoinConvenio and kJoinMedicoConvenio, which both read the insurer from CT.
const std::string kJoinConta = "LEFT JOIN CONTAS CT ON CT.CD_CONTA = CL.CD_CONTA ";
const std::string kJoinConvenio = "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = CT.CD_CONVENIO ";
// Accreditation depends on the pair of professional and insurer, so both are matched; with the
// professional alone, one who works with three insurers would triple the launch and its sums.
const std::string kJoinMedicoConvenio =
    "LEFT JOIN MEDICO_CONVENIO MC ON MC.CD_MEDICO = CL.CD_MEDICO AND MC.CD_CONVENIO = CT.CD_CONVENIO ";
// In the texts of one account: its insurer read once, not joined again for each launch.
const std::string kConvenioDaConta = "(SELECT CT.CD_CONVENIO FROM CONTAS CT WHERE CT.CD_CONTA = :CD_CONTA)";
// The subselect repeats :CD_CONTA inside the joins, so a text using it names the parameter several
// times (text 23 in the CV join, the MC join and the WHERE), and each occurrence must receive the
// same account.
const std::string kJoinConvenioDaConta = "LEFT JOIN CONVENIOS CV ON CV.CD_CONVENIO = " + kConvenioDaConta + " ";
const std::string kJoinMedicoConvenioDaConta =
    "LEFT JOIN MEDICO_CONVENIO MC ON MC.CD_MEDICO = CL.CD_MEDICO AND MC.CD_CONVENIO = " + kConvenioDaConta + " ";
const std::string kJoinMedico = "LEFT JOIN CADMEDICO M ON M.CD_MEDICO = CL.CD_MEDICO ";
const std::string kJoinProcedimento = "LEFT JOIN PROCEDIMENTO P ON P.ID_PROCED = CL.ID_PROCED ";
// Reads the professional's CARGO, so it must follow kJoinMedico. The alias E is also used for
// ESTOQUE in ComCusto; the two joins cannot share a text.
const std::string kJoinEspecialidade = "LEFT JOIN ESPECIALIDADES E ON E.CD_ESPEC = M.CARGO ";
// C.BRASINDICE packs three keys by position: characters 1-3, 4-8 and 9-12. A code such as
// ABC12345WXYZ is looked up as ABC, 12345 and WXYZ. A launch without a product, or a product
// without this code, finds no row and keeps null B columns.
const std::string kBrasindiceContasLanctos =
    "LEFT JOIN BRASINDICE B ON B.CD_LABO = CAST(SUBSTRING(C.BRASINDICE FROM 1 FOR 3) AS VARCHAR(3)) AND "
    "B.CD_MEDI = CAST(SUBSTRING(C.BRASINDICE FROM 4 FOR 5) AS VARCHAR(5)) AND "
    "B.CD_APRE = CAST(SUBSTRING(C.BRASINDICE FROM 9 FOR 4) AS VARCHAR(4)) ";
// Needs P and C joined before it, with C being CADEST. Text 7 gives the alias C to CONTAS instead,
// so these joins do not fit there.
const std::string kJoinsFinais = "LEFT JOIN TABELAS T ON T.CD_TABELA = P.CD_TABELA " + kBrasindiceContasLanctos +
                                 "LEFT JOIN TISS_TIPO_DESPESA TP ON TP.CD_TIPO_DESPESA = CL.CD_TIPO_DESPESA ";
// Constants that give the result set the columns the field table describes; the casts fix their
// types, which for the bare NULL of kPorte could not be told from the value.
const std::string kAuxiliares = "CAST(0 AS DOUBLE PRECISION) AS NROAUX, CAST(0 AS DOUBLE PRECISION) AS PORTEANEST";
const std::string kPorte = "CAST(NULL AS VARCHAR(3)) AS PORTE";
// A launch with both a procedure and a product shows the procedure's name; the product's is the
// fallback.
const std::string kDescricao = "COALESCE(P.DE_PROCED, C.DISC1) AS DE_PRODUTO_PROCED";
// 'P' stands in both for an insurer without the flag and for an account whose insurer is not
// found.
const std::string kPercentFator = "COALESCE(CV.FLG_PERCENT_FATOR,'P') AS FLG_PERCENT_FATOR";

// The launch select; `fator` is the insurer's percent flag as the text writes it.
std::string Lancamentos(const std::string& fator) {
  // Returns the column list alone, without FROM, so that ComCusto can append its cost columns
  // before the joins. A caller must add kJoinsLancamentos, which supplies the aliases named here,
  // and extra columns must begin with a comma.
  return "SELECT CL.*, CV.CAMPO_CD_CADEST_MED, CV.CAMPO_CD_CADEST_MAT, " + fator +
         ", MC.FLG_HONORARIO AS CREDENCIADO, M.NOME AS MEDICO, M.NUMEROCR, M.CPF AS MEDICO_CPF, M.TIPCODIGO, "
         "P.CD_PROCED, P.DE_PROCED, P.CD_TABELA, P.VALOR, AMB.COD_AMB_TUSS AS CD_PROCED_AMB, C.DISC1, "
         "C.VAUNVEN AS VATO4, C.UNID1, C.CD_CADEST_TISS, C.CD_CADEST_TUSS, C.CD_CADEST_SIMPRO, "
         "C.CD_CADEST_ABCFARMA, T.CD_TISS_TABELA AS CD_TISS_TABELA_PADRAO, B.CD_TISS, B.CD_TUSS, TP.FLG_ORD_IMP, " +
         kAuxiliares + ", " + kPorte + ", " + kDescricao;
}

// CADEST comes before kJoinsFinais because the BRASINDICE join reads C. The joins are left joins,
// so a launch lacking a procedure, product or professional is still returned. The trailing blank
// lets texts 12 to 15 append WHERE directly.
const std::string kJoinsLancamentos =
    " FROM CONTAS_LANCTOS CL " + kJoinConta + kJoinConvenio + kJoinMedicoConvenio + kJoinMedico + kJoinProcedimento +
    "LEFT JOIN PROCED_AMB AMB ON AMB.ID_PROCED = CL.ID_PROCED LEFT JOIN CADEST C ON C.CADPRO = CL.CADPRO " +
    kJoinsFinais;

// Lancamentos() reads kAuxiliares, kPorte and kDescricao while this constant is being initialised,
// so those must stay above it.
const std::string kBaseContasLanctos = Lancamentos(kPercentFator) + kJoinsLancamentos;

// Drugs or materials with their cost in the session's stock unit; zero without a stock row.
std::string ComCusto(const std::string& fator, const std::string& filtro) {
  // The stock row is chosen by :CD_UNIDADE_ESTOQUE, which must be bound besides the parameters of
  // the filter. With 3 units performed and VAUN1 at 2.50, VALOR_TOTAL_COMPRA is 7.50. Without a
  // stock row the two totals become 0 through COALESCE, while the unit costs stay null. The unit
  // condition sits in the ON clause; in the WHERE it would discard launches without stock.
  return Lancamentos(fator) +
         ", E.VAUN1 AS VALOR_CUSTO_COMPRA, E.VATO4 AS VALOR_CUSTO_MEDIO, "
         "CL.QTD_REAL*COALESCE(E.VAUN1, 0) AS VALOR_TOTAL_COMPRA, CL.QTD_REAL*COALESCE(E.VATO4, 0) AS "
         "VALOR_TOTAL_MEDIO" +
         kJoinsLancamentos + "LEFT JOIN ESTOQUE E ON E.CD_UNIDADE = :CD_UNIDADE_ESTOQUE AND E.CADPRO = CL.CADPRO " +
         filtro;
}

// The product launches of the other-expense grid, without the insurer's columns.
const std::string kProdutos =
    "SELECT CL.*, MC.FLG_HONORARIO AS CREDENCIADO, M.NOME AS MEDICO, M.NUMEROCR, M.CPF AS MEDICO_CPF, M.TIPCODIGO, "
    "P.CD_PROCED, P.DE_PROCED, P.CD_TABELA, P.VALOR, C.DISC1, C.VAUNVEN AS VATO4, C.UNID1, C.CD_CADEST_TISS, "
    "C.CD_CADEST_SIMPRO, T.CD_TISS_TABELA AS CD_TISS_TABELA_PADRAO, B.CD_TISS, TP.FLG_ORD_IMP, " +
    kAuxiliares + ", " + kPorte + " FROM CONTAS_LANCTOS CL " + kJoinConta + kJoinMedicoConvenio + kJoinMedico +
    kJoinProcedimento + "INNER JOIN CADEST C ON C.CADPRO = CL.CADPRO " + kJoinsFinais +
    Onde({kConta, kOutraDespesa});

// The other-expense lines of the guides, grouped: the rows the other-expenses grid loads.
const std::string kAgrupadas =
    "SELECT CL.CD_CONTA, CL.DATA, CL.HR_INI, CL.HR_FIM, CL.CD_TIPO_DESPESA, CL.CD_TISS_TABELA, CL.CD_MEDICO, "
    "CL.CD_GRAU_PARTICIPACAO, CL.ID_PROCED, CL.VALOR_CH, CL.QTD_CH, CL.CADPRO, CL.CD_VIA, CL.CD_TECNICA, "
    "CL.VALOR_UNIT, CL.FLG_MEDMAT_UTILIZACAO, CL.FABRICANTE, M.NOME AS MEDICO, M.NUMEROCR, M.CPF AS MEDICO_CPF, "
    "M.TIPCODIGO, P.CD_PROCED, P.DE_PROCED, P.CD_TABELA, P.VALOR, C.DISC1, C.VAUNVEN AS VATO4, C.UNID1, "
    "C.CD_CADEST_TISS, C.CD_CADEST_TUSS, C.CD_CADEST_SIMPRO, C.CD_CADEST_ABCFARMA, CT.CD_CONVENIO AS CREDENCIADO, "
    "T.CD_TISS_TABELA AS CD_TISS_TABELA_PADRAO, B.CD_TISS, TP.FLG_ORD_IMP, CL.VALOR_UNIT, " +
    kAuxiliares + ", " + kPorte + ", " + kDescricao +
    ", SUM(CL.QTD_SOLIC) AS QTD_SOLIC, SUM(CL.QTD_REAL) AS QTD_REAL, SUM(VALOR_ACRES_DESC) AS VALOR_ACRES_DESC, " +
    kSomaLinhas + " FROM CONTAS_LANCTOS CL " +
    kJoinConta + kJoinMedico + kJoinProcedimento + "LEFT JOIN CADEST C ON C.CADPRO = CL.CADPRO " + kJoinsFinais +
    Onde({kConta, kDaGradeOutras}) +
    " GROUP BY 1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,26,27,28,29,30,31,32,33,34,35,36,"
    "37,38,39,40,41";

// The short launch select; `extras` adds columns read through `juncoes`.
std::string Curta(bool com_ufcr, const std::string& extras = "", const std::string& juncoes = "") {
  // `extras` is pasted straight after the last column, so it must start with a comma, and
  // `juncoes` comes after the other joins, so it may refer to CL, CT, M, MC, P and C. The result
  // ends in a blank and has no WHERE; the caller adds one with Onde().
  return std::string("SELECT CL.*, M.NOME AS MEDICO, M.NUMEROCR, M.CPF AS MEDICO_CPF, M.TIPCODIGO, ") +
         (com_ufcr ? "M.UFCR, " : "") +
         "P.CD_PROCED, P.DE_PROCED, P.CD_TABELA, P.VALOR, C.DISC1, C.VAUNVEN AS VATO4, " + kAuxiliares + extras +
         " FROM CONTAS_LANCTOS CL " + kJoinConta + kJoinMedico + kJoinMedicoConvenio + kJoinProcedimento +
         "LEFT JOIN CADEST C ON C.CADPRO = CL.CADPRO " + juncoes;
}

// Starts after the SELECT word so that each user can put its own FIRST or SKIP in front. Ordering
// by CD_ITEM, unique within the account, makes the pages fit together: of 12 lines, text 11
// returns 1 to 5 and text 38 returns 6 to 12. Text 22 also starts at the sixth but stops after 100
// lines.
const std::string kLinhasGuia =
    "CL.DATA, CL.HR_INI, CL.HR_FIM, CL.CD_TISS_TABELA, CL.ID_PROCED, CL.QTD_REAL, CL.CD_VIA, CL.CD_TECNICA, "
    "CL.VALOR_ACRES_DESC, CL.VALOR_UNIT, CL.VALOR_TOTAL, P.CD_PROCED, P.DE_PROCED FROM CONTAS_LANCTOS CL " +
    kJoinConta + kJoinMedicoConvenio + kJoinProcedimento + Onde({kConta, kProcedimento, kNaoHonorario}) +
    " ORDER BY CL.CD_ITEM";

// Summed SP/SADT lines, ordered by their nine group columns so that the first sheet and the
// continuation split one order.
// `com_honorarios`: the fee launches among them.
std::string Somadas(bool com_honorarios) {
  // QTD_REAL is a group column and is not summed: two otherwise equal launches of quantity 2, unit
  // 50.00 and total 100.00 become one line of quantity 2, unit 100.00 and total 200.00. Totals are
  // rounded before adding, so two launches of 10.336 give 20.68, not 20.67. The ORDER BY covers
  // the whole group key, which leaves no ties that could move a line between the first sheet and
  // its continuation.
  return "CL.DATA, CL.HR_INI, CL.HR_FIM, CL.CD_TISS_TABELA, P.CD_PROCED, P.DE_PROCED, CL.QTD_REAL, CL.CD_VIA, "
         "CL.CD_TECNICA, SUM(CL.VALOR_ACRES_DESC) AS VALOR_ACRES_DESC, SUM(CL.VALOR_UNIT) AS VALOR_UNIT, " +
         kSomaLinhas + " FROM CONTAS_LANCTOS CL " +
         kJoinConta + kJoinMedicoConvenio + kJoinProcedimento +
         (com_honorarios ? Onde({kConta, kRealizado, kProcedimento})
                         : Onde({kConta, kNaoHonorario, kRealizado, kProcedimento})) +
         " GROUP BY 1,2,3,4,5,6,7,8,9 ORDER BY 1,2,3,4,5,6,7,8,9";
}
// The variant without fee launches, shared by texts 19, 24 and 39, so the sheet and its
// continuations cannot differ in their filter.
const std::string kSomadas = Somadas(false);

// The procedure launches of the hospitalisation summary with their professional.
const std::string kColunasResumoInternacao =
    "CL.CD_ITEM, CL.DATA, CL.HR_INI, CL.HR_FIM, CL.CD_TISS_TABELA, CL.ID_PROCED, CL.QTD_REAL, CL.CD_VIA, "
    "CL.CD_TECNICA, CL.VALOR_ACRES_DESC, CL.VALOR_UNIT, CL.VALOR_TOTAL, CL.CD_GRAU_PARTICIPACAO, "
    "P.CD_PROCED, P.DE_PROCED, P.CD_TISS_TABELA_PROCED, MC.CD_PROF_CONVENIO, M.NOME AS MEDICO, M.NUMEROCR, "
    "M.CPF AS MEDICO_CPF, M.TIPCODIGO, M.UFCR, M.FLG_TIPO, E.CD_CBO, " +
    kPercentFator;
// CT is not joined here, so a condition on the account's own columns cannot be appended;
// kResumoInternacaoContas has that alias.
const std::string kResumoInternacao = "SELECT " + kColunasResumoInternacao + " FROM CONTAS_LANCTOS CL " +
                                      kJoinConvenioDaConta + kJoinMedicoConvenioDaConta + kJoinMedico +
                                      kJoinEspecialidade + kJoinProcedimento;
// The same lines with their account, the insurer joined through it: a lot's accounts read in one statement.
const std::string kResumoInternacaoContas = "SELECT CL.CD_CONTA, " + kColunasResumoInternacao +
                                            " FROM CONTAS_LANCTOS CL " + kJoinConta + kJoinConvenio +
                                            kJoinMedicoConvenio + kJoinMedico + kJoinEspecialidade + kJoinProcedimento;

// The fee guide rows: the patient, insurer, bed and account of a fee-credentialed professional's
// launches, one row per account, professional and degree of participation.
const std::string kGuiasHonorario =
    "SELECT DISTINCT CL.CD_CONTA, CL.CD_MEDICO, CL.CD_GRAU_PARTICIPACAO, M.NOME AS MEDICO, M.TIPCODIGO, "
    "M.NUMEROCR, M.CPF AS MEDICO_CPF, M.UFCR, MC.CD_PROF_CONVENIO, E.CD_CBO, PA.NOME, PA.CPF, PA.RG, PA.SEXO, "
    "PA.DATANASCIMENTO, PA.NCARTAO, PA.CONV_CARTEIRA, PA.CONV_CARTEIRA_VALIDADE, PA.CD_PLANO, "
    "Q.CD_TIPO_ACOMODACAO, CV.NOME AS CONVENIO, CV.REGISTRO_ANS, CT.CD_GUIA_SOLICITACAO, CT.DT_CONTA, "
    "CT.CD_UNIDADE FROM CONTAS_LANCTOS CL " +
    kJoinConta + kJoinConvenio + kJoinMedicoConvenio + kJoinMedico + kJoinEspecialidade +
    "LEFT JOIN CADSOCIAL PA ON PA.NMATRICULA = CT.NMATRICULA "
    "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = CT.ID_INTERNACAO "
    "LEFT JOIN LEITO L ON L.CD_LEITO = I.CD_LEITO "
    "LEFT JOIN QUARTO_APTO Q ON Q.CD_QUARTO = L.CD_QUARTO "
    "WHERE (CL.CD_MEDICO IS NOT NULL) AND (MC.FLG_HONORARIO = 'S') ";

const std::string kProfissionaisContasLanctos =
    "CL.ID_PROCED, CL.CD_GRAU_PARTICIPACAO, M.NOME AS MEDICO, M.NUMEROCR, M.CPF AS MEDICO_CPF, M.TIPCODIGO";
// A launch names a participant when both the professional and the degree are filled; either one
// missing keeps it out of texts 7 and 18.
const std::string kComPapel = "(CL.CD_GRAU_PARTICIPACAO IS NOT NULL) AND (CL.CD_MEDICO IS NOT NULL)";

namespace classe_contas_lanctos {
// Callers select a text by its number, so a number must keep its meaning, and a repeated one would
// silently lose one of its two texts. Texts 0, 8, 9, 32 to 36 and 40 contain no account condition
// and, run as they stand, read across accounts. Text 1 asks for a null CD_CONTA, a key column,
// which yields the columns without rows while the key is filled.
std::map<int, std::string> Textos() {
  // Starts with a comma because Curta() appends it to its column list; it needs kJoinConvenio
  // among the joins.
  const std::string extras_27 = ", " + kPercentFator;
  // E.CD_CBO needs kJoinEspecialidade too, which is why texts 28 and 42 pass both joins.
  const std::string extras_28 = extras_27 + ", MC.CD_PROF_CONVENIO, E.CD_CBO";
  // Text 21 exists beside 10 because a comparison with a null degree matches nothing, so launches
  // without a degree need IS NULL. Type 1 expenses appear in both 12 and 15; adding those two
  // would count them twice. Text 43 deletes what 4 and 5 leave out: item 105 stays, item 205 stays
  // if it has a procedure or product and goes if it has neither, and item 301 goes. A change to
  // the filter of either grid must therefore be carried into 43, 46 and 49.
  return {
      {0, kBaseContasLanctos},
      {9, kBaseContasLanctos},
      {1, kBaseContasLanctos + " WHERE CL.CD_CONTA IS NULL"},
      {2, kBaseContasLanctos + " WHERE CL.CD_CONTA = :CD_CONTA"},
      {3, kBaseContasLanctos + Onde({kConta, kSolicitado, kProcedimento})},
      {4, kBaseContasLanctos + Onde({kConta, kProcedimento})},
      {5, kBaseContasLanctos + Onde({kConta, kProcedOuProduto, kOutraDespesa})},
      {6, kBaseContasLanctos + Onde({kConta, kRealizado, kProcedimento})},
      {7, "SELECT DISTINCT " + kProfissionaisContasLanctos +
              ", MC.FLG_HONORARIO AS FLG_CREDENCIADO, CAST(NULL AS INTEGER) AS SEQ FROM CONTAS_LANCTOS CL "
              "LEFT JOIN CONTAS C ON C.CD_CONTA = CL.CD_CONTA " +
              kJoinMedico +
              "LEFT JOIN MEDICO_CONVENIO MC ON MC.CD_MEDICO = CL.CD_MEDICO AND MC.CD_CONVENIO = C.CD_CONVENIO" +
              Onde({kConta, kProcedimento, kComPapel}) + " ORDER BY CL.CD_ITEM"},
      {8,
       "SELECT DISTINCT CL.*, M.NOME AS MEDICO, M.TIPCODIGO, M.NUMEROCR, M.CPF AS MEDICO_CPF, M.UFCR, "
       "MC.CD_PROF_CONVENIO, E.CD_CBO, PA.NOME, PA.CPF, PA.RG, PA.SEXO, PA.DATANASCIMENTO, PA.NCARTAO, "
       "PA.CONV_CARTEIRA, PA.CONV_CARTEIRA_VALIDADE, PA.CD_PLANO, P.CD_PROCED, P.DE_PROCED, P.CD_TABELA, "
       "P.VALOR, Q.CD_TIPO_ACOMODACAO, CV.NOME AS CONVENIO, CV.REGISTRO_ANS, CT.CD_GUIA_SOLICITACAO, CT.DT_CONTA "
       "FROM CONTAS_LANCTOS CL " +
           kJoinConta + kJoinConvenio + kJoinMedicoConvenio + kJoinMedico + kJoinEspecialidade +
           "LEFT JOIN CADSOCIAL PA ON PA.NMATRICULA = CT.NMATRICULA " + kJoinProcedimento +
           "LEFT JOIN INTERNACAO I ON I.ID_INTERNACAO = CT.ID_INTERNACAO "
           "LEFT JOIN LEITO L ON L.CD_LEITO = I.CD_LEITO "
           "LEFT JOIN QUARTO_APTO Q ON Q.CD_QUARTO = L.CD_QUARTO "
           "WHERE (CL.CD_MEDICO IS NOT NULL) AND (MC.FLG_HONORARIO = 'S') "},
      {10, Curta(true) + Onde({kConta, "(CL.CD_MEDICO = :CD_MEDICO)", kHonorario,
                               "(CL.CD_GRAU_PARTICIPACAO = :CD_GRAU_PARTICIPACAO)", kRealizado, kProcedimento})},
      {11, "SELECT FIRST 5 " + kLinhasGuia},
      {12, kBaseContasLanctos + "WHERE (CL.CD_CONTA = :CD_CONTA) AND (CL.CD_TIPO_DESPESA =1)"},
      {13, kBaseContasLanctos + "WHERE (CL.CD_CONTA = :CD_CONTA) AND (CL.CD_TIPO_DESPESA =2)"},
      {14, kBaseContasLanctos + "WHERE (CL.CD_CONTA = :CD_CONTA) AND (CL.CD_TIPO_DESPESA =3)"},
      {15, kBaseContasLanctos + "WHERE (CL.CD_CONTA = :CD_CONTA) AND (CL.CD_TIPO_DESPESA IN (1,4,5,6))"},
      {16, Curta(false) + Onde({kHonorario, kConta, kRealizado, kProcedimento})},
      {17, Curta(true) + Onde({kNaoHonorario, kConta, kRealizado, kProcedimento})},
      {18, "SELECT DISTINCT " + kProfissionaisContasLanctos + " FROM CONTAS_LANCTOS CL " + kJoinMedico +
               Onde({kConta, kProcedimento, kComPapel, "(CL.ID_PROCED=:ID_PROCED)"})},
      {19, "SELECT FIRST 5 DISTINCT " + kSomadas},
      {20, "SELECT DISTINCT CL.CD_TISS_TABELA, P.CD_PROCED, P.DE_PROCED, CL.QTD_SOLIC FROM CONTAS_LANCTOS CL " +
               kJoinProcedimento + Onde({kConta, kSolicitado, kProcedimento}) + " GROUP BY 1,2,3,4"},
      {21, Curta(true) + Onde({kConta, "(CL.CD_MEDICO = :CD_MEDICO)", kHonorario, "(CL.CD_GRAU_PARTICIPACAO IS NULL)",
                               kRealizado, kProcedimento})},
      {22, "SELECT FIRST 100 SKIP 5 " + kLinhasGuia},
      {23, kResumoInternacao + Onde({kConta, kProcedimento, kProcedOuProduto}) + " ORDER BY CL.CD_ITEM"},
      {24, "SELECT FIRST 100 SKIP 5 DISTINCT " + kSomadas},
      {25, kProdutos},
      {26, kAgrupadas},
      {27, Curta(true, extras_27, kJoinConvenio) +
               Onde({kNaoHonorario, kConta, kRealizado, kProcedimento, "(CT.NFICHA IS NOT NULL)"})},
      {28, Curta(true, extras_28, kJoinConvenio + kJoinEspecialidade) +
               Onde({kNaoHonorario, kConta, kRealizado, kProcedimento, kProcedOuProduto})},
      {29, ComCusto(kPercentFator, "WHERE (CL.CD_CONTA = :CD_CONTA) AND (CL.CD_TIPO_DESPESA =2)")},
      {30, ComCusto(kPercentFator, "WHERE (CL.CD_CONTA = :CD_CONTA) AND (CL.CD_TIPO_DESPESA =3)")},
      {31, kBaseContasLanctos + Onde({kConta, "(SUBSTRING(CAST(CL.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) <> '1')"})},
      {32, Curta(true) + Onde({kNaoHonorario, kRealizado, kProcedimento})},
      {33, Curta(false) + Onde({kHonorario, kRealizado, kProcedimento})},
      {34, ComCusto("COALESCE(FLG_PERCENT_FATOR,'P') AS FLG_PERCENT_FATOR",
                    "WHERE (CL.CD_TIPO_DESPESA =2) AND " + kDaGradeOutras)},
      {35, ComCusto("COALESCE(FLG_PERCENT_FATOR,'P') AS FLG_PERCENT_FATOR",
                    "WHERE (CL.CD_TIPO_DESPESA =3) AND " + kDaGradeOutras)},
      {36, kBaseContasLanctos + "WHERE (CL.CD_TIPO_DESPESA IN (1,4,5,6)) AND " + kDaGradeOutras},
      // 23 without the launches the fees guide bills.
      {37, kResumoInternacao + Onde({kConta, kProcedimento, kProcedOuProduto, kNaoHonorario}) + " ORDER BY CL.CD_ITEM"},
      // The guides' continuations: every line after the fifth.
      {38, "SELECT SKIP 5 " + kLinhasGuia},
      {39, "SELECT SKIP 5 DISTINCT " + kSomadas},
      {40, kGuiasHonorario},
      // 27's rows with the fee launches (an outpatient account's guide bills every launch), with only the
      // columns the consultation guide writes.
      {41, "SELECT CL.CD_CONTA, CL.CD_ITEM, CL.CD_TISS_TABELA, CL.VALOR_TOTAL, P.CD_PROCED FROM CONTAS_LANCTOS CL " +
               kJoinConta + kJoinProcedimento + Onde({kConta, kRealizado, kProcedimento, "(CT.NFICHA IS NOT NULL)"})},
      // 28 with the fee launches.
      {42, Curta(true, extras_28, kJoinConvenio + kJoinEspecialidade) +
               Onde({kConta, kRealizado, kProcedimento, kProcedOuProduto})},
      // An account's launches that neither grid loads (texts 4 and 5), deleted with the account.
      {43, "DELETE FROM CONTAS_LANCTOS CL WHERE " + kConta + " AND NOT " + kProcedimento + " AND NOT (" +
               kOutraDespesa + " AND " + kProcedOuProduto + ")"},
      // 19 and 39 with the fee launches: the paper SP/SADT guide lists what its box 65 totals.
      {44, "SELECT FIRST 5 DISTINCT " + Somadas(true)},
      {45, "SELECT SKIP 5 DISTINCT " + Somadas(true)},
      // The launches of texts 4 and 5 (their joins are to one row each) summed by what the group totals read
      // of them, each line at two decimals as the guides write it; GRADE is the grid, "1" the procedures.
      {46, "SELECT SUBSTRING(CAST(CL.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) AS GRADE, CL.CD_MEDICO, "
           "MC.FLG_HONORARIO AS CREDENCIADO, CL.CD_TIPO_DESPESA, SUM(ROUND(CL.VALOR_TOTAL, 2)) AS VALOR_TOTAL "
           "FROM CONTAS_LANCTOS CL " + kJoinMedicoConvenioDaConta +
               Onde({kConta, "(" + kProcedimento + " OR (" + kProcedOuProduto + " AND " + kOutraDespesa + "))"}) +
               " GROUP BY 1, 2, 3, 4"},
      // 23 and 37 with each line's account, for the guides of a lot.
      {47, kResumoInternacaoContas + Onde({kConta, kProcedimento, kProcedOuProduto}) + " ORDER BY CL.CD_ITEM"},
      {48, kResumoInternacaoContas + Onde({kConta, kProcedimento, kProcedOuProduto, kNaoHonorario}) +
               " ORDER BY CL.CD_ITEM"},
      // The lines 46 sums, each with its account and at two decimals, the insurer joined through the
      // account: the totals of a lot's accounts read in one statement, without a sort.
      {49, "SELECT CL.CD_CONTA, SUBSTRING(CAST(CL.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) AS GRADE, CL.CD_MEDICO, "
           "MC.FLG_HONORARIO AS CREDENCIADO, CL.CD_TIPO_DESPESA, ROUND(CL.VALOR_TOTAL, 2) AS VALOR_TOTAL "
           "FROM CONTAS_LANCTOS CL " + kJoinConta + kJoinMedicoConvenio +
               Onde({kConta, "(" + kProcedimento + " OR (" + kProcedOuProduto + " AND " + kOutraDespesa + "))"}) +
               " ORDER BY CL.CD_ITEM"},
  };
}
}  // namespace classe_contas_lanctos

// Shared by HR_INI and HR_FIM so that both times are typed in one shape, such as 08:30:00.
const char* const kHoraContasLanctos = "!99:99:99;1;_";

// CD_CONTA and CD_ITEM keep their required flag.
const std::vector<CampoPropriedade> kCamposContasLanctos = {
    {.campo = "CD_CONTA", .rotulo = "Cód.Conta", .deixa_obrigatorio = true},
    {.campo = "CD_ITEM", .rotulo = "Cód.Ítem", .deixa_obrigatorio = true},
    {"DATA", "Data", 0, "!99/99/9999;1;_"},
    {"HR_INI", "Hora Inicial", 0, kHoraContasLanctos},
    {"HR_FIM", "Hora Final", 0, kHoraContasLanctos},
    {"CD_TIPO_DESPESA", "Cód.Tipo Despesa", 1},
    {"CD_TISS_TABELA", "Cód.Tabela", 2},
    {"ID_PROCED", "Id.Procedimento"},
    {"CADPRO", "Cód.Med/Mat.", 11},
    {"QTD_SOLIC", "Qtd. Solicitado"},
    {"QTD_REAL", "Qtd. Realizado"},
    {"CD_VIA", "Cód.Via", 2},
    {"CD_TECNICA", "Cód.Técnica", 2},
    {"VALOR_ACRES_DESC", "% Acres./Desc."},
    {"VALOR_CH", "Valor CH"},
    {"QTD_CH", "Qtde. CH"},
    {"VALOR_UNIT", "Valor Unitário"},
    {"VALOR_TOTAL", "Valor Total"},
    {"CD_MEDICO", "Cód.Profissional", 7},
    {"CD_GRAU_PARTICIPACAO", "Cód.Grau Participação", 2},
    {"NROAUX", "Nro. de Aux."},
    {"PORTEANEST", "Porte Anestésico"},
    {"PORTE", "Porte", 3},
    {"VALOR_CUSTOOPER", "Custo Operacional"},
    {"VALOR_PORTE", "Valor Porte"},
    {"VALOR_UCO", "Unidade de Custo Operacional"},
    {"FLG_MEDMAT_UTILIZACAO", "Local Utilização", 2},
    {"FABRICANTE", "Fabricante", 40},
};

}  // namespace

// A launch is identified by its account and item together; the item number alone repeats from
// account to account. The unsaved names are columns the selects add to CL.*, from joined tables
// (MEDICO from CADMEDICO) or as constants (NROAUX), and do not belong to the launch's own row.
// nenhum_obrigatorio works with the deixa_obrigatorio marks of the field table, which exempt the
// two key columns. The texts are rebuilt by Textos() on each construction.
TContas_lanctos::TContas_lanctos()
    : TEntidade({
          .tabela = "CONTAS_LANCTOS",
          .chaves = {"CD_CONTA", "CD_ITEM"},
          .nao_gravados = {"MEDICO",
                           "NUMEROCR",
                           "MEDICO_CPF",
                           "TIPCODIGO",
                           "CD_PROCED",
                           "DE_PROCED",
                           "CD_TABELA",
                           "VALOR",
                           "CD_PROCED_AMB",
                           "DISC1",
                           "UNID1",
                           "VATO4",
                           "CD_CADEST_TISS",
                           "CD_CADEST_TUSS",
                           "CD_CADEST_SIMPRO",
                           "CD_CADEST_ABCFARMA",
                           "CREDENCIADO",
                           "CD_TISS_TABELA_PADRAO",
                           "CD_TISS",
                           "CD_TUSS",
                           "FLG_ORD_IMP",
                           "CAMPO_CD_CADEST_MED",
                           "CAMPO_CD_CADEST_MAT",
                           "NROAUX",
                           "PORTEANEST",
                           "PORTE",
                           "FLG_PERCENT_FATOR",
                           "DE_PRODUTO_PROCED"},
          .campos = kCamposContasLanctos,
          .nenhum_obrigatorio = true,
          .sql = classe_contas_lanctos::Textos(),
      }) {}

}  // namespace orv
