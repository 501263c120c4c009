/*
 * Gathers the SELECTs over PROCEDFICHA, the procedure lines of attendance sheets. One family reads
 * the lines of a sheet from a common base, another joins the sheet to reach its patient and date,
 * and Odontograma spreads a patient's dental lines over the teeth they cover. Texts 19 to 27 come
 * from the extracao functions, most of them called with Fonte::Ficha. The constructor places all
 * of them in the numbered map that it passes to TEntidade.
 */
#include "model/u_classe_procedficha.h"

#include "model/u_producao_extracao.h"

namespace orv {
namespace {

// F is the procedure line here; FLG_RAAS says whether its code is a psychosocial-record procedure.
const std::string kBaseProcedficha =
    "SELECT F.*, P.NOME AS PROCED, C.DESCRICAO, PR.DE_PROCED, PR.CD_PROCED AS COD_SUS, SC.DE_CLASS, "
    "CASE WHEN EXISTS (SELECT * FROM PR WHERE CD_PROCED = F.CD_PROCED AND CD_REGISTRO = 'AA') THEN 'S' ELSE 'N' "
    "END AS FLG_RAAS "
    "FROM PROCEDFICHA F "
    "LEFT JOIN CADPROCED P ON P.CD_PROCED = F.CD_PROCED "
    "LEFT JOIN CID C ON C.CD_CID = F.CD_CID "
    "LEFT JOIN PROCEDIMENTO PR ON PR.ID_PROCED = F.ID_PROCED "
    "LEFT JOIN TU_SERV_CLASS SC ON SC.CD_SERVICO = F.CD_SERVICO AND SC.CD_CLASS = F.CD_CLASS ";

// Ends after a complete condition and a space, so each user adds its own AND.
const std::string kDaFichaProcedficha =
    kBaseProcedficha + " WHERE (F.CD_UNIDADE = :CD_UNIDADE) AND (F.NFICHA = :NFICHA) ";

// F is the attendance sheet here and PF the line, whereas in kBaseProcedficha F is the line. The
// two fragments therefore cannot go into the same SELECT.
const std::string kFichaProcedficha = "FICHAATENDIMENTO F ON F.CD_UNIDADE = PF.CD_UNIDADE AND F.NFICHA = PF.NFICHA ";

// The lines of a sheet with its patient; `direita` keeps a sheet without lines as one row.
std::string ComPaciente(bool direita, const std::string& filtro) {
  // The right join keeps the sheet, and the left join to CADPROCED is then needed too, as an inner
  // one would drop the row whose CD_PROCED is null. For the same reason the WHERE tests F and not
  // PF. A sheet without lines gives one row with NMATRICULA filled and the PF columns null; with
  // `direita` false it gives none.
  return std::string("SELECT PF.*, F.NMATRICULA, ") + (direita ? "" : "PF.CD_PROCED, ") +
         "CADPROCED.NOME AS PROCED FROM PROCEDFICHA PF " + (direita ? "RIGHT JOIN " : "INNER JOIN ") +
         kFichaProcedficha + (direita ? "LEFT JOIN " : "INNER JOIN ") +
         "CADPROCED ON CADPROCED.CD_PROCED = PF.CD_PROCED " +
         "WHERE (F.CD_UNIDADE = :CD_UNIDADE) AND (F.NFICHA = :NFICHA)" + filtro + " ORDER BY PF.CD_UNIDADE, PF.NFICHA";
}

// The join to CADDENTE is a left one so that lines without a tooth remain, while a line whose
// procedure is not in CADPROCED is dropped.
const std::string kComData =
    "SELECT PF.*, F.DATA, F.HORA, CADDENTE.DE_DENTE, CADPROCED.NOME AS PROCEDIMENTO FROM PROCEDFICHA PF "
    "INNER JOIN " +
    kFichaProcedficha +
    "LEFT JOIN CADDENTE ON CADDENTE.CD_DENTE = PF.CD_DENTE "
    "INNER JOIN CADPROCED ON CADPROCED.CD_PROCED = PF.CD_PROCED "
    "WHERE (PF.CD_UNIDADE = :CD_UNIDADE) AND (PF.NFICHA = :NFICHA)";

// The odontogram: level 0 the lines on a tooth, 1 each tooth of a line's sextant, 2 each tooth of
// each sextant of a line's arch. `um_dente` restricts it to :CD_DENTE and adds the line's notes.
std::string Odontograma(bool um_dente) {
  // One entry for each level of the odontogram; the rest of the SELECT is common to the three.
  struct Nivel {
    const char* ordem;
    const char* dentes;  // joins that give the teeth D of the line
    const char* dente;   // the tooth column filtered by :CD_DENTE
  };
  // Level 0 gives one row for a line on one tooth. If a sextant holds 5 teeth, a line on that
  // sextant gives 5 rows at level 1, and a line on an arch of 3 such sextants gives 15 at level 2.
  const Nivel niveis[] = {
      {"0", "INNER JOIN CADDENTE D ON D.CD_DENTE = PF.CD_DENTE ", "PF.CD_DENTE"},
      {"1", "INNER JOIN CADDENTE D ON D.CD_SEXTANTE = PF.CD_SEXTANTE ", "D.CD_DENTE"},
      {"2",
       "INNER JOIN CADSEXTANTE S ON S.CD_ARCADA = PF.CD_ARCADA INNER JOIN CADDENTE D ON D.CD_SEXTANTE = "
       "S.CD_SEXTANTE ",
       "D.CD_DENTE"},
  };
  std::string sql;
  for (const Nivel& n : niveis) {
    // UNION drops equal rows, so two lines of the same level that match in all selected columns
    // show once. Rows of different levels never merge, because ORDEM differs.
    if (!sql.empty()) sql += " UNION ";
    // The three SELECTs must keep the same number and order of columns for the UNION to hold.
    // CD_DENTE is left out when `um_dente` is set, as the caller already gave it, and OBSERVACAO
    // and FLG_FACES come in.
    sql += std::string("SELECT ") + (um_dente ? "" : "D.CD_DENTE, ") + n.ordem + " AS ORDEM, PF.CD_PROCED, " +
           (um_dente ? "PF.OBSERVACAO, " : "") + "F.DATA, " + (um_dente ? "PF.FLG_FACES, " : "") +
           "D.DE_DENTE, D.CD_SEXTANTE, P.NOME AS PROCED, U.NOMEFANTASIA, M.NOME FROM PROCEDFICHA PF " + n.dentes +
           "INNER JOIN CADPROCED P ON P.CD_PROCED = PF.CD_PROCED INNER JOIN " + kFichaProcedficha +
           "INNER JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE INNER JOIN CADMEDICO M ON M.CD_MEDICO = F.CD_MEDICO "
           "WHERE (F.NMATRICULA = :NMATRICULA)" +
           (um_dente ? std::string(" AND (") + n.dente + " = :CD_DENTE)" : "");
  }
  // The positions stand for CD_DENTE and ORDEM, so the full chart lists each tooth with its own
  // lines first, then those of its sextant and its arch. A new column at the front would change
  // the sort. With `um_dente` the rows come unsorted.
  return sql + (um_dente ? "" : " ORDER BY 1,2");
}

}  // namespace

// Texts 2 and 17 split a sheet's lines by whether ID_PROCED is null, so together they cover the
// sheet once. Texts 10, 11, 12 and 15 pick lines by tooth, sextant, arch or whole mouth, and text
// 18 picks one line. Text 16 keeps the lines whose procedure has register '02' in PR. The map
// holds one text per number, so a new text needs an unused number.
TProcedficha::TProcedficha()
    : TEntidade({
          .tabela = "PROCEDFICHA",
          .chaves = {"CD_UNIDADE", "CODIGO", "NFICHA"},
          .nao_gravados = {"PROCED", "DE_PROCED", "COD_SUS", "DE_CLASS", "DESCRICAO", "FLG_RAAS"},
          .campos = {{"CD_UNIDADE", "CD_UNIDADE", 0, "", true},
                     {"CODIGO", "CODIGO", 0, "", true},
                     {"NFICHA", "NFICHA", 0, "", true},
                     {"CD_PROCED", "CD_PROCED", 11, "", true},
                     {"CD_FXETA", "CD_FXETA", 2},
                     {"VALOR", "VALOR"},
                     {"ID_PROCED", "Cód.Proced."},
                     {"CD_SERVICO", "CD_SERVICO", 3},
                     {"CD_CLASS", "CD_CLASS", 3}},
          .sql = {{0, kBaseProcedficha},
                  {9, kBaseProcedficha},
                  {1, kBaseProcedficha + " WHERE F.NFICHA IS NULL"},
                  {2, kDaFichaProcedficha + "AND (F.ID_PROCED IS NULL) "},
                  {10, kDaFichaProcedficha + "AND (F.CD_DENTE IS NOT NULL) "},
                  {11, kDaFichaProcedficha + "AND (F.CD_SEXTANTE IS NOT NULL) "},
                  {12, kDaFichaProcedficha + "AND (F.CD_ARCADA IS NOT NULL) "},
                  {15, kDaFichaProcedficha + "AND (F.FLG_BOCA = 'S') "},
                  {17, kDaFichaProcedficha + "AND (F.ID_PROCED IS NOT NULL) "},
                  {18, kDaFichaProcedficha + "AND (F.CODIGO = :CODIGO) "},
                  {3, ComPaciente(false, " AND (F.NMATRICULA = :NMATRICULA)")},
                  {4, ComPaciente(false, "")},
                  {8, ComPaciente(true, "")},
                  {7, kComData},
                  {28, kComData},
                  {5, "SELECT PF.*, D.DE_DENTE FROM PROCEDFICHA PF INNER JOIN " + kFichaProcedficha +
                          "INNER JOIN CADDENTE D ON D.CD_DENTE = PF.CD_DENTE "
                          "WHERE (F.NMATRICULA = :NMATRICULA) AND (PF.CD_DENTE IS NOT NULL)"},
                  {6,
                   "SELECT PF.*, F.DATA, D.DE_DENTE, P.NOME AS PROCED, M.NOME AS MEDICO, M.NOME, U.NOMEFANTASIA "
                   "FROM PROCEDFICHA PF INNER JOIN " +
                       kFichaProcedficha +
                       "INNER JOIN CADDENTE D ON D.CD_DENTE = PF.CD_DENTE "
                       "INNER JOIN CADPROCED P ON P.CD_PROCED = PF.CD_PROCED "
                       "INNER JOIN CADMEDICO M ON M.CD_MEDICO = F.CD_MEDICO "
                       "INNER JOIN CADUNI U ON U.CD_UNIDADE = PF.CD_UNIDADE "
                       "WHERE (F.NMATRICULA = :NMATRICULA) AND (PF.CD_DENTE = :CD_DENTE)"},
                  {13, Odontograma(false)},
                  {14, Odontograma(true)},
                  {16,
                   "SELECT * FROM PROCEDFICHA PF WHERE (PF.CD_UNIDADE = :CD_UNIDADE) AND (PF.NFICHA = :NFICHA) "
                   "AND EXISTS (SELECT * FROM PR WHERE CD_PROCED = PF.CD_PROCED AND CD_REGISTRO = '02') "},
                  {19, extracao::CihaDetalhe(extracao::Fonte::Ficha, false)},
                  {20, extracao::CihaDetalhe(extracao::Fonte::Ficha, true)},
                  {21, extracao::CihaConsolidado(extracao::Fonte::Ficha, false)},
                  {22, extracao::CihaConsolidado(extracao::Fonte::Ficha, true)},
                  {23, extracao::ConferenciaBpa(extracao::Fonte::Ficha)},
                  {24, extracao::BpaConsolidado(extracao::Fonte::Ficha)},
                  {25, extracao::BpaIndividual(extracao::Fonte::Ficha)},
                  {26, extracao::RaasConferencia()},
                  {27, extracao::RaasDetalhe()}},
      }) {}

}  // namespace orv
