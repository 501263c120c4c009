// The Brasíndice, ABCFarma and CID-10 imports driven through their forms on one database: the edge cases
// of their rules on small files made here (a fixed-width text, a dBase table written with shapelib, a
// data packet), the kept codes, and that a refused run writes nothing.
#include <gtest/gtest.h>

#include <shapefil.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/base/charset.h"
#include "platform/data/packet.h"
#include "schema/schema.h"
#include "shell/u_funcoes.h"
#include "tables/f_atualiza_abcfarma.h"
#include "tables/f_atualiza_brasindice_txt.h"
#include "tables/f_atualiza_cid10.h"
#include "tests/tables/importacao.h"

namespace orv {
namespace {

using test::ClicaEConfirma;
using test::Envia;
using test::Executa;
using test::Mensagens;
using test::SessaoImportacao;
using test::TempDir;
using test::TestDatabase;
using test::UltimaMensagem;
using test::Valor;
using web::test::TestClient;

// The two databases are shared by every test of the suite, while the folder and the sessions are
// new for each. Rows left by one test are there for the next, so a test first deletes the rows or
// keys it is about to count or compare, and undoes any rule it adds to the schema.
class Importacoes : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite. Unit 3, inserted here, is what
  // BrasindiceRefusesBeforeWriting opens to get the refusal for an empty state.
  static void SetUpTestSuite() {
    banco_ = new TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
    // A unit whose municipality is not filled: its state is empty.
    Executa(*banco_, {"INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (3, 9990033, 'SEM UF', 'S')"});
  }
  static void TearDownTestSuite() {
    delete banco_;
    delete log_;
  }
  // Starts a session with TForm as the main page and returns once the page shows btnCancelar, a
  // button the three import forms share. With `unidade` 0 the session gets no working unit. The
  // check is an EXPECT because an ASSERT cannot be used in a function that returns a value.
  template <class TForm>
  std::unique_ptr<TestClient> Abre(int unidade = 1) {
    auto c = std::make_unique<TestClient>(SessaoImportacao<TForm>(*banco_, *log_, unidade));
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnCancelar"); }));
    return c;
  }
  // Static because SetUpTestSuite runs before any fixture object exists.
  static TestDatabase* banco_;
  static TestDatabase* log_;
  TempDir dir_;
};
TestDatabase* Importacoes::banco_ = nullptr;
TestDatabase* Importacoes::log_ = nullptr;

// ---- Brasíndice ----

struct LinhaPreco {
  // The fields are text, prices and quantity included, so that a test can also write what is no
  // number, such as "um real".
  std::string labo, de_labo, medi, de_medi, apre, de_apre, aliq1, qtde, aliq2, tiss, tuss;
};

// One line of the publisher's export, every field at its position (Windows-1252).
std::string LinhaTexto(const LinhaPreco& l) {
  // The line starts as 362 blanks, the end of the last field (355 + 8 - 1), so the stretches
  // between fields, such as 284 to 288, stay blank without being written.
  std::string s(362, ' ');
  auto poe = [&](int inicio, int tamanho, const std::string& v) {
    // Converted before it is measured: in Windows-1252 each letter takes one byte, while "á" in
    // UTF-8 takes two and would push the rest of its field out of place.
    std::string b = Utf8ToWin1252(v);
    // As many blanks are replaced as bytes are put in, so the line keeps its length. A short value
    // is left-aligned ("12,3" fills 289 to 292 and leaves 293 to 298 blank) and a long one is cut
    // at the field's width. `inicio` counts from 1, hence the minus one.
    s.replace(inicio - 1, std::min<size_t>(b.size(), tamanho), b.substr(0, tamanho));
  };
  poe(1, 3, l.labo);
  poe(4, 40, l.de_labo);
  poe(45, 5, l.medi);
  poe(50, 80, l.de_medi);
  poe(130, 4, l.apre);
  poe(134, 150, l.de_apre);
  poe(289, 10, l.aliq1);
  poe(299, 4, l.qtde);
  poe(311, 10, l.aliq2);
  poe(345, 10, l.tiss);
  poe(355, 8, l.tuss);
  return s + "\r\n";
}

// The order of `linhas` is the order in the file, which matters where a key repeats or a message
// cites a line by its number.
std::string ArquivoPrecos(const std::vector<LinhaPreco>& linhas) {
  std::string out;
  for (const auto& l : linhas) out += LinhaTexto(l);
  return out;
}

// One run over rows that exist, rows that are new, a key that repeats and a row the file lacks.
// The starting prices of 1.00 differ from those in the file, so an update that did not happen
// shows.
TEST_F(Importacoes, BrasindicePricesPackagesAndCodes) {
  Executa(*banco_, {
      "DELETE FROM BRASINDICE",
      "INSERT INTO BRASINDICE (CD_MEDI, CD_LABO, CD_APRE, DE_MEDI, QTD_EMB, VALOR, CD_TISS, CD_TUSS) "
      "VALUES ('00010', '001', '0001', 'ANTIGO', 24, 1.00, 'T-VELHO', 'U-VELHO')",
      "INSERT INTO BRASINDICE (CD_MEDI, CD_LABO, CD_APRE, DE_MEDI, QTD_EMB, VALOR) "
      "VALUES ('00020', '001', '0002', 'SEM EMBALAGEM', 0, 1.00)",
      "INSERT INTO BRASINDICE (CD_MEDI, CD_LABO, CD_APRE, DE_MEDI, QTD_EMB, VALOR, CD_TISS, CD_TUSS) "
      "VALUES ('00099', '009', '0009', 'FORA DO ARQUIVO', 5, 7.77, 'T9', 'U9')",
  });
  // The first two lines have the keys of stored rows, and the last two share one key. "12,3" and
  // "3,333" have one and three decimals, to show that they are stored as 12.30 and 3.33.
  const std::vector<LinhaPreco> linhas = {
      {"001", "ALFA QUIMICA", "00010", "Dipirona", "0001", "500mg cx 10", "12,3", "10", "1,23", "T-NOVO", "U-NOVO"},
      {"001", "ALFA QUIMICA", "00020", "Amoxicilina", "0002", "Susp.", "20,00", "6", "3,333", "T2", "U2"},
      {"002", "BETA S.A.", "00030", "ácido acetilsalicílico", "0003", "comp. 100mg", "5,50", "0", "5,50", "T3", "U3"},
      {"002", "BETA S.A.", "00031", "Soro", "0004", "frasco", "2,00", "1", "2,00", "T4", ""},
      {"002", "BETA S.A.", "00032", "Gaze", "0005", "pacote", "9,00", "12", "0,75", "", "U5"},
      {"002", "BETA S.A.", "00032", "Gaze repetida", "0005", "pacote", "99,00", "3", "33,00", "", ""},
  };
  test::WriteFile(dir_ / "precos.txt", ArquivoPrecos(linhas));
  auto c = Abre<TfrmAtualiza_Brasindice_Txt>();
  Envia<TfrmAtualiza_Brasindice_Txt>(*c, dir_ / "precos.txt", "precos.txt");
  // The file check stays silent when the file passes; a rejected one would leave a message box. It
  // writes nothing that the import below depends on.
  c->Click("btnTestarConexao");
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_TRUE(Mensagens(*c).empty());
  ASSERT_TRUE(ClicaEConfirma(*c, "btnIniciar"));

  // `chave` is the CD_MEDI alone, which is enough here because each code belongs to one row. An
  // empty text stands for a null column too, since Linhas returns both alike.
  struct Caso {
    const char* chave;
    const char* valor;
    const char* valor_unt;
    const char* qtd;
    const char* de_medi;
    const char* tiss;
    const char* tuss;
  };
  // The unit price follows the file even when the stored package does not: 00010 keeps its package
  // of 24 but gets 1.23, the file's price for a package of 10, and not 12.30 / 24 = 0.51.
  const Caso casos[] = {
      // An existing package of 24 stays; the prices and codes come from the file.
      {"00010", "12.30", "1.23", "24", "ANTIGO", "T-NOVO", "U-NOVO"},
      // An existing package of 0 takes the file's.
      {"00020", "20.00", "3.33", "6", "SEM EMBALAGEM", "T2", "U2"},
      // New rows: 0 and 1 units give 1; the name is the medicine and the presentation, letters a-z upper.
      {"00030", "5.50", "5.50", "1", "áCIDO ACETILSALICíLICO COMP. 100MG", "T3", "U3"},
      {"00031", "2.00", "2.00", "1", "SORO FRASCO", "T4", ""},
      // A key repeated in the file keeps its first line.
      {"00032", "9.00", "0.75", "12", "GAZE PACOTE", "", "U5"},
      // A row absent from the file keeps its prices.
      {"00099", "7.77", "", "5", "FORA DO ARQUIVO", "T9", "U9"},
  };
  for (const Caso& cs : casos) {
    auto r =
        test::Linhas(*banco_, std::string("SELECT VALOR, VALOR_UNT, QTD_EMB, DE_MEDI, CD_TISS, CD_TUSS FROM BRASINDICE "
                                          "WHERE CD_MEDI = '") +
                                  cs.chave + "'");
    // Checked before r[0] is read. It also catches a repeated key that was written twice, as 00032
    // would then give two rows.
    ASSERT_EQ(r.size(), 1u) << cs.chave;
    EXPECT_EQ(r[0], (std::vector<std::string>{cs.valor, cs.valor_unt, cs.qtd, cs.de_medi, cs.tiss, cs.tuss}))
        << cs.chave;
  }
  EXPECT_TRUE(Mensagens(*c).empty()) << "a repeated key passes silently";
  EXPECT_EQ(c->Text("lbFim"), "Atualização Realizada Com Sucesso!");
  // After a finished run the button stays disabled, so the same page cannot start the import a
  // second time.
  EXPECT_EQ(c->Prop("btnIniciar", "disabled"), true);
}

// A line the database refuses does not stop the run. The others are written, and the refused ones
// are gathered into a single message instead of one box for each.
TEST_F(Importacoes, BrasindiceListsTheLinesTheDatabaseRefusedOnceAtTheEnd) {
  // A rule of the database that two lines break; the lines around them are written.
  Executa(*banco_, {"DELETE FROM BRASINDICE", "ALTER TABLE BRASINDICE ADD CONSTRAINT CK_BRASINDICE_TESTE CHECK (VALOR < 1000)"});
  // The second line is at the limit itself: 1000,00 fails a check of VALOR < 1000 just as 5000,00
  // does. Good lines stand before and between the refused ones, to show that the run goes on after
  // a refusal.
  test::WriteFile(dir_ / "caros.txt",
                  ArquivoPrecos({{"001", "ALFA QUIMICA", "00010", "A", "0001", "B", "1,00", "1", "1,00", "", ""},
                                 {"001", "ALFA QUIMICA", "00011", "A", "0001", "B", "1000,00", "1", "1,00", "", ""},
                                 {"001", "ALFA QUIMICA", "00012", "A", "0001", "B", "2,00", "1", "1,00", "", ""},
                                 {"001", "ALFA QUIMICA", "00013", "A", "0001", "B", "5000,00", "1", "1,00", "", ""}}));
  auto c = Abre<TfrmAtualiza_Brasindice_Txt>();
  Envia<TfrmAtualiza_Brasindice_Txt>(*c, dir_ / "caros.txt", "caros.txt");
  ASSERT_TRUE(ClicaEConfirma(*c, "btnIniciar"));
  // The database outlives this test, so the constraint is dropped before the checks below, one of
  // which can end the test early.
  Executa(*banco_, {"ALTER TABLE BRASINDICE DROP CONSTRAINT CK_BRASINDICE_TESTE"});
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CD_MEDI FROM BRASINDICE ORDER BY 1"),
            (std::vector<std::vector<std::string>>{{"00010"}, {"00012"}}));
  auto m = Mensagens(*c);
  ASSERT_EQ(m.size(), 1u);
  // rfind with position 0 asks whether the text starts this way. What follows each line number is
  // the reason for the refusal, which is left out of the comparison.
  EXPECT_EQ(m[0].rfind("Linhas não gravadas:<br>Linha 2: ", 0), 0u) << m[0];
  EXPECT_NE(m[0].find("<br>Linha 4: "), std::string::npos) << m[0];
  // Refused lines do not turn the run into a failure: the success text is shown along with the
  // list.
  EXPECT_EQ(c->Text("lbFim"), "Atualização Realizada Com Sucesso!");
}

// With the box ticked, products take the codes of the price row their key points to. A code is
// replaced only when a row is found and that row has one.
TEST_F(Importacoes, BrasindiceCodeRefreshKeepsCodesItCannotFind) {
  // A product's key is laboratory, medicine and presentation run together: '001' + '00010' +
  // '0001' gives '001000100001'. So B1 finds a row, whose null CD_TUSS must not wipe out the
  // product's 'B', while the key of B2 matches no row.
  Executa(*banco_, {
      "DELETE FROM CADEST WHERE CADPRO LIKE 'B%'",
      "DELETE FROM BRASINDICE",
      "INSERT INTO BRASINDICE (CD_MEDI, CD_LABO, CD_APRE, CD_TISS, CD_TUSS, QTD_EMB) VALUES ('00010', '001', '0001', "
      "'T1', NULL, 1)",
      "INSERT INTO CADEST (CADPRO, BRASINDICE, CD_CADEST_TISS, CD_CADEST_TUSS) VALUES ('B1', '001000100001', 'A', 'B')",
      "INSERT INTO CADEST (CADPRO, BRASINDICE, CD_CADEST_TISS, CD_CADEST_TUSS) VALUES ('B2', '999999999999', 'C', 'D')",
      "INSERT INTO CADEST (CADPRO, BRASINDICE, CD_CADEST_TISS, CD_CADEST_TUSS) VALUES ('B3', '', 'E', 'F')",
  });
  // A file of one line of another key: only the refresh touches the products.
  test::WriteFile(dir_ / "outra_chave.txt",
                  ArquivoPrecos({{"777", "OUTRA QUIMICA", "77777", "A", "7777", "B", "1,00", "1", "1,00", "", ""}}));
  const std::string produtos = "SELECT CADPRO, CD_CADEST_TISS, CD_CADEST_TUSS FROM CADEST WHERE CADPRO LIKE 'B%' "
                               "ORDER BY CADPRO";
  // The unticked run comes first because it must leave the products as inserted. In the other
  // order B1 would already hold T1 when the unticked run is compared.
  for (bool marcado : {false, true}) {
    auto c = Abre<TfrmAtualiza_Brasindice_Txt>();
    Envia<TfrmAtualiza_Brasindice_Txt>(*c, dir_ / "outra_chave.txt", "outra_chave.txt");
    // The box is set on the form object itself, inside Run, as are the other form fields these
    // tests fill in.
    c->Run([&] { test::Formulario<TfrmAtualiza_Brasindice_Txt>(*c).chAtualiza_Codigos->SetChecked(marcado); });
    ASSERT_TRUE(ClicaEConfirma(*c, "btnIniciar"));
    // Only one value differs between the two runs: the CD_CADEST_TISS of B1, which becomes T1.
    const std::vector<std::vector<std::string>> esperado =
        marcado ? std::vector<std::vector<std::string>>{{"B1", "T1", "B"}, {"B2", "C", "D"}, {"B3", "E", "F"}}
                : std::vector<std::vector<std::string>>{{"B1", "A", "B"}, {"B2", "C", "D"}, {"B3", "E", "F"}};
    EXPECT_EQ(test::Linhas(*banco_, produtos), esperado) << marcado;
  }
}

// The whole file is checked before the question is asked, so a fault on its second line also keeps
// the first, which is valid, from being written.
TEST_F(Importacoes, BrasindiceRefusesBeforeWriting) {
  Executa(*banco_, {"DELETE FROM BRASINDICE"});
  // The valid first line is what makes the row count below meaningful: an import that wrote as it
  // read would leave one row.
  test::WriteFile(dir_ / "ruim.txt",
                  ArquivoPrecos({{"001", "ALFA QUIMICA", "00010", "A", "0001", "B", "1,00", "1", "1,00", "", ""},
                                 {"001", "ALFA QUIMICA", "00011", "A", "0001", "B", "um real", "1", "1,00", "", ""}}));
  test::WriteFile(dir_ / "bom.txt",
                  ArquivoPrecos({{"001", "ALFA QUIMICA", "00010", "A", "0001", "B", "1,00", "1", "1,00", "", ""}}));
  test::WriteFile(dir_ / "outro.txt", "CABECALHO QUALQUER\r\n");
  // What cannot run is refused before the question, naming the file and its fault, with nothing written:
  // a unit without a state (before the file is read), no file, a file "Testar Arquivo" rejects, a price
  // that is no number.
  struct Caso {
    // A null `arquivo` means that nothing is uploaded. `mensagem` is the text as the page receives
    // it, with its quotes escaped for HTML, such as &quot; and &#39;.
    int unidade;
    const char* arquivo;
    std::string mensagem;
  };
  // Each case has one fault only: unit 3 comes with the valid file, and the faulty files come with
  // unit 1, whose state is filled.
  for (const Caso& cs : {
           Caso{3, "bom.txt", "O município não está preenchido no cadastro de Unidades! Informe para que o sistema "
                              "possa identificar a alíquota do seu estado."},
           Caso{1, nullptr, "Nenhum arquivo de preços foi enviado! Clique em &quot;Procurar...&quot; e envie o arquivo "
                            "da BRASINDICE (.txt)."},
           Caso{1, "outro.txt", "O arquivo outro.txt não está no formato da BRASINDICE: a primeira linha não traz "
                                "QUIMICA seguido de 27 espaços."},
           Caso{1, "ruim.txt", "O arquivo ruim.txt não pode ser importado. Linha 2 do arquivo: &#39;um real&#39; não é um "
                               "preço válido."},
       }) {
    // A new session for each case, so the messages compared below are those of this case alone.
    auto c = Abre<TfrmAtualiza_Brasindice_Txt>(cs.unidade);
    if (cs.arquivo) Envia<TfrmAtualiza_Brasindice_Txt>(*c, dir_ / cs.arquivo, cs.arquivo);
    // A plain click and not ClicaEConfirma, which would wait for a question that must not appear.
    c->Click("btnIniciar");
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_FALSE(c->Has("btnSim")) << "nothing is asked";
    EXPECT_EQ(Mensagens(*c), std::vector<std::string>{cs.mensagem});
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM BRASINDICE"), "0");
    EXPECT_NE(c->Text("lbFim"), "Atualização Realizada Com Sucesso!");
  }
  {
    // Both checks run in one session, so the two messages gather in the order of the clicks: first
    // with no file sent, then with one of another format.
    auto c = Abre<TfrmAtualiza_Brasindice_Txt>();
    c->Click("btnTestarConexao");
    ASSERT_TRUE(c->WaitIdle());
    Envia<TfrmAtualiza_Brasindice_Txt>(*c, dir_ / "outro.txt", "outro.txt");
    c->Click("btnTestarConexao");
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_EQ(Mensagens(*c), (std::vector<std::string>{"Arquivo não encontrado! Verifique.",
                                                       "O formato do arquivo está inválido! Verifique."}));
    // A null property means that "hidden" is not set, so the error image is showing.
    EXPECT_EQ(c->Prop("imgErro", "hidden"), nullptr);
  }
}

// ---- ABCFarma ----

struct LinhaABC {
  // One product's code and two of its prices. The form's price list picks the column: item 0 reads
  // MED_PCO19 and item 3 reads MED_PLA18.
  const char* med_abc;
  double pco19, pla18;
};

// Writes the rows as a dBase table, replacing a table already at that path. The ASSERT leaves only
// this helper, so a test calling it would still go on, with the failure recorded.
void TabelaABC(const std::filesystem::path& arquivo, const std::vector<LinhaABC>& linhas) {
  DBFHandle h = DBFCreate(arquivo.string().c_str());
  ASSERT_NE(h, nullptr);
  // The order of these calls gives the columns their numbers, 0 to 2, which the writes below use.
  DBFAddField(h, "MED_ABC", FTString, 9, 0);
  DBFAddField(h, "MED_PCO19", FTDouble, 12, 2);
  DBFAddField(h, "MED_PLA18", FTDouble, 12, 2);
  for (size_t i = 0; i < linhas.size(); ++i) {
    // shapelib adds a record when the row number equals the count so far, so the rows have to be
    // written in order, starting at 0.
    DBFWriteStringAttribute(h, static_cast<int>(i), 0, linhas[i].med_abc);
    DBFWriteDoubleAttribute(h, static_cast<int>(i), 1, linhas[i].pco19);
    DBFWriteDoubleAttribute(h, static_cast<int>(i), 2, linhas[i].pla18);
  }
  // Closing completes the header with its row count and writes the last record, so the file must
  // not be copied or cut before this.
  DBFClose(h);
}

// The sale price is the table's price divided by the product's fraction, written for the working
// unit or for every unit.
TEST_F(Importacoes, ABCFarmaSalePricesByFractionAndUnit) {
  // The fractions cover a real division (10), the two values that must count as no division (NULL
  // and 0), and a product, A4, whose code 999 is not in the table.
  const std::vector<std::string> preparo = {
      "DELETE FROM ESTOQUE WHERE CADPRO LIKE 'A%'",
      "DELETE FROM CADEST WHERE CADPRO LIKE 'A%'",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A1', '100', 10)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A2', '200', NULL)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A3', '300', 0)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A4', '999', 1)",
  };
  // The product rows followed by eight stock rows, four products in two units, all at 0.01.
  // Running the list puts everything back to its starting point, which each case below does first.
  std::vector<std::string> estoque = preparo;
  for (const char* p : {"A1", "A2", "A3", "A4"})
    for (int u : {1, 2})
      estoque.push_back("INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (" + std::to_string(u) + ", '" + p +
                        "', 0.01)");
  // Code 100 appears twice and its first row counts: 25.00 / 10 gives 2.50, where the second would
  // give 9.90.
  TabelaABC(dir_ / "abc.dbf", {{"100", 25.00, 20.00}, {"200", 7.35, 6.00}, {"300", 4.00, 3.00}, {"100", 99, 99}});
  const std::string estoques = "SELECT CD_UNIDADE, CADPRO, VAUNVEN FROM ESTOQUE WHERE CADPRO LIKE 'A%' "
                               "ORDER BY CD_UNIDADE, CADPRO";
  // `preco` and `unidade` are positions in the form's two lists. For the units, 0 is the working
  // unit and 1 is all of them.
  struct Caso {
    int preco, unidade;
    std::vector<std::vector<std::string>> esperado;
  };
  // In the first case only unit 1, the working unit, changes: A2 and A3 get 7.35 and 4.00
  // undivided. In the second both units get the other column, such as 20.00 / 10 = 2.00 for A1. A4
  // keeps 0.01 throughout.
  const Caso casos[] = {
      {0, 0, {{"1", "A1", "2.50"}, {"1", "A2", "7.35"}, {"1", "A3", "4.00"}, {"1", "A4", "0.01"},
              {"2", "A1", "0.01"}, {"2", "A2", "0.01"}, {"2", "A3", "0.01"}, {"2", "A4", "0.01"}}},
      {3, 1, {{"1", "A1", "2.00"}, {"1", "A2", "6.00"}, {"1", "A3", "3.00"}, {"1", "A4", "0.01"},
              {"2", "A1", "2.00"}, {"2", "A2", "6.00"}, {"2", "A3", "3.00"}, {"2", "A4", "0.01"}}},
  };
  for (const Caso& cs : casos) {
    Executa(*banco_, estoque);
    auto c = Abre<TfrmAtualiza_ABCFarma>();
    Envia<TfrmAtualiza_ABCFarma>(*c, dir_ / "abc.dbf", "abc.dbf");
    c->Run([&] {
      auto& f = test::Formulario<TfrmAtualiza_ABCFarma>(*c);
      f.cbPreco->SetItemIndex(cs.preco);
      f.cbUnidade->SetItemIndex(cs.unidade);
    });
    ASSERT_TRUE(ClicaEConfirma(*c, "btnAtualizar"));
    EXPECT_EQ(test::Linhas(*banco_, estoques), cs.esperado) << cs.preco;
    // No "hidden" property: the closing text has become visible.
    EXPECT_EQ(c->Prop("lbFim", "hidden"), nullptr);
  }
}

// Walks through the refusals in the order the form meets them: the price not chosen, the file at
// fault, and last no product linked to the table.
TEST_F(Importacoes, ABCFarmaRefusals) {
  TabelaABC(dir_ / "abc.dbf", {{"100", 25.00, 20.00}});
  {
    // Neither a price nor a file has been given, and the single message is about the price, so
    // that is looked at first.
    auto c = Abre<TfrmAtualiza_ABCFarma>();
    c->Click("btnAtualizar");
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_EQ(Mensagens(*c), std::vector<std::string>{"Informe o preço ABCFarma a ser considerado!"});
  }
  // The file is read before anything is asked: none, one that is no dBase table, one without the chosen
  // price column and one cut short are each refused for what they are, with a product linked and nothing
  // written.
  Executa(*banco_, {"DELETE FROM ESTOQUE WHERE CADPRO LIKE 'A%'", "DELETE FROM CADEST WHERE CADPRO LIKE 'A%'",
                    "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A1', '100', 1)",
                    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A1', 0.01)"});
  // The extension is right but the content is plain text, so the refusal has to come from reading
  // the file and not from its name.
  test::WriteFile(dir_ / "lixo.dbf", "isto não é uma tabela\r\n");
  // A download cut short: the header counts two rows, the second is cut in half.
  TabelaABC(dir_ / "cortado.dbf", {{"100", 25.00, 20.00}, {"200", 7.35, 6.00}});
  // A row here takes 34 bytes, one for the deletion flag and 9 + 12 + 12 for the columns, so
  // losing 10 bytes reaches into the second row and leaves the first whole.
  std::filesystem::resize_file(dir_ / "cortado.dbf", std::filesystem::file_size(dir_ / "cortado.dbf") - 10);
  struct Caso {
    const char* arquivo;
    int preco;
    std::string mensagem;
  };
  // A price is chosen in every case, so the refusal can only be about the file. Item 2 stands for
  // MED_PCO18, a column TabelaABC does not write.
  for (const Caso& cs :
       {Caso{nullptr, 0, "Nenhuma tabela da ABCFarma foi enviada! Clique em &quot;Procurar...&quot; e envie a tabela de "
                         "preços (.dbf)."},
        Caso{"lixo.dbf", 0, "O arquivo lixo.dbf não é uma tabela dBase (.dbf) legível! Envie a tabela de preços da "
                            "ABCFarma."},
        Caso{"abc.dbf", 2, "O arquivo abc.dbf não tem o campo MED_PCO18 da tabela da ABCFarma!"},
        Caso{"cortado.dbf", 0, "O arquivo cortado.dbf está incompleto: a tabela diz ter 2 linhas, mas o arquivo "
                               "termina antes. Envie a tabela de preços da ABCFarma inteira."}}) {
    auto c = Abre<TfrmAtualiza_ABCFarma>();
    if (cs.arquivo) Envia<TfrmAtualiza_ABCFarma>(*c, dir_ / cs.arquivo, cs.arquivo);
    c->Run([&] { test::Formulario<TfrmAtualiza_ABCFarma>(*c).cbPreco->SetItemIndex(cs.preco); });
    c->Click("btnAtualizar");
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_FALSE(c->Has("btnSim")) << "nothing is asked";
    EXPECT_EQ(Mensagens(*c), std::vector<std::string>{cs.mensagem}) << (cs.arquivo ? cs.arquivo : "no file");
    // The linked product would have received 25.00 from abc.dbf or the cut table, so 0.01 shows
    // that nothing was written.
    EXPECT_EQ(Valor(*banco_, "SELECT VAUNVEN FROM ESTOQUE WHERE CADPRO = 'A1'"), "0.01");
  }
  // From here on no product with an A key is left, which removes the last link to code 100.
  Executa(*banco_, {"DELETE FROM ESTOQUE WHERE CADPRO LIKE 'A%'", "DELETE FROM CADEST WHERE CADPRO LIKE 'A%'"});
  {
    auto c = Abre<TfrmAtualiza_ABCFarma>();
    Envia<TfrmAtualiza_ABCFarma>(*c, dir_ / "abc.dbf", "abc.dbf");
    c->Run([&] { test::Formulario<TfrmAtualiza_ABCFarma>(*c).cbPreco->SetItemIndex(0); });
    // Unlike the faults of the file, a missing link is reported only after the user has answered
    // the question, so this case has to confirm first.
    ASSERT_TRUE(ClicaEConfirma(*c, "btnAtualizar"));
    EXPECT_EQ(Mensagens(*c), std::vector<std::string>{"Não existe nenhum produto no sistema vinculado à tabela "
                                                      "ABCFarma!<br>A operação será cancelada!"});
  }
}

// Prices kept as text in the table: a decimal comma is read; a blank or unreadable price is no price.
void TabelaABCTexto(const std::filesystem::path& arquivo, const std::vector<std::pair<const char*, const char*>>& linhas) {
  DBFHandle h = DBFCreate(arquivo.string().c_str());
  ASSERT_NE(h, nullptr);
  DBFAddField(h, "MED_ABC", FTString, 9, 0);
  // The price is a text column here, while TabelaABC makes it numeric. The import has to turn it
  // into a number by itself, which is where blanks and letters can come in.
  DBFAddField(h, "MED_PCO19", FTString, 12, 0);
  for (size_t i = 0; i < linhas.size(); ++i) {
    DBFWriteStringAttribute(h, static_cast<int>(i), 0, linhas[i].first);
    DBFWriteStringAttribute(h, static_cast<int>(i), 1, linhas[i].second);
  }
  DBFClose(h);
}

// A price that cannot be used never reaches the stock: the product keeps its value and is named in
// one list at the end, while the products around it are updated.
TEST_F(Importacoes, ABCFarmaSkipsAndListsBlankOrInvalidPrices) {
  Executa(*banco_, {
      "DELETE FROM ESTOQUE WHERE CADPRO LIKE 'A%'",
      "DELETE FROM CADEST WHERE CADPRO LIKE 'A%'",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A1', '100', 10)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A2', '200', 1)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A3', '300', 1)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A1', 0.01)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A2', 0.01)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A3', 0.01)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A4', '400', 1)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A5', '500', 1)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A4', 0.01)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A5', 0.01)",
  });
  // One row for each kind: "25,00" is good and gives 25.00 / 10 = 2.50, then come a blank, a
  // letter, a zero and a negative. The last is written with a point and is still read as a number,
  // as its message shows.
  TabelaABCTexto(dir_ / "abc.dbf", {{"100", "25,00"}, {"200", ""}, {"300", "X"}, {"400", "0,00"}, {"500", "-5.00"}});
  auto c = Abre<TfrmAtualiza_ABCFarma>();
  Envia<TfrmAtualiza_ABCFarma>(*c, dir_ / "abc.dbf", "abc.dbf");
  c->Run([&] { test::Formulario<TfrmAtualiza_ABCFarma>(*c).cbPreco->SetItemIndex(0); });
  ASSERT_TRUE(ClicaEConfirma(*c, "btnAtualizar"));
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CADPRO, VAUNVEN FROM ESTOQUE WHERE CADPRO LIKE 'A%' ORDER BY CADPRO"),
            (std::vector<std::vector<std::string>>{
                {"A1", "2.50"}, {"A2", "0.01"}, {"A3", "0.01"}, {"A4", "0.01"}, {"A5", "0.01"}}));
  // Blank and unreadable prices share one wording. Zero and negative prices have another, which
  // quotes the number as it was read: "0,00" appears as 0.00.
  EXPECT_EQ(Mensagens(*c), std::vector<std::string>{"Produtos não atualizados:<br>A2: preço MED_PCO19 em branco ou "
                                                    "inválido<br>A3: preço MED_PCO19 em branco ou inválido<br>A4: preço "
                                                    "MED_PCO19 zero ou negativo (0.00)<br>A5: preço MED_PCO19 zero ou "
                                                    "negativo (-5.00)"});
  // The numeric column of the publisher's table: 0.00 and a negative price are no prices either.
  Executa(*banco_, {"UPDATE ESTOQUE SET VAUNVEN = 0.01 WHERE CADPRO LIKE 'A%'"});
  // Replaces the text table at the same path. The other price column holds 1.00 in each row, so a
  // value taken from the wrong column would show up in the stock.
  TabelaABC(dir_ / "abc.dbf", {{"100", 0.0, 1.0}, {"200", -5.0, 1.0}, {"300", 3.0, 1.0}});
  auto n = Abre<TfrmAtualiza_ABCFarma>();
  Envia<TfrmAtualiza_ABCFarma>(*n, dir_ / "abc.dbf", "abc.dbf");
  n->Run([&] { test::Formulario<TfrmAtualiza_ABCFarma>(*n).cbPreco->SetItemIndex(0); });
  ASSERT_TRUE(ClicaEConfirma(*n, "btnAtualizar"));
  // A4 and A5 are left out because their codes, 400 and 500, are not in this second table.
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CADPRO, VAUNVEN FROM ESTOQUE WHERE CADPRO IN ('A1', 'A2', 'A3') ORDER BY CADPRO"),
            (std::vector<std::vector<std::string>>{{"A1", "0.01"}, {"A2", "0.01"}, {"A3", "3.00"}}));
  ASSERT_EQ(Mensagens(*n).size(), 1u);
  // Only the start of each entry is compared, and the rest of the message is left open.
  EXPECT_NE(Mensagens(*n)[0].find("A1: preço MED_PCO19 zero ou negativo"), std::string::npos) << Mensagens(*n)[0];
  EXPECT_NE(Mensagens(*n)[0].find("A2: preço MED_PCO19 zero ou negativo"), std::string::npos) << Mensagens(*n)[0];
}

// A price that, divided by the product's fraction, comes to less than a cent would sell the fraction for
// nothing: the product keeps its value and is listed, as for a zero price. A decimal comma is read.
TEST_F(Importacoes, ABCFarmaListsAFractionPriceBelowACent) {
  // The stock starts at 0.77 and not at 0.01 as elsewhere, because one cent is a valid result here
  // and must be told apart from a value that was kept.
  Executa(*banco_, {
      "DELETE FROM ESTOQUE WHERE CADPRO LIKE 'A%'",
      "DELETE FROM CADEST WHERE CADPRO LIKE 'A%'",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A1', '100', 10)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A2', '200', 10)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A3', '300', 1)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A4', '400', 10)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A1', 0.77)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A2', 0.77)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A3', 0.77)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A4', 0.77)",
  });
  // By fraction: 0.01 / 10 = 0.001 and 0.04 / 10 = 0.004 are below a cent and are refused, while
  // 0.10 / 10 = 0.01 is exactly a cent and is accepted, as is 0.01 / 1.
  TabelaABCTexto(dir_ / "abc.dbf", {{"100", "0,01"}, {"200", "0,10"}, {"300", "0,01"}, {"400", "0,04"}});
  auto c = Abre<TfrmAtualiza_ABCFarma>();
  Envia<TfrmAtualiza_ABCFarma>(*c, dir_ / "abc.dbf", "abc.dbf");
  c->Run([&] { test::Formulario<TfrmAtualiza_ABCFarma>(*c).cbPreco->SetItemIndex(0); });
  ASSERT_TRUE(ClicaEConfirma(*c, "btnAtualizar"));
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CADPRO, VAUNVEN FROM ESTOQUE WHERE CADPRO LIKE 'A%' ORDER BY CADPRO"),
            (std::vector<std::vector<std::string>>{{"A1", "0.77"}, {"A2", "0.01"}, {"A3", "0.01"}, {"A4", "0.77"}}));
  // The number in brackets is the price in the table, before the division, so the user can find it
  // there.
  EXPECT_EQ(Mensagens(*c), std::vector<std::string>{"Produtos não atualizados:<br>A1: preço MED_PCO19 (0.01) por "
                                                    "fração fica abaixo de um centavo<br>A4: preço MED_PCO19 (0.04) "
                                                    "por fração fica abaixo de um centavo"});
}

// Three ways of having nowhere to write: no working unit, no choice made, and no stock in any
// unit. Each is reported without a question, and the closing text stays hidden.
TEST_F(Importacoes, ABCFarmaWithoutAUnitToUpdateStopsBeforeAsking) {
  TabelaABC(dir_ / "abc.dbf", {{"100", 25.00, 20.00}});
  Executa(*banco_, {"DELETE FROM ESTOQUE WHERE CADPRO LIKE 'A%'", "DELETE FROM CADEST WHERE CADPRO LIKE 'A%'",
                    "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A1', '100', 1)",
                    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A1', 0.01)"});
  struct Caso {
    int unidade_de_trabalho, onde;
    const char* mensagem;
  };
  // In the first case the list says "working unit" but the session was opened without one. In the
  // second the unit exists, but index -1 leaves nothing selected in the list.
  for (const Caso& cs : {Caso{0, 0, "Nenhuma unidade de trabalho foi escolhida! Escolha a unidade ou atualize todas "
                                    "as unidades."},
                         Caso{1, -1, "Informe onde atualizar o valor venal!"}}) {
    auto c = Abre<TfrmAtualiza_ABCFarma>(cs.unidade_de_trabalho);
    Envia<TfrmAtualiza_ABCFarma>(*c, dir_ / "abc.dbf", "abc.dbf");
    c->Run([&] {
      // The price is chosen in both cases, since its absence would be refused with another
      // message.
      auto& f = test::Formulario<TfrmAtualiza_ABCFarma>(*c);
      f.cbPreco->SetItemIndex(0);
      f.cbUnidade->SetItemIndex(cs.onde);
    });
    c->Click("btnAtualizar");
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_EQ(Mensagens(*c), std::vector<std::string>{cs.mensagem});
    EXPECT_NE(c->Prop("lbFim", "hidden"), nullptr) << "no success text";
    // Product and file do match, so without the refusal this value would have become 25.00.
    EXPECT_EQ(Valor(*banco_, "SELECT VAUNVEN FROM ESTOQUE WHERE CADPRO = 'A1'"), "0.01");
  }
  // Every unit, and no unit has stock (only this suite's database loses it).
  Executa(*banco_, {"DELETE FROM ESTOQUE"});
  {
    auto c = Abre<TfrmAtualiza_ABCFarma>();
    Envia<TfrmAtualiza_ABCFarma>(*c, dir_ / "abc.dbf", "abc.dbf");
    c->Run([&] {
      auto& f = test::Formulario<TfrmAtualiza_ABCFarma>(*c);
      f.cbPreco->SetItemIndex(0);
      // Item 1 is every unit, so the working unit plays no part and only the empty stock can stop
      // the run.
      f.cbUnidade->SetItemIndex(1);
    });
    c->Click("btnAtualizar");
    ASSERT_TRUE(c->WaitIdle());
    EXPECT_EQ(Mensagens(*c), std::vector<std::string>{"Nenhuma unidade tem estoque para atualizar!"});
    EXPECT_NE(c->Prop("lbFim", "hidden"), nullptr);
  }
}

// ---- The price files the README describes ----

// The lines of the README's indented block that follows the paragraph ending with `antes`.
std::vector<std::string> ExemploDoReadme(const std::string& antes) {
  // ORV_README is the path of the README, set outside this code. Reading the text itself keeps the
  // documented examples and the import from drifting apart.
  const std::string readme = test::ReadFile(ORV_README);
  size_t p = readme.find(antes);
  // An empty result makes the callers' size checks fail, so rewording the sentence in the README
  // shows up as a failed test and not as one that checks nothing.
  if (p == std::string::npos) return {};
  // Goes from the sentence to the end of its paragraph, the next blank line.
  p = readme.find("\n\n", p);
  std::vector<std::string> linhas;
  // p moves past the two line ends to the first line of the block. The block lasts as long as
  // lines begin with four blanks, so a blank line or ordinary text ends it.
  for (p += 2; p < readme.size() && readme.compare(p, 4, "    ") == 0;) {
    const size_t fim = readme.find('\n', p);
    // Drops the four blanks of the indent and the line end. Blanks further on are kept, because in
    // a fixed-width line they hold the fields in position.
    linhas.push_back(readme.substr(p + 4, fim - p - 4));
    p = fim + 1;
  }
  return linhas;
}

// Imports the documented lines as they stand, so a column shifted in the README fails here. It
// depends on the wording of the sentence that introduces the example.
TEST_F(Importacoes, BrasindiceExampleOfTheReadmeImports) {
  const std::vector<std::string> exemplo = ExemploDoReadme("The first line names a laboratory whose name");
  ASSERT_EQ(exemplo.size(), 2u);
  std::string arquivo;
  // The README is UTF-8 with plain line ends; the publisher's format is Windows-1252 with CR LF,
  // so both are changed here.
  for (const std::string& l : exemplo) arquivo += Utf8ToWin1252(l) + "\r\n";
  test::WriteFile(dir_ / "brasindice.txt", arquivo);
  Executa(*banco_, {"DELETE FROM BRASINDICE"});
  auto c = Abre<TfrmAtualiza_Brasindice_Txt>();
  Envia<TfrmAtualiza_Brasindice_Txt>(*c, dir_ / "brasindice.txt", "brasindice.txt");
  c->Click("btnTestarConexao");
  ASSERT_TRUE(c->WaitIdle());
  // The text after << is evaluated only when the check fails, and then there is at least one
  // message, so [0] is never read from an empty list.
  EXPECT_TRUE(Mensagens(*c).empty()) << Mensagens(*c)[0];
  ASSERT_TRUE(ClicaEConfirma(*c, "btnIniciar"));
  // Every field is compared, codes and names included, since a shifted column would spoil some of
  // them and leave others right. The second row has a package of 1, so both its prices are 20.00.
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CD_LABO, CD_MEDI, CD_APRE, DE_MEDI, DE_LABO, QTD_EMB, VALOR, VALOR_UNT, "
                                  "CD_TISS, CD_TUSS FROM BRASINDICE ORDER BY CD_LABO"),
            (std::vector<std::vector<std::string>>{
                {"001", "00010", "0001", "DIPIRONA SODICA 500 MG COM CT BL X 10", "ALFA QUIMICA", "10", "12.30", "1.23",
                 "90001111", "90001112"},
                {"002", "00020", "0002", "AMOXICILINA 250 MG/5 ML SUS OR FR 150 ML", "BETA FARMA", "1", "20.00", "20.00",
                 "90002221", "90002222"}}));
  EXPECT_EQ(c->Text("lbFim"), "Atualização Realizada Com Sucesso!");
}

// The README's two lines, the first with an accented medicine name, as files are left by the tools that
// copy or edit them: Unix line ends, a blank last line, a last line of blanks, the old end-of-file mark
// (Ctrl-Z), saved again as UTF-8 with or without its mark. Each imports the two lines, every field in place.
TEST_F(Importacoes, BrasindiceFileEndsAsToolsLeaveThem) {
  const std::vector<std::string> exemplo = ExemploDoReadme("The first line names a laboratory whose name");
  ASSERT_EQ(exemplo.size(), 2u);
  std::string acentuada = exemplo[0];
  ASSERT_NE(acentuada.find("DIPIRONA SODICA"), std::string::npos);
  // The accent matters for the two UTF-8 cases: Ó takes two bytes there, so cutting the fields by
  // bytes before converting would move every later field of this line by one.
  acentuada.replace(acentuada.find("SODICA"), 6, "SÓDICA");
  const std::string um = Utf8ToWin1252(acentuada), dois = Utf8ToWin1252(exemplo[1]);
  // The first five cases use the Windows-1252 lines and differ only in line ends and in what
  // surrounds the lines. The last two use the UTF-8 text directly, once with the three-byte mark
  // in front of the first field.
  const std::pair<const char*, std::string> casos[] = {
      {"LF", um + "\n" + dois + "\n"},
      {"a blank last line", um + "\r\n" + dois + "\r\n\r\n"},
      {"a last line of blanks", um + "\r\n" + dois + "\r\n      "},
      {"Ctrl-Z", um + "\r\n" + dois + "\r\n\x1a"},
      {"a blank line between", um + "\r\n\r\n" + dois + "\r\n"},
      {"UTF-8", acentuada + "\r\n" + exemplo[1] + "\r\n"},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + acentuada + "\r\n" + exemplo[1] + "\r\n"},
  };
  // The trace adds the name of the case to any failure inside the loop, since the checks are the
  // same for all.
  for (const auto& [nome, arquivo] : casos) {
    SCOPED_TRACE(nome);
    test::WriteFile(dir_ / "brasindice.txt", arquivo);
    // Without this, the rows of the case before would satisfy the comparison even if this file
    // imported nothing.
    Executa(*banco_, {"DELETE FROM BRASINDICE"});
    auto c = Abre<TfrmAtualiza_Brasindice_Txt>();
    Envia<TfrmAtualiza_Brasindice_Txt>(*c, dir_ / "brasindice.txt", "brasindice.txt");
    // If the question never comes, the reason is normally in a message box, which is printed; the
    // list may also be empty, so that is tested first.
    ASSERT_TRUE(ClicaEConfirma(*c, "btnIniciar")) << (Mensagens(*c).empty() ? "" : Mensagens(*c)[0]);
    EXPECT_TRUE(Mensagens(*c).empty()) << Mensagens(*c)[0];
    EXPECT_EQ(test::Linhas(*banco_, "SELECT CD_LABO, DE_MEDI, QTD_EMB, VALOR, VALOR_UNT, CD_TISS, CD_TUSS FROM "
                                    "BRASINDICE ORDER BY CD_LABO"),
              (std::vector<std::vector<std::string>>{
                  {"001", "DIPIRONA SÓDICA 500 MG COM CT BL X 10", "10", "12.30", "1.23", "90001111", "90001112"},
                  {"002", "AMOXICILINA 250 MG/5 ML SUS OR FR 150 ML", "1", "20.00", "20.00", "90002221",
                   "90002222"}}));
    EXPECT_EQ(c->Text("lbFim"), "Atualização Realizada Com Sucesso!");
  }
}

TEST_F(Importacoes, ABCFarmaExampleOfTheReadmeOnTheDemoProduct) {
  // The README's rows as a dBase table of numeric prices, the columns named on its first line.
  const std::vector<std::string> exemplo = ExemploDoReadme("listed at the end. Two rows, the columns named");
  // One line with the column names and two with products.
  ASSERT_EQ(exemplo.size(), 3u);
  // Splits at each ';'. What follows the last one is added after the loop, so n separators always
  // give n + 1 fields, and empty ones are kept.
  auto campos = [](const std::string& linha) {
    std::vector<std::string> out;
    size_t i = 0;
    for (size_t p; (p = linha.find(';', i)) != std::string::npos; i = p + 1) out.push_back(linha.substr(i, p - i));
    out.push_back(linha.substr(i));
    return out;
  };
  const std::vector<std::string> colunas = campos(exemplo[0]);
  // The code comes first, followed by one column for each price the form offers.
  ASSERT_EQ(colunas.size(), 1 + TfrmAtualiza_ABCFarma::Precos().size());
  // The names must also come in the form's order, as each is compared with the one at the same
  // position.
  for (size_t k = 0; k < TfrmAtualiza_ABCFarma::Precos().size(); ++k)
    EXPECT_EQ(colunas[k + 1], TfrmAtualiza_ABCFarma::Precos()[k].second) << "the README names the columns offered";
  DBFHandle h = DBFCreate((dir_ / "abcfarma.dbf").string().c_str());
  ASSERT_NE(h, nullptr);
  // The code is text, which keeps its leading zeros: "0000101" as a number would become 101 and no
  // longer match the product.
  DBFAddField(h, colunas[0].c_str(), FTString, 9, 0);
  for (size_t k = 1; k < colunas.size(); ++k) DBFAddField(h, colunas[k].c_str(), FTDouble, 12, 2);
  for (int r = 0; r < 2; ++r) {
    std::vector<std::string> v = campos(exemplo[r + 1]);
    ASSERT_EQ(v.size(), colunas.size());
    DBFWriteStringAttribute(h, r, 0, v[0].c_str());
    for (size_t k = 1; k < v.size(); ++k) {
      // The README writes prices with a comma, where std::stod would stop under the default C
      // locale: "12,30" would be read as 12.
      std::replace(v[k].begin(), v[k].end(), ',', '.');
      DBFWriteDoubleAttribute(h, r, static_cast<int>(k), std::stod(v[k]));
    }
  }
  DBFClose(h);
  // The product `orvalune init` links to ABCFarma, on this suite's database.
  Executa(*banco_, {"DELETE FROM ESTOQUE WHERE CADPRO = '00101'", "DELETE FROM CADEST WHERE CADPRO = '00101'"});
  {
    // The attachment lives only in this block and is closed before the form opens its session.
    auto att = banco_->Open();
    // Only this one of the demonstration scripts is applied. The product was deleted just above,
    // so the script's own row is the one tested.
    for (const auto& [nome, texto] : schema::BillingDemoScripts())
      if (nome == "040_abcfarma.sql") schema::ApplyScript(*att, texto);
  }
  // Confirms the link before importing, so that a changed script fails here and not as a puzzling
  // price further down.
  ASSERT_EQ(Valor(*banco_, "SELECT CD_CADEST_ABCFARMA FROM CADEST WHERE CADPRO = '00101'"), "0000101");
  auto c = Abre<TfrmAtualiza_ABCFarma>();
  Envia<TfrmAtualiza_ABCFarma>(*c, dir_ / "abcfarma.dbf", "abcfarma.dbf");
  c->Run([&] {
    auto& f = test::Formulario<TfrmAtualiza_ABCFarma>(*c);
    f.cbPreco->SetItemIndex(0);
    f.cbUnidade->SetItemIndex(1);
  });
  ASSERT_TRUE(ClicaEConfirma(*c, "btnAtualizar"));
  // The choice of every unit reaches both stock rows of the product, not just that of working unit
  // 1.
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CD_UNIDADE, VAUNVEN FROM ESTOQUE WHERE CADPRO = '00101' ORDER BY 1"),
            (std::vector<std::vector<std::string>>{{"1", "2.50"}, {"2", "2.50"}}));
  EXPECT_EQ(c->Prop("lbFim", "hidden"), nullptr);
}

// ---- CID-10 ----

void PacoteCID(const std::filesystem::path& arquivo, const std::vector<std::pair<std::string, std::string>>& linhas) {
  // The two columns the import is given: the code without its dot, at most four characters, and
  // the description.
  data::TDataPacket p = data::TDataPacket::FromColumns(
      {{"CO_CID10", data::FieldType::String, 4}, {"NO_CID10_FILTRO", data::FieldType::String, 300}});
  for (const auto& [codigo, descricao] : linhas) p.AppendRow({data::Variant(codigo), data::Variant(descricao)});
  test::WriteFile(arquivo, data::PacketToXml(p));
}

// Descriptions are replaced by code and nothing else in the row changes. A code missing from the
// file keeps its description, and a code missing from the table is not added.
TEST_F(Importacoes, CidDescriptionsByCode) {
  // The table stores codes with a dot after the third character, even when nothing follows. So
  // "A009" in the file belongs to 'A00.9', and "A00" to 'A00.'.
  Executa(*banco_, {
      "DELETE FROM CID",
      "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('A00.9', 'COLERA NE', 'A', 'S')",
      "INSERT INTO CID (CD_CID, DESCRICAO, SEXO, FLG_ATIVO) VALUES ('A00.', 'COLERA', 'A', 'S')",
      "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('B01.', 'VARICELA')",
      "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('Z51.5', 'CUIDADO PALIATIVO')",
      "UPDATE DADOSMUNICIPIOS SET FLG_CID_ESUS = 'N'",
  });
  // Longer than the column accepts from the import: of the 120 letters, the first 100 are expected
  // back, in upper case.
  const std::string longa(120, 'x');
  PacoteCID(dir_ / "cidcompleto.xml", {{"A009", "Cólera não especificada"},
                                       {"A00", "Cólera d'água"},
                                       {"Z515", longa},
                                       {"Q999", "Sem linha no cadastro"}});
  auto c = Abre<TfrmAtualiza_CID10>();
  // The name of the upload is matched without regard to case.
  Envia<TfrmAtualiza_CID10>(*c, dir_ / "cidcompleto.xml", "cidcompleto.xml");
  ASSERT_TRUE(ClicaEConfirma(*c, "btnOk"));
  // Only a to z are turned to upper case, so "Cólera d'água" becomes "CóLERA D'áGUA". The
  // apostrophe goes through as data. SEXO and FLG_ATIVO keep their values, and Q999 has no row.
  EXPECT_EQ(test::Linhas(*banco_, "SELECT CD_CID, DESCRICAO, SEXO, FLG_ATIVO FROM CID ORDER BY CD_CID"),
            (std::vector<std::vector<std::string>>{{"A00.", "CóLERA D'áGUA", "A", "S"},
                                                   {"A00.9", "CóLERA NãO ESPECIFICADA", "A", "S"},
                                                   {"B01.", "VARICELA", "", ""},
                                                   {"Z51.5", std::string(100, 'X'), "", ""}}));
  // Set to 'N' at the start, so the 'S' comes from this import.
  EXPECT_EQ(Valor(*banco_, "SELECT FLG_CID_ESUS FROM DADOSMUNICIPIOS"), "S");
  EXPECT_EQ(Mensagens(*c), std::vector<std::string>{"Processo Terminado com Sucesso!"});
  EXPECT_EQ(c->Text("btnCancelar"), "Fechar");
}

// A missing file is reported on the click, before any question. One that is there but cannot be
// used is found only after the answer, when it is loaded.
TEST_F(Importacoes, CidFileMissingOrUnreadable) {
  auto c = Abre<TfrmAtualiza_CID10>();
  c->Click("btnOk");
  ASSERT_TRUE(c->WaitIdle());
  ASSERT_EQ(Mensagens(*c).size(), 1u);
  EXPECT_EQ(Mensagens(*c)[0].rfind("Arquivo &lt; CIDCOMPLETO.XML &gt; não encontrado!", 0), 0u) << Mensagens(*c)[0];
  // Well-formed XML that is not a data packet, so the failure lies in the content and not in the
  // XML syntax.
  test::WriteFile(dir_ / "CIDCOMPLETO.XML", "<nada/>");
  Envia<TfrmAtualiza_CID10>(*c, dir_ / "CIDCOMPLETO.XML", "CIDCOMPLETO.XML");
  ASSERT_TRUE(ClicaEConfirma(*c, "btnOk"));
  // The session still holds the message of the first click, so only the latest one is compared.
  EXPECT_EQ(UltimaMensagem(*c), "Erro ao carregar arquivo!");
}

// The wait mask a form shows.
template <class TForm>
std::string Mascara(TestClient& c) {
  // Starts with a text that is not "", the value expected for a page without a mask. If the form
  // were not read, the check would fail and not pass by accident.
  std::string texto = "?";
  c.Run([&] { texto = test::Formulario<TForm>(c).MaskText(); });
  return texto;
}

// A commit the database refuses at the end of each import: the tab is not left masked, nothing is kept,
// the error is shown and no success text.
TEST_F(Importacoes, AFailedCommitTakesTheMaskOffAndKeepsNothing) {
  // The trigger runs at every commit on this database and raises the exception when one of the
  // three marks is present: 666.66 in the stock, 666.66 in the price list, or 'RECUSA' as a
  // description. The rows inserted here carry none, so the preparation itself commits.
  Executa(*banco_, {
      "CREATE EXCEPTION E_RECUSA_IMPORTACAO 'commit da importação recusado'",
      "CREATE TRIGGER RECUSA_IMPORTACAO ON TRANSACTION COMMIT AS BEGIN "
      "IF (EXISTS (SELECT 1 FROM ESTOQUE WHERE VAUNVEN = 666.66) OR EXISTS (SELECT 1 FROM BRASINDICE WHERE VALOR = "
      "666.66) OR EXISTS (SELECT 1 FROM CID WHERE DESCRICAO = 'RECUSA')) THEN EXCEPTION E_RECUSA_IMPORTACAO; END",
      "DELETE FROM BRASINDICE",
      "DELETE FROM ESTOQUE WHERE CADPRO LIKE 'A%'",
      "DELETE FROM CADEST WHERE CADPRO LIKE 'A%'",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A1', '100', 1)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A1', 0.01)",
      "DELETE FROM CID",
      "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A00.', 'COLERA')",
  });
  // The product's fraction is 1, so the price reaches the stock as 666.66 and sets off the
  // trigger. With any other fraction the division would lose the mark.
  TabelaABC(dir_ / "abc.dbf", {{"100", 666.66, 1.00}});
  test::WriteFile(dir_ / "precos.txt",
                  ArquivoPrecos({{"001", "ALFA QUIMICA", "00010", "A", "0001", "B", "666,66", "1", "666,66", "", ""}}));
  // Written in lower case because the import turns it into 'RECUSA', the mark the trigger looks
  // for.
  PacoteCID(dir_ / "cidcompleto.xml", {{"A00", "recusa"}});
  // The checks common to the three imports. The mask is passed in as text because reading it needs
  // the form's type, which only the caller knows.
  auto verifica = [&](TestClient& c, const std::string& mascara) {
    EXPECT_EQ(mascara, "") << "the tab is not left masked";
    ASSERT_FALSE(Mensagens(c).empty());
    // The last message has to carry the exception's own text, which shows that this commit failed
    // and not an earlier step.
    EXPECT_NE(Mensagens(c).back().find("commit da importação recusado"), std::string::npos) << Mensagens(c).back();
    for (const std::string& m : Mensagens(c)) EXPECT_EQ(m.find("Sucesso"), std::string::npos) << m;
  };
  {
    SCOPED_TRACE("ABCFarma");
    auto c = Abre<TfrmAtualiza_ABCFarma>();
    Envia<TfrmAtualiza_ABCFarma>(*c, dir_ / "abc.dbf", "abc.dbf");
    c->Run([&] { test::Formulario<TfrmAtualiza_ABCFarma>(*c).cbPreco->SetItemIndex(0); });
    ASSERT_TRUE(ClicaEConfirma(*c, "btnAtualizar"));
    verifica(*c, Mascara<TfrmAtualiza_ABCFarma>(*c));
    EXPECT_NE(c->Prop("lbFim", "hidden"), nullptr) << "no success text";
    // The update had been made inside the transaction before the commit was refused; the old value
    // shows that it was undone.
    EXPECT_EQ(Valor(*banco_, "SELECT VAUNVEN FROM ESTOQUE WHERE CADPRO = 'A1'"), "0.01");
  }
  {
    SCOPED_TRACE("Brasíndice");
    auto c = Abre<TfrmAtualiza_Brasindice_Txt>();
    Envia<TfrmAtualiza_Brasindice_Txt>(*c, dir_ / "precos.txt", "precos.txt");
    ASSERT_TRUE(ClicaEConfirma(*c, "btnIniciar"));
    verifica(*c, Mascara<TfrmAtualiza_Brasindice_Txt>(*c));
    EXPECT_NE(c->Text("lbFim"), "Atualização Realizada Com Sucesso!");
    // The row was new, so undoing the import leaves the table empty.
    EXPECT_EQ(Valor(*banco_, "SELECT COUNT(*) FROM BRASINDICE"), "0");
  }
  {
    SCOPED_TRACE("CID-10");
    auto c = Abre<TfrmAtualiza_CID10>();
    Envia<TfrmAtualiza_CID10>(*c, dir_ / "cidcompleto.xml", "cidcompleto.xml");
    ASSERT_TRUE(ClicaEConfirma(*c, "btnOk"));
    verifica(*c, Mascara<TfrmAtualiza_CID10>(*c));
    EXPECT_EQ(Valor(*banco_, "SELECT DESCRICAO FROM CID WHERE CD_CID = 'A00.'"), "COLERA");
  }
  // Switched off because it would go on watching every commit of the tests that share this
  // database.
  Executa(*banco_, {"ALTER TRIGGER RECUSA_IMPORTACAO INACTIVE"});
}

// On the server: each import loses its attachment in the middle of its run, while its second row waits
// for a lock this test holds. The tab is not left masked, the error is shown, no success text, and the
// rows are as they were.
TEST_F(Importacoes, AnAttachmentLostMidRunTakesTheMaskOffAndKeepsNothing) {
  // A database of its own on a server, because the test ends the attachments of others. Without a
  // configured server there is none, and the test is skipped.
  auto banco = TestDatabase::OnServer(schema::DatabaseKind::Main, true);
  if (!banco) GTEST_SKIP() << "sem servidor Firebird configurado (ORVALUNE_FB_SERVER)";
  auto log = TestDatabase::OnServer(schema::DatabaseKind::Log);
  // Every attachment but the one that ends them goes: the test keeps none open.
  banco->ReleaseKeeper();
  // Created and committed on its own: Firebird does not let the triggers and the insert below use
  // a table before the transaction that creates it commits.
  Executa(*banco, {"CREATE TABLE TRAVA_IMPORTACAO (N INTEGER)"});
  // Each trigger waits for a mark, 777.77 or 'TRAVA', and then updates the single row of the lock
  // table. While the test holds that row uncommitted, the import stops there. The row has to
  // exist, since an update that finds none locks nothing.
  Executa(*banco, {
      "INSERT INTO TRAVA_IMPORTACAO (N) VALUES (0)",
      "CREATE TRIGGER TRAVA_ESTOQUE FOR ESTOQUE BEFORE UPDATE AS BEGIN "
      "IF (NEW.VAUNVEN = 777.77) THEN UPDATE TRAVA_IMPORTACAO SET N = N + 1; END",
      "CREATE TRIGGER TRAVA_BRASINDICE FOR BRASINDICE BEFORE INSERT OR UPDATE AS BEGIN "
      "IF (NEW.VALOR = 777.77) THEN UPDATE TRAVA_IMPORTACAO SET N = N + 1; END",
      "CREATE TRIGGER TRAVA_CID FOR CID BEFORE UPDATE AS BEGIN "
      "IF (NEW.DESCRICAO = 'TRAVA') THEN UPDATE TRAVA_IMPORTACAO SET N = N + 1; END",
      "DELETE FROM BRASINDICE",
      "DELETE FROM ESTOQUE WHERE CADPRO LIKE 'A%'",
      "DELETE FROM CADEST WHERE CADPRO LIKE 'A%'",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A1', '100', 1)",
      "INSERT INTO CADEST (CADPRO, CD_CADEST_ABCFARMA, DIV_FRACAO) VALUES ('A2', '200', 1)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A1', 0.01)",
      "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, 'A2', 0.02)",
      "DELETE FROM CID",
      "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A00.', 'COLERA')",
      "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A01.', 'FEBRES TIFOIDE')",
  });
  // The first row is ordinary and is written; the second has the mark and waits. The attachment is
  // therefore lost with work already done that has to be undone. The other two files follow the
  // same pattern.
  TabelaABC(dir_ / "abc.dbf", {{"100", 1.50, 1.00}, {"200", 777.77, 1.00}});
  test::WriteFile(dir_ / "precos.txt",
                  ArquivoPrecos({{"001", "ALFA QUIMICA", "00010", "A", "0001", "B", "1,50", "1", "1,50", "", ""},
                                 {"001", "ALFA QUIMICA", "00020", "C", "0002", "D", "777,77", "1", "777,77", "", ""}}));
  PacoteCID(dir_ / "cidcompleto.xml", {{"A00", "colera nova"}, {"A01", "trava"}});
  // All three tables in a single row, so that one comparison covers them. RDB$DATABASE is there
  // because it has exactly one row.
  const std::string linhas =
      "SELECT (SELECT LIST(CADPRO || '=' || VAUNVEN) FROM ESTOQUE WHERE CADPRO LIKE 'A%'), "
      "(SELECT COUNT(*) FROM BRASINDICE), (SELECT LIST(CD_CID || '=' || DESCRICAO) FROM CID) FROM RDB$DATABASE";
  const auto antes = test::Linhas(*banco, linhas);

  // Runs the import `botao` starts; once its second row waits for the lock, ends the other attachments.
  auto interrompe = [&](TestClient& c, const char* botao) {
    // This one attachment holds the lock, watches for the import to arrive and ends the others,
    // and is itself left out by CURRENT_CONNECTION.
    auto trava = banco->Open();
    auto espera = trava->Start();
    // Left uncommitted on purpose: the lock on the row lasts as long as `espera` does.
    trava->Execute(*espera, "UPDATE TRAVA_IMPORTACAO SET N = N + 1");
    // Click and answer are given separately because ClicaEConfirma also waits for the session to
    // be idle, which cannot happen while the import is held.
    c.Click(botao);
    ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnSim"); }));
    c.Click("btnSim");
    bool esperando = false;
    // At most 400 looks with 10 ms between them, so about four seconds or a little more before
    // giving up.
    for (int i = 0; i < 400 && !esperando; ++i) {
      // A new transaction for each look: Firebird takes the monitoring data once per transaction,
      // so the same one would show the first picture again and again.
      auto tx = trava->Start({.read_only = true});
      auto st = trava->Prepare(*tx,
                               "SELECT COUNT(*) FROM MON$STATEMENTS WHERE MON$STATE = 1 AND "
                               "MON$ATTACHMENT_ID <> CURRENT_CONNECTION");
      st->Open(*tx);
      esperando = st->Fetch() && st->GetInt(0) > 0;
      st->Close();
      tx->Rollback();
      if (!esperando) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(esperando) << "the import never reached its second row";
    // An active statement may still be on its way to the lock; the pause gives it time to get
    // there.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // A second transaction, because committing `espera` would release the lock.
    auto fim = trava->Start();
    // Deleting rows from this monitoring table is how Firebird ends connections. The flag leaves
    // out the server's own.
    trava->Execute(*fim, "DELETE FROM MON$ATTACHMENTS WHERE MON$ATTACHMENT_ID <> CURRENT_CONNECTION AND "
                         "MON$SYSTEM_FLAG = 0");
    fim->Commit();
    // The lock is released only now, with the import's attachment gone. Any earlier, the second
    // row would go through and the import could finish.
    espera->Rollback();
    ASSERT_TRUE(c.WaitIdle());
  };
  // Here any message will do as the error, as long as none speaks of success. Linhas opens a new
  // attachment, so it reads what the server kept.
  auto verifica = [&](TestClient& c, const std::string& mascara) {
    EXPECT_EQ(mascara, "") << "the tab is not left masked";
    ASSERT_FALSE(Mensagens(c).empty());
    for (const std::string& m : Mensagens(c)) EXPECT_EQ(m.find("Sucesso"), std::string::npos) << m;
    EXPECT_EQ(test::Linhas(*banco, linhas), antes);
  };
  // Does the work of Abre on the server's databases. TForm appears in no parameter, so it cannot
  // be deduced, and the calls have to name operator() with the type.
  auto abre = [&]<class TForm>() {
    auto c = std::make_unique<TestClient>(test::SessaoImportacao<TForm>(*banco, *log, 1));
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnCancelar"); }));
    return c;
  };
  {
    SCOPED_TRACE("ABCFarma");
    auto c = abre.operator()<TfrmAtualiza_ABCFarma>();
    Envia<TfrmAtualiza_ABCFarma>(*c, dir_ / "abc.dbf", "abc.dbf");
    c->Run([&] { test::Formulario<TfrmAtualiza_ABCFarma>(*c).cbPreco->SetItemIndex(0); });
    // The wait for idleness is inside, so the mask read next is the one left at the end of the
    // run.
    interrompe(*c, "btnAtualizar");
    verifica(*c, Mascara<TfrmAtualiza_ABCFarma>(*c));
    EXPECT_NE(c->Prop("lbFim", "hidden"), nullptr) << "no success text";
  }
  {
    SCOPED_TRACE("Brasíndice");
    auto c = abre.operator()<TfrmAtualiza_Brasindice_Txt>();
    Envia<TfrmAtualiza_Brasindice_Txt>(*c, dir_ / "precos.txt", "precos.txt");
    interrompe(*c, "btnIniciar");
    verifica(*c, Mascara<TfrmAtualiza_Brasindice_Txt>(*c));
    EXPECT_NE(c->Text("lbFim"), "Atualização Realizada Com Sucesso!");
  }
  {
    SCOPED_TRACE("CID-10");
    auto c = abre.operator()<TfrmAtualiza_CID10>();
    Envia<TfrmAtualiza_CID10>(*c, dir_ / "cidcompleto.xml", "cidcompleto.xml");
    interrompe(*c, "btnOk");
    // The last import is compared with the same starting rows as the first two, since none of them
    // may leave anything behind.
    verifica(*c, Mascara<TfrmAtualiza_CID10>(*c));
  }
}

}  // namespace
}  // namespace orv
