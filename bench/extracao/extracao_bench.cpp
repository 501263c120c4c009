// The BPA texts of sheets, orders and entries for every unit and month of 400,000 sheet lines
// (100,000 order lines, 100,000 entries) over 20 units and two months, beside the same joins
// without the register, rule and qualification tests, in one run; and the production list's five
// sources the same way, with and without the BPA kind.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "model/u_producao_extracao.h"
#include "platform/db/firebird.h"
#include "tests/support/test_database.h"
#include "bench/support/targets.h"

using namespace orv;
using extracao::Fonte;
using extracao::Regras;

namespace {

// Has to match the load, which creates units 1 to 20 and spreads sheets, orders and entries with
// MOD(I, 20) + 1. A higher value here would only add executions that find no rows.
constexpr int kUnidades = 20;

// Units: every fourth a priority unit, every third holding '0404', every fifth a '02' one. Codes
// P000-P219: registers and rules by the code's number (some none, some two of each), every tenth
// a local code L... billed as its P code. Sheets of 2 lines, orders of 2 lines, entries half on a
// sheet; every 20th sheet or order insured.
const char* const kCarga[] = {
    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 20) DO BEGIN "
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_PRIORIDADE_BPI) VALUES (:I, 2000000 + :I, 'U' || :I, "
    "IIF(MOD(:I, 4) = 0, 'S', 'N')); "
    "IF (MOD(:I, 3) = 0) THEN INSERT INTO CADUNI_HABILITACAO (CD_UNIDADE, CD_HABILITACAO) VALUES (:I, '0404'); "
    "IF (MOD(:I, 5) = 0) THEN INSERT INTO CADUNI_HABILITACAO (CD_UNIDADE, CD_HABILITACAO) VALUES (:I, '0201'); "
    "I = I + 1; END END",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('001', 'A', '225125')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('002', 'B', '225124')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('003', 'C', '322205')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('004', 'D', NULL)",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (1, 'PLANO', '1')",
    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50) DO BEGIN "
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CNS) VALUES ('M' || :I, 'PROFISSIONAL ' || :I, "
    "IIF(MOD(:I, 10) = 0, NULL, '7000000000' || LPAD(:I, 5, '0'))); "
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, MICROAREA) VALUES "
    "(MOD(:I, 20) + 1, 'M' || :I, '001', '0000000001', '01'); I = I + 1; END END",
    "EXECUTE BLOCK AS DECLARE I INTEGER = 0; DECLARE C VARCHAR(11); BEGIN WHILE (I < 220) DO BEGIN "
    "C = 'P' || LPAD(:I, 3, '0'); "
    "INSERT INTO CADPROCED (CD_PROCED, NOME, VALIDA_IDADE) VALUES (:C, 'PROCEDIMENTO ' || :C, IIF(MOD(:I, 2) = 0, "
    "'S', 'N')); "
    "IF (MOD(:I, 10) = 0) THEN INSERT INTO CADPROCED (CD_PROCED, NOME, CD_BPA) VALUES ('L' || :C, 'LOCAL', :C); "
    "IF (MOD(:I, 11) = 0) THEN INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES (:C, '01'); "
    "IF (MOD(:I, 11) = 1) THEN INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES (:C, '02'); "
    "IF (MOD(:I, 11) = 2) THEN BEGIN INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES (:C, '02'); "
    "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES (:C, '03'); END "
    "IF (MOD(:I, 11) >= 3 AND MOD(:I, 11) <= 9) THEN INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES (:C, "
    "DECODE(MOD(:I, 3), 0, 'BB', 1, 'CC', 'DD')); "
    "IF (MOD(:I, 11) = 4) THEN INSERT INTO PREG (CD_PROCED, CD_REGRA) VALUES (:C, '0001'); "
    "IF (MOD(:I, 11) = 5) THEN INSERT INTO PREG (CD_PROCED, CD_REGRA) VALUES (:C, '0012'); "
    "IF (MOD(:I, 11) = 6) THEN INSERT INTO PREG (CD_PROCED, CD_REGRA) VALUES (:C, '0004'); "
    "IF (MOD(:I, 11) = 7) THEN BEGIN INSERT INTO PREG (CD_PROCED, CD_REGRA) VALUES (:C, '0001'); "
    "INSERT INTO PREG (CD_PROCED, CD_REGRA) VALUES (:C, '0012'); END "
    "IF (MOD(:I, 11) = 8) THEN INSERT INTO PREG (CD_PROCED, CD_REGRA) VALUES (:C, '0099'); "
    "I = I + 1; END END",
    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 50000) DO BEGIN "
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, CPF, NCARTAO, ENDERECO) VALUES (:I, 'PACIENTE ' || :I, "
    "IIF(MOD(:I, 2) = 0, 'F', 'M'), IIF(MOD(:I, 3) = 0, LPAD(:I, 11, '0'), ''), '898' || LPAD(:I, 12, '0'), "
    "'RUA ' || MOD(:I, 300)); I = I + 1; END END",
    // Sheets: unit, date over March and April 2024, two lines each.
    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE U INTEGER; DECLARE N INTEGER; BEGIN "
    "WHILE (I <= 200000) DO BEGIN U = MOD(:I, 20) + 1; N = :I; "
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, CD_CONVENIO, "
    "CD_CARATER_ATEND, FLG_APAC) VALUES (:U, :N, MOD(:I, 50000) + 1, DATEADD(MOD(:I / 20, 61) DAY TO DATE "
    "'2024-03-01'), MOD(:I, 90), '00' || (MOD(:I, 4) + 1), 'M' || (MOD(:I, 50) + 1), IIF(MOD(:I, 20) = 7, 1, NULL), "
    "'01', IIF(MOD(:I, 50) = 3, 'S', NULL)); "
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (:U, :N, 1, IIF(MOD(:I, 10) = 0, 'L', "
    "'') || 'P' || LPAD(MOD(:I * 7, 220), 3, '0')); "
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (:U, :N, 2, 'P' || LPAD(MOD(:I * 13, "
    "220), 3, '0')); "
    "I = I + 1; END END",
    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; DECLARE U INTEGER; BEGIN "
    "WHILE (I <= 50000) DO BEGIN U = MOD(:I, 20) + 1; "
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, CD_CONVENIO, "
    "CD_CARATER_ATEND) VALUES (:U, :I, MOD(:I, 50000) + 1, DATEADD(MOD(:I / 20, 61) DAY TO DATE '2024-03-01'), "
    "MOD(:I, 90), '00' || (MOD(:I, 4) + 1), 'M' || (MOD(:I, 50) + 1), IIF(MOD(:I, 20) = 7, 1, NULL), '01'); "
    "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, QTD) VALUES (2 * :I, :U, :I, 'P' || "
    "LPAD(MOD(:I * 7, 220), 3, '0'), MOD(:I, 3)); "
    "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, QTD) VALUES (2 * :I + 1, :U, :I, 'P' || "
    "LPAD(MOD(:I * 17, 220), 3, '0'), 1); "
    "I = I + 1; END END",
    "EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 100000) DO BEGIN "
    "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, NMATRICULA, NFICHA, CD_PROCED, CD_MEDICO, CD_ESPEC, QTD, "
    "IDADE, CD_CARATER_ATEND) VALUES (MOD(:I, 20) + 1, :I, DATEADD(MOD(:I / 20, 61) DAY TO DATE '2024-03-01'), "
    "MOD(:I, 50000) + 1, IIF(MOD(:I, 2) = 0, :I, NULL), 'P' || LPAD(MOD(:I * 11, 220), 3, '0'), "
    "'M' || (MOD(:I, 50) + 1), '00' || (MOD(:I, 4) + 1), 1 + MOD(:I, 2), IIF(MOD(:I, 5) = 0, NULL, MOD(:I, 90)), "
    "'01'); I = I + 1; END END",
};

// Uses the steady clock, so a change of the system time during a run cannot distort a measurement.
double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct Resultado {
  double segundos = 0;
  // Printed beside the time to show how much each side returned. The two sides may differ in rows,
  // as one applies tests the other leaves out; no target looks at this count.
  long linhas = 0;
};

// Every text for every unit and month, all rows fetched.
Resultado Roda(db::Attachment& att, const std::vector<std::string>& textos) {
  Resultado r;
  // The clock covers the whole round: starting the transaction, preparing, executing, fetching and
  // committing.
  auto t0 = std::chrono::steady_clock::now();
  auto tx = att.Start();
  for (const std::string& sql : textos) {
    // Each text is prepared once and then executed 40 times, for 20 units and two months, with
    // only the parameters changing. The six bulletin texts make 240 executions a round and the
    // five list texts 200.
    auto st = att.Prepare(*tx, sql);
    for (int unidade = 1; unidade <= kUnidades; ++unidade) {
      // The load dates its rows from 1 March 2024 plus 0 to 60 days, which ends on 30 April, so
      // these two months cover all of them.
      for (int mes : {3, 4}) {
        const Date inicio = Date::FromYMD(2024, mes, 1);
        st->Bind("CD_UNIDADE", db::Value(unidade));
        st->Bind("DATA1", db::Value(inicio));
        // The last day of the month itself, not the first of the next: March has 31 days, so 1
        // March plus 30 gives 31 March, and April gives 30 April.
        st->Bind("DATA2", db::Value(inicio.AddDays(Date::DaysInMonth(2024, mes) - 1)));
        st->Open(*tx);
        while (st->Fetch()) ++r.linhas;
        // Ends this result set before the next turn binds new values and opens the same statement
        // again.
        st->Close();
      }
    }
  }
  tx->Commit();
  r.segundos = Seconds(t0);
  return r;
}

// Builds the consolidated and the individual bulletin text of each of the three sources, six in
// all. Both variants of regras go through the same sources in the same order, so the two sides
// differ in the tests alone.
std::vector<std::string> Textos(Regras regras) {
  std::vector<std::string> r;
  for (Fonte f : {Fonte::Ficha, Fonte::Sadt, Fonte::Producao}) {
    r.push_back(extracao::BpaConsolidado(f, regras));
    r.push_back(extracao::BpaIndividual(f, regras));
  }
  return r;
}

// The counterpart of Textos for the production list: one text for each of the five sources, with
// regras choosing the variant.
std::vector<std::string> Lista(Regras regras) {
  using extracao::FonteLista;
  std::vector<std::string> r;
  for (FonteLista f : {FonteLista::FA, FonteLista::FAProducao, FonteLista::PROD, FonteLista::SADT, FonteLista::VISA})
    r.push_back(extracao::ListaProducao(f, {}, regras));
  return r;
}

// The better of two rounds of each side, and the ratio printed against its target.
void Compara(bench::Targets& alvos, const char* alvo, db::Attachment& att, const char* titulo, const std::vector<std::string>& com,
             const std::vector<std::string>& sem) {
  // The result is dropped. Without this round the first timed one would also pay for reading pages
  // from disk, and the side that runs first would look slower than it is.
  Roda(att, sem);  // warm the cache
  // The starting time of 1e9 seconds is longer than a real round, so the first measurement always
  // replaces it.
  Resultado melhor_com{1e9, 0}, melhor_sem{1e9, 0};
  for (int rodada = 0; rodada < 2; ++rodada) {
    // The sides take turns, with the tests first and without them second, so a slow spell of the
    // machine is less likely to fall on one side alone.
    Resultado a = Roda(att, com), b = Roda(att, sem);
    // Each side keeps its own fastest round, and the two may come from different rounds. With 3.0
    // s and 2.8 s against 1.0 s and 1.1 s, the ratio is 2.8 / 1.0 = 2.8.
    if (a.segundos < melhor_com.segundos) melhor_com = a;
    if (b.segundos < melhor_sem.segundos) melhor_sem = b;
  }
  const double razao = melhor_com.segundos / melhor_sem.segundos;
  std::printf("%s, %d units x 2 months\n", titulo, kUnidades);
  std::printf("  with registers, rules, qualifications : %.3f s (%ld rows)\n", melhor_com.segundos, melhor_com.linhas);
  std::printf("  the same joins without them          : %.3f s (%ld rows)\n", melhor_sem.segundos, melhor_sem.linhas);
  std::printf("  ratio                                : %.2f\n", razao);
  // The register, rule and qualification tests may make the texts at most four times as slow as
  // the bare joins. The ratio is recorded even when it misses, so the second comparison still
  // runs.
  alvos.AtMost(alvo, razao, 4);
}

}  // namespace

// Loads the data, refreshes the index statistics and then compares the two groups of texts on one
// connection. The order matters: statistics taken before the load would describe empty tables.
int main() {
  test::TestDatabase banco;
  auto att = banco.Open();
  auto t0 = std::chrono::steady_clock::now();
  // Every statement is committed before the next one starts. The array's order counts, because
  // sheets, orders and entries name units, specialties, professionals and patients that earlier
  // statements insert.
  for (const char* sql : kCarga) {
    auto tx = att->Start();
    att->ExecuteImmediate(*tx, sql);
    tx->Commit();
  }
  {
    // The selectivities a database in use has (indexes created on empty tables have none).
    auto tx = att->Start();
    // Recomputes the selectivity of each user index, which Firebird's optimizer uses to choose its
    // plans. System indexes are left out by their flag. SET STATISTICS is not a statement PSQL
    // accepts directly, hence EXECUTE STATEMENT, and TRIM removes the padding of the name.
    att->ExecuteImmediate(*tx,
                          "EXECUTE BLOCK AS DECLARE N VARCHAR(63); BEGIN FOR SELECT TRIM(RDB$INDEX_NAME) FROM "
                          "RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 INTO :N DO EXECUTE STATEMENT "
                          "'SET STATISTICS INDEX ' || :N; END");
    // Committed before the first text is prepared, so that both sides are planned with the new
    // statistics.
    tx->Commit();
  }
  std::printf("load: %.1f s\n", Seconds(t0));

  // Collects the ratios of both comparisons, and Finish turns them into the exit status of the
  // program.
  bench::Targets alvos;
  // The side with the tests is passed first and becomes the numerator of the ratio. Swapped, the
  // limit of 4 would measure how much slower the bare joins are.
  Compara(alvos, "bulletins: with / without rules", *att, "BPA-C and BPA-I of sheets, orders and entries", Textos(Regras::Com), Textos(Regras::Sem));
  Compara(alvos, "production list: with / without rules", *att, "The production list's five sources", Lista(Regras::Com), Lista(Regras::Sem));
  return alvos.Finish();
}
