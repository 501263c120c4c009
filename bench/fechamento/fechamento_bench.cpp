// The BPA closing of one competence over 20 units and 500,000 production lines (sheets, orders, entries
// and surveillance in the proportions of the extraction bench), run by its form with the progress pushed
// to a connected test client and the file written, beside the same rows aggregated by plain SQL: per
// unit, the billing texts as INSERT ... SELECT into a scratch copy of FATURA_BPA_TU (keys from a
// sequence) and the writer's two reads, in one transaction; and the RAAS closing of its psychosocial
// sheets (a tenth as many lines) the same way against INSERT ... SELECT of their query into a copy of
// FATURA_RAAS_TU and the writer's read. Prints the times and each ratio; fails when a ratio is above 2.
// The first argument scales the number of lines.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/support/targets.h"
#include "model/u_classe_fatura_bpa_tu.h"
#include "model/u_classe_fatura_raas_tu.h"
#include "model/u_classe_procedficha.h"
#include "model/u_classe_procedsadt.h"
#include "model/u_classe_producao.h"
#include "model/u_producao_extracao.h"
#include "outpatient/f_exportacao_bpamag.h"
#include "shell/u_sessao.h"
#include "tests/tables/sessao_tabelas.h"

using namespace orv;

namespace {

// Largest form time over baseline time that main accepts. It is applied to the BPA and the RAAS
// ratio separately, so a fast closing of one cannot make up for a slow closing of the other.
constexpr double kLimite = 2.0;
// The load blocks spell this 20 out in their own SQL (the loop that creates the units and MOD(:I,
// 20)), so a change here must be made there too. The units have codes 101 to 120 and CNES 2000001
// to 2000020; the baselines rebuild both ranges from this constant.
constexpr int kUnidades = 20;

// Reads the steady clock, so an adjustment of the system time during a long run cannot distort a
// measurement.
double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

// Writes a row count into the text of an EXECUTE BLOCK, whose loop bound is a literal here and not
// a parameter.
std::string N(long n) { return std::to_string(n); }

// March 2024. Of every 25 lines: 16 on sheets (two a sheet), 4 on orders (two an order), 4 entries
// (half on a sheet) and 1 surveillance action. Codes 0301000000-0301000219, every tenth sheet line a
// local code billed as its national one; every 20th sheet or order insured.
std::vector<std::string> Carga(long linhas) {
  // The divisions truncate, so surveillance takes whatever the other three leave and the total
  // stays exactly linhas. With 500000: 160000 sheets (320000 lines), 40000 orders (80000 lines),
  // 80000 entries and 20000 surveillance actions.
  const long fichas = linhas * 16 / 25 / 2, sadts = linhas * 4 / 25 / 2, producoes = linhas * 4 / 25,
             vigilancia = linhas - 2 * fichas - 2 * sadts - producoes;
  return {
      "UPDATE OR INSERT INTO CBPA (MES, ANO, DT_INI, DT_FIM) VALUES ('03', '2024', '2024-03-01', '2024-03-31') "
      "MATCHING (MES, ANO)",
      "UPDATE OR INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE, CGC, MUNICIPIO) VALUES (1, 'PREFEITURA MUNICIPAL', "
      "'46.395.000/0001-39', 'SECRETARIA MUNICIPAL DE SAUDE') MATCHING (CONT)",
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN "
      "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_PRIORIDADE_BPI) VALUES (100 + :I, 2000000 + :I, "
      "'UNIDADE ' || :I, IIF(MOD(:I, 4) = 0, 'S', 'N')); I = I + 1; END END",
      "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('B01', 'A', '225125')",
      "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('B02', 'B', '225124')",
      "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('B03', 'C', '322205')",
      "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (1, 'PLANO', '1')",
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50) DO BEGIN "
      "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CNS) VALUES ('B' || :I, 'PROFISSIONAL ' || :I, "
      "'7000000000' || LPAD(:I, 5, '0')); I = I + 1; END END",
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE C VARCHAR(11); BEGIN WHILE (I < 220) DO BEGIN "
      "C = '0301' || LPAD(:I, 6, '0'); "
      "INSERT INTO CADPROCED (CD_PROCED, NOME, VALIDA_IDADE) VALUES (:C, 'PROCEDIMENTO ' || :C, "
      "IIF(MOD(:I, 2) = 0, 'S', 'N')); "
      "IF (MOD(:I, 10) = 0) THEN INSERT INTO CADPROCED (CD_PROCED, NOME, CD_BPA) VALUES ('L' || :C, 'LOCAL', :C); "
      "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES (:C, IIF(MOD(:I, 5) = 1, '02', '01')); "
      "INSERT INTO VS_TBPROC (PR_CODIGO, PR_DESCRI, CD_PROCED, CD_ESPEC) VALUES (:I, 'ACAO ' || :I, :C, 'B01'); "
      "I = I + 1; END END",
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50000) DO BEGIN "
      "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, CPF, NCARTAO, ENDERECO) VALUES (:I, 'PACIENTE ' || :I, "
      "IIF(MOD(:I, 2) = 0, 'F', 'M'), IIF(MOD(:I, 3) = 0, LPAD(:I, 11, '0'), ''), '898' || LPAD(:I, 12, '0'), "
      "'RUA ' || MOD(:I, 300)); I = I + 1; END END",
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE U INTEGER; BEGIN WHILE (I <= " + N(fichas) +
          ") DO BEGIN U = 101 + MOD(:I, 20); "
          "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, "
          "CD_CONVENIO, CD_CARATER_ATEND) VALUES (:U, :I, MOD(:I, 50000) + 1, DATEADD(MOD(:I / 20, 31) DAY TO DATE "
          "'2024-03-01'), MOD(:I, 90), 'B0' || (MOD(:I, 3) + 1), 'B' || (MOD(:I, 50) + 1), "
          "IIF(MOD(:I, 20) = 7, 1, NULL), '01'); "
          "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (:U, :I, 1, IIF(MOD(:I, 10) = 0, "
          "'L', '') || '0301' || LPAD(MOD(:I * 7, 220), 6, '0')); "
          "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (:U, :I, 2, '0301' || "
          "LPAD(MOD(:I * 13, 220), 6, '0')); I = I + 1; END END",
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE U INTEGER; BEGIN WHILE (I <= " + N(sadts) +
          ") DO BEGIN U = 101 + MOD(:I, 20); "
          "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, CD_CONVENIO, "
          "CD_CARATER_ATEND) VALUES (:U, :I, MOD(:I, 50000) + 1, DATEADD(MOD(:I / 20, 31) DAY TO DATE '2024-03-01'), "
          "MOD(:I, 90), 'B0' || (MOD(:I, 3) + 1), 'B' || (MOD(:I, 50) + 1), IIF(MOD(:I, 20) = 7, 1, NULL), '01'); "
          "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, QTD) VALUES (2 * :I, :U, :I, '0301' || "
          "LPAD(MOD(:I * 7, 220), 6, '0'), 1 + MOD(:I, 3)); "
          "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, QTD) VALUES (2 * :I + 1, :U, :I, '0301' || "
          "LPAD(MOD(:I * 17, 220), 6, '0'), 1); I = I + 1; END END",
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + N(producoes) +
          ") DO BEGIN "
          "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, NFICHA, CD_PROCED, CD_MEDICO, CD_ESPEC, "
          "QTD, IDADE, CD_CARATER_ATEND) VALUES (101 + MOD(:I, 20), :I, DATEADD(MOD(:I / 20, 31) DAY TO DATE "
          "'2024-03-01'), MOD(:I, 50000) + 1, IIF(MOD(:I, 2) = 0, :I, NULL), '0301' || LPAD(MOD(:I * 11, 220), 6, "
          "'0'), 'B' || (MOD(:I, 50) + 1), 'B0' || (MOD(:I, 3) + 1), 1 + MOD(:I, 2), MOD(:I, 90), '01'); "
          "I = I + 1; END END",
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= " + N(vigilancia) +
          ") DO BEGIN "
          "INSERT INTO VS_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_PROCEDIMENTO, QTD) VALUES (101 + MOD(:I, 20), :I, "
          "DATEADD(MOD(:I / 20, 31) DAY TO DATE '2024-03-01'), MOD(:I * 3, 220), 1 + MOD(:I, 4)); "
          "I = I + 1; END END",
      // The psychosocial sheets: a tenth of the lines again, two a sheet, codes of register 'AA'.
      "UPDATE CADUNI SET CD_MUNICIPIO = '3106200' WHERE CD_UNIDADE > 100",
      "EXECUTE BLOCK AS DECLARE I INTEGER = 0; BEGIN WHILE (I < 20) DO BEGIN "
      "INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('0301080' || LPAD(:I, 3, '0'), 'ATENDIMENTO PSICOSSOCIAL'); "
      "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301080' || LPAD(:I, 3, '0'), 'AA'); I = I + 1; END END",
      "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE U INTEGER; DECLARE F INTEGER; BEGIN WHILE (I <= " +
          N(linhas / 20) +
          ") DO BEGIN U = 101 + MOD(:I, 20); F = 5000000 + :I; "
          "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, FLG_RAAS, "
          "DT_ADMISSAO_RAAS) VALUES (:U, :F, MOD(:I, 50000) + 1, DATEADD(MOD(:I / 20, 31) DAY TO DATE '2024-03-01'), "
          "MOD(:I, 90), 'B01', 'B' || (MOD(:I, 50) + 1), 'S', '2024-03-01'); "
          "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (:U, :F, 1, '0301080' || "
          "LPAD(MOD(:I, 20), 3, '0')); "
          "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (:U, :F, 2, '0301080' || "
          "LPAD(MOD(:I * 7 + 1, 20), 3, '0')); I = I + 1; END END",
  };
}

// The scratch copy of FATURA_BPA_TU the baseline fills, and its key sequence.
const char* const kCopia[] = {
    "CREATE TABLE BASE_BPA_TU (ID_FATURA_BPA_TU INTEGER NOT NULL PRIMARY KEY, TIPO_BPA VARCHAR(1), CD_UNIDADE "
    "INTEGER, ANO VARCHAR(4), MES VARCHAR(2), CD_PROCED VARCHAR(11), QTD INTEGER, IDADE VARCHAR(3), CD_CBO "
    "VARCHAR(6), CNS_MEDICO VARCHAR(15), DATA_ATEND DATE, CD_CID VARCHAR(5), CD_CARATER_ATEND VARCHAR(2), NAUT "
    "VARCHAR(13), PACIENTE VARCHAR(30), CNS_PACIENTE VARCHAR(15), CPF_PACIENTE VARCHAR(15), SEXO VARCHAR(1), "
    "DTNASCTO DATE, CD_RACA VARCHAR(2), CD_MUNICIPIO VARCHAR(7), CD_NACIONALIDADE VARCHAR(3), CD_ETNIA VARCHAR(4), "
    "PRD_SERVICO VARCHAR(3), PRD_CLASS VARCHAR(3), PRD_EQUIPE VARCHAR(12), PRD_LOGRAD_PCNTE VARCHAR(3), "
    "PRD_CEP_PCNTE VARCHAR(8), PRD_END_PCNTE VARCHAR(30), PRD_COMPL_PCNTE VARCHAR(10), PRD_NUM_PCNTE VARCHAR(5), "
    "PRD_BAIRRO_PCNTE VARCHAR(30), PRD_DDTEL_PCNTE VARCHAR(2), PRD_TEL_PCNTE VARCHAR(9), PRD_EMAIL_PCNTE "
    "VARCHAR(40), MEDICO VARCHAR(50))",
    "CREATE INDEX IX_BASE_BPA_TU ON BASE_BPA_TU (CD_UNIDADE, ANO, MES)",
    "CREATE SEQUENCE SQ_BASE_BPA_TU",
};

// The consolidated rows of every source summed together, as the billing sums them.
std::string Consolidado(const std::vector<std::string>& textos) {
  // Each source text becomes a derived table from which five columns are taken by name, so the
  // sources may return different column lists and still be joined. The separator is left out
  // before the first one.
  std::string uniao;
  // UNION ALL matters: two lines equal in code, CBO, age and quantity are separate production and
  // must both reach the sum, while a plain UNION would merge them into one.
  for (const std::string& t : textos)
    uniao += (uniao.empty() ? "" : " UNION ALL ") + std::string("SELECT CD_PROCED, CD_CBO, VALIDA_IDADE, IDADE, QTD FROM (") +
             t + ")";
  // Grouping happens in an inner query and the key is drawn outside it, so one sequence value is
  // used per consolidated row. The age takes part in the grouping only for procedures that
  // validate it: age 7 becomes '007' when VALIDA_IDADE is 'S' and '000' otherwise, which folds the
  // ages of the other procedures into one row. A null age also gives '000'.
  return "INSERT INTO BASE_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
         "SELECT NEXT VALUE FOR SQ_BASE_BPA_TU, 'C', :U, '2024', '03', CD_PROCED, CD_CBO, IDADE, QTD FROM (SELECT "
         "T.CD_PROCED, T.CD_CBO, IIF(T.VALIDA_IDADE = 'S' AND T.IDADE IS NOT NULL, LPAD(T.IDADE, 3, '0'), '000') "
         "AS IDADE, SUM(T.QTD) AS QTD FROM (" +
         uniao + ") T GROUP BY 1, 2, 3)";
}

std::string Individual(const std::string& texto) {
  // There is no grouping here: one source line gives one row. The patient's card number is written
  // only when the CPF is null or blank, so a row does not carry both. NAUT joins sheet and unit,
  // as in '45-106' for sheet 45 of unit 106, and the LEFT calls cut texts to the widths of the
  // scratch columns.
  return "INSERT INTO BASE_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD, "
         "MEDICO, CNS_MEDICO, DATA_ATEND, CPF_PACIENTE, CNS_PACIENTE, SEXO, CD_CARATER_ATEND, NAUT, PACIENTE) "
         "SELECT NEXT VALUE FOR SQ_BASE_BPA_TU, 'I', :U, '2024', '03', T.CD_PROCED, T.CD_CBO, "
         "COALESCE(LPAD(T.IDADE, 3, '0'), '000'), COALESCE(T.QTD, 0), LEFT(T.MEDICO, 50), T.CNS_MEDICO, T.DATA, "
         "T.CPF, IIF(COALESCE(T.CPF, '') = '', T.NCARTAO, NULL), T.SEXO, COALESCE(T.CD_CARATER_ATEND, '01'), "
         "LEFT(T.NFICHA || '-' || :U, 13), LEFT(T.NOME, 30) FROM (" +
         texto + ") T";
}

// The billing texts of one unit as plain INSERT ... SELECT, then the writer's two reads, one transaction.
double Linha_de_base(test::BancosTabelas& b, long& lidas) {
  // The baseline works on a connection of its own, apart from the one the form's session uses.
  auto att = b.Principal().Open();
  for (const char* sql : kCopia) {
    // One transaction per statement: Firebird makes a new table usable to later statements once
    // its creation is committed, and both the index and the inserts prepared below depend on the
    // table.
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, sql);
    tx->Commit();
  }
  // Four statements per unit: one consolidated insert over sheets, orders, entries and
  // surveillance, then one individual insert for each of the first three. Surveillance has no
  // individual text.
  std::vector<std::string> textos = {
      Consolidado({TProcedficha::Classe().Get_SQL(kSGBD, 24), TProcedsadt::Classe().Get_SQL(kSGBD, 14),
                   TProducao::Classe().Get_SQL(kSGBD, 18), extracao::BpaVigilancia()}),
      Individual(TProcedficha::Classe().Get_SQL(kSGBD, 25)), Individual(TProcedsadt::Classe().Get_SQL(kSGBD, 15)),
      Individual(TProducao::Classe().Get_SQL(kSGBD, 19))};
  // Points a query of the real table at the scratch copy. The 14 characters replaced are the name
  // and the space before it; that space keeps the column ID_FATURA_BPA_TU from matching, because
  // an underscore precedes the name there. The loop ends because the replacement does not contain
  // the searched text.
  auto copia = [](std::string sql) {
    for (size_t p; (p = sql.find(" FATURA_BPA_TU")) != std::string::npos;) sql.replace(p, 14, " BASE_BPA_TU");
    return sql;
  };
  const std::string leituras[] = {copia(TFatura_bpa_tu::Classe().Get_SQL(kSGBD, 7)),
                                  copia(TFatura_bpa_tu::Classe().Get_SQL(kSGBD, 5))};
  // Creating the scratch table and composing the texts stay outside the measured time; preparing,
  // executing, reading and committing are inside it.
  const auto inicio = std::chrono::steady_clock::now();
  auto tx = att->Start();
  std::vector<std::shared_ptr<db::Statement>> st;
  // Each text is prepared once and executed again for each unit with new parameters, so 20 units
  // cost 80 executions but four preparations.
  for (const std::string& sql : textos) st.push_back(att->Prepare(*tx, sql));
  for (int u = 101; u <= 100 + kUnidades; ++u) {
    for (auto& s : st) {
      // U is the unit written into the saved row, while CD_UNIDADE is the filter inside the source
      // query. They are different parameters with the same value, and both must be bound.
      s->Bind("U", db::Value(u));
      s->Bind("CD_UNIDADE", db::Value(u));
      s->Bind("DATA1", db::Value(Date::FromYMD(2024, 3, 1)));
      s->Bind("DATA2", db::Value(Date::FromYMD(2024, 3, 31)));
      s->Execute(*tx);
    }
  }
  // The reads run in the transaction that inserted the rows, which is why they see them before the
  // commit.
  for (const std::string& sql : leituras) {
    auto s = att->Prepare(*tx, sql);
    // The writer's queries find a unit by its CNES, not by its code, so this loop counts from 1
    // and adds 2000000: unit 101 is CNES 2000001.
    for (int u = 1; u <= kUnidades; ++u) {
      s->Bind("CNES", db::Value(static_cast<int64_t>(2000000 + u)));
      s->Bind("ANO", db::Value(std::string("2024")));
      s->Bind("MES", db::Value(std::string("03")));
      s->Open(*tx);
      while (s->Fetch()) ++lidas;
      // The cursor is closed before the same statement is bound and opened for the next unit.
      s->Close();
    }
  }
  // The commit is part of the measured work.
  tx->Commit();
  return Segundos(inicio);
}

// The RAAS side, the same work as the form's run in one transaction: query 27 of every unit as INSERT ...
// SELECT into a scratch copy of FATURA_RAAS_TU (its columns and indexes), each column worked as the billing
// works it, then the writer's read of the saved rows (query 4 over the copy). `insercao` is the first
// part alone.
double Base_RAAS(test::BancosTabelas& b, double& insercao) {
  // Works like the BPA baseline: scratch objects first and untimed, then inserts and read under
  // one transaction.
  auto att = b.Principal().Open();
  for (const char* sql :
       {"CREATE TABLE BASE_RAAS_TU (ID_FATURA_RAAS BIGINT NOT NULL, CD_UNIDADE INTEGER NOT NULL, ANO VARCHAR(4) NOT "
        "NULL, MES VARCHAR(2) NOT NULL, CD_PROCED VARCHAR(11), QTD INTEGER, IDADE VARCHAR(3), CD_CBO VARCHAR(6), "
        "CNS_MEDICO VARCHAR(15), DATA_ATEND DATE, CD_CID VARCHAR(5), CD_CARATER_ATEND VARCHAR(2), CD_AUTORIZACAO "
        "VARCHAR(13), PACIENTE VARCHAR(30), CNS_PACIENTE VARCHAR(15), SEXO VARCHAR(1), DTNASCTO DATE, CD_RACA "
        "VARCHAR(2), CD_MUNICIPIO VARCHAR(7), CD_ETNIA VARCHAR(4), CD_NACIONALIDADE VARCHAR(3), CD_SERVICO VARCHAR(3), "
        "CD_CLASS VARCHAR(3), CD_EQUIPE VARCHAR(12), CD_LOGRAD VARCHAR(3), CEP VARCHAR(8), ENDERECO VARCHAR(30), "
        "COMPLEMENTO VARCHAR(10), NUMERO VARCHAR(5), BAIRRO VARCHAR(30), EMAIL VARCHAR(40), MEDICO VARCHAR(50), MAE "
        "VARCHAR(30), RESPONSAVEL VARCHAR(30), FONE VARCHAR(11), CELULAR VARCHAR(11), NMATRICULA INTEGER, DT_ADMISSAO "
        "DATE, DT_CONCLUSAO DATE, CD_ORIGEM VARCHAR(2), CD_DESTINO VARCHAR(2), FLG_LOCAL VARCHAR(1), FLG_RUA "
        "VARCHAR(1), FLG_COBERTURA VARCHAR(1), CNES_COBERTURA VARCHAR(7), FLG_DROGA VARCHAR(4))",
        "CREATE INDEX IX_BASE_RAAS_TU_COMPETENCIA ON BASE_RAAS_TU (CD_UNIDADE, ANO, MES)",
        "CREATE INDEX IX_BASE_RAAS_TU_ID ON BASE_RAAS_TU (ID_FATURA_RAAS)"}) {
    // Committed one by one so that the two indexes find the table already there.
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, sql);
    tx->Commit();
  }
  // The ID is the digit 1 followed by the sheet number padded to seven digits, so sheet 5000045
  // gives 15000045. The two lines of a sheet share it, hence no primary key on the copy. A missing
  // authorization becomes unit and sheet, as in '106-5000045'. The responsible person is the
  // mother when the age is under 18 or null, otherwise the patient. In FLG_DROGA a null first flag
  // makes the whole value null, while the other three are taken as blank when null.
  const std::string sql =
      "INSERT INTO BASE_RAAS_TU (ID_FATURA_RAAS, CD_UNIDADE, ANO, MES, CD_PROCED, QTD, IDADE, CD_CBO, CNS_MEDICO, "
      "DATA_ATEND, CD_CID, CD_CARATER_ATEND, CD_AUTORIZACAO, PACIENTE, CNS_PACIENTE, SEXO, DTNASCTO, CD_RACA, "
      "CD_MUNICIPIO, CD_ETNIA, CD_NACIONALIDADE, CD_SERVICO, CD_CLASS, CD_LOGRAD, CEP, ENDERECO, COMPLEMENTO, NUMERO, "
      "BAIRRO, EMAIL, MEDICO, MAE, RESPONSAVEL, FONE, CELULAR, NMATRICULA, DT_ADMISSAO, DT_CONCLUSAO, CD_ORIGEM, "
      "CD_DESTINO, FLG_LOCAL, FLG_RUA, FLG_COBERTURA, CNES_COBERTURA, FLG_DROGA) "
      "SELECT CAST('1' || LPAD(T.NFICHA, 7, '0') AS BIGINT), :U, '2024', '03', T.CD_PROCED, T.QTD, "
      "COALESCE(LPAD(T.IDADE, 3, '0'), '000'), T.CD_CBO, T.CNS_MEDICO, T.DATA, T.CD_CID, "
      "COALESCE(T.CD_CARATER_ATEND, '01'), COALESCE(T.CD_AUTORIZACAO, :U || '-' || T.NFICHA), LEFT(T.NOME, 30), "
      "T.NCARTAO, T.SEXO, T.DATANASCIMENTO, COALESCE(LPAD(T.CD_RACA, 2, '0'), '01'), T.CD_MUNICIPIO, T.CD_ETNIA, "
      "COALESCE(LPAD(T.CD_NACIONALIDADE, 3, '0'), '010'), T.CD_SERVICO, T.CD_CLASS, LPAD(T.CD_TIPOLOGR, 3, '0'), "
      "LEFT(T.CEP, 8), LEFT(T.ENDERECO, 30), LEFT(T.COMPLEMENTO, 10), LEFT(T.NUMERO, 5), LEFT(T.BAIRRO, 30), "
      "LEFT(T.EMAIL, 40), LEFT(T.MEDICO, 50), LEFT(T.MAE, 30), IIF(COALESCE(T.IDADE, 0) < 18, LEFT(T.MAE, 30), "
      "LEFT(T.NOME, 30)), LEFT(T.FONE, 11), LEFT(T.CELULAR, 11), T.NMATRICULA, T.DT_ADMISSAO_RAAS, "
      "T.DT_CONCLUSAO_RAAS, T.CD_ORIGEM_RAAS, T.CD_DESTINO_RAAS, T.FLG_LOCAL_RAAS, T.ESUS_MORADOR_RUA, "
      "T.FLG_COBERTURA_RAAS, T.CNES_COBERTURA_RAAS, LEFT(T.FLG_DROGA_RAAS || COALESCE(T.FLG_ALCOOL_RAAS, '') || "
      "COALESCE(T.FLG_CRACK_RAAS, '') || COALESCE(T.FLG_OUTRA_DROGA_RAAS, ''), 4) FROM (" +
      TProcedficha::Classe().Get_SQL(kSGBD, 27) + ") T";
  std::string leitura_sql = TFatura_raas_tu::Classe().Get_SQL(kSGBD, 4);
  // Same substitution as in the BPA baseline, with 15 characters because this name is one letter
  // longer.
  for (size_t p; (p = leitura_sql.find(" FATURA_RAAS_TU")) != std::string::npos;)
    leitura_sql.replace(p, 15, " BASE_RAAS_TU");
  const auto inicio = std::chrono::steady_clock::now();
  auto tx = att->Start();
  auto st = att->Prepare(*tx, sql);
  for (int u = 101; u <= 100 + kUnidades; ++u) {
    st->Bind("U", db::Value(u));
    // Bound beside U because the inner query filters by this name while the outer SELECT writes
    // the other.
    st->Bind("CD_UNIDADE", db::Value(u));
    st->Bind("DATA1", db::Value(Date::FromYMD(2024, 3, 1)));
    st->Bind("DATA2", db::Value(Date::FromYMD(2024, 3, 31)));
    st->Execute(*tx);
  }
  // An intermediate reading of the same clock: the read and the commit that follow are counted in
  // the returned total but not here.
  insercao = Segundos(inicio);
  auto leitura = att->Prepare(*tx, leitura_sql);
  for (int u = 1; u <= kUnidades; ++u) {
    leitura->Bind("CNES", db::Value(static_cast<int64_t>(2000000 + u)));
    leitura->Bind("ANO", db::Value(std::string("2024")));
    leitura->Bind("MES", db::Value(std::string("03")));
    leitura->Open(*tx);
    while (leitura->Fetch()) {
      // Each non-null column is turned into text and dropped. A writer has to do that conversion
      // to fill a line, so it belongs to the cost compared with the form.
      for (size_t k = 0; k < leitura->ColumnCount(); ++k)
        if (!leitura->IsNull(k)) leitura->GetText(k);
    }
    leitura->Close();
  }
  tx->Commit();
  return Segundos(inicio);
}

// Main form of the test session, with a single button that leads to the closing form under test.
// The flag is captured by value because the click comes after the constructor has returned.
class THospedeiro : public web::Form {
 public:
  explicit THospedeiro(bool raas) : web::Form("frmHospedeiroBench") {
    Add<web::Button>("btnAbre", "Fechamento")->OnClick = [raas] {
      // The current unit is opened before the closing form is shown; 101 is the first unit of the
      // load.
      dm().AbreUnidadeAtual(101);
      if (raas)
        frmExportacao_RAAS().Show();
      else
        frmExportacao_BPAMAG().Show();
    };
  }
};

// What one run through a form yields. An empty arquivo means that no download reached the client,
// and bytes then stays zero.
struct Corrida {
  double segundos = 0;
  std::string arquivo, mensagem;
  size_t bytes = 0, empurradas = 0;
};

// A closing form opened in a new session, the competence typed, every unit ticked and the run
// started; done when the client is handed the file.
Corrida Fecha(test::BancosTabelas& b, bool raas) {
  // Each call opens a session of its own, so the BPA and RAAS runs share the database but no form
  // state.
  auto c = b.Abre("1", [raas] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiro>(raas)); });
  c->WaitFor([&] { return c->Has("btnAbre"); });
  c->Click("btnAbre");
  c->WaitFor([&] { return c->Has("btnGerar"); });
  c->Change("edCompetencia", "03/2024");
  // Leaving the field is sent as an event separate from the change of its text. Waiting for the
  // session to settle lets the form react to the competence before the units are ticked.
  c->Send(c->Id("edCompetencia"), "exit");
  c->WaitIdle();
  test::Clica(*c, "btnMarcar");
  // Marks how many operations the client had received before the run, so that the search for the
  // download and the count of updates both skip those of opening and filling the form.
  const size_t antes = c->Ops().size();
  const auto inicio = std::chrono::steady_clock::now();
  Corrida r;
  if (raas)
    test::Clica(*c, "btnGerar", {{"cbVersao", "Nova (02.20)"}});
  else
    test::Clica(*c, "btnGerar");
  // Looks through the operations received since the click until one is a download, for up to 30
  // minutes (1800000 ms). If the time runs out the name stays empty and main turns that into a
  // missed target.
  c->WaitFor([&] {
    const auto ops = c->Ops();
    for (size_t k = antes; k < ops.size(); ++k)
      if (ops[k]["op"] == "download") r.arquivo = ops[k]["name"];
    return !r.arquivo.empty();
  }, std::chrono::milliseconds(1800000));
  // Taken as soon as the wait ends, before the message and the file size are fetched.
  r.segundos = Segundos(inicio);
  r.empurradas = c->Ops().size() - antes;
  r.mensagem = test::UltimaMensagemDaSessao(*c);
  if (!r.arquivo.empty()) {
    const std::filesystem::path pasta = c->session().CacheDir();
    // The RAAS file is looked up in a RAAS folder under the session's cache directory, the BPA
    // file directly in that directory.
    r.bytes = std::filesystem::file_size(raas ? pasta / "RAAS" / r.arquivo : pasta / r.arquivo);
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // Line buffering makes each result appear when it is printed, even with the output redirected to
  // a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  const long linhas = argc > 1 ? std::atol(argv[1]) : 500000;
  test::BancosTabelas b;
  auto t0 = std::chrono::steady_clock::now();
  for (const std::string& sql : Carga(linhas)) b.Executa(sql);
  // Firebird's optimizer chooses plans by stored index selectivity, which inserts do not refresh.
  // Recomputing it after the load gives the form and the baseline plans that fit the real row
  // counts. System indexes are left out, and the names are trimmed because the catalogue pads
  // them.
  b.Executa("EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN FOR SELECT TRIM(RDB$INDEX_NAME) FROM RDB$INDICES WHERE "
            "COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO EXECUTE STATEMENT 'SET STATISTICS INDEX ' || :N; END");
  // linhas / 20 is the number of psychosocial sheets the load creates, at two lines each: 50000
  // lines for 500000.
  std::printf("load: %ld lines over %d units and %ld psychosocial lines, %.1f s\n", linhas, kUnidades,
              linhas / 20 * 2, Segundos(t0));

  const Corrida bpa = Fecha(b, false);
  // Counts the whole table, so the comparison with the baseline holds as long as this closing is
  // the only one saved in the database.
  const std::vector<std::string> salvas = b.Linhas("SELECT COUNT(*) FROM FATURA_BPA_TU");
  std::printf("BPA closing by its form: %.3f s, %s rows saved, %s of %zu bytes, %zu updates pushed (%s)\n",
              bpa.segundos, salvas.at(0).c_str(), bpa.arquivo.c_str(), bpa.bytes, bpa.empurradas,
              bpa.mensagem.c_str());
  // The baseline only adds to this counter, so it has to start at zero.
  long lidas = 0;
  const double base = Linha_de_base(b, lidas);
  const std::vector<std::string> base_salvas = b.Linhas("SELECT COUNT(*) FROM BASE_BPA_TU");
  std::printf("baseline INSERT ... SELECT and two reads: %.3f s, %s rows, %ld read\n", base, base_salvas.at(0).c_str(),
              lidas);
  // Seconds over seconds: a closing of 9 s against a baseline of 6 s gives 1.5 and passes, one of
  // 13 s gives 2.17 and fails.
  const double razao = bpa.segundos / base;
  std::printf("BPA ratio: %.2f\n", razao);

  const Corrida raas = Fecha(b, true);
  const std::vector<std::string> raas_salvas = b.Linhas("SELECT COUNT(*) FROM FATURA_RAAS_TU");
  std::printf("RAAS closing by its form: %.3f s, %s rows saved, %s of %zu bytes, %zu updates pushed (%s)\n",
              raas.segundos, raas_salvas.at(0).c_str(), raas.arquivo.c_str(), raas.bytes, raas.empurradas,
              raas.mensagem.c_str());
  double insercao = 0;
  const double base_raas = Base_RAAS(b, insercao);
  const std::vector<std::string> base_raas_salvas = b.Linhas("SELECT COUNT(*) FROM BASE_RAAS_TU");
  std::printf("baseline INSERT ... SELECT of the RAAS sheets and the writer's read: %.3f s (the insert %.3f s), %s rows\n",
              base_raas, insercao, base_raas_salvas.at(0).c_str());
  // Divides by the full baseline time, inserts plus read and commit; the insert part alone is only
  // printed.
  const double razao_raas = raas.segundos / base_raas;
  std::printf("RAAS ratio: %.2f\n", razao_raas);

  bench::Targets alvos;
  // Yes-or-no conditions become 1 or 0 with a minimum of 1, so they are reported in the same way
  // as the ratios.
  alvos.AtLeast("BPA file written through the form", bpa.arquivo.empty() ? 0 : 1, 1);
  // A ratio means something only if both sides saved the same number of rows. The counts are
  // compared, not the contents.
  alvos.AtLeast("baseline saves as many rows", salvas == base_salvas ? 1 : 0, 1);
  alvos.AtMost("BPA closing / plain INSERT ... SELECT", razao, kLimite);
  alvos.AtLeast("RAAS file written through the form", raas.arquivo.empty() ? 0 : 1, 1);
  alvos.AtLeast("RAAS baseline saves as many rows", raas_salvas == base_raas_salvas ? 1 : 0, 1);
  alvos.AtMost("RAAS closing / plain INSERT ... SELECT and read", razao_raas, kLimite);
  // The result of the targets becomes the exit code of the program.
  return alvos.Finish();
}
