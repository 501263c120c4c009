// The BPA closing run on a fresh embedded database with tests/outpatient/fechamento.sql: the file it
// hands over, the rows it keeps, and what a failed run leaves (nothing new, no file).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <chrono>
#include <fstream>
#include <thread>
#include <sstream>

#include "outpatient/f_exportacao_bpamag.h"
#include "outpatient/u_fechamento.h"
#include "platform/base/charset.h"
#include "tables/u_arquivo_saida.h"
#include "platform/web/session.h"
#include "schema/schema.h"
#include "shell/u_sessao.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Limited to 2025 and sorted by unit and code, so whole lists can be compared. In most tests
// "21|0301010072|9", the row of an earlier closing, is the sign that nothing was saved.
const char* const kLinhas = "SELECT CD_UNIDADE, CD_PROCED, QTD FROM FATURA_BPA_TU WHERE ANO = '2025' ORDER BY 1, 2";

// `contagem`: the lines and the sheets, six digits each.
std::string CabecalhoFechamentoTest(const char* contagem, const char* controle) {
  // The header is converted as a whole because the file is Windows-1252 and the names hold
  // accents. The controls used here agree with the sum of codes and quantities modulo 1111, plus
  // 1111: 301010064 + 3 leaves 171 and gives "1282"; one more act gives "1283".
  return Utf8ToWin1252(std::string("01#BPA#202511") + contagem + controle +
                       "PREFEITURA MUNICIPAL DE SÃO PAPM    46395000000139SECRETARIA MUNICIPAL DE SAÚDE           "
                       "MZAVWEB    \r\n");
}

// How many lines of `l` begin with `inicio`.
size_t Conta(const Lista& l, const std::string& inicio) {
  // `rfind` with position 0 can match only at the start of the line, so a text found further on
  // does not count.
  return static_cast<size_t>(std::count_if(l.begin(), l.end(), [&](const std::string& x) { return x.rfind(inicio, 0) == 0; }));
}

// What a run leaves for the checks: its result, its log lines in order and the session's folder,
// which is read inside the session because it belongs to the current one.
struct ExecucaoFechamentoTest {
  ResultadoFechamento r;
  Lista log;
  std::filesystem::path pasta;
};

// Each test has its own database and a session on it. Tests that loop over cases rebuild both by
// hand with `c_.reset()`, `b_.reset()` and SetUp, the session going first because it works on that
// database.
class Fechamento : public ::testing::Test {
 protected:
  void SetUp() override {
    b_ = std::make_unique<BancosTabelas>();
    std::ifstream f(test::SourceDir() / "tests/outpatient/fechamento.sql");
    std::stringstream s;
    s << f.rdbuf();
    // A script that cannot be opened reads as empty text, so this stops the test before it runs on
    // an unseeded database.
    ASSERT_FALSE(s.str().empty());
    for (const auto& sql : schema::SplitScript(s.str())) b_->Executa(sql);
    c_ = b_->Abre("1");
    // The run works with the session's current unit, and a new session does not inherit it: tests
    // that reopen `c_` repeat this call.
    c_->Run([] { dm().AbreUnidadeAtual(21); });
  }

  // Runs the BPA closing for 11/2025 inside the session, where `Session::Current()` and `dm()`
  // belong to it. The units are passed in the order given, so a test can check that the run sorts
  // them itself.
  ExecucaoFechamentoTest Fecha(std::vector<UnidadeFechamento> unidades) {
    ExecucaoFechamentoTest e;
    c_->Run([&] {
      e.pasta = web::Session::Current().CacheDir();
      EventosFechamento ev;
      ev.Log = [&](const std::string& l) { e.log.push_back(l); };
      e.r = ExecutaFechamento(FechamentoBPA(e.pasta, false), "11", "2025", unidades, ev);
    });
    return e;
  }

  // The RAAS counterpart of Fecha. Version 1 and the day 01/12/2025 are fixed, so names end in
  // 0170 and the files can be compared with stored ones. They are written to the "RAAS" folder
  // below `pasta`.
  ExecucaoFechamentoTest FechaRaas(std::vector<UnidadeFechamento> unidades) {
    ExecucaoFechamentoTest e;
    c_->Run([&] {
      e.pasta = web::Session::Current().CacheDir();
      EventosFechamento ev;
      ev.Log = [&](const std::string& l) { e.log.push_back(l); };
      e.r = ExecutaFechamento(FechamentoRAAS(e.pasta, 1, Date::FromYMD(2025, 12, 1)), "11", "2025", unidades, ev);
    });
    return e;
  }

  // The files of the session's folder, temporary ones included.
  Lista Arquivos(const std::filesystem::path& pasta) {
    Lista r;
    // A folder that was not created counts as empty, so a run that wrote nothing can be checked
    // without knowing whether it made its folder.
    if (!std::filesystem::exists(pasta)) return r;
    // Only regular files are listed: the folders that some cases put in a file's place stay out of
    // the result. The names are sorted because a directory is read in no particular order.
    for (const auto& a : std::filesystem::directory_iterator(pasta))
      if (a.is_regular_file()) r.push_back(a.path().filename().string());
    std::sort(r.begin(), r.end());
    return r;
  }

  std::unique_ptr<BancosTabelas> b_;
  // Declared after `b_` so that it is destroyed first, while the database still exists.
  std::unique_ptr<TestClient> c_;
};

// Units 21 and 23 share CNES 2345678. Closed together they count as one establishment in the file,
// while the saved rows stay apart by unit.
const UnidadeFechamento k21{21, "UNIDADE VINTE E UM", "2345678"};
const UnidadeFechamento k22{22, "UNIDADE VINTE E DOIS", "3456789"};
const UnidadeFechamento k23{23, "UNIDADE VINTE E TRES", "2345678"};

TEST_F(Fechamento, ClosesTheTickedUnitsInCodeOrderAndHandsOverTheirFile) {
  // The grid lists by name: 22 before 21.
  ExecucaoFechamentoTest e = Fecha({k22, k21});
  ASSERT_TRUE(e.r.Concluido) << e.r.Erro;
  EXPECT_EQ(e.r.Cnes, "2345678,3456789");
  ASSERT_EQ(e.r.Arquivos.size(), 2u);
  // Two different CNES give the name with "X"; a single one would be written out, as in
  // "PA202511_2345678.BPA".
  EXPECT_EQ(e.r.Arquivos[0].filename(), "PA202511X.BPA");
  EXPECT_EQ(test::ReadFile(e.r.Arquivos[0]),
            CabecalhoFechamentoTest("000003000003", "2158") +
                "022345678202511225125001010301010064000000003EXT\r\n"
                "023456789202511225125001010301010064000000001EXT\r\n" +
                Utf8ToWin1252("03345678920251170000000000000922512520251107001010202010503               M310620"
                              "    041000001019202-22      EXTJOSÉ DA CONCEIÇÃO             "
                              "        01    010                                00000000081" +
                              std::string(136, ' ') + "12345678909\r\n"));
  EXPECT_EQ(Arquivos(e.pasta), (Lista{"PA202511X.BPA", "PA202511X_CONTEUDO.TXT"}));
  // The earlier closing's row of unit 21 is replaced.
  EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010064|3", "22|0202010503|1", "22|0301010064|1"}));
  EXPECT_EQ(e.log.front(), "Aguarde... Gerando produção...");
  EXPECT_NE(std::find(e.log.begin(), e.log.end(), "Faturando a unidade: 21 - UNIDADE VINTE E UM"), e.log.end());

  // A second closing leaves exactly its own rows.
  ASSERT_TRUE(Fecha({k21, k22}).r.Concluido);
  EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010064|3", "22|0202010503|1", "22|0301010064|1"}));
}

// Lines that reach no bulletin (insured ones) are no production either.
TEST_F(Fechamento, AUnitWithoutProductionKeepsItsRowsAndIsNotInTheFile) {
  // Two ways to have nothing to bill: no procedure lines at all, and lines whose sheets belong to
  // an insurer of TIPO_CIH '1'. Both must end the same way.
  const std::vector<std::vector<const char*>> preparos = {
      {"DELETE FROM PROCEDFICHA WHERE CD_UNIDADE = 21"},
      {"INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (902, 'PARTICULAR', '1')",
       "UPDATE FICHAATENDIMENTO SET CD_CONVENIO = 902 WHERE CD_UNIDADE = 21"},
  };
  for (const auto& preparo : preparos) {
    SCOPED_TRACE(preparo.back());
    c_.reset();
    b_.reset();
    SetUp();
    for (const char* sql : preparo) b_->Executa(sql);
    ExecucaoFechamentoTest e = Fecha({k21, k22});
    ASSERT_TRUE(e.r.Concluido) << e.r.Erro;
    // Unit 21 was ticked but drops out of the CNES list, so the file takes the name of a single
    // establishment.
    EXPECT_EQ(e.r.Cnes, "3456789");
    EXPECT_EQ(e.r.Arquivos[0].filename(), "PA202511_3456789.BPA");
    // The old row of unit 21 survives because a unit without production is not replaced by an
    // empty result, while unit 22 is saved in the same run.
    EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010072|9", "22|0202010503|1", "22|0301010064|1"}));
    EXPECT_EQ(Conta(e.log, "Não existe produção na competência especificada!"), 1u);
    // One completion line for two ticked units: the skipped one is not reported as concluded.
    EXPECT_EQ(Conta(e.log, "Orvalune da unidade concluído"), 1u);
  }
}

// Where a failing case puts a folder: the rename of that file fails.
enum class Ocupado { Nada, Corpo, Nota };

// A commit refused by the database once rows of unit 22 are in `tabela`.
std::vector<const char*> CommitRecusado(const char* tabela) {
  // The list returned holds plain pointers, so the trigger's text needs storage that outlives the
  // call. A later call rewrites that storage, so each list must be used up before the next one is
  // asked for.
  static std::string gatilho;
  // The trigger fires on the commit of every transaction, so it checks for rows of unit 22: the
  // preparation still commits, and the run is stopped only at its own commit, after billing.
  gatilho = std::string("CREATE TRIGGER T_CONFIRMA ON TRANSACTION COMMIT AS BEGIN IF (EXISTS (SELECT 1 FROM ") +
            tabela + " WHERE CD_UNIDADE = 22)) THEN EXCEPTION E_CONFIRMA; END";
  return {"CREATE EXCEPTION E_CONFIRMA 'commit recusado'", gatilho.c_str()};
}

// Each case breaks the run at a different point: building the file, saving the rows, putting the
// body in place, committing, and putting the note in place once the body is there. The outcome
// must be the same for all of them: earlier rows, earlier files and no counter.
TEST_F(Fechamento, AFailedRunKeepsEveryRowAndLeavesNoFile) {
  struct Caso {
    const char* nome;
    std::vector<const char*> preparo;
    Ocupado ocupado;
    // A fragment looked for in the run's message, which may hold more text around it.
    const char* erro;
  };
  const Caso casos[] = {
      {"code of 11 characters",
       {"INSERT INTO CADPROCED (CD_PROCED, NOME, VALIDA_IDADE) VALUES ('03010100641', 'LONGO', 'N')",
        "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('03010100641', '01')",
        "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (22, 9201, 2, '03010100641')"},
       Ocupado::Nada,
       "Erro na exportação:CNES 3456789, folha 001, linha 02: CD_PROCED deve ter 10 dígitos (03010100641). "
       "Nenhum arquivo foi gerado."},
      {"insert refused by a trigger",
       {"CREATE EXCEPTION E_FECHAMENTO 'unidade 22 recusada'",
        "CREATE TRIGGER T_FECHAMENTO FOR FATURA_BPA_TU BEFORE INSERT AS BEGIN IF (NEW.CD_UNIDADE = 22) THEN "
        "EXCEPTION E_FECHAMENTO; END"},
       Ocupado::Nada, "unidade 22 recusada"},
      {"writer failing", {}, Ocupado::Corpo, "Erro na exportação:"},
      {"commit refused", CommitRecusado("FATURA_BPA_TU"), Ocupado::Nada, "commit recusado"},
      {"note failing after the body's rename", {}, Ocupado::Nota, "Erro na exportação:"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    c_.reset();
    b_.reset();
    SetUp();
    for (const char* sql : c.preparo) b_->Executa(sql);
    // A session opened after the database's triggers changed sees them.
    c_ = b_->Abre("1");
    c_->Run([] { dm().AbreUnidadeAtual(21); });
    std::filesystem::path pasta;
    // The folder is asked for again because the session has just been reopened, and the older
    // files must lie where the next run writes.
    c_->Run([&] { pasta = web::Session::Current().CacheDir(); });
    // Older files of the same names stay as they were.
    auto ocupa = [&](const char* nome) {
      // A file cannot be renamed onto a folder, and the file inside keeps that folder from being
      // empty. This makes one chosen rename fail without touching the code under test.
      std::filesystem::create_directories(pasta / nome);
      test::WriteFile(pasta / nome / "ocupado", "x");
    };
    if (c.ocupado == Ocupado::Corpo) ocupa("PA202511X.BPA");
    else test::WriteFile(pasta / "PA202511X.BPA", "corpo anterior");
    if (c.ocupado == Ocupado::Nota) ocupa("PA202511X_CONTEUDO.TXT");
    else test::WriteFile(pasta / "PA202511X_CONTEUDO.TXT", "anterior");
    // Taken after the older files are in place, so the later comparison also catches temporary
    // files left behind.
    const Lista antes = Arquivos(pasta);
    ExecucaoFechamentoTest e = Fecha({k21, k22});
    EXPECT_FALSE(e.r.Concluido);
    EXPECT_NE(e.r.Erro.find(c.erro), std::string::npos) << e.r.Erro;
    EXPECT_EQ(e.log.back(), kFechamentoCancelado);
    EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010072|9"}));
    // The block of keys is taken in the same transaction as the rows, so a failed run must leave
    // no counter row either.
    EXPECT_EQ(b_->Linhas("SELECT COUNT(*) FROM PK WHERE TABELA = 'FATURA_BPA_TU'"), Lista{"0"});
    EXPECT_EQ(Arquivos(pasta), antes);
    // In the case where the body's name is a folder there are no earlier bytes to compare.
    if (c.ocupado != Ocupado::Corpo) {
      EXPECT_EQ(test::ReadFile(pasta / "PA202511X.BPA"), "corpo anterior");
    }
    if (c.ocupado != Ocupado::Nota) {
      EXPECT_EQ(test::ReadFile(pasta / "PA202511X_CONTEUDO.TXT"), "anterior");
    }
    // A failed run offers no file, even where the body had already been put in place before the
    // note failed.
    EXPECT_TRUE(e.r.Arquivos.empty());
  }
}

// A run where no ticked unit has production closes nothing: no file, no success, the rows unchanged. A
// unit whose lines reach no bulletin of the run (insured, or left to the other bulletin) has none.
TEST_F(Fechamento, WithoutProductionNothingIsClosedOrWritten) {
  // `bpa` and `raas` say which of the two runs finds nothing. The psychosocial case is marked for
  // the BPA alone, because the RAAS would bill that same 'CC' line.
  struct Caso {
    const char* nome;
    std::vector<const char*> preparo;
    bool bpa, raas;  // the runs that find nothing to close
  };
  const Caso casos[] = {
      {"no line", {"DELETE FROM PROCEDFICHA WHERE CD_UNIDADE = 21"}, true, true},
      {"insured lines only",
       {"INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (902, 'PARTICULAR', '1')",
        "UPDATE FICHAATENDIMENTO SET CD_CONVENIO = 902 WHERE CD_UNIDADE = 21"},
       true, true},
      {"a psychosocial sheet's 'CC' lines only, for the BPA",
       {"UPDATE FICHAATENDIMENTO SET FLG_RAAS = 'S', DT_ADMISSAO_RAAS = '2025-11-01' WHERE CD_UNIDADE = 21",
        "UPDATE PROCEDFICHA SET CD_PROCED = '0301080232' WHERE CD_UNIDADE = 21"},
       true, false},
  };
  for (const Caso& k : casos) {
    c_.reset();
    b_.reset();
    SetUp();
    for (const char* sql : k.preparo) b_->Executa(sql);
    // Both runs share one preparation. That works because a run without production leaves nothing,
    // which the checks at the end of the loop confirm before the other starts.
    for (bool raas : {false, true}) {
      if (!(raas ? k.raas : k.bpa)) continue;
      SCOPED_TRACE(std::string(k.nome) + (raas ? ", RAAS" : ", BPA"));
      ExecucaoFechamentoTest e = raas ? FechaRaas({k21}) : Fecha({k21});
      EXPECT_FALSE(e.r.Concluido);
      // Tells this outcome apart from a failure: `Concluido` is false in both, and
      // EverySusActReachesExactlyOneBulletin relies on the difference.
      EXPECT_TRUE(e.r.SemProducao);
      EXPECT_EQ(e.r.Erro, "Não existe produção na competência especificada!");
      EXPECT_TRUE(e.r.Arquivos.empty());
      EXPECT_EQ(Arquivos(e.pasta), Lista{});
      // Checked after BPA runs too: a folder that does not exist gives the same empty list.
      EXPECT_EQ(Arquivos(e.pasta / "RAAS"), Lista{});
      EXPECT_EQ(Conta(e.log, "Não existe produção"), 1u);
      EXPECT_EQ(Conta(e.log, "Orvalune da unidade concluído"), 0u);
      EXPECT_EQ(e.log.back(), kFechamentoCancelado);
      EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010072|9"}));
    }
  }
}

TEST_F(Fechamento, ACompetenceMissingFromTheTableIsRefused) {
  ExecucaoFechamentoTest e;
  c_->Run([&] {
    // The empty braces pass a set of events without a log, which the run accepts.
    e.r = ExecutaFechamento(FechamentoBPA(web::Session::Current().CacheDir(), false), "12", "2031", {k21}, {});
  });
  EXPECT_FALSE(e.r.Concluido);
  EXPECT_EQ(e.r.Erro, "Competência não encontrada/cadastrada!");
  EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010072|9"}));
}

// The first run is held inside its transaction while a second session starts the same competence.
// If the second did not wait, it could finish first or leave rows of its own beside the other's;
// the order of the ends and the final rows show that neither happened.
TEST_F(Fechamento, ASecondRunOfTheCompetenceWaitsForTheFirst) {
  auto c2 = b_->Abre("1");
  c2->Run([] { dm().AbreUnidadeAtual(21); });
  // Both are atomic because two threads touch them. `ordem` hands out 1 and 2 as the runs end.
  std::atomic<bool> dentro{false};
  std::atomic<int> ordem{0};
  int fim1 = 0, fim2 = 0;
  ResultadoFechamento r1, r2;
  std::thread primeira([&] {
    c_->Run([&] {
      DefinicaoFechamento d = FechamentoBPA(web::Session::Current().CacheDir(), false);
      // The original billing function is copied before `d.Fatura` is replaced, and the lambda
      // keeps that copy; calling `d.Fatura` from inside would call the lambda itself.
      auto fatura = d.Fatura;
      // The first run pauses inside its transaction, after billing unit 21.
      d.Fatura = [&, fatura](const std::string& u, const std::string& di, const std::string& df,
                             const std::string& m, const std::string& a) {
        const size_t linhas = fatura(u, di, df, m, a);
        if (u == "21") {
          dentro = true;
          // Long enough for the other session to notice `dentro`, polled every 10 ms, and to start
          // its own run during the pause.
          std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        }
        return linhas;
      };
      r1 = ExecutaFechamento(d, "11", "2025", {k21, k22}, {});
      // Drawn after ExecutaFechamento has returned, so it marks the end of the whole run and not
      // of the billing.
      fim1 = ++ordem;
    });
  });
  while (!dentro) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  c2->Run([&] {
    r2 = ExecutaFechamento(FechamentoBPA(web::Session::Current().CacheDir(), false), "11", "2025", {k21, k22}, {});
    fim2 = ++ordem;
  });
  // `r1` and `fim1` are written by the other thread, so they may be read only after the join.
  primeira.join();
  EXPECT_TRUE(r1.Concluido) << r1.Erro;
  EXPECT_TRUE(r2.Concluido) << r2.Erro;
  EXPECT_LT(fim1, fim2);
  EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010064|3", "22|0202010503|1", "22|0301010064|1"}));
}

// Calls the export alone on a row inserted by hand, so the file depends on the saved table and not
// on the billing.
TEST_F(Fechamento, TheRaasFileIsWrittenFromTheSavedRowsIntoItsFolder) {
  b_->Executa("INSERT INTO FATURA_RAAS_TU (ID_FATURA_RAAS, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD, "
              "CNS_MEDICO, DATA_ATEND, CNS_PACIENTE, PACIENTE, DT_ADMISSAO, CD_SERVICO, CD_CLASS) VALUES (10009301, 22, "
              "'2025', '11', '0301080208', '225133', '035', 4, '700000000000002', '2025-11-03', '898000000000001', "
              "'JOÃO DAS NEVES', '2025-11-03', '115', '002')");
  struct Caso {
    const char* ibge;
    const char* cnes;
    const char* arquivo;  // "" when refused
    size_t linhas;
  };
  // The first case writes the header, one "15" and one "16" line. CNES "0" matches no unit and
  // gives the header alone. The last has no municipality code and is refused, with no file.
  const Caso casos[] = {{"3106200", "3456789", "AA202511_3456789_0170.RAS", 3},
                        {"3106200", "0", "AA202511_0_0170.RAS", 1},
                        {"", "3456789", "", 0}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.ibge) + " " + c.cnes);
    b_->Executa(std::string("UPDATE CADUNI SET CD_MUNICIPIO = '") + c.ibge + "' WHERE CD_UNIDADE = 22");
    std::vector<std::filesystem::path> feitos;
    std::string erro;
    std::filesystem::path pasta;
    c_->Run([&] {
      pasta = web::Session::Current().CacheDir();
      // The refusal is caught inside the session's call and carried out as text, so the checks run
      // in the test's own code.
      try {
        feitos = RAAS_Exportar_Producao(c.cnes, "11", "2025", 1, pasta, Date::FromYMD(2025, 12, 1));
      } catch (const ERecusaArquivo& e) {
        erro = e.what();
      }
    });
    if (!*c.arquivo) {
      EXPECT_EQ(erro, "CNES 3456789: a unidade não tem o código IBGE do município (CD_MUNICIPIO). "
                      "Nenhum arquivo foi gerado.");
      EXPECT_FALSE(std::filesystem::exists(pasta / "RAAS" / "AA202511_3456789_0170.RAS"));
      continue;
    }
    ASSERT_EQ(erro, "");
    ASSERT_EQ(feitos.size(), 1u);
    EXPECT_EQ(feitos[0], pasta / "RAAS" / c.arquivo);
    const std::string texto = test::ReadFile(feitos[0]);
    EXPECT_EQ(static_cast<size_t>(std::count(texto.begin(), texto.end(), '\n')), c.linhas);
    if (c.linhas == 3) {
      // The header takes 146 bytes with its CR LF, so the second line starts there with its kind
      // and the state of municipality 3106200.
      EXPECT_EQ(texto.substr(146, 4), "1531");
      // The last 101 bytes are the "16" line, 99 characters and CR LF. After CNES, card and
      // admission come code 0301080208, CBO 225133, the professional's card, the date, service
      // 115, class 002 and quantity 000004.
      EXPECT_EQ(texto.substr(texto.size() - 101),
                "1631202511345678989800000000000120251103030108020822513370000000000000220251103115002000004EXTC    "
                "\r\n");
    }
    // The refused case looks for the same name as the first one, so the first file must be gone by
    // then.
    std::filesystem::remove(feitos[0]);
  }
}

// Unit 22 (IBGE 3106200) gets one RAAS sheet of a patient of 17 without an authorisation, with two procedures.
void SemeiaRaas(BancosTabelas& b) {
  // The sheet carries neither an authorisation nor a responsible person, so the tests can check
  // what the billing puts in those columns.
  for (const char* sql : {
           "UPDATE CADUNI SET CD_MUNICIPIO = '3106200' WHERE CD_UNIDADE = 22",
           "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, NCARTAO, MAE, CD_RACA) VALUES (8103, 'LUCAS PEREIRA', 'M', "
           "'898000000008103', 'RITA PEREIRA', '3')",
           // A sheet of 17 years without an authorisation, with two procedures.
           "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, FLG_RAAS, "
           "DT_ADMISSAO_RAAS) VALUES (22, 9301, 8103, '2025-11-12', 17, 'F51', 'F1', 'S', '2025-11-01')",
           "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (22, 9301, 1, '0301080208')",
           "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (22, 9301, 2, '0301080178')",
       })
    b.Executa(sql);
}

TEST_F(Fechamento, TheRaasClosingBillsTheSheetsAndWritesTheirFile) {
  SemeiaRaas(*b_);
  ExecucaoFechamentoTest e;
  c_->Run([&] {
    e.pasta = web::Session::Current().CacheDir();
    // Unit 21 is passed as well, to show that a ticked unit without psychosocial sheets does not
    // stop the other.
    e.r = ExecutaFechamento(FechamentoRAAS(e.pasta, 1, Date::FromYMD(2025, 12, 1)), "11", "2025", {k22, k21}, {});
  });
  ASSERT_TRUE(e.r.Concluido) << e.r.Erro;
  // Unit 21 has no RAAS production and is not in the file.
  EXPECT_EQ(e.r.Cnes, "3456789");
  ASSERT_EQ(e.r.Arquivos.size(), 1u);
  EXPECT_EQ(e.r.Arquivos[0], e.pasta / "RAAS" / "AA202511_3456789_0170.RAS");
  // Both procedures share one RAAS number, 10009301. The missing authorisation is filled as unit
  // and sheet, "22-9301", the age 17 is saved as "017", race '3' as "04", and the mother's name
  // stands as the responsible for this patient of 17.
  EXPECT_EQ(b_->Linhas("SELECT ID_FATURA_RAAS, CD_UNIDADE, CD_PROCED, IDADE, QTD, CD_AUTORIZACAO, RESPONSAVEL, "
                       "CD_RACA, FLG_LOCAL FROM FATURA_RAAS_TU ORDER BY CD_PROCED"),
            (Lista{"10009301|22|0301080178|017|1|22-9301|RITA PEREIRA|04|C",
                   "10009301|22|0301080208|017|1|22-9301|RITA PEREIRA|04|C"}));
  const std::string texto = test::ReadFile(e.r.Arquivos[0]);
  // Header, one RAAS and its two procedures.
  EXPECT_EQ(std::count(texto.begin(), texto.end(), '\n'), 4);
  EXPECT_EQ(texto.substr(146, 4), "1531");

  // A failing unit leaves the rows and files as they were.
  b_->Executa("UPDATE CADUNI SET CD_MUNICIPIO = NULL WHERE CD_UNIDADE = 22");
  // The first run's file is removed so that the empty folder checked below can only speak for the
  // failing run.
  std::filesystem::remove(e.r.Arquivos[0]);
  c_->Run([&] {
    e.r = ExecutaFechamento(FechamentoRAAS(e.pasta, 1, Date::FromYMD(2025, 12, 1)), "11", "2025", {k22}, {});
  });
  EXPECT_FALSE(e.r.Concluido);
  EXPECT_NE(e.r.Erro.find("CNES 3456789: a unidade não tem o código IBGE"), std::string::npos) << e.r.Erro;
  // The two rows are those of the first run: replacing them was undone together with the failed
  // export.
  EXPECT_EQ(b_->Linhas("SELECT COUNT(*) FROM FATURA_RAAS_TU"), Lista{"2"});
  EXPECT_TRUE(Arquivos(e.pasta / "RAAS").empty());
}

// Unit 21's RAAS sheet 5020 of patient 4711 (17 years), its unit in municipality 3106200.
const std::vector<std::string> kRaas21 = {
    "UPDATE CADUNI SET CD_MUNICIPIO = '3106200' WHERE CD_UNIDADE IN (21, 23)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, FLG_RAAS, "
    "DT_ADMISSAO_RAAS) VALUES (21, 5020, 4711, '2025-11-14', 17, 'F51', 'F1', 'S', '2025-11-01')",
    "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (21, 5020, 1, '0301080208')"};

// Takes `a` by value and appends to that copy, so a shared list such as `kRaas21` can be extended
// for one case and stay as it is for the others.
std::vector<std::string> Com(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The lines of `texto` (CR LF), in Windows-1252 as the file holds them.
Lista LinhasDoArquivo(const std::string& texto) {
  Lista r;
  std::stringstream s(texto);
  // `getline` removes the LF and the cut removes the CR, so this expects each line to end in CR
  // LF. Offsets into the result match the file's positions as long as the text is still
  // Windows-1252.
  for (std::string l; std::getline(s, l);) r.push_back(l.substr(0, l.size() - 1));
  return r;
}


// Ordinary data closes; each act reaches one bulletin once; what does not fit is cut and told or
// refused naming its place; a run without the institution's row stops before the first unit.
TEST_F(Fechamento, OrdinaryDataClosesAndEachActIsBilledOnce) {
  const std::string aviso = "Unidade 21 (FA, ficha 5020, paciente 4711): o campo ";
  // `raas` chooses the run and `confere` judges it. The checks are functions because the cases end
  // so differently; they run while the case's database and session are still open, so they can
  // query or even close again.
  struct Caso {
    const char* nome;
    std::vector<std::string> preparo;
    bool raas;
    std::vector<UnidadeFechamento> unidades;
    std::function<void(const ExecucaoFechamentoTest&)> confere;
  };
  const Caso casos[] = {
      {"RAAS names over 30 characters",
       kRaas21,
       true,
       {k21},
       [&](const ExecucaoFechamentoTest& e) {
         ASSERT_TRUE(e.r.Concluido) << e.r.Erro;
         // Each column holds 30 characters, accents counting as one. The patient's name is cut
         // after the "D" of the next word. The mother's 30th character is the blank after
         // "CAVALCANTI", which does not show in the table but fills the field in the file.
         EXPECT_EQ(b_->Linhas("SELECT PACIENTE, MAE, RESPONSAVEL FROM FATURA_RAAS_TU"),
                   Lista{"JOSÉ DA CONCEIÇÃO CAVALCANTI D|MARIA DA CONCEIÇÃO CAVALCANTI|MARIA DA CONCEIÇÃO CAVALCANTI"});
         const Lista l = LinhasDoArquivo(Win1252ToUtf8(test::ReadFile(e.r.Arquivos.at(0))));
         ASSERT_EQ(l.size(), 3u);
         EXPECT_EQ(l[1].substr(0, 2), "15");
         // The split was made on UTF-8 text, so the line goes back to Windows-1252 before its
         // fields are cut by position.
         const std::string w = Utf8ToWin1252(l[1]);
         EXPECT_EQ(Win1252ToUtf8(w.substr(48, 30)), "JOSÉ DA CONCEIÇÃO CAVALCANTI D");
         EXPECT_EQ(Win1252ToUtf8(w.substr(88, 30)), "MARIA DA CONCEIÇÃO CAVALCANTI ");
         EXPECT_EQ(Win1252ToUtf8(w.substr(189, 30)), "MARIA DA CONCEIÇÃO CAVALCANTI ");
       }},
      {"RAAS contact data too long",
       Com(kRaas21, {"UPDATE CADSOCIAL SET CEP = '13870-0001', FONE = '(11)3456-789012', CELULAR = "
                     "'11 98765-432109' WHERE NMATRICULA = 4711"}),
       true,
       {k21},
       [&](const ExecucaoFechamentoTest& e) {
         ASSERT_TRUE(e.r.Concluido) << e.r.Erro;
         // The punctuation goes first and the cut comes after: "13870-0001" has nine digits and
         // keeps eight, the phone's twelve and the mobile's thirteen keep eleven each.
         EXPECT_EQ(b_->Linhas("SELECT CEP, FONE, CELULAR FROM FATURA_RAAS_TU"), Lista{"13870000|11345678901|11987654321"});
         EXPECT_EQ(test::ReadFile(e.r.Arquivos.at(0)),
                   test::ReadFile(test::SourceDir() / "tests/fixtures/outpatient/AA202511_2345678_0170.RAS"));
         // One warning for each of the three fields, although the values pass through both the
         // table and the file.
         EXPECT_EQ(Conta(e.log, "Unidade "), 3u);
         for (const std::string& l :
              {aviso + "CEP aceita 8 caracteres; \"138700001\" foi gravado como \"13870000\". Corrija o cadastro do paciente.",
               aviso + "FONE aceita 11 caracteres; \"113456789012\" foi gravado como \"11345678901\". Corrija o "
                       "cadastro do paciente.",
               aviso + "CELULAR aceita 11 caracteres; \"1198765432109\" foi gravado como \"11987654321\". Corrija o "
                       "cadastro do paciente."})
           EXPECT_NE(std::find(e.log.begin(), e.log.end(), l), e.log.end()) << l;
       }},
      {"RAAS age of 1000",
       Com(kRaas21, {"UPDATE FICHAATENDIMENTO SET IDADE = 1000 WHERE CD_UNIDADE = 21 AND NFICHA = 5020",
                     "INSERT INTO FATURA_RAAS_TU (ID_FATURA_RAAS, CD_UNIDADE, ANO, MES, CD_PROCED, QTD) VALUES "
                     "(10000001, 21, '2025', '11', '0301080178', 2)"}),
       true,
       {k21},
       [&](const ExecucaoFechamentoTest& e) {
         EXPECT_FALSE(e.r.Concluido);
         // The age is not contact data, so it is refused instead of cut: "100" would be a
         // believable but wrong age. The message names the unit, the sheet and the patient, so the
         // record can be found.
         EXPECT_EQ(e.r.Erro, "Não foi possível faturar a unidade 21 (FA, ficha 5020, paciente 4711): o campo IDADE "
                             "aceita 3 caracteres e recebeu \"1000\" (4).");
         EXPECT_EQ(e.log.back(), kFechamentoCancelado);
         // The row inserted by the preparation stands for an earlier closing and must survive the
         // failed run.
         EXPECT_EQ(b_->Linhas("SELECT CD_UNIDADE, CD_PROCED, QTD FROM FATURA_RAAS_TU"), Lista{"21|0301080178|2"});
         EXPECT_EQ(Arquivos(e.pasta / "RAAS"), Lista{});
       }},
      {"BPA phone too long",
       {"UPDATE CADSOCIAL SET FONE = '(11)98765-43210' WHERE NMATRICULA = 8102"},
       false,
       {k22},
       [&](const ExecucaoFechamentoTest& e) {
         ASSERT_TRUE(e.r.Concluido) << e.r.Erro;
         // The area code is split off first: "(11)98765-43210" gives 11 and the ten digits
         // 9876543210, of which the column keeps nine.
         EXPECT_EQ(b_->Linhas("SELECT PRD_DDTEL_PCNTE, PRD_TEL_PCNTE FROM FATURA_BPA_TU WHERE TIPO_BPA = 'I'"),
                   Lista{"11|987654321"});
         EXPECT_EQ(Conta(e.log, "Unidade "), 1u);
         EXPECT_NE(std::find(e.log.begin(), e.log.end(),
                             "Unidade 22 (FA, ficha 9202): o campo PRD_TEL_PCNTE aceita 9 caracteres; \"9876543210\" "
                             "foi gravado como \"987654321\". Corrija o cadastro do paciente."),
                   e.log.end());
         const Lista l = LinhasDoArquivo(test::ReadFile(e.r.Arquivos.at(0)));
         ASSERT_EQ(l.size(), 3u);
         // In the individual line, area code and number stand together in eleven positions.
         EXPECT_EQ(l[2].substr(277, 11), "11987654321");
       }},
      {"BPA of units 21 and 23, one CNES",
       {},
       false,
       {k21, k23},
       [&](const ExecucaoFechamentoTest& e) {
         ASSERT_TRUE(e.r.Concluido) << e.r.Erro;
         EXPECT_EQ(e.r.Cnes, "2345678");
         ASSERT_EQ(e.r.Arquivos.size(), 1u);
         EXPECT_EQ(e.r.Arquivos[0].filename(), "PA202511_2345678.BPA");
         // The two units' acts merge into one line because the file groups by CNES: three of unit
         // 21 and one of unit 23 make quantity 4.
         EXPECT_EQ(test::ReadFile(e.r.Arquivos[0]), CabecalhoFechamentoTest("000001000001", "1283") +
                                                        "022345678202511225125001010301010064000000004EXT\r\n");
       }},
      {"RAAS of units 21 and 23, one CNES",
       Com(kRaas21, {"INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, "
                     "FLG_RAAS, DT_ADMISSAO_RAAS) VALUES (23, 5021, 4711, '2025-11-20', 17, 'F51', 'F1', 'S', "
                     "'2025-11-01')",
                     "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (23, 5021, 1, "
                     "'0301080178')"}),
       true,
       {k21, k23},
       [&](const ExecucaoFechamentoTest& e) {
         ASSERT_TRUE(e.r.Concluido) << e.r.Erro;
         EXPECT_EQ(e.r.Cnes, "2345678");
         ASSERT_EQ(e.r.Arquivos.size(), 1u);
         EXPECT_EQ(e.r.Arquivos[0].filename(), "AA202511_2345678_0170.RAS");
         const Lista l = LinhasDoArquivo(test::ReadFile(e.r.Arquivos[0]));
         ASSERT_EQ(l.size(), 4u);
         // Same patient, same admission of 01/11 and same CNES, so the sheets of the two units
         // form one RAAS with two procedures.
         EXPECT_EQ(Conta(l, "15"), 1u);
         // Unit 21's act of 14/11 comes before unit 23's of 20/11; sorted by code they would stand
         // the other way round.
         EXPECT_EQ(l[2].substr(40, 10), "0301080208");
         EXPECT_EQ(l[3].substr(40, 10), "0301080178");
       }},
      {"'CC' and 'AA' with '01' on a RAAS sheet, 'CC' on an ordinary one",
       Com(kRaas21, {"INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (21, 5020, 2, '0301080232')",
                     "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (21, 5020, 3, '0301080240')",
                     "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (21, 9101, 4, '0301080232')"}),
       false,
       {k21},
       [&](const ExecucaoFechamentoTest& e) {
         ASSERT_TRUE(e.r.Concluido) << e.r.Erro;
         // Of the two lines with 0301080232 the one on the ordinary sheet 9101 is billed here.
         // Sheet 5020 is psychosocial, so all its lines are left to the RAAS, including
         // 0301080240, which also has register '01'.
         EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010064|3", "21|0301080232|1"}));
         // The RAAS of the same data bills the psychosocial sheet's three lines.
         const ExecucaoFechamentoTest raas = FechaRaas({k21});
         ASSERT_TRUE(raas.r.Concluido) << raas.r.Erro;
         const Lista l = LinhasDoArquivo(test::ReadFile(raas.r.Arquivos.at(0)));
         EXPECT_EQ(Conta(l, "16"), 3u);
         Lista codigos;
         for (const std::string& x : l)
           if (x.rfind("16", 0) == 0) codigos.push_back(x.substr(40, 10));
         // Sorted because this case is about which codes arrive and not about their order.
         std::sort(codigos.begin(), codigos.end());
         EXPECT_EQ(codigos, (Lista{"0301080208", "0301080232", "0301080240"}));
       }},
      {"a RAAS sheet whose only line is of register 'CC'",
       {kRaas21[0], kRaas21[1],
        "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (21, 5020, 1, '0301080232')"},
       true,
       {k21},
       [&](const ExecucaoFechamentoTest& e) {
         ASSERT_TRUE(e.r.Concluido) << e.r.Erro;
         // A 'CC' line on a psychosocial sheet is enough for the unit to count as having
         // production, even with no 'AA' line beside it.
         EXPECT_EQ(Conta(e.log, "Não existe produção"), 0u);
         EXPECT_EQ(b_->Linhas("SELECT CD_UNIDADE, CD_PROCED, QTD FROM FATURA_RAAS_TU"), Lista{"21|0301080232|1"});
         const Lista l = LinhasDoArquivo(test::ReadFile(e.r.Arquivos.at(0)));
         ASSERT_EQ(Conta(l, "16"), 1u);
         EXPECT_EQ(l.back().substr(40, 10), "0301080232");
       }},
      {"BPA without the institution's row",
       {"DELETE FROM DADOSMUNICIPIOS"},
       false,
       {k21, k22},
       [&](const ExecucaoFechamentoTest& e) {
         EXPECT_FALSE(e.r.Concluido);
         EXPECT_EQ(e.r.Erro, kSemDadosMunicipio);
         EXPECT_EQ(e.log.back(), kFechamentoCancelado);
         // The run stops before the first unit is billed, so the log has no line for unit 21 and
         // its earlier row is untouched.
         EXPECT_EQ(std::find(e.log.begin(), e.log.end(), "Faturando a unidade: 21 - UNIDADE VINTE E UM"), e.log.end());
         EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010072|9"}));
         EXPECT_EQ(Arquivos(e.pasta), Lista{});
       }},
      {"RAAS without the institution's row",
       Com(kRaas21, {"DELETE FROM DADOSMUNICIPIOS"}),
       true,
       {k21},
       [&](const ExecucaoFechamentoTest& e) {
         EXPECT_FALSE(e.r.Concluido);
         EXPECT_EQ(e.r.Erro, kSemDadosMunicipio);
         EXPECT_EQ(e.log.back(), kFechamentoCancelado);
         EXPECT_EQ(b_->Linhas("SELECT COUNT(*) FROM FATURA_RAAS_TU"), Lista{"0"});
         EXPECT_EQ(Arquivos(e.pasta / "RAAS"), Lista{});
       }},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    c_.reset();
    b_.reset();
    SetUp();
    for (const std::string& sql : c.preparo) b_->Executa(sql);
    // Each case starts from a newly seeded database, so the order of the table does not matter.
    c.confere(c.raas ? FechaRaas(c.unidades) : Fecha(c.unidades));
  }
}

// A failed RAAS run leaves its folder as it was: older files keep their bytes.
TEST_F(Fechamento, AFailedRaasRunKeepsEveryRowAndLeavesNoFile) {
  struct Caso {
    const char* nome;
    std::vector<const char*> preparo;
    Ocupado ocupado;
    const char* erro;
  };
  const Caso casos[] = {
      {"commit refused", CommitRecusado("FATURA_RAAS_TU"), Ocupado::Nada, "commit recusado"},
      {"note failing after the body's rename", {}, Ocupado::Nota, "Erro na exportação:"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    c_.reset();
    b_.reset();
    SetUp();
    // Units 22 and 21 both need production here: two CNES give the name "AA202511X.RAS", the one
    // the older files take below.
    SemeiaRaas(*b_);
    for (const std::string& sql : kRaas21) b_->Executa(sql);
    for (const char* sql : c.preparo) b_->Executa(sql);
    c_ = b_->Abre("1");
    c_->Run([] { dm().AbreUnidadeAtual(21); });
    std::filesystem::path pasta;
    c_->Run([&] { pasta = web::Session::Current().CacheDir() / "RAAS"; });
    // The older files are written before the run, so the test has to create the folder itself.
    std::filesystem::create_directories(pasta);
    test::WriteFile(pasta / "AA202511X.RAS", "corpo anterior");
    if (c.ocupado == Ocupado::Nota) {
      std::filesystem::create_directories(pasta / "AA202511X_CONTEUDO.TXT");
      test::WriteFile(pasta / "AA202511X_CONTEUDO.TXT" / "ocupado", "x");
    } else {
      test::WriteFile(pasta / "AA202511X_CONTEUDO.TXT", "anterior");
    }
    const Lista antes = Arquivos(pasta);
    ExecucaoFechamentoTest e = FechaRaas({k21, k22});
    EXPECT_FALSE(e.r.Concluido);
    EXPECT_NE(e.r.Erro.find(c.erro), std::string::npos) << e.r.Erro;
    EXPECT_EQ(e.log.back(), kFechamentoCancelado);
    EXPECT_EQ(b_->Linhas("SELECT COUNT(*) FROM FATURA_RAAS_TU"), Lista{"0"});
    // With the note's place taken, the body has already been put in place when the run fails. The
    // earlier body must then come back and no temporary file may remain.
    EXPECT_EQ(Arquivos(pasta), antes);
    EXPECT_EQ(test::ReadFile(pasta / "AA202511X.RAS"), "corpo anterior");
    if (c.ocupado != Ocupado::Nota) {
      EXPECT_EQ(test::ReadFile(pasta / "AA202511X_CONTEUDO.TXT"), "anterior");
    }
  }
}

// --- Every SUS act in exactly one bulletin: sheets generated from fixed seeds, closed by both runs ---

// The codes the generator launches and their registers: 'AA', 'CC' without rules, 'AA' with '01', '01', '02'.
const char* const kAaPropriedade = "0301080208";
const char* const kCcPropriedade = "0301080232";
const char* const kAa01Propriedade = "0301080240";
const char* const k01Propriedade = "0301010064";
const char* const k02Propriedade = "0202010503";

// One launched act: where it was launched and what the plain rule says it reaches ("C", "I", "R" or none).
struct AtoPropriedade {
  std::string fonte;  // FA, SADT, PROD (free entry), FA* (entry on a sheet), VISA
  int unidade = 0, numero = 0, linha = 0;
  std::string codigo;
  int qtd = 1;
  // Empty when the act belongs to no bulletin. Such an act is left out of the expected sums, so
  // billing it shows up as a surplus.
  std::string destino;
  std::string Nome() const {
    return "unidade " + std::to_string(unidade) + ", " + fonte + " " + std::to_string(numero) + ", linha " +
           std::to_string(linha) + " (" + codigo + " x" + std::to_string(qtd) + ")";
  }
};

// The plain rule: an insured act reaches none; a psychosocial sheet's 'AA' or 'CC' line the RAAS; an 'AA'
// line elsewhere none (it waits for its psychosocial data, FLG_RAAS 'N'); 'CC' without rules and '01' the
// BPA-C; '02' the BPA-I. Surveillance takes '01' and 'CC' to the BPA-C.
std::string DestinoPropriedade(const std::string& fonte, bool segurado, bool raas, const std::string& codigo) {
  // The order of the tests matters: the insurer rules out everything, then the psychosocial sheet
  // claims its codes, then 'AA' alone is dropped. So 0301080240 gives "R" on a psychosocial sheet
  // and "C" elsewhere, while 0301010064 gives "C" even on a psychosocial one. The source "FA*"
  // does not count as "FA", so an entry on a sheet does not go to the RAAS.
  if (segurado) return "";
  const bool psicossocial = codigo == kAaPropriedade || codigo == kCcPropriedade || codigo == kAa01Propriedade;
  if (fonte == "FA" && raas && psicossocial) return "R";
  if (codigo == kAaPropriedade) return "";
  return codigo == k02Propriedade ? "I" : "C";
}

// `sql` creates the data and `atos` says what should come of it; both are filled in the same step
// of the generator. The statements must run in order, since the lines refer to sheets inserted
// before them.
struct GeradoPropriedade {
  std::vector<std::string> sql;
  std::vector<AtoPropriedade> atos;
};

// Sheets of every kind over units 21 and 23 (one CNES) and 22: attendance sheets of the SUS, of an
// insurer of the SUS kind, without insurer and of a private insurer, psychosocial or not; SADT orders;
// free production entries and entries on a sheet; surveillance.
GeradoPropriedade GeraPropriedade(unsigned semente) {
  std::mt19937 g(semente);
  // Draws from 0 to n - 1. The engine's sequence is fixed by the C++ standard and a plain
  // remainder is used instead of a distribution, whose results differ between libraries, so a seed
  // gives the same data everywhere. Adding or moving a draw changes all the data after it, for
  // every seed.
  auto sorteia = [&g](int n) { return static_cast<int>(g() % static_cast<unsigned>(n)); };
  const int unidades[] = {21, 22, 23};
  // Insurer: none, the SUS's (TIPO_CIH '0'), one with TIPO_CIH null (also SUS), a private one ('1').
  const char* const convenios[] = {"NULL", "901", "903", "902"};
  const char* const codigos_ficha[] = {kAaPropriedade, kCcPropriedade, kAa01Propriedade, k01Propriedade,
                                       k02Propriedade};
  const char* const codigos_outros[] = {k01Propriedade, k02Propriedade, kCcPropriedade, kAaPropriedade};
  GeradoPropriedade r;
  struct FichaGerada {
    int unidade, numero;
    bool segurado;
  };
  std::vector<FichaGerada> fichas;
  // These counters run on across sheets, so no line code repeats within a seed.
  int procedficha = 0, procedsadt = 0;
  const int total = 8 + sorteia(8);
  for (int k = 0; k < total; ++k) {
    const int unidade = unidades[sorteia(3)];
    // Days 10 to 27, all inside the competence of November.
    const std::string u = std::to_string(unidade), dia = "'2025-11-" + std::to_string(10 + sorteia(18)) + "'";
    // Out of ten values, 0 to 3 make an attendance sheet, 4 and 5 a SADT order, 6 to 8 a
    // production entry and 9 a surveillance act.
    const int tipo = sorteia(10);
    if (tipo < 4) {  // attendance sheet
      // Each kind has its own range of numbers, and `k` makes them unique within it, so a
      // failure's text points to one record.
      const int numero = 5100 + k;
      const int c = sorteia(4);
      // Index 3 of `convenios` is the private insurer. The null one and the one without a type
      // count as SUS.
      const bool raas = sorteia(2) == 0, segurado = c == 3;
      const std::string n = std::to_string(numero);
      r.sql.push_back("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, "
                      "CD_CONVENIO, FLG_RAAS, DT_ADMISSAO_RAAS) VALUES (" + u + ", " + n + ", 4711, " + dia +
                      ", 17, 'F51', 'F1', " + convenios[c] + ", '" + (raas ? "S" : "N") + "', '2025-11-01')");
      // Kept so that a later production entry can be tied to this sheet and take over its insurer.
      fichas.push_back({unidade, numero, segurado});
      const int linhas = 1 + sorteia(3);
      for (int l = 1; l <= linhas; ++l) {
        const std::string codigo = codigos_ficha[sorteia(5)];
        ++procedficha;
        r.sql.push_back("INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (" + u + ", " + n +
                        ", " + std::to_string(procedficha) + ", '" + codigo + "')");
        r.atos.push_back({"FA", unidade, numero, l, codigo, 1, DestinoPropriedade("FA", segurado, raas, codigo)});
      }
    } else if (tipo < 6) {  // SADT order
      const int numero = 6100 + k, c = sorteia(4);
      const std::string n = std::to_string(numero);
      r.sql.push_back("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, IDADE, CD_ESPEC, CD_MEDICO, CD_CONVENIO) "
                      "VALUES (" + u + ", " + n + ", 8101, " + dia + ", 30, 'F51', 'F1', " + convenios[c] + ")");
      const int linhas = 1 + sorteia(3);
      for (int l = 1; l <= linhas; ++l) {
        const std::string codigo = codigos_outros[sorteia(4)];
        const int qtd = 1 + sorteia(3);
        ++procedsadt;
        r.sql.push_back("INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, QTD) VALUES (" +
                        std::to_string(procedsadt) + ", " + u + ", " + n + ", '" + codigo + "', " + std::to_string(qtd) + ")");
        r.atos.push_back({"SADT", unidade, numero, l, codigo, qtd, DestinoPropriedade("SADT", c == 3, false, codigo)});
      }
    } else if (tipo < 9) {  // production entry: free, or on a sheet of its unit (its insurer is the sheet's)
      // Value 8 ties the entry to the last sheet generated for the same unit. If there is none
      // yet, the pointer stays null and the entry becomes a free one.
      const FichaGerada* ficha = nullptr;
      if (tipo == 8)
        for (const FichaGerada& f : fichas)
          if (f.unidade == unidade) ficha = &f;
      const int numero = 7100 + k, qtd = 1 + sorteia(3);
      const std::string codigo = codigos_outros[sorteia(4)];
      r.sql.push_back("INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, NFICHA, DATA, IDADE, CD_ESPEC, CD_MEDICO, NMATRICULA, "
                      "CD_PROCED, QTD) VALUES (" + u + ", " + std::to_string(numero) + ", " +
                      (ficha ? std::to_string(ficha->numero) : std::string("NULL")) + ", " + dia +
                      ", 30, 'F51', 'F1', 8101, '" + codigo + "', " + std::to_string(qtd) + ")");
      const std::string fonte = ficha ? "FA*" : "PROD";
      r.atos.push_back({fonte, unidade, numero, 1, codigo, qtd,
                        DestinoPropriedade(fonte, ficha && ficha->segurado, false, codigo)});
    } else {  // surveillance: its table maps 31 to the '01' code and 32 to the 'CC' one
      // The surveillance table takes its own numbers, so the SQL gets 31 or 32 while the act
      // records the procedure code they are mapped to.
      const bool cc = sorteia(2) == 0;
      const int numero = 8100 + k, qtd = 1 + sorteia(3);
      r.sql.push_back("INSERT INTO VS_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_PROCEDIMENTO, QTD) VALUES (" + u + ", " +
                      std::to_string(numero) + ", " + dia + ", " + (cc ? "32" : "31") + ", " + std::to_string(qtd) + ")");
      const std::string codigo = cc ? kCcPropriedade : k01Propriedade;
      r.atos.push_back({"VISA", unidade, numero, 1, codigo, qtd, DestinoPropriedade("VISA", false, false, codigo)});
    }
  }
  return r;
}

// Quantities by "bulletin|place|code", the place a unit (result tables) or a CNES (files).
using SomasPropriedade = std::map<std::string, int>;

// Units 21 and 23 give the same CNES, so their acts add up to one sum in the files and two in the
// tables.
std::string CnesPropriedade(int unidade) { return unidade == 22 ? "3456789" : "2345678"; }

// The bulletin lines of the BPA file ("02" consolidated, "03" individual) and of the RAAS file ("16").
void SomaArquivoPropriedade(const std::string& texto, SomasPropriedade& s) {
  for (const std::string& l : LinhasDoArquivo(texto)) {
    // Each kind of line has its own offsets. A line "022345678…0301010064000000003EXT" adds 3 to
    // "C|2345678|0301010064": the CNES from 2, the code from 26 and, past the three digits of the
    // age, the quantity from 39. Sums are added up because a code may take several lines. Headers
    // and "15" lines fit none of the three kinds.
    if (l.rfind("02", 0) == 0) s["C|" + l.substr(2, 7) + "|" + l.substr(26, 10)] += std::stoi(l.substr(39, 6));
    if (l.rfind("03", 0) == 0) s["I|" + l.substr(2, 7) + "|" + l.substr(49, 10)] += std::stoi(l.substr(88, 6));
    if (l.rfind("16", 0) == 0) s["R|" + l.substr(10, 7) + "|" + l.substr(40, 10)] += std::stoi(l.substr(85, 6));
  }
}

// Closes generated data with both runs and compares what was billed with the plain rule, once in
// the result tables by unit and once in the files by CNES. A lost act, a doubled one and one sent
// to the wrong bulletin all show as a difference of sums.
TEST_F(Fechamento, EverySusActReachesExactlyOneBulletin) {
  // Seeds that failed once stay in the table.
  const unsigned sementes[] = {1, 7, 19, 42, 77, 2025};
  for (unsigned semente : sementes) {
    SCOPED_TRACE("seed " + std::to_string(semente));
    c_.reset();
    b_.reset();
    SetUp();
    // The script's own sheets and its earlier closing are removed, because their quantities would
    // count as billed acts that nobody generated.
    for (const char* sql : {
             "DELETE FROM PROCEDFICHA", "DELETE FROM FICHAATENDIMENTO", "DELETE FROM FATURA_BPA_TU",
             "UPDATE CADUNI SET CD_MUNICIPIO = '3106200'",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (901, 'SUS', '0')",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (902, 'PARTICULAR', '1')",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (903, 'SEM TIPO', NULL)",
             "INSERT INTO VS_TBPROC (PR_CODIGO, PR_DESCRI, CD_PROCED, CD_ESPEC) VALUES (31, 'INSPECAO', '0301010064', 'F51')",
             "INSERT INTO VS_TBPROC (PR_CODIGO, PR_DESCRI, CD_PROCED, CD_ESPEC) VALUES (32, 'ACOLHIMENTO', '0301080232', "
             "'F51')",
         })
      b_->Executa(sql);
    const GeradoPropriedade gerado = GeraPropriedade(semente);
    for (const std::string& sql : gerado.sql) b_->Executa(sql);
    c_ = b_->Abre("1");
    c_->Run([] { dm().AbreUnidadeAtual(21); });

    const std::vector<UnidadeFechamento> unidades = {k21, k22, k23};
    // One database for both runs, so an act claimed by the BPA and by the RAAS would appear in
    // both sums.
    const ExecucaoFechamentoTest bpa = Fecha(unidades), raas = FechaRaas(unidades);
    SomasPropriedade esperado_tabela, esperado_arquivo, tabela, arquivo;
    std::map<std::string, std::vector<const AtoPropriedade*>> de_onde;
    for (const AtoPropriedade& a : gerado.atos) {
      // An act that should reach nothing gets no key. If it is billed after all, its key exists on
      // the read side alone and counts against 0.
      if (a.destino.empty()) continue;
      const std::string t = a.destino + "|" + std::to_string(a.unidade) + "|" + a.codigo,
                        f = a.destino + "|" + CnesPropriedade(a.unidade) + "|" + a.codigo;
      esperado_tabela[t] += a.qtd;
      esperado_arquivo[f] += a.qtd;
      // The pointers stay valid because `gerado` is constant and lives to the end of the seed's
      // turn. Table keys hold the unit and file keys the CNES, so one map serves both.
      de_onde[t].push_back(&a);
      de_onde[f].push_back(&a);
    }
    for (const std::string& l : b_->Linhas("SELECT TIPO_BPA, CD_UNIDADE, CD_PROCED, SUM(QTD) FROM FATURA_BPA_TU "
                                           "WHERE ANO = '2025' AND MES = '11' GROUP BY 1, 2, 3"))
      tabela[l.substr(0, l.rfind('|'))] += std::stoi(l.substr(l.rfind('|') + 1));
    for (const std::string& l : b_->Linhas("SELECT 'R', CD_UNIDADE, CD_PROCED, SUM(QTD) FROM FATURA_RAAS_TU "
                                           "WHERE ANO = '2025' AND MES = '11' GROUP BY 1, 2, 3"))
      tabela[l.substr(0, l.rfind('|'))] += std::stoi(l.substr(l.rfind('|') + 1));
    for (const ExecucaoFechamentoTest* e : {&bpa, &raas}) {
      // A run without production is right only when nothing was to reach its bulletins.
      if (e->r.SemProducao) continue;
      ASSERT_TRUE(e->r.Concluido) << e->r.Erro;
      SomaArquivoPropriedade(test::ReadFile(e->r.Arquivos.at(0)), arquivo);
    }
    // A missing or doubled act, named by unit, sheet and line.
    auto confere = [&](const SomasPropriedade& esperado, const SomasPropriedade& lido, const char* onde) {
      // The keys of both sides are joined. Walking through the expected ones alone would miss acts
      // billed where none was due.
      std::set<std::string> chaves;
      for (const auto& [k, v] : esperado) chaves.insert(k);
      for (const auto& [k, v] : lido) chaves.insert(k);
      for (const std::string& k : chaves) {
        const int e = esperado.count(k) ? esperado.at(k) : 0, l = lido.count(k) ? lido.at(k) : 0;
        if (e == l) continue;
        std::string atos;
        // A key that no generated act maps to gets an empty list here, and the failure is then
        // reported without names.
        for (const AtoPropriedade* a : de_onde[k]) atos += "\n  " + a->Nome();
        ADD_FAILURE() << onde << " " << k << ": " << l << " where the acts launched make " << e << atos;
      }
    };
    confere(esperado_tabela, tabela, "result tables");
    confere(esperado_arquivo, arquivo, "files");
  }
}

// A main form with a single button: the closing form is modal and has to be opened by an action
// within a session.
class TfrmAbreFechamento : public web::Form {
 public:
  TfrmAbreFechamento() : Form("frmAbreFechamento") {
    SetCaption("Fechamento");
    Add<web::Button>("btnAbreFechamento", "Abrir")->OnClick = [] { frmExportacao_BPAMAG().ShowModal(); };
  }
};

// Drives the closing through its form, as a browser would. The run, the database and the expected
// rows are those of Fechamento; what is added is the page: messages, the log box, the button's
// state and the file offered.
class FormFechamento : public Fechamento {
 protected:
  void SetUp() override {
    Fechamento::SetUp();
    // Replaces the base class's session by one that shows the opening form. The working unit is
    // set again because it belongs to the session.
    c_ = b_->Abre("1", [] { return std::make_unique<TfrmAbreFechamento>(); });
    c_->Run([] { dm().AbreUnidadeAtual(21); });
    test::Clica(*c_, "btnAbreFechamento");
  }
  void Competencia(const std::string& texto) {
    c_->Change("edCompetencia", texto);
    // The competence is checked when the field is left, so the change alone is not enough.
    // WaitIdle lets that finish before a test reads the button or the message.
    c_->Send(c_->Id("edCompetencia"), "exit");
    c_->WaitIdle();
  }
  // The name of the file offered by a click on `botao` ("" when none).
  std::string Gera() {
    // The session keeps all its operations, so those from before the click are skipped and an
    // earlier download is not taken for this one.
    const size_t antes = c_->Ops().size();
    test::Clica(*c_, "btnGerar");
    std::vector<nlohmann::json> ops = c_->Ops();
    for (size_t k = antes; k < ops.size(); ++k)
      if (ops[k]["op"] == "download") return ops[k]["name"];
    return "";
  }
  // A button whose property was not sent at all counts as enabled.
  bool GerarHabilitado() { return c_->Prop("btnGerar", "disabled") != true; }
};

TEST_F(FormFechamento, ACompetenceNotInTheTableKeepsTheRunDisabled) {
  for (const char* texto : {"1/2025", "12/2031"}) {
    Competencia(texto);
    EXPECT_FALSE(GerarHabilitado()) << texto;
    // The box shows its text as HTML.
    EXPECT_EQ(test::UltimaMensagemDaSessao(*c_),
              "Competência não encontrada. Verifique no menu Ambulatorial-SUS&gt;Competências!")
        << texto;
  }
  // The same form accepts a valid competence after two refusals, so a refusal does not leave the
  // button disabled for good.
  Competencia("11/2025");
  EXPECT_TRUE(GerarHabilitado());
}

TEST_F(FormFechamento, OnlyTheWorkingUnitIsClosedAndItsFileOffered) {
  Competencia("11/2025");
  // Leaves the working unit, 21, as the one to close; this is why the file name carries a single
  // CNES and the log has no line for unit 22.
  test::Clica(*c_, "btnAtual");
  EXPECT_EQ(Gera(), "PA202511_2345678.BPA") << test::UltimaMensagemDaSessao(*c_);
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c_), "Fechamento e Exportação concluídos com sucesso!");
  // Unit 21 alone: one line on one sheet with quantity 3. Unit 23 shares its CNES but was not
  // ticked, so its act is not added.
  EXPECT_EQ(test::ReadFile(c_->session().CacheDir() / "PA202511_2345678.BPA"),
            CabecalhoFechamentoTest("000001000001", "1282") + "022345678202511225125001010301010064000000003EXT\r\n");
  EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010064|3"}));
  const std::string log = c_->Text("mmLog");
  EXPECT_NE(log.find("Faturando a unidade: 21 - UNIDADE VINTE E UM"), std::string::npos) << log;
  EXPECT_EQ(log.find("VINTE E DOIS"), std::string::npos) << log;
  EXPECT_NE(log.find("Exportação concluída com sucesso! Verifique os arquivos gerados!"), std::string::npos);
}

// The empty selection is caught before any billing, so the row of the earlier closing is still
// there.
TEST_F(FormFechamento, NoUnitTickedChangesNothing) {
  Competencia("11/2025");
  test::Clica(*c_, "btnDesmarcar");
  EXPECT_EQ(Gera(), "");
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c_), "Selecione ao menos uma unidade para prosseguir!");
  EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010072|9"}));
}

TEST_F(FormFechamento, AFailedRunShowsItsCauseAndNoSuccessText) {
  b_->Executa("INSERT INTO CADPROCED (CD_PROCED, NOME, VALIDA_IDADE) VALUES ('03010100641', 'LONGO', 'N')");
  b_->Executa("INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('03010100641', '01')");
  // The code of 11 digits belongs to unit 22. No tick button is pressed, so the failure also shows
  // that the form opens with that unit ticked.
  b_->Executa("INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (22, 9201, 2, '03010100641')");
  Competencia("11/2025");
  EXPECT_EQ(Gera(), "");
  const Lista m = test::MensagensDaSessao(*c_);
  // All messages of the session are searched, since a success text shown before the error would
  // not be the last one.
  EXPECT_EQ(std::find(m.begin(), m.end(), "Fechamento e Exportação concluídos com sucesso!"), m.end());
  EXPECT_NE(test::UltimaMensagemDaSessao(*c_).find("CD_PROCED deve ter 10 dígitos (03010100641)"), std::string::npos);
  EXPECT_NE(c_->Text("mmLog").find(kFechamentoCancelado), std::string::npos);
  EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010072|9"}));
}

TEST_F(FormFechamento, NothingToCloseOffersNoFileAndNoSuccess) {
  b_->Executa("DELETE FROM PROCEDFICHA WHERE CD_UNIDADE = 21");
  Competencia("11/2025");
  test::Clica(*c_, "btnAtual");
  EXPECT_EQ(Gera(), "");
  const Lista m = test::MensagensDaSessao(*c_);
  EXPECT_EQ(std::find(m.begin(), m.end(), "Fechamento e Exportação concluídos com sucesso!"), m.end());
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c_), "Não existe produção na competência especificada!");
  // The cause must also stand in the status line, which stays on the page after the message box is
  // closed.
  EXPECT_EQ(c_->Text("lblStatus"), "Não existe produção na competência especificada!");
  EXPECT_EQ(c_->Text("mmLog").find("Exportação concluída com sucesso!"), std::string::npos);
  EXPECT_EQ(b_->Linhas(kLinhas), (Lista{"21|0301010072|9"}));
}

// The page is pushed right after each "Faturando a unidade" line: the browser sees unit 22 starting
// while the bar stands at 1.
TEST_F(FormFechamento, ThePageShowsEachUnitAsItsBillingStarts) {
  b_->Executa("UPDATE CADUNI SET CNES = 5 WHERE CD_UNIDADE = 23");
  Competencia("11/2025");
  test::Clica(*c_, "btnMarcar");
  const std::string memo = c_->Id("mmLog"), barra = c_->Id("pbProgresso");
  // Frames sent before the click are left out, so the log and the bar are followed from the start
  // of the run.
  const size_t antes = c_->Frames().size();
  EXPECT_EQ(Gera(), "PA202511X.BPA") << test::UltimaMensagemDaSessao(*c_);
  std::string log;
  // -1 means that the bar has not been sent yet, so it cannot be taken for position 1.
  int posicao = -1;
  bool visto = false;
  const std::vector<nlohmann::json> frames = c_->Frames();
  for (size_t k = antes; k < frames.size(); ++k) {
    // Replays what the browser receives. Each "set" changes the last known log or bar position,
    // and both are judged at the end of the frame, since a frame carries changes that appear
    // together.
    if (frames[k]["t"] != "upd") continue;
    for (const auto& op : frames[k]["ops"]) {
      if (op["op"] != "set") continue;
      if (op["id"] == memo) log = op["p"].value("text", op["p"].value("value", std::string()));
      if (op["id"] == barra && op["p"].contains("pos")) posicao = op["p"]["pos"];
    }
    const std::string fim = "Faturando a unidade: 22 - UNIDADE VINTE E DOIS";
    // The log must end with unit 22's line while the bar is at 1, that is, with one unit done and
    // the second just started. If the page were sent only at the end of the run, later lines would
    // already follow that text.
    if (posicao == 1 && log.size() >= fim.size() && log.compare(log.size() - fim.size(), fim.size(), fim) == 0)
      visto = true;
  }
  EXPECT_TRUE(visto) << log;
}

// The same one-button opener for the RAAS closing form.
class TfrmAbreFechamentoRaas : public web::Form {
 public:
  TfrmAbreFechamentoRaas() : Form("frmAbreFechamentoRaas") {
    SetCaption("Fechamento RAAS");
    Add<web::Button>("btnAbreRaas", "Abrir")->OnClick = [] { frmExportacao_RAAS().ShowModal(); };
  }
};

TEST_F(Fechamento, TheRaasFormChecksTheCompetenceAndOffersTheChosenVersion) {
  SemeiaRaas(*b_);
  c_ = b_->Abre("1", [] { return std::make_unique<TfrmAbreFechamentoRaas>(); });
  // The working unit is 22, the one with the RAAS sheet, so the later click on `btnAtual` ticks
  // that unit.
  c_->Run([] { dm().AbreUnidadeAtual(22); });
  test::Clica(*c_, "btnAbreRaas");
  // Unlike the BPA form, this one leaves the button enabled without a competence and refuses on
  // the click.
  EXPECT_NE(c_->Prop("btnGerar", "disabled"), true);
  test::Clica(*c_, "btnGerar");
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c_), "Informe uma competência válida!");

  c_->Change("edCompetencia", "11/2025");
  c_->Send(c_->Id("edCompetencia"), "exit");
  c_->WaitIdle();
  test::Clica(*c_, "btnAtual");
  const size_t antes = c_->Ops().size();
  // The version chosen in the box travels with the click. "Antiga (01.70)" must lead to the name
  // ending in 0170, so the choice is seen to reach the export.
  test::Clica(*c_, "btnGerar", {{"cbVersao", "Antiga (01.70)"}});
  std::string baixado;
  std::vector<nlohmann::json> ops = c_->Ops();
  for (size_t k = antes; k < ops.size(); ++k)
    if (ops[k]["op"] == "download") baixado = ops[k]["name"];
  EXPECT_EQ(baixado, "AA202511_3456789_0170.RAS") << test::UltimaMensagemDaSessao(*c_);
  EXPECT_EQ(test::UltimaMensagemDaSessao(*c_), "Fechamento e Exportação concluídos com sucesso!");
  // One saved row for each of the two procedures on sheet 9301.
  EXPECT_EQ(b_->Linhas("SELECT COUNT(*) FROM FATURA_RAAS_TU WHERE CD_UNIDADE = 22"), Lista{"2"});
}

}  // namespace
}  // namespace orv
