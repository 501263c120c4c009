// The reading of the service's answers into the result list, on hand-written answers and a fresh
// database with a few municipalities and neighbourhoods.
#include <gtest/gtest.h>

#include "patients/u_cadsus.h"
#include "shell/u_dm_principal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TestDatabase;

// The two databases are created once for the suite and shared by its tests, while the data module
// and the result list are new for each test. The tests shown here write nothing to the databases
// themselves, so they do not depend on their order.
class LeituraCADSUS : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new TestDatabase(schema::DatabaseKind::Main);
    log_ = new TestDatabase(schema::DatabaseKind::Log);
    auto att = main_->Open();
    auto tx = att->Start();
    // CENTRO exists in both cities under different codes, so a neighbourhood is only determined
    // together with its municipality. CENTRO NOVO begins with the same word and must not be taken
    // for CENTRO.
    for (const char* sql : {
             "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')",
             "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3304557', 'RIO DE JANEIRO', 'RJ')",
             "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00001', 'CENTRO', '3550308')",
             "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00002', 'CENTRO', '3304557')",
             "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00003', 'CENTRO NOVO', '3550308')",
         })
      att->Execute(*tx, sql);
    // The data module works through its own connection and sees these rows only once they are
    // committed.
    tx->Commit();
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  void SetUp() override {
    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    // The configuration must be filled before this line, since the module receives it on
    // construction.
    dm_ = std::make_unique<Tdm>(mm_, config_);
    // Gives the empty list its fields; the reader and F find them by name.
    CriaListaCADSUS(lista_);
  }
  // Builds a new reader on every call but always over the same list. Rows left by an earlier call
  // are thus still there when the next answer is read, which the fault tests rely on.
  ResultadoCADSUS Le(const std::string& fixture) {
    TLeitorCADSUS leitor(lista_, ConsultasCADSUSBanco(*dm_));
    return leitor.Le(test::ReadFile(test::SourceDir() / "tests/fixtures/cadsus" / fixture));
  }
  // Reads from the current row, so a test must first move the list with Locate or First.
  std::string F(const char* campo) { return lista_.FieldByName(campo).AsString(); }

  static TestDatabase* main_;
  static TestDatabase* log_;
  Configuracao config_;
  TuMM mm_;
  // Declared after the configuration and mm_, and so destroyed before them, as members go in
  // reverse order.
  std::unique_ptr<Tdm> dm_;
  data::TClientDataSet lista_{"cdsLista"};
};
TestDatabase* LeituraCADSUS::main_ = nullptr;
TestDatabase* LeituraCADSUS::log_ = nullptr;

TEST_F(LeituraCADSUS, EachPersonIsOneRowOrderedByBirthDate) {
  // The answer must be read successfully before the rows mean anything, so this stops the test on
  // any other result.
  ASSERT_EQ(Le("quatro_pessoas.xml"), ResultadoCADSUS::Lido);
  // The person without a birth time is left out.
  ASSERT_EQ(lista_.RecordCount(), 3);
  std::vector<std::string> ordem;
  // F and FieldByName follow the cursor, so walking from First to Eof collects the rows in the
  // order the list presents them.
  for (lista_.First(); !lista_.Eof(); lista_.Next())
    ordem.push_back(F("NOME") + " " + lista_.FieldByName("NASCIMENTO").AsDate().FormatBR());
  EXPECT_EQ(ordem, (std::vector<std::string>{"ANA SOUZA 01/01/1970", "JOSE DA SILVA 10/05/1980",
                                             "CARLOS PEREIRA 31/12/1990"}));
  lista_.First();
  EXPECT_EQ(lista_.RecNo(), 1) << "the list stands on its first row";
}

TEST_F(LeituraCADSUS, EveryFieldOfAPersonFollowsItsRule) {
  ASSERT_EQ(Le("quatro_pessoas.xml"), ResultadoCADSUS::Lido);
  // Moves the cursor to the person under test; going on after a failed Locate would compare the
  // fields of some other row.
  ASSERT_TRUE(lista_.Locate("NOME", data::Variant("JOSE DA SILVA")));
  struct Campo {
    const char* nome;
    const char* valor;
  };
  // Expected values as the list stores them: the CPF is formatted with dots and a dash, the
  // municipality is joined with its state as "SAO PAULO-SP", and the neighbourhood code comes from
  // the seeded table, 00001 for CENTRO in that city.
  const Campo jose[] = {
      {"SEXO", "M"},
      {"CPF", "123.456.789-01"},
      // Listed twice: one field; the sixth distinct number is dropped.
      {"CNS1", "898001160660001"},
      {"CNS2", "700000000000002"},
      {"CNS3", "700000000000003"},
      {"CNS4", "700000000000004"},
      {"CNS5", "700000000000005"},
      // The later "33152425" number does not overwrite; "+" and "55-" are removed.
      {"FONE", "11-30001000"},
      {"CELULAR", "11-987654321"},
      {"FONE2", "11-32221111"},
      {"EMAIL", "jose@exemplo.com.br"},
      {"CD_MUNICIPIO", "3550308"},
      {"MUNICIPIO", "SAO PAULO-SP"},
      {"CD_BAIRRO", "00001"},
      {"BAIRRO", "CENTRO"},
      {"CEP", "12300-000"},
      {"NACIONALIDADE", "010"},
      {"NUMERO", "100"},
      {"ENDERECO", "DAS FLORES"},
      {"TIPO", "081"},
      // The first relationship is the mother; every later one writes the father, the last winning.
      {"FILIACAO1", "MARIA DA SILVA"},
      {"FILIACAO2", "ANTONIO DA SILVA"},
  };
  for (const Campo& c : jose) EXPECT_EQ(F(c.nome), c.valor) << c.nome;

  ASSERT_TRUE(lista_.Locate("NOME", data::Variant("ANA SOUZA")));
  // The other side of the rules: what the answer lacks, or the tables do not know, stays empty.
  // The neighbourhood keeps its name but gets no code, because the code is looked up within a
  // municipality and none was found.
  const Campo ana[] = {
      {"SEXO", "F"},
      {"CPF", "012.345.678-90"},  // ten digits: the zero goes in front
      {"CNS1", "700000000000011"},
      {"CNS2", ""},
      {"FONE", ""},
      {"CD_MUNICIPIO", ""},  // an unknown city
      {"MUNICIPIO", ""},
      {"CD_BAIRRO", ""},
      {"BAIRRO", "CENTRO"},
      {"CEP", "30140-071"},
      {"FILIACAO1", "LUCIA SOUZA"},
      {"FILIACAO2", ""},
  };
  for (const Campo& c : ana) EXPECT_EQ(F(c.nome), c.valor) << c.nome;

  // A six-digit city code finds the municipality it begins; there the neighbourhood of that name.
  ASSERT_TRUE(lista_.Locate("NOME", data::Variant("CARLOS PEREIRA")));
  EXPECT_EQ(F("MUNICIPIO"), "RIO DE JANEIRO-RJ");
  // The same name, CENTRO, has code 00001 in the other city, so this value shows that the search
  // is limited to the municipality found.
  EXPECT_EQ(F("CD_BAIRRO"), "00002");
  EXPECT_EQ(F("CPF"), "");
}

TEST_F(LeituraCADSUS, FaultsRefusalsAndTextsThatAreNotXml) {
  // Rows of an earlier answer are gone in every case.
  ASSERT_EQ(Le("quatro_pessoas.xml"), ResultadoCADSUS::Lido);
  EXPECT_EQ(Le("falha_env.xml"), ResultadoCADSUS::Falha);
  EXPECT_EQ(lista_.RecordCount(), 0);
  // Fills the list again, so that the zero expected after the next fault proves a clearing and not
  // merely a list that was already empty.
  ASSERT_EQ(Le("quatro_pessoas.xml"), ResultadoCADSUS::Lido);
  EXPECT_EQ(Le("falha_soap.xml"), ResultadoCADSUS::Falha);
  EXPECT_EQ(lista_.RecordCount(), 0);
  EXPECT_EQ(Le("credenciais.xml"), ResultadoCADSUS::CredenciaisInvalidas);
  EXPECT_EQ(lista_.RecordCount(), 0);
  // These texts are passed directly, as the helper of the fixture only reads from files.
  TLeitorCADSUS leitor(lista_, ConsultasCADSUSBanco(*dm_));
  // The elements are never closed, so this does not parse. Such a text raises an exception,
  // whereas a well-formed fault or refusal is reported through the return value.
  EXPECT_THROW(leitor.Le("<html><body>Bad gateway"), EFalhaCADSUS);
  EXPECT_THROW(leitor.Le(""), EFalhaCADSUS);
}

// A blank city code would begin every municipality's code: it sets no municipality, and so no
// neighbourhood either.
TEST_F(LeituraCADSUS, ABlankCitySetsNoMunicipality) {
  // Five ways to write an empty or blank city. The CDATA forms matter because pugixml can hold
  // them as a node type different from plain text.
  const char* const cidades[] = {"<city></city>", "<city/>", "<city> </city>", "<city><![CDATA[]]></city>",
                                 "<city><![CDATA[  ]]></city>"};
  for (const char* cidade : cidades) {
    // A minimal answer with one person, in which nothing but the city element changes between
    // rounds. It has a birth time, without which the person would be left out of the list.
    const std::string resposta =
        std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap:Envelope "
                    "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body><PRPA_IN201306UV02 "
                    "xmlns=\"urn:hl7-org:v3\"><controlActProcess><subject typeCode=\"SUBJ\"><registrationEvent>"
                    "<subject1><patient><id root=\"2.16.840.1.113883.13.236\" extension=\"700000000000011\"/>"
                    "<patientPerson><name use=\"L\"><given>ANA SOUZA</given></name>"
                    "<administrativeGenderCode code=\"F\"/><birthTime value=\"19700101\"/><addr use=\"H\">") +
        cidade +
        "<additionalLocator>CENTRO</additionalLocator></addr></patientPerson></patient></subject1>"
        "</registrationEvent></subject></controlActProcess></PRPA_IN201306UV02></soap:Body></soap:Envelope>";
    TLeitorCADSUS leitor(lista_, ConsultasCADSUSBanco(*dm_));
    ASSERT_EQ(leitor.Le(resposta), ResultadoCADSUS::Lido) << cidade;
    ASSERT_EQ(lista_.RecordCount(), 1) << cidade;
    // Joining the five fields with bars makes the empty ones visible: three blanks between the
    // name and CENTRO. The neighbourhood's name is kept from the answer even though no code was
    // found.
    EXPECT_EQ(F("NOME") + "|" + F("CD_MUNICIPIO") + "|" + F("MUNICIPIO") + "|" + F("CD_BAIRRO") + "|" + F("BAIRRO"),
              "ANA SOUZA||||CENTRO")
        << cidade;
  }
}

// In "+55-11-987654321" the plus goes first and then "55-", leaving "11-987654321". The prefix
// counts only with its dash, so "+5511" becomes "5511", but it is also removed from the middle:
// "11-55-1234" gives "11-1234".
TEST(LimpaTelefoneCADSUS, PlusSignsAndCountryPrefixGo) {
  const std::pair<const char*, const char*> casos[] = {
      {"+55-11-987654321", "11-987654321"}, {"55-11-3222", "11-3222"}, {"+5511", "5511"}, {"11-55-1234", "11-1234"},
      {"", ""}};
  for (auto [entrada, saida] : casos) EXPECT_EQ(LimpaTelefoneCADSUS(entrada), saida) << entrada;
}

}  // namespace
}  // namespace orv
