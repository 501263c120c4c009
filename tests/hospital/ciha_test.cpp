// The CIHA files: the record tables, the totals, the month's files of both layouts and the consolidated
// file of one unit byte for byte against files made by hand, which files are offered, and the refusals
// that leave the month's files as they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "hospital/f_cih_consolidado.h"
#include "hospital/f_cih_exporta.h"
#include "hospital/u_registro_hospital.h"
#include "hospital/u_registros_ciha.h"
#include "shell/u_sessao.h"
#include "tests/hospital/dados_ciha.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::kMesCiha;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

// ConfereLayoutSaida answers with a text, and the empty one means it found nothing to tell.
// Comparing the text itself, rather than a yes or no, puts the complaint into the failure message.
TEST(RegistrosCiha, EveryTableRunsFromOneToItsLength) {
  EXPECT_EQ(ConfereLayoutSaida(ciha::RegistroI()), "");
  EXPECT_EQ(ConfereLayoutSaida(ciha::RegistroC()), "");
  EXPECT_EQ(ConfereLayoutSaida(ciha::RegistroPaciente()), "");
  EXPECT_EQ(ConfereLayoutSaida(ciha::RegistroIndividualizado()), "");
  EXPECT_EQ(ConfereLayoutSaida(ciha::RegistroConsolidado()), "");
  // The lengths are also pinned as plain numbers, because a table can agree with its own Tamanho
  // and still be too long or too short for the files. A field added or widened has to be matched
  // here and in the files made by hand.
  EXPECT_EQ(ciha::RegistroI().Tamanho, 609);
  EXPECT_EQ(ciha::RegistroC().Tamanho, 38);
  EXPECT_EQ(ciha::RegistroPaciente().Tamanho, 159);
  EXPECT_EQ(ciha::RegistroIndividualizado().Tamanho, 248);
  EXPECT_EQ(ciha::RegistroConsolidado().Tamanho, 30);
}

// The same five rows go into two accumulators that differ only in the constructor's flag. With the
// unit in the key they stay five totals; without it the first and third rows meet and give 1 + 3 =
// 4, which leaves four.
TEST(RegistrosCiha, TotalsKeepTheOrderFirstMetAndSplitByUnitOnlyWhenAsked) {
  struct Linha {
    const char* cnes;
    const char* proced;
    const char* tipo;
    const char* ans;
    int64_t qtd;
  };
  // The rows differ in one thing at a time: the third from the first in the unit, the fourth from
  // the third in the empty registration, the fifth from the first in the kind "01". The quantities
  // are all different, so a wrong merge shows in the sum.
  const Linha linhas[] = {{"12345", "0202020380", "1", "12345", 1}, {"2000001", "0202010473", "1", "12345", 2},
                          {"2000001", "0202020380", "1", "12345", 3}, {"2000001", "0202020380", "1", "", 4},
                          {"12345", "0202020380", "01", "12345", 5}};
  // The flag tells whether the CNES takes part in the key; the totals come back in the order in
  // which their keys first appeared.
  ciha::TTotais por_unidade(true), sem_unidade(false);
  for (const Linha& l : linhas) {
    por_unidade.Acumula(l.cnes, "202510", l.qtd, l.ans, l.tipo, l.proced);
    sem_unidade.Acumula(l.cnes, "202510", l.qtd, l.ans, l.tipo, l.proced);
  }
  // Each total becomes one line of text, so that content and order are compared at once. An empty
  // registration leaves two spaces in a row, as in "0202020380 1  4".
  auto resumo = [](const ciha::TTotais& t) {
    std::vector<std::string> r;
    for (const ciha::Total& x : t.Linhas())
      r.push_back(x.CNES + " " + x.CD_PROCED + " " + x.TIPO_CIH + " " + x.REGISTRO_ANS + " " +
                  std::to_string(x.QUANTIDADE));
    return r;
  };
  // An empty registration and a kind written "01" are values of their own.
  EXPECT_EQ(resumo(por_unidade),
            (std::vector<std::string>{"12345 0202020380 1 12345 1", "2000001 0202010473 1 12345 2",
                                      "2000001 0202020380 1 12345 3", "2000001 0202020380 1  4",
                                      "12345 0202020380 01 12345 5"}));
  // Without the unit the first row's CNES stays on the total.
  EXPECT_EQ(resumo(sem_unidade),
            (std::vector<std::string>{"12345 0202020380 1 12345 4", "2000001 0202010473 1 12345 2",
                                      "2000001 0202020380 1  4", "12345 0202020380 01 12345 5"}));
}

// A small host form, so that the exports open inside a session as they would from a menu. Two
// buttons show an export form directly; the third goes through the registry, where an action may
// also decline to open.
class THospedeiroCiha : public web::Form {
 public:
  THospedeiroCiha() : web::Form("frmHospedeiroCiha") {
    Add<web::Button>("btnAbre", "CIHA")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmConv_Exporta_CIH().Show();
    };
    // Unit 1 is made the current one before the form is shown. This export is of the working unit,
    // whose CNES 2000001 begins the file name 2000001202510_C.TXT.
    Add<web::Button>("btnAbreC", "CIHA C")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmExporta_CIH_C().Show();
    };
    // The actions as the main form opens them.
    lblAcao = Add<web::Label>("lblAcao", "");
    // A new registry is filled on each click, so nothing is kept from one click to the next. An
    // action that opens gives a form and counts as "aberto", one that declines gives null and
    // counts as "nada"; each word has a space after it, which the expected texts must repeat.
    Add<web::Button>("btnAcoes", "Ações")->OnClick = [this] {
      TRegistroFormularios registro;
      RegistraHospital(registro);
      std::string abertos;
      for (const char* acao : {"F_Lancar_CIH", "F_Gerar_CIH", "F_Gerar_CIH_C"})
        abertos += registro.Procura(acao)->aba() ? "aberto " : "nada ";
      lblAcao->SetCaption(abertos);
    };
  }
  web::Label* lblAcao;
};

// The names begin with year and month, 202510 for 10/2025, and serve twice: for the file the
// export leaves in the cache directory and for the fixture it is compared with. Renaming one means
// renaming its fixture.
const char* const kRemessa = "202510_CIHA01_V2_REMESSA.TXT";
const char* const kPacientes = "202510_CIHA1_PACIENTES.TXT";
const char* const kIndividualizado = "202510_CIHA2_INDIVIDUALIZADO.TXT";
const char* const kConsolidado = "202510_CIHA3_CONSOLIDADO.TXT";
const char* const kUnidade = "2000001202510_C.TXT";
const char* const kSucesso = "Arquivos de Exportação do CIH gerados com sucesso!";
const char* const kNenhuma = "Nenhuma CIH encontrada na Apresentação informada!";
// The apostrophe is in its escaped form because the session's last message is read as it was sent
// to the page; the message about the missing rules has its "greater than" sign escaped likewise.
const char* const kAvisoMesCiha = "Informe o mês de apresentação dos CIH&#39;s!";

std::string EsperadoCihaTest(const std::string& nome) {
  return test::ReadFile(test::SourceDir() / "tests/fixtures/hospital" / nome);
}

// The first differing position, for a readable failure.
void ComparaBytes(const std::string& gerado, const std::string& esperado, const std::string& nome) {
  SCOPED_TRACE(nome);
  // k stops at the first differing byte or at the end of the shorter text, so it never passes
  // either size and both substr calls below stay in range.
  size_t k = 0;
  while (k < gerado.size() && k < esperado.size() && gerado[k] == esperado[k]) ++k;
  // Both ends must have been reached. A file that is only the beginning of the other, 30 bytes
  // against 60, stops at k = 30 and fails with an empty "got".
  EXPECT_TRUE(k == gerado.size() && k == esperado.size())
      << "first difference at byte " << k << ": got \"" << gerado.substr(k, 40) << "\", expected \""
      << esperado.substr(k, 40) << "\"";
}

// Every test gets its own fixture object and so its own database b_, with the month loaded in
// SetUp. The helpers are static and take the database or client as an argument, so that the tests
// looping over cases can use a separate database for each case.
class ArquivosCiha : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const std::string& sql : kMesCiha) b_.Executa(sql);
  }
  // Waits for btnAbre whichever button is asked for, since the host form shows them together, and
  // then for btnGerar, which both export forms have. The checks are EXPECT because ASSERT cannot
  // be used in a function that returns a value.
  static std::unique_ptr<TestClient> Abre(BancosTabelas& b, const char* botao = "btnAbre") {
    auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroCiha>()); });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click(botao);
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnGerar"); }));
    return c;
  }
  // Runs the export with the edits' texts; the names of the files offered.
  static std::vector<std::string> Gera(TestClient& c, const std::vector<std::pair<std::string, std::string>>& campos) {
    // The client's list of operations grows through the whole session. Its size before the click
    // separates this run's downloads from those of earlier runs, and the names keep the order in
    // which they were offered.
    const size_t antes = c.Ops().size();
    Clica(c, "btnGerar", campos);
    std::vector<nlohmann::json> ops = c.Ops();
    std::vector<std::string> nomes;
    for (size_t k = antes; k < ops.size(); ++k)
      if (ops[k]["op"] == "download") nomes.push_back(ops[k]["name"]);
    return nomes;
  }
  static std::vector<std::string> Exporta(TestClient& c, const std::string& mes, const std::string& versao) {
    return Gera(c, {{"edApresentacao", mes}, {"cbVersao", versao}});
  }
  // Directory order is unspecified, so the names are sorted. In byte order 2000001202510_C.TXT
  // comes before the 202510 names, and CIHA01 before CIHA1, which is the order the expected lists
  // must follow.
  static std::vector<std::string> Arquivos(TestClient& c) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(c.session().CacheDir()))
      nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
  static std::string Lido(TestClient& c, const std::string& nome) {
    return test::ReadFile(c.session().CacheDir() / nome);
  }
  BancosTabelas b_;
};

// The export runs twice in one session: the second run must replace the file rather than append to
// it, and must find the same rows, so the first may not mark them as sent.
TEST_F(ArquivosCiha, Version2IsOneRemittanceEqualToTheOneMadeByHand) {
  auto c = Abre(b_);
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez == 0 ? "first run" : "second run");
    EXPECT_EQ(Exporta(*c, "10/2025", "2"), std::vector<std::string>{kRemessa}) << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(UltimaMensagemDaSessao(*c), kSucesso);
    ComparaBytes(Lido(*c, kRemessa), EsperadoCihaTest(kRemessa), kRemessa);
    EXPECT_EQ(Arquivos(*c), std::vector<std::string>{kRemessa});
  }
  // Version 2 has no patients file, the patient's data going into the "I" records, so Pac stays at
  // 0 where version 1 counts 2 for the same month.
  EXPECT_EQ(c->Text("pnQTD"), "Exportados - Pac: 0 Ind: 6 Con: 7");
}

TEST_F(ArquivosCiha, Version1IsThreeFilesEqualToTheOnesMadeByHand) {
  auto c = Abre(b_);
  // The order matters: the list is compared with the downloads as offered, patients first, then
  // the individual rows, then the consolidated ones.
  const std::vector<std::string> tres = {kPacientes, kIndividualizado, kConsolidado};
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez == 0 ? "first run" : "second run");
    EXPECT_EQ(Exporta(*c, "10/2025", "1"), tres) << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(UltimaMensagemDaSessao(*c), kSucesso);
    for (const std::string& nome : tres) ComparaBytes(Lido(*c, nome), EsperadoCihaTest(nome), nome);
  }
  // Two patients are counted and not three, because the third is already in CADSOCIAL_CIHA. The
  // second run still counts two, so exporting does not enter patients in that table.
  EXPECT_EQ(c->Text("pnQTD"), "Exportados - Pac: 2 Ind: 6 Con: 7");
  // The other version's file of the month stays beside them.
  EXPECT_EQ(Exporta(*c, "10/2025", "2"), std::vector<std::string>{kRemessa});
  EXPECT_EQ(Arquivos(*c), (std::vector<std::string>{kRemessa, kPacientes, kIndividualizado, kConsolidado}));
}

// Contact data wider than its field keeps its first digits, is told in both versions and never stops
// the month: the house number and the CEP.
TEST_F(ArquivosCiha, ContactDataTooWideIsCutAndToldInBothVersions) {
  struct Caso {
    const char* nome;
    const char* sql;
    const char* gravado;
    // Positions count from 1, as in the record tables. The CEP at 152 with its 8 characters ends
    // at 159, the length of the patient record.
    size_t no_i, no_paciente;  // where the I record and the patients file write it
    std::vector<std::string> avisos;  // of an internment, then of the SADT of the same patient
  };
  // The CEP is measured without its hyphen: '13870-0001' has nine digits, of which the first
  // eight, 13870000, are written. The house number '123456' loses its last digit in the same way.
  const Caso casos[] = {
      {"house number of six digits", "UPDATE CADSOCIAL SET NUMERO = '123456' WHERE NMATRICULA = 2", "12345", 310, 124,
       {"Internação 72: NUMERO com 6 posições, o campo tem 5; gravadas as 5 primeiras.",
        "SADT 901 (CNES 12345): NUMERO com 6 posições, o campo tem 5; gravadas as 5 primeiras."}},
      {"CEP of nine digits", "UPDATE CADSOCIAL SET CEP = '13870-0001' WHERE NMATRICULA = 2", "13870000", 330, 152,
       {"Internação 72: o campo CEP aceita 8 caracteres; \"138700001\" foi gravado como \"13870000\". Corrija o "
        "cadastro do paciente.",
        "SADT 901 (CNES 12345): o campo CEP aceita 8 caracteres; \"138700001\" foi gravado como \"13870000\". "
        "Corrija o cadastro do paciente."}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    // Each case changes patient 2, so it gets its own database and session; the fixture's b_ stays
    // out of this loop.
    BancosTabelas b;
    for (const std::string& sql : kMesCiha) b.Executa(sql);
    b.Executa(k.sql);
    auto c = Abre(b);
    const std::string gravado = k.gravado;
    // Patient 2's records with the cut value: the "I" records (patient at 179) and the patients file's;
    // version 1 writes the address only there, once per patient.
    struct Arquivo {
      const char* nome;
      // matricula is where the twelve digits of the patient's number begin, 179 in an "I" record
      // and 1 in the patients file; posicao is where the cut value begins.
      size_t matricula, posicao;
    };
    // Builds the expected file from the one made by hand by writing the cut value into patient 2's
    // records. As the value has exactly the field's width, record lengths stay the same and every
    // other byte must still agree.
    auto esperado = [&](const Arquivo& a) {
      const std::string feito = EsperadoCihaTest(a.nome);
      std::string e;
      size_t inicio = 0;
      while (inicio < feito.size()) {
        size_t fim = feito.find("\r\n", inicio);
        if (fim == std::string::npos) fim = feito.size();
        std::string registro = feito.substr(inicio, fim - inicio);
        // The length is tested first because substr throws when it starts beyond the end. For the
        // house number at 310 a record needs at least 309 + 5 = 314 characters, so the
        // 38-character "C" records drop out here. The letter in the fourteenth position is asked
        // for only in the remittance, as the patients file has no such mark.
        if (registro.size() >= a.posicao - 1 + gravado.size() && registro.substr(a.matricula - 1, 12) == "000000000002" &&
            (a.matricula == 1 || registro[13] == 'I'))
          registro.replace(a.posicao - 1, gravado.size(), gravado);
        // The line break goes back only where one was found, so a last record without it stays
        // without it. The next start, fim + 2, is then past the end and stops the loop.
        e += registro + (fim < feito.size() ? "\r\n" : "");
        inicio = fim + 2;
      }
      return e;
    };
    // The export form belongs to the session, so its list is read inside Run and copied out for
    // the comparison.
    auto lidos = [&] {
      std::vector<std::string> v;
      c->Run([&] { v = frmConv_Exporta_CIH().mmAvisos->Lines(); });
      return v;
    };
    EXPECT_EQ(Exporta(*c, "10/2025", "2"), std::vector<std::string>{kRemessa}) << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(UltimaMensagemDaSessao(*c), kSucesso);
    ComparaBytes(Lido(*c, kRemessa), esperado({kRemessa, 179, k.no_i}), kRemessa);
    // Version 2 writes the address in every attendance's record: the SADT of the same patient too.
    EXPECT_EQ(lidos(), k.avisos);
    EXPECT_EQ(Exporta(*c, "10/2025", "1"), (std::vector<std::string>{kPacientes, kIndividualizado, kConsolidado}));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), kSucesso);
    ComparaBytes(Lido(*c, kPacientes), esperado({kPacientes, 1, k.no_paciente}), kPacientes);
    // The individual file carries no address, so it must equal the unchanged fixture although the
    // patient's data was cut.
    ComparaBytes(Lido(*c, kIndividualizado), EsperadoCihaTest(kIndividualizado), kIndividualizado);
    // Version 1 writes the address once, with the patient, so only the internment's warning
    // appears. The list holding that one alone also shows that version 2's two warnings were
    // cleared first.
    EXPECT_EQ(lidos(), std::vector<std::string>{k.avisos[0]});
    // A run without a cut empties the list.
    b.Executa("UPDATE CADSOCIAL SET NUMERO = 'S/N', CEP = NULL WHERE NMATRICULA = 2");
    EXPECT_EQ(Exporta(*c, "10/2025", "2"), std::vector<std::string>{kRemessa});
    EXPECT_TRUE(lidos().empty());
  }
}

TEST_F(ArquivosCiha, TheBoxesDecideWhichFilesAreOffered) {
  auto c = Abre(b_);
  const std::vector<std::string> individuais = {"chiInternacao", "chiFA", "chiSADT"};
  const std::vector<std::string> consolidados = {"chcLaboratorio", "chcRadiologia", "chcFA", "chcSADT"};
  // Every box gets a value on each run, ticked or not, because the form stays open and would
  // otherwise keep the marks of the run before.
  auto marcas = [&](bool ind, bool con) {
    std::vector<std::pair<std::string, std::string>> campos = {{"edApresentacao", "10/2025"}, {"cbVersao", "1"}};
    for (const std::string& m : individuais) campos.push_back({m, ind ? "true" : "false"});
    for (const std::string& m : consolidados) campos.push_back({m, con ? "true" : "false"});
    return campos;
  };
  // Nothing ticked: the files made are removed again.
  EXPECT_TRUE(Gera(*c, marcas(false, false)).empty());
  EXPECT_EQ(UltimaMensagemDaSessao(*c), kNenhuma);
  EXPECT_TRUE(Arquivos(*c).empty());
  EXPECT_EQ(c->Text("pnQTD"), "Exportados - Pac: 0 Ind: 0 Con: 0");
  // Consolidated rows only: their file alone, and a success.
  EXPECT_EQ(Gera(*c, marcas(false, true)), std::vector<std::string>{kConsolidado});
  EXPECT_EQ(UltimaMensagemDaSessao(*c), kSucesso);
  EXPECT_EQ(Arquivos(*c), std::vector<std::string>{kConsolidado});
  // Every patient already sent: no patients file, still a success.
  b_.Executa("INSERT INTO CADSOCIAL_CIHA (NMATRICULA) VALUES (1)");
  b_.Executa("INSERT INTO CADSOCIAL_CIHA (NMATRICULA) VALUES (2)");
  // With patients 1 and 2 joining the third in CADSOCIAL_CIHA nobody is left to send, so only the
  // individual rows make a file.
  EXPECT_EQ(Gera(*c, marcas(true, false)), std::vector<std::string>{kIndividualizado});
  EXPECT_EQ(UltimaMensagemDaSessao(*c), kSucesso);
  // The consolidated file of the run before is gone: a run removes the month's files of its
  // version that it has no rows for, so no old file is left to be taken for a current one.
  EXPECT_EQ(Arquivos(*c), std::vector<std::string>{kIndividualizado});
  // Version 2 of a month without rows: no file.
  EXPECT_TRUE(Exporta(*c, "12/2025", "2").empty());
  EXPECT_EQ(UltimaMensagemDaSessao(*c), kNenhuma);
  // October's file survives a run for December, whose names would begin with 202512.
  EXPECT_EQ(Arquivos(*c), std::vector<std::string>{kIndividualizado});
}

TEST_F(ArquivosCiha, TheConsolidatedFileOfTheWorkingUnitEqualsTheOneMadeByHand) {
  auto c = Abre(b_, "btnAbreC");
  EXPECT_EQ(c->Text("lblComoImportar"), "Como importar o arquivo gerado no CIHA");
  const std::vector<std::pair<std::string, std::string>> campos = {
      {"edCompetencia", "10/2025"}, {"edData1", "01/10/2025"}, {"edData2", "31/10/2025"}};
  for (int vez = 0; vez < 2; ++vez) {
    SCOPED_TRACE(vez == 0 ? "first run" : "second run");
    EXPECT_EQ(Gera(*c, campos), std::vector<std::string>{kUnidade}) << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Arquivo de Exportação do CIH gerado com sucesso!");
    ComparaBytes(Lido(*c, kUnidade), EsperadoCihaTest(kUnidade), kUnidade);
  }
  EXPECT_EQ(c->Text("pnQTD"), "CIH's exportados: 6");
  // A range over two months counts November's request under the typed month.
  EXPECT_EQ(Gera(*c, {{"edCompetencia", "10/2025"}, {"edData1", "01/10/2025"}, {"edData2", "30/11/2025"}}),
            std::vector<std::string>{kUnidade});
  // The two literals join into one record of 30 characters: procedure 0202020380, month 102025,
  // the count 3, kind 1 and registration 12345. The month is the typed one even though a request
  // in the count is from November.
  EXPECT_NE(Lido(*c, kUnidade).find("0202020380102025" "3     1 12345 "), std::string::npos);
  // Every box unticked: no file, the alert.
  EXPECT_TRUE(Gera(*c, {{"edCompetencia", "10/2025"},
                        {"chLaboratorio", "false"},
                        {"chRaioX", "false"},
                        {"chFA", "false"},
                        {"chSADT", "false"}})
                  .empty());
  EXPECT_EQ(UltimaMensagemDaSessao(*c), kNenhuma);
  // The file left by the earlier runs has gone too, so an empty result does not leave the old
  // counts behind.
  EXPECT_TRUE(Arquivos(*c).empty());
}

// The month's exit fills the period once per month: an end date typed over it stays when the month box
// is left again unchanged, and counts.
TEST_F(ArquivosCiha, TheConsolidatedFileCountsTheEndDateTypedOverTheMonthsOwn) {
  auto c = Abre(b_, "btnAbreC");
  // Change alone does not leave the box; the exit event does, and that is what fills the dates.
  // WaitIdle lets its handler finish before anything is read or typed.
  auto sai = [&](const std::string& mes) {
    c->Change("edCompetencia", mes);
    c->Send(c->Id("edCompetencia"), "exit");
    ASSERT_TRUE(c->WaitIdle());
  };
  sai("10/2025");
  EXPECT_EQ(c->Text("edData1"), "01/10/2025");
  EXPECT_EQ(c->Text("edData2"), "31/10/2025");
  c->Change("edData2", "30/11/2025");
  sai("10/2025");
  std::string fim;
  // Read from the form in the session, not from the client, because the client typed this date
  // itself and its own copy would prove nothing about what the server kept.
  c->Run([&] { fim = frmExporta_CIH_C().edData2->Text(); });
  EXPECT_EQ(fim, "30/11/2025");
  // No fields are passed, so the export works with what is already on the form: month 10/2025 and
  // the period from 01/10/2025 to 30/11/2025.
  EXPECT_EQ(Gera(*c, {}), std::vector<std::string>{kUnidade}) << UltimaMensagemDaSessao(*c);
  EXPECT_NE(Lido(*c, kUnidade).find("0202020380102025" "3     1 12345 "), std::string::npos)
      << "November's request counted";
  // Another month: its own period.
  c->Change("edData2", "15/11/2025");
  // A changed month does fill the period again, over the typed 15/11/2025: November runs from the
  // 1st to the 30th.
  sai("11/2025");
  std::string inicio;
  c->Run([&] {
    inicio = frmExporta_CIH_C().edData1->Text();
    fim = frmExporta_CIH_C().edData2->Text();
  });
  EXPECT_EQ(inicio, "01/11/2025");
  EXPECT_EQ(fim, "30/11/2025");
}

// Covers two kinds of refusal: a month or period that is not valid, and a figure of an admission
// that does not fit its field. Both must leave older files, the CIH rows and the list of sent
// patients untouched.
TEST_F(ArquivosCiha, RefusalsLeaveTheMonthsFilesAndTablesAsTheyWere) {
  struct Caso {
    const char* nome;
    const char* botao;
    std::vector<std::string> sql;
    std::vector<std::pair<std::string, std::string>> campos;
    std::string mensagem;
  };
  using Campos = std::vector<std::pair<std::string, std::string>>;
  const Campos v2 = {{"edApresentacao", "10/2025"}, {"cbVersao", "2"}};
  const Campos v1 = {{"edApresentacao", "10/2025"}, {"cbVersao", "1"}};
  // The last two cases change one part of a sum, and the sum is what outgrows the field: 9 born
  // alive reach ten births, 995 days reach 1000. Unlike contact data these figures are not cut,
  // since fewer digits would be a different number. The row is chosen by ID_INTERNACAO 501, while
  // the message names admission 71.
  const Caso casos[] = {
      {"month 13", "btnAbre", {}, {{"edApresentacao", "13/2025"}, {"cbVersao", "2"}}, kAvisoMesCiha},
      {"a short year", "btnAbre", {}, {{"edApresentacao", "05/202"}, {"cbVersao", "1"}}, kAvisoMesCiha},
      {"month 13, one unit", "btnAbreC", {}, {{"edCompetencia", "13/2025"}}, kAvisoMesCiha},
      {"a short year, one unit", "btnAbreC", {}, {{"edCompetencia", "05/202"}}, kAvisoMesCiha},
      {"no dates", "btnAbreC", {}, {{"edCompetencia", "10/2025"}, {"edData1", ""}, {"edData2", ""}},
       "Informe o período dos lançamentos!"},
      {"reversed dates",
       "btnAbreC",
       {},
       {{"edCompetencia", "10/2025"}, {"edData1", "31/10/2025"}, {"edData2", "01/10/2025"}},
       "Informe o período dos lançamentos!"},
      {"ten births",
       "btnAbre",
       {"UPDATE INTERNACAO SET NRO_VIVOS = 9 WHERE ID_INTERNACAO = 501"},
       v2,
       "Internação 71: NRO_VIVOS + NRO_MORTOS com 2 posições, o campo tem 1. Nenhum arquivo foi gerado."},
      {"1000 ICU days",
       "btnAbre",
       {"UPDATE INTERNACAO SET MES_ALTA_UTI = 995 WHERE ID_INTERNACAO = 501"},
       v1,
       "Internação 71: MES_ANT_UTI + MES_INI_UTI + MES_ALTA_UTI com 4 posições, o campo tem 3. Nenhum arquivo foi "
       "gerado."},
  };
  const std::vector<std::string> mes = {kRemessa, kPacientes, kIndividualizado, kConsolidado, kUnidade};
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    BancosTabelas b;
    for (const std::string& sql : kMesCiha) b.Executa(sql);
    for (const std::string& sql : k.sql) b.Executa(sql);
    auto c = Abre(b, k.botao);
    // Older files of the month stay as they were.
    for (const std::string& nome : mes) test::WriteFile(c->session().CacheDir() / nome, "anterior " + nome);
    // Both tables are read in key order, so the comparison before and after does not depend on how
    // the database returns the rows.
    const auto tabelas = [&] {
      return std::make_pair(b.Linhas("SELECT * FROM CIH ORDER BY CD_CIH"),
                            b.Linhas("SELECT * FROM CADSOCIAL_CIHA ORDER BY NMATRICULA"));
    };
    const auto antes = tabelas();
    EXPECT_TRUE(Gera(*c, k.campos).empty());
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
    // The whole directory is listed, so a half-made or temporary file left by the refused run
    // would fail here as well.
    EXPECT_EQ(Arquivos(*c), (std::vector<std::string>{kUnidade, kRemessa, kPacientes, kIndividualizado, kConsolidado}));
    for (const std::string& nome : mes) EXPECT_EQ(Lido(*c, nome), "anterior " + nome);
    EXPECT_EQ(tabelas(), antes);
  }
}

TEST_F(ArquivosCiha, WithoutTheCihaRulesTheExportsOpenNothing) {
  // Does not go through Abre, which expects an export form to appear; here the subject is whether
  // the actions open one at all.
  auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroCiha>()); });
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnAcoes"); }));
  c->Click("btnAcoes");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblAcao") == "aberto aberto aberto "; })) << c->Text("lblAcao");
  // The rules are deleted while the session is open, after the same three actions have opened. The
  // second click must notice it, so the check has to be made at each opening and not once per
  // session.
  b_.Executa("DELETE FROM PR_CIH");
  c->Click("btnAcoes");
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("lblAcao") == "nada nada nada "; })) << c->Text("lblAcao");
  EXPECT_EQ(UltimaMensagemDaSessao(*c),
            "Não foram encontradas as regras de compatibilidade do CIHA!<br>Verifique no menu "
            "Atualizações&gt;Atualiza Tabela de Regras (CIHA).");
}

}  // namespace
}  // namespace orv
