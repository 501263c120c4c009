// The laboratory import of one 30-day stay, 1,200 request lines over 20 exam procedures of the unified
// table, through the AIH entry form's "Incluir" with its checks and posting rules and then its save with
// the requests' marks, driven through the session protocol; beside the same statements per line of a
// second stay, each prepared once with bound values, one INSERT per row and the marks, in one
// transaction. Prints both times and the ratio; fails when the ratio is above 3.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>

#include "bench/support/targets.h"
#include "billing/u_dm_ovlu.h"
#include "hospital/u_valoracao_aih.h"
#include "model/u_classe_Proced_tabunif.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_cadmedico.h"
#include "shell/u_dm_principal.h"
#include "tests/hospital/aih_teste.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

constexpr double kLimite = 3.0;
constexpr int kDias = 30, kPorDia = 2, kExames = 20;
// 30 days of 2 requests with 20 exams each make 1,200 lines from 60 requests.
constexpr int kLinhas = kDias * kPorDia * kExames;
// Starts as a failure, so a run in which the test body never sets it (filtered out, for example)
// still exits with a nonzero code.
int resultado = 1;

double Segundos(std::chrono::steady_clock::time_point desde) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - desde).count();
}

// A valid AIH number of its own for admission `id`.
std::string Aih(int id) {
  // The last digit is the remainder of the twelve-digit number by 11, with 10 written as 0 so that
  // it stays one digit. For 700 the remainder is 0 and the result 2612100007000; for 701 it is 1
  // and the result 2612100007011.
  const int64_t v = 261210000000LL + id;
  const int resto = static_cast<int>(v % 11);
  return std::to_string(v) + std::to_string(resto == 10 ? 0 : resto);
}

// The package's line of a procedure, its name turned from Latin-1.
struct Sigtap {
  std::string nome;
  // Kept as text because Preenche writes them straight into its UPDATE: the points as a whole
  // number, the amounts with a point and two decimals.
  std::string pontos, sh, sa, sp;
};

// Reads the fixed-width table by byte position and keeps the lines whose code starts with 0202,
// keyed by the ten-character code.
std::map<std::string, Sigtap> LeSigtap(const std::filesystem::path& pasta) {
  std::map<std::string, Sigtap> v;
  std::ifstream in(pasta / "tb_procedimento.txt", std::ios::binary);
  // Going through a number drops the leading zeros: 000000001234 becomes 1234.
  auto valor = [](const std::string& l, size_t de) { return std::to_string(std::stoll(l.substr(de, 12))) ; };
  for (std::string l; std::getline(in, l);) {
    // The last amount read starts at 306 and is 12 wide, so a line under 318 bytes would give a
    // cut value.
    if (l.size() < 318 || l.rfind("0202", 0) != 0) continue;
    std::string nome;
    for (unsigned char ch : l.substr(10, 250)) {
      if (ch < 0x80) {
        nome += static_cast<char>(ch);
      } else {
        // A Latin-1 byte from 0x80 up becomes two UTF-8 bytes, the top two bits in the first and
        // the low six in the second: 0xC7 gives 0xC3 0x87.
        nome += static_cast<char>(0xC0 | (ch >> 6));
        nome += static_cast<char>(0x80 | (ch & 0x3F));
      }
    }
    while (!nome.empty() && nome.back() == ' ') nome.pop_back();
    // Puts the decimal point into a count of cents, filling up short ones: 1234 becomes 12.34 and
    // 5 becomes 0.05.
    auto cents = [&](size_t de) {
      const std::string c = valor(l, de);
      return c.size() > 2 ? c.substr(0, c.size() - 2) + "." + c.substr(c.size() - 2) : "0." + std::string(2 - c.size(), '0') + c;
    };
    v[l.substr(0, 10)] = {nome.substr(0, 155), std::to_string(std::stoi(l.substr(270, 4))), cents(282), cents(294),
                          cents(306)};
  }
  return v;
}

// Exam procedures an AIH takes (registered for AIH in the package), the first the suite already holds.
std::vector<std::string> ExamesDaAih(const std::filesystem::path& pasta) {
  // The list stops at kExames codes. A package with too few gives a shorter list, which the test's
  // size check refuses before any data is created.
  std::vector<std::string> v = {"0202031179"};
  std::ifstream in(pasta / "rl_procedimento_registro.txt", std::ios::binary);
  for (std::string l; std::getline(in, l) && v.size() < kExames;) {
    const std::string codigo = l.substr(0, 10), registro = l.substr(10, 2);
    // A code can appear on several lines of this table, once per register, so one already in the
    // list, the suite's own included, is not added again.
    if (codigo.rfind("0202", 0) == 0 && (registro == "04" || registro == "05") &&
        std::find(v.begin(), v.end(), codigo) == v.end())
      v.push_back(codigo);
  }
  return v;
}

// The other exams as the SIGTAP form keeps the suite's own one, with their package values; the exam
// register; two stays of 30 days, each with two requests a day asking for every exam.
void Preenche(test::BancosTabelas& b, const std::vector<std::string>& exames,
              const std::map<std::string, Sigtap>& sigtap) {
  const std::string modelo = test::IdProced(b, "0202031179");
  std::string colunas;
  // The column names come from the database's own catalogue, so a copied row carries every column
  // of the model except its key, whatever columns the table has.
  for (const std::string& c : b.Linhas("SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                                       "RDB$RELATION_NAME = 'PROCED_TABUNIF' AND RDB$FIELD_NAME <> 'ID_PROCED'"))
    colunas += ", " + c;
  for (size_t k = 0; k < exames.size(); ++k) {
    const std::string& e = exames[k];
    std::string id = test::IdProced(b, e);
    if (id.empty()) {
      // New keys are 800000 plus the position in the list, which keeps them distinct among
      // themselves.
      id = std::to_string(800000 + k);
      // at() throws when the procedure table lacks a code that the register table listed, so no
      // exam goes in with the model's values.
      const Sigtap& s = sigtap.at(e);
      b.Executa("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, ATIVO, CD_UNIFICADA) SELECT " +
                id + ", CD_TABELA, '" + e + "', '" + s.nome + "', ATIVO, '" + e + "' FROM PROCEDIMENTO WHERE ID_PROCED = " +
                modelo);
      b.Executa("INSERT INTO PROCED_TABUNIF (ID_PROCED" + colunas + ") SELECT " + id + colunas +
                " FROM PROCED_TABUNIF WHERE ID_PROCED = " + modelo);
      // The row just copied still holds the model's points and amounts; these are replaced with
      // the exam's own.
      b.Executa("UPDATE PROCED_TABUNIF SET PTOS_ATO = " + s.pontos + ", VLR_SH = " + s.sh + ", VLR_SA = " + s.sa +
                ", VLR_SP = " + s.sp + " WHERE ID_PROCED = " + id);
      b.Executa("INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('" + e + "', 10039)");
    }
    // The code is B plus the position, B0 to B19, and the block below builds the same codes for
    // the request items, so the two must change together.
    b.Executa("INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED, QTD_PROCED_BPA) VALUES ('B" + std::to_string(k) +
              "', 'EXAME " + e + "', '" + e + "', 1)");
  }
  // Both stays get the same data: 700 is imported through the form and 701 by the baseline, so
  // neither run finds requests the other has marked.
  for (int internacao : {700, 701}) {
    test::Internacao(b, internacao, 6000 + internacao,
                     {{"ID_PROCED_REA", test::IdProced(b, "0415010012")},
                      {"APRESENTACAO", "'04/2025'"},
                      {"AIH", "'" + Aih(internacao) + "'"},
                      {"CD_MODALIDADE", "'02'"},
                      {"CD_CID_PRINC", "'K650'"},
                      {"CD_CARATER_INTERNA", "'01'"},
                      {"CD_AUDITOR", "'900'"},
                      {"CD_AUTORIZACAO_GESTOR", "'134'"},
                      {"DT_INTERNA", "'2025-03-01'"},
                      {"DT_SAIDA", "'2025-03-31'"}});
    const std::string i = std::to_string(internacao);
    // The loops run inside the database engine, 60 requests of 20 items per stay. Request numbers
    // come from the stay's number followed by 000, so stay 700 has 700000 to 700059. Items
    // alternate between situations P and I, both of which the baseline's query accepts, so no item
    // is left out.
    b.Executa("EXECUTE BLOCK AS DECLARE R INTEGER = 0; DECLARE K INTEGER; BEGIN WHILE (R < " +
              std::to_string(kDias * kPorDia) + ") DO BEGIN "
              "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, CD_MEDICO, ID_INTERNACAO) VALUES (1, " + i +
              "000 + :R, '905', " + i + "); K = 0; WHILE (K < " + std::to_string(exames.size()) + ") DO BEGIN "
              "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, " + i +
              "000 + :R, 'B' || :K, IIF(MOD(:K, 2) = 0, 'P', 'I')); K = K + 1; END R = R + 1; END END");
  }
}

// The plain side on stay 701: the import's query, then per line the statements the form runs (the
// procedure and professional looked up, the details asked, the valuation's and the posting rules' reads),
// one INSERT per row and its request's mark, in one transaction.
int Linha_de_base(const test::BancosTabelas& b) {
  auto att = b.Principal().Open();
  auto tx = att->Start();
  // Grouping by request and procedure gives one line per exam asked: 60 requests times 20 distinct
  // procedures, each with quantity 1.
  auto leitura = att->Prepare(
      *tx, "SELECT R.NR_REQUI, E.CD_PROCED, PR.ID_PROCED, R.CD_MEDICO, SUM(E.QTD_PROCED_BPA) FROM EX_REQUISICAO R "
           "LEFT JOIN EX_REQ_ITENS I ON I.CD_UNIDADE = R.CD_UNIDADE AND I.NR_REQUI = R.NR_REQUI LEFT JOIN EXAMES E "
           "ON E.CD_EXAME = I.CD_EXAME LEFT JOIN PROCEDIMENTO PR ON PR.CD_PROCED = E.CD_PROCED AND "
           "PR.CD_TABELA = 'UNIFICADA' WHERE R.ID_INTERNACAO = ? AND E.CD_PROCED IS NOT NULL AND "
           "I.FLAG_SITUACAO IN ('P', 'I') GROUP BY 1, 2, 3, 4");
  struct Linha {
    int64_t requisicao, proced;
    std::string codigo, medico;
    int qtd;
  };
  std::vector<Linha> linhas;
  leitura->Bind(0, db::Value(int64_t{701}));
  leitura->Open(*tx);
  // All lines are copied out before the per-line work begins, so the loop below does not depend on
  // this cursor staying open.
  while (leitura->Fetch())
    linhas.push_back({leitura->GetInt(0), leitura->GetInt(2), leitura->GetText(1), leitura->GetText(3),
                      static_cast<int>(leitura->GetInt(4))});
  // The statements are prepared here, outside the loop; inside it they are only bound and run, so
  // preparation is paid once and not 1,200 times.
  auto procedimento = att->Prepare(*tx, TProcedimento::Classe().Get_SQL(kSGBD, 2));
  auto medico = att->Prepare(*tx, TCadmedico::Classe().Get_SQL(kSGBD, 2));
  auto detalhe = att->Prepare(*tx, "SELECT * FROM TU_CHECK WHERE CD_PROCED = :CD_PROCED AND CD_CHECK = :CD_CHECK");
  auto psrv = att->Prepare(*tx, "SELECT CD_SERVICO, CD_CLASS FROM PSRV WHERE CD_PROCED = :CD_PROCED");
  auto valores = att->Prepare(*tx, TProcedimento::Classe().Get_SQL(kSGBD, 10));
  auto unificada = att->Prepare(*tx, TProced_tabunif::Classe().Get_SQL(kSGBD, 2));
  auto clinicas = att->Prepare(*tx, "SELECT CD_CLINICA FROM PCL WHERE CD_PROCED = :CD_PROCED");
  auto insere = att->Prepare(
      *tx, "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, QTD_ATO, CMPT, PTOS_SP, "
           "VAL_SH_DIRETO_PROPRIO, VAL_SP_DIRETO_PROPRIO, VAL_SP_RATEADO_PROPRIO) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  auto marca = att->Prepare(*tx, "UPDATE EX_REQUISICAO SET FLG_AIH = 'S' WHERE ID_INTERNACAO = ? AND NR_REQUI = ?");
  // Fetches to the end and drops the rows, so that the cost of reading the whole result is part of
  // the baseline.
  auto consulta = [&](db::Statement& s) {
    s.Open(*tx);
    while (s.Fetch()) {
    }
  };
  // A column that is absent or null counts as a default Decimal; any other text has to parse as a
  // number.
  auto dec = [](db::Statement& s, const char* campo) {
    const int k = s.ColumnIndex(campo);
    return k < 0 || s.IsNull(static_cast<size_t>(k)) ? Decimal() : *Decimal::Parse(s.GetText(static_cast<size_t>(k)));
  };
  int item = 0;
  for (const Linha& l : linhas) {
    procedimento->Bind("ID_PROCED", db::Value(l.proced));
    consulta(*procedimento);
    for (int vez = 0; vez < 2; ++vez) {
      medico->Bind("CD_MEDICO", db::Value(l.medico));
      consulta(*medico);
    }
    // The repeated code is run again each time it appears, so a line costs six executions of this
    // statement.
    for (int check : {10021, 10021, 10034, 10020, 10039, 10021}) {
      detalhe->Bind("CD_PROCED", db::Value(l.codigo));
      detalhe->Bind("CD_CHECK", db::Value(int64_t{check}));
      consulta(*detalhe);
    }
    // item is still 0 only on the first line, so this lookup runs once for the whole import.
    if (item == 0) {
      psrv->Bind("CD_PROCED", db::Value(l.codigo));
      consulta(*psrv);
    }
    valores->Bind("CD_PROCED", db::Value(l.codigo));
    valores->Open(*tx);
    aih::ValoresTabela t;
    // Only the first row supplies the values; without one, t keeps its defaults. The loop after it
    // reads the remaining rows so that the full result is paid for.
    if (valores->Fetch()) t = {static_cast<int>(dec(*valores, "PTOS_ATO").Truncated()), dec(*valores, "VLR_SH"),
                               dec(*valores, "VLR_SP")};
    while (valores->Fetch()) {
    }
    unificada->Bind("ID_PROCED", db::Value(l.proced));
    consulta(*unificada);
    clinicas->Bind("CD_PROCED", db::Value(l.codigo));
    consulta(*clinicas);
    const aih::ValorLinha v = aih::ValoraSemEquipe(t, l.qtd);
    // ++item numbers the rows from 1 in the order read, and the amounts are brought to four
    // decimals before they are bound.
    const std::vector<db::Value> campos = {
        db::Value(int64_t{701}), db::Value(int64_t{++item}),    db::Value(l.proced),
        db::Value(l.medico),     db::Value(int64_t{l.qtd}),     db::Value(std::string("03/2025")),
        db::Value(int64_t{v.Pontos}), db::Value(v.ShDiretoProprio.Rescale(4)), db::Value(v.SpDiretoProprio.Rescale(4)),
        db::Value(v.SpRateadoProprio.Rescale(4))};
    for (size_t p = 0; p < campos.size(); ++p) insere->Bind(p, campos[p]);
    insere->Execute(*tx);
    // Runs once per line, not per request, so each request is marked 20 times over with the same
    // value.
    marca->Bind(0, db::Value(int64_t{701}));
    marca->Bind(1, db::Value(l.requisicao));
    marca->Execute(*tx);
  }
  // The single commit covers every row and mark; an exception earlier leaves before it is reached.
  tx->Commit();
  return item;
}

TEST(ImportacaoAIH, LaboratorioDeUmaInternacaoDe30Dias) {
  std::string motivo;
  test::BancosTabelas* b = test::BancosAIH(motivo);
  ASSERT_NE(b, nullptr) << motivo;
  const auto fixtures = test::FixturesDir();
  if (!fixtures) {
    // Without the reference files the test returns with no gtest failure, and the value set here
    // decides the exit code.
    resultado = bench::SemArquivosDeReferencia();
    return;
  }
  const std::filesystem::path pasta = *fixtures / "sigtap/202512";
  const std::vector<std::string> exames = ExamesDaAih(pasta);
  ASSERT_EQ(exames.size(), static_cast<size_t>(kExames));
  Preenche(*b, exames, LeSigtap(pasta));

  auto c = b->Abre("1", [] { return std::make_unique<test::TfrmAbreAIHTeste>(); });
  c->Run([] { dm().AbreUnidadeAtual(1); });
  // 6700 is the number Preenche gave to stay 700, as 6000 plus its key.
  test::Clica(*c, "btnAbre", {{"edInternacao", "6700"}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); })) << test::UltimaMensagemDaSessao(*c);
  c->WaitIdle();
  // The clock starts once the form is open and idle, so opening the session and the stay is not
  // counted.
  const auto inicio = std::chrono::steady_clock::now();
  c->Send(c->Id("btnProcedimentosRea"), "item", "0");
  // The import is one long event: waited for in steps of the client's own limit.
  for (int i = 0; i < 60 && !c->WaitIdle(); ++i) {
  }
  test::Clica(*c, "btnSalvar");
  // The save's questions (syphilis test, companion) answered No.
  const auto fechado = [&] { return c->Text("lblResultado") == "fechado"; };
  // Each round waits up to ten minutes for either the closed form or another question. The state
  // is tested again before the click, because the wait also ends when the form closes or time runs
  // out.
  for (int i = 0; i < 4 && !fechado(); ++i) {
    c->WaitFor([&] { return fechado() || c->Has("btnNão"); }, std::chrono::milliseconds(600000));
    if (!fechado() && c->Has("btnNão")) test::Clica(*c, "btnNão");
  }
  const double formulario = Segundos(inicio);
  const std::string mensagem = test::UltimaMensagemDaSessao(*c);
  // The client is released before the counting and before the baseline is timed.
  c.reset();
  const auto contagem = [&](int internacao) {
    const std::string i = std::to_string(internacao);
    // Joins both counts into one text, saved rows before marked requests, to be compared with the
    // expected 1200/60.
    return b->Linhas("SELECT (SELECT COUNT(*) FROM INTER_PROCED_REALIZADO WHERE ID_INTERNACAO = " + i +
                     ") || '/' || (SELECT COUNT(*) FROM EX_REQUISICAO WHERE FLG_AIH = 'S' AND ID_INTERNACAO = " + i +
                     ") FROM RDB$DATABASE").front();
  };
  const std::string esperado = std::to_string(kLinhas) + "/" + std::to_string(kDias * kPorDia);
  const std::string gravado = contagem(700);
  std::printf("form's run:  %.3f s, rows/marked requests %s (%s)\n", formulario, gravado.c_str(), mensagem.c_str());

  // This time includes opening the connection, preparing the statements and the commit, as all of
  // them happen inside the call.
  const auto base = std::chrono::steady_clock::now();
  Linha_de_base(*b);
  const double linha = Segundos(base);
  const std::string gravado_base = contagem(701);
  std::printf("baseline:    %.3f s, rows/marked requests %s\n", linha, gravado_base.c_str());
  const double razao = formulario / linha;
  std::printf("ratio:       %.2f\n", razao);
  bench::Targets alvos;
  // The counts are targets too, as 1 or 0, so a fast run that lost lines or marks cannot pass on
  // its ratio alone.
  alvos.AtLeast("every line saved and marked through the form", gravado == esperado ? 1 : 0, 1);
  alvos.AtLeast("baseline saves and marks as many", gravado_base == esperado ? 1 : 0, 1);
  alvos.AtMost("form's import and save / prepared statements", razao, kLimite);
  resultado = alvos.Finish();
}

}  // namespace
}  // namespace orv

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  const int falhas = RUN_ALL_TESTS();
  // A gtest failure wins; otherwise the targets' result is returned, so a ratio above the limit
  // fails the program even when every assertion held.
  return falhas != 0 ? falhas : orv::resultado;
}
