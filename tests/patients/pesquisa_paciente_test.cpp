// The patient search's criteria on a real database of a few patients (one inactive twin of the first
// matching every criterion), the name keys and telephone rules, and the two-step read across blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "patients/u_pesquisa_paciente.h"
#include "platform/data/errors.h"
#include "shell/u_fonetica.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TestDatabase;

// A patient row; empty texts are stored as null.
struct Paciente {
  // The defaults let a row name only the columns it needs. ATIVO defaults to "T", so a row that
  // should have it null must say so with an empty text, as patient 2 does. The previous key is a
  // number and uses an optional, since it has no empty text to stand for null.
  int nmatricula;
  std::string nome;
  std::string ativo = "T";
  std::string mae = "", pai = "", apelido = "", rg = "", nascimento = "", cartao = "", usomun = "";
  std::string area = "", microarea = "", familia = "", endereco = "", cpf = "", celular = "", fone = "", fone2 = "";
  std::optional<int> anterior = std::nullopt;
};

// Fills every text column the criteria search, so that one patient can be found by each of them.
const Paciente kMaria{.nmatricula = 1, .nome = "MARIA DA SILVA", .mae = "ANA PEREIRA DA SILVA",
                      .pai = "JOSE CARLOS DA SILVA", .apelido = "MARIAZINHA", .rg = "MG1234567",
                      .nascimento = "1980-05-10", .cartao = "700000000000001", .usomun = "U100", .area = "0012",
                      .microarea = "03", .familia = "0045", .endereco = "RUA DAS FLORES", .cpf = "123.456.789-09",
                      .celular = "(31)99876-5432", .fone = "3133334444"};

std::vector<Paciente> Pacientes() {
  // A criterion that forgot to test ATIVO would list patient 3 beside patient 1. The twin changes
  // its key and gains a previous key of its own, 5001, which puts it in the way of that criterion
  // too.
  Paciente inativa = kMaria;  // matches whatever the first one matches
  inativa.nmatricula = 3;
  inativa.ativo = "F";
  inativa.anterior = 5001;
  return {
      kMaria,
      {.nmatricula = 2, .nome = "MARIA SILVA", .ativo = "", .mae = "ANA SILVA", .area = "0012", .microarea = "03",
       .familia = "0046"},
      inativa,
      {.nmatricula = 4, .nome = "JOAO SILVA DAMASCENO"},
      {.nmatricula = 5, .nome = "ANTONIO PEREIRA", .nascimento = "1980-05-10"},
      {.nmatricula = 6, .nome = "ANA PAULA", .fone = "(31)98888-7777"},
      {.nmatricula = 7, .nome = "ALICE SANTOS", .fone2 = "(31)98888-7777"},
      {.nmatricula = 8, .nome = "BRUNO D'AVILA", .mae = "MARTA D'AVILA", .anterior = 5001},
      {.nmatricula = 9, .nome = "CARLOS LIMA"},
      {.nmatricula = 10, .nome = "DANIELA SOUZA", .fone = "3133334444"},
      {.nmatricula = 11, .nome = "SILVANA ROCHA", .endereco = "AVENIDA DAS FLORES"},
      {.nmatricula = 12, .nome = "ZULMIRA PRADO", .celular = "3199998888"},
      // Letters whose stored codes and UTF-8 texts sort differently (Š is 0x8A, Ú 0xDA).
      {.nmatricula = 13, .nome = "ÚRSULA LIMA"},
      {.nmatricula = 14, .nome = "ŠIMONE LIMA"},
      {.nmatricula = 15, .nome = "ANDRÉ LIMA"},
      {.nmatricula = 16, .nome = "ANDRE LIMA"},
      // Key KARINAROCHA sorts before CARLOS LIMA's KARLOSLIMA; the name after it.
      {.nmatricula = 17, .nome = "KARINA ROCHA"},
  };
}

// Turns an empty text into a null value, so columns a patient doesn't fill are stored as null and
// not as empty strings.
db::Value Texto(const std::string& s) { return s.empty() ? db::Value() : db::Value(s); }

// The patients are loaded once and only read by the tests, so the tests don't depend on their
// order. A search passes through Lista, which builds the query and reads it into a packet, and
// then through lista_, whose rows the test inspects.
class PesquisaPaciente : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new TestDatabase(schema::DatabaseKind::Main, true);
    auto att = main_->Open();
    auto tx = att->Start();
    // The phonetic key is computed by the same GeraFonetica that the searches use. Rows inserted
    // without it couldn't be found by a name prefix.
    for (const Paciente& p : Pacientes()) {
      att->Execute(*tx,
                   "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NOME_FONETICO, ATIVO, MAE, PAI, ESUS_APELIDO, RG, "
                   "DATANASCIMENTO, NCARTAO, USOMUN, AREA, MICROAREA, FAMILIA, ENDERECO, CPF, CELULAR, FONE, FONE2, "
                   "NMATRICULA_ANT) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   {p.nmatricula, p.nome, GeraFonetica(p.nome, false), Texto(p.ativo), Texto(p.mae), Texto(p.pai),
                    Texto(p.apelido), Texto(p.rg), Texto(p.nascimento), Texto(p.cartao), Texto(p.usomun),
                    Texto(p.area), Texto(p.microarea), Texto(p.familia), Texto(p.endereco), Texto(p.cpf),
                    Texto(p.celular), Texto(p.fone), Texto(p.fone2),
                    p.anterior ? db::Value(int64_t{*p.anterior}) : db::Value()});
    }
    // Chart numbers at unit 1; patient 2 has "0012" at unit 2, which a search at unit 1 never sees.
    for (auto [matricula, unidade, numero] : std::vector<std::tuple<int, int, const char*>>{
             {1, 1, "0012"}, {2, 1, "0013"}, {2, 2, "0012"}, {3, 1, "0031"}, {4, 1, "0020"}})
      att->Execute(*tx, "INSERT INTO CADSOCIAL_CADUNI (NMATRICULA, CD_UNIDADE, USOMUN) VALUES (?, ?, ?)",
                   {matricula, unidade, numero});
    // Numbers the history rows. Patient 8 has the previous key 5001 both in its own column and in
    // the history, so a search that joined the two without care would list it twice. Patient 9 has
    // it in the history alone.
    int id = 1;
    for (auto [matricula, anterior] : std::vector<std::pair<int, int>>{{9, 5001}, {3, 5001}, {8, 5001}, {10, 5002}})
      att->Execute(*tx,
                   "INSERT INTO CADSOCIAL_HISTORICO (ID_CADSOCIAL_HISTORICO, NMATRICULA, NMATRICULA_ANTERIOR) "
                   "VALUES (?, ?, ?)",
                   {id++, matricula, anterior});
    tx->Commit();
  }
  static void TearDownTestSuite() { delete main_; }
  void SetUp() override { cnx_.Params = main_->options(); }

  // The criterion goes to both steps because it shapes the query and also the columns that the
  // reader returns. The unit decides whose chart numbers are seen. With nullptr there is no
  // callback for the first block, just the finished packet.
  data::TDataPacket Lista(int criterio, int opcao, const std::string& conteudo, int unidade = 1) {
    const TConsultaPaciente consulta = MontaConsultaPaciente(criterio, opcao, conteudo);
    EXPECT_TRUE(consulta.Erro.empty()) << consulta.Erro;
    return LeListaPacientes(cnx_, consulta, criterio, unidade, nullptr);
  }
  // Returns the keys in the order of the list, so comparing them checks the order as well as the
  // matches. A packet that leaves the dataset inactive counts as no matches.
  std::vector<int> Chaves(int criterio, int opcao, const std::string& conteudo) {
    lista_.SetData(Lista(criterio, opcao, conteudo));
    std::vector<int> chaves;
    if (!lista_.Active()) return chaves;
    for (lista_.First(); !lista_.Eof(); lista_.Next()) chaves.push_back(lista_.FieldByName("NMATRICULA").AsInteger());
    return chaves;
  }

  static TestDatabase* main_;
  data::TSQLConnection cnx_{"Conexao"};
  data::TClientDataSet lista_{"cdsLista"};
};
TestDatabase* PesquisaPaciente::main_ = nullptr;

// One search and the keys it must list. The comparison is on the whole vector, so a missing,
// extra, repeated or misplaced patient fails the case.
struct CasoCriterio {
  int criterio;
  int opcao;
  const char* conteudo;
  std::vector<int> chaves;  // in name order
};

TEST_F(PesquisaPaciente, EachCriterionListsTheActiveMatchesInNameOrder) {
  // Null in ATIVO counts as active, which is why patient 2 appears. For the prefix "A" the names
  // run ALICE, ANA, ANDRE, ANDRÉ, ANTONIO, giving 7, 6, 16, 15, 5. For the phone 31988887777 the
  // text searched is (31)98888-7777, found in FONE2 of ALICE and in FONE of ANA, giving 7, 6.
  // "SILVA DA" finds only patient 4, where a word beginning with DA follows SILVA.
  const CasoCriterio casos[] = {
      // Name: phonetic prefix, one letter on the name itself, contains with particles.
      {0, opComecando, "MARIA", {1, 2}},
      {0, opComecando, "  MARYA DA SYLVA ", {1, 2}},
      {0, opComecando, "A", {7, 6, 16, 15, 5}},
      {0, opContendo, "MARIA DA SILVA", {1, 2}},
      {0, opContendo, "SILVA", {4, 1, 2, 11}},
      {0, opContendo, "SILVA DA", {4}},
      {0, opContendo, "D'AVILA", {8}},
      {0, opComecando, "BRUNO D'AVILA", {8}},
      // Keys sharing their first letters list in name order, not key order; accents sort after.
      {0, opComecando, "KAR", {9, 17}},
      {0, opComecando, "CARLOS", {9}},
      {0, opComecando, "ANDRE", {16, 15}},
      {0, opComecando, "ZE", {}},
      // Mother, father, social name: typed words in typed order.
      {1, opComecando, "ANA", {1, 2}},
      {1, opContendo, "ANA SILVA", {1, 2}},
      {1, opContendo, "SILVA ANA", {}},
      {1, opContendo, "PEREIRA DA", {1}},
      {1, opComecando, "MARTA D'AVILA", {8}},
      {11, opContendo, "CARLOS", {1}},
      {14, opComecando, "MARIAZ", {1}},
      {14, opContendo, "ZINHA", {1}},
      {2, opContendo, "MG123", {1}},
      {3, opComecando, "10/05/1980", {5, 1}},
      {4, opComecando, " 700000000000001 ", {1}},
      {5, opComecando, "4", {4}},
      {5, opComecando, "3", {}},
      {6, opComecando, "U1", {1}},
      {6, opContendo, "100", {1}},
      {7, opComecando, "0012/03/0045", {1}},
      {7, opComecando, "0012/03/0046", {2}},
      {8, opComecando, "03/0046", {2}},
      // Chart numbers of the registration unit only.
      {9, opComecando, "001", {1, 2}},
      {9, opContendo, "13", {2}},
      {9, opComecando, "0020", {4}},
      {10, opComecando, "RUA", {1}},
      {10, opContendo, "FLORES", {1, 11}},
      // Previous key by column and by history, inactive twin left out.
      {12, opComecando, "5001", {8, 9}},
      {12, opComecando, "5002", {10}},
      {12, opComecando, "ABC", {}},
      {13, opComecando, "123.456.789-09", {1}},
      // A bare eleven-digit phone is masked and matches any of the three columns; ten digits as typed.
      {15, opComecando, "31988887777", {7, 6}},
      {15, opComecando, "(31)99876-5432", {1}},
      {15, opComecando, "3133334444", {10, 1}},
      {15, opComecando, "3199998888", {12}},
  };
  // The label, option and content go into the failure text, because the assertion line is the same
  // for each case.
  for (const CasoCriterio& c : casos)
    EXPECT_EQ(Chaves(c.criterio, c.opcao, c.conteudo), c.chaves)
        << kCriteriosPaciente[c.criterio].Rotulo << " / " << c.opcao << " / " << c.conteudo;
}

// The reader's name order is the database's own ORDER BY NOME.
TEST_F(PesquisaPaciente, TheReadersNameOrderIsTheDatabases) {
  // The five LIMA names include the pair that tells the two orders apart. In UTF-8, Ú is C3 9A and
  // sorts before Š, C5 A0, while the stored codes put Š first. A reader sorting its UTF-8 texts
  // byte by byte would disagree with the database here.
  auto att = main_->Open();
  auto tx = att->Start();
  auto st = att->Prepare(*tx,
                         "SELECT NMATRICULA FROM CADSOCIAL WHERE NOME LIKE '%LIMA%' AND COALESCE(ATIVO, 'T') = 'T' "
                         "ORDER BY NOME");
  std::vector<int> banco;
  st->Open(*tx);
  while (st->Fetch()) banco.push_back(static_cast<int>(st->GetInt(0)));
  st->Close();
  tx->Commit();
  // Without this count, two empty lists would compare equal and the test would show nothing.
  ASSERT_EQ(banco.size(), 5u);
  EXPECT_EQ(Chaves(0, opContendo, "LIMA"), banco);
}

// A name prefix is read in name order from the walk of the name-by-key-group index, the key's own index
// leaving out the other rows of the group (without it the walk reads every row of the group).
TEST_F(PesquisaPaciente, TheNamePrefixWalksTheKeyGroupIndexInNameOrder) {
  auto att = main_->Open();
  // Preparing a statement is enough to get its plan, so no row is read and a read-only transaction
  // will do. "JOSE" begins no patient's name, which makes no difference here.
  auto tx = att->Start({.read_only = true});
  for (const char* conteudo : {"MARIA SILVA", "JOSE", "MA"}) {
    const TConsultaPaciente c = MontaConsultaPaciente(0, opComecando, conteudo);
    // OrdemNoBanco says that the query itself delivers the rows in name order, which is what the
    // ORDER part of the plan below confirms.
    EXPECT_TRUE(c.OrdemNoBanco) << conteudo;
    const std::string plano = att->Prepare(*tx, c.Sql)->Plan();
    // In a Firebird plan, ORDER names the index walked to deliver the rows in sequence, and the
    // INDEX in parentheses is the one that filters them on the way. Renaming either index, or
    // changing the condition on the key, changes this text.
    EXPECT_NE(plano.find("ORDER IDX_CADSOCIAL_NOME_GRUPO INDEX (IDX_CADSOCIAL_NOME_FONETICO)"), std::string::npos)
        << conteudo << ": " << plano;
  }
  tx->Commit();
}

TEST_F(PesquisaPaciente, TheListCarriesTheUnitsChartNumberAndTheListColumns) {
  lista_.SetData(Lista(0, opComecando, "A"));  // ALICE, ANA, ANTONIO (no chart number anywhere)
  // ANTONIO is the last of the names in A. He has no chart number at any unit, and must still be
  // listed, with the column null.
  lista_.Last();
  EXPECT_EQ(lista_.FieldByName("NMATRICULA").AsInteger(), 5);
  EXPECT_TRUE(lista_.FieldByName("PRONTUARIO_FISICO").IsNull());
  lista_.SetData(Lista(0, opComecando, "MARIA"));
  lista_.Last();
  EXPECT_EQ(lista_.FieldByName("NMATRICULA").AsInteger(), 2);
  // Patient 2 has 0013 at unit 1 and 0012 at unit 2. The search runs at unit 1, so the other
  // unit's number must neither replace this one nor add a second row.
  EXPECT_EQ(lista_.FieldByName("PRONTUARIO_FISICO").AsString(), "0013");
  for (const char* campo : {"SANGUE", "FENOTIPO", "IDADE", "NOMEFANTASIA", "BAIRRO", "ESUS_SITUACAO"})
    EXPECT_NE(lista_.FindField(campo), nullptr) << campo;
  // "Prontuário Físico" reads the list without the blood columns.
  lista_.SetData(Lista(9, opComecando, "0013"));
  EXPECT_EQ(lista_.FindField("SANGUE"), nullptr);
  EXPECT_EQ(lista_.FieldByName("PRONTUARIO_FISICO").AsString(), "0013");
  // At unit 2 patient 2's number there is the one listed.
  lista_.SetData(Lista(9, opComecando, "0012", 2));
  // At unit 1 the number 0012 belongs to patient 1, so a single row for patient 2 shows that the
  // unit governs the match as well as the column.
  EXPECT_EQ(lista_.RecordCount(), 1);
  EXPECT_EQ(lista_.FieldByName("NMATRICULA").AsInteger(), 2);
}

// The refusal comes in two forms that callers must both handle. A bad registration key returns a
// query with Erro filled and no SQL, while a bad date throws EConvertError, whether it is an
// impossible day such as 31/02 or a blank mask. A previous key such as "ABC" is not refused: it
// lists nothing.
TEST_F(PesquisaPaciente, ContentThatIsNoKeyOrDateIsRefusedBeforeAnyQuery) {
  EXPECT_EQ(MontaConsultaPaciente(5, opComecando, "12A").Erro, "Conteúdo inválido para o filtro \"Matrícula\" !!!");
  EXPECT_TRUE(MontaConsultaPaciente(5, opComecando, "12A").Sql.empty());
  EXPECT_THROW(MontaConsultaPaciente(3, opComecando, "31/02/1980"), data::EConvertError);
  EXPECT_THROW(MontaConsultaPaciente(3, opComecando, "  /  /    "), data::EConvertError);
}

TEST_F(PesquisaPaciente, TypedValuesAreBoundNeverWrittenIntoTheText) {
  // The loop runs to the size of the criteria table, so a criterion added there is covered without
  // touching the test, unless it takes a number or a date and has to join the skipped ones.
  for (int criterio = 0; criterio < static_cast<int>(kCriteriosPaciente.size()); ++criterio) {
    if (criterio == 3 || criterio == 5 || criterio == 12) continue;  // numbers and dates
    for (int opcao : {opComecando, opContendo}) {
      // The apostrophe would end a literal if the content were pasted into the SQL. The value has
      // to travel in Params, which therefore can't be empty.
      const TConsultaPaciente c = MontaConsultaPaciente(criterio, opcao, "XQ'Z");
      EXPECT_EQ(c.Sql.find("XQ"), std::string::npos) << criterio;
      EXPECT_FALSE(c.Params.empty()) << criterio;
    }
  }
}

// Whether the final particle counts as a word depends on what follows it. "SILVA DA" keeps DA,
// which may be the start of a longer word still being typed, but the blank after "SILVA DA "
// closes the word and it is dropped. A particle standing alone is kept too.
TEST(RegrasPesquisaPaciente, NameWordsSkipParticlesExceptTheLast) {
  const std::pair<const char*, std::vector<std::string>> casos[] = {
      {"MARIA DA SILVA", {"MARIA", "SILVA"}},
      {"SILVA DA", {"SILVA", "DA"}},
      {"SILVA DA ", {"SILVA"}},
      {"  JOSE\t\tDOS\rSANTOS  ", {"JOSE", "SANTOS"}},
      {"D DAS DE DI DO DOS X", {"X"}},
      {"DAS", {"DAS"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const auto& [texto, palavras] : casos) EXPECT_EQ(PalavrasNome(texto), palavras) << texto;
  // Each word gets its own "%" in front, so the words must appear in the typed order but may have
  // others between them. "Starting with" has no leading "%", and the blanks around the content are
  // dropped.
  EXPECT_EQ(PadraoNome("MARIA DA SILVA", opContendo),
            "%" + GeraFonetica("MARIA", true) + "%" + GeraFonetica("SILVA", true));
  EXPECT_EQ(PadraoNome("SILVA DA", opContendo), "%" + GeraFonetica("SILVA", true) + "%DA");
  EXPECT_EQ(PadraoNome(" LUIZ ", opComecando), GeraFonetica("LUIZ", true));
}

// Only a number of exactly eleven digits is masked, once its blanks are removed: " 319 8888 7777 "
// becomes (31)98888-7777. Ten or twelve digits stay as typed, text already masked is unchanged,
// and an empty mask becomes an empty text.
TEST(RegrasPesquisaPaciente, TelephoneNormalisation) {
  const std::pair<const char*, const char*> casos[] = {
      {"31988887777", "(31)98888-7777"}, {" 319 8888 7777 ", "(31)98888-7777"}, {"(31)98888-7777", "(31)98888-7777"},
      {"3133334444", "3133334444"},     {"(  )     -", ""},                    {"   ", ""},
      {"319888877770", "319888877770"},
  };
  for (const auto& [entrada, saida] : casos) EXPECT_EQ(NormalizaTelefone(entrada), saida) << entrada;
}

// A pattern qualifies when its only wildcard is one "%" at the end. That sign is then removed from
// the value, because STARTING WITH would take it as a literal character. The others keep LIKE and
// their exact pattern. The distinction matters in Firebird, where STARTING WITH on a parameter can
// use an index and LIKE on a parameter can't.
TEST(RegrasPesquisaPaciente, OnlyAPlainPrefixGoesAsStartingWith) {
  const std::tuple<const char*, const char*, const char*> casos[] = {
      {"MARIA%", "C.NOME STARTING WITH :P", "MARIA"},
      {"%MARIA%", "C.NOME LIKE :P", "%MARIA%"},
      {"MA_IA%", "C.NOME LIKE :P", "MA_IA%"},
      {"LUIS%%", "C.NOME LIKE :P", "LUIS%%"},
      {"MARIA", "C.NOME LIKE :P", "MARIA"},
  };
  for (const auto& [padrao, condicao, valor] : casos) {
    // A new list for each case, since CondicaoPadrao adds its parameter to the one it is given and
    // the checks look at the first entry.
    std::vector<data::TParam> params;
    EXPECT_EQ(CondicaoPadrao("C.NOME", padrao, "P", params), condicao) << padrao;
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].Value.AsString(), valor) << padrao;
  }
}

// More matches than one block: the first block arrives once, on its own, and the whole list
// keeps the name order across blocks although keys and names run in opposite orders.
TEST(ListaPacientes, ReadsInBlocksKeepingTheNameOrder) {
  // Uses a database of its own, so the many rows it inserts don't reach the lists that the other
  // tests compare.
  TestDatabase banco(schema::DatabaseKind::Main, true);
  // Two full blocks and a remainder, so that the list can't fit in a single block whatever the
  // block size is.
  const int total = static_cast<int>(kChavesPorBloco) * 2 + 57;
  {
    auto att = banco.Open();
    auto tx = att->Start();
    for (int i = 0; i < total; ++i) {
      char nome[40];
      // The number falls as the key rises: key 1000 gets the highest number and the last key gets
      // 0001. The zero padding makes the text order match the numeric order.
      std::snprintf(nome, sizeof nome, "ZULEICA %04d", total - i);
      att->Execute(*tx, "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NOME_FONETICO, ATIVO) VALUES (?, ?, ?, ?)",
                   {1000 + i, nome, GeraFonetica(nome, false), i % 50 == 7 ? db::Value("F") : db::Value("T")});
    }
    tx->Commit();
  }
  // Counts the rows left after taking out those with i % 50 == 7. With 57 rows only i = 7 is
  // inactive and (57 + 42) / 50 is 1; with 58 rows i = 57 joins it and the division gives 2.
  const int ativos = total - (total + 42) / 50;
  data::TSQLConnection cnx("Conexao");
  cnx.Params = banco.options();
  // chamadas would exceed one if the callback ran for later blocks too, and primeiros would then
  // hold the size of the last block instead of the first.
  size_t primeiros = 0, chamadas = 0;
  data::TDataPacket pacote =
      LeListaPacientes(cnx, MontaConsultaPaciente(0, opComecando, "ZULEICA"), 0, 1,
                       [&](const data::TDataPacket& pagina) {
                         primeiros = pagina.RowCount();
                         ++chamadas;
                       });
  // The first page is full although inactive rows lie among the names it spans, so they take no
  // place in the block.
  EXPECT_EQ(primeiros, kChavesPorBloco);
  EXPECT_EQ(chamadas, 1u);
  data::TClientDataSet lista;
  lista.SetData(pacote);
  // The exact count shows that the final packet also contains the block already delivered to the
  // callback, with no row lost or repeated where blocks meet.
  ASSERT_EQ(lista.RecordCount(), ativos);
  std::string anterior;
  for (lista.First(); !lista.Eof(); lista.Next()) {
    const std::string nome = lista.FieldByName("NOME").AsString();
    // The comparison is strict, so a repeated name fails as well as a misplaced one. The empty
    // starting text sorts before every name, which lets the first row pass.
    EXPECT_LT(anterior, nome);
    anterior = nome;
  }
  // The reader must leave no transaction open on the caller's connection once the last block is
  // read.
  EXPECT_FALSE(cnx.InTransaction());
}

}  // namespace
}  // namespace orv
