// The household register over the session protocol on a real database: the search fields, the code
// and address fields, the member list, the save with the write-back of every member, the relocation,
// the delete, the quantity update with its counts, both scales, and every write kept or undone as one.
#include <gtest/gtest.h>

#include "patients/f_domicilio.h"
#include "patients/f_paciente_historico_endereco.h"
#include "patients/f_pesquisa_paciente.h"
#include "platform/web/controls.h"
#include "platform/web/session.h"
#include "shell/u_mensagens.h"
#include "shell/u_sessao.h"
#include "shell/u_trata_erros.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/support/linhas_banco.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::LinhasDe;
using web::test::TestClient;
using Linhas = std::vector<std::string>;

// The caller puts a patient's four codes into the search fields and shows the register.
class TfrmHospedeiroDomicilio : public web::Form {
 public:
  TfrmHospedeiroDomicilio() : Form("frmHospedeiro") {
    SetCaption("Teste");
    edCodigo = Add<web::Edit>("edCodigo");
    // The code has to be in the search fields before ShowModal, because the register reads them as
    // it opens.
    Add<web::Button>("btnFamilia", "Família")->OnClick = [this] {
      TfrmDomicilio& f = frmDomicilio();
      const std::string c = edCodigo->Text();
      // Twelve characters are the four codes joined, 2 + 4 + 2 + 4: "010002030004" becomes 01,
      // 0002, 03 and 0004. Another length blanks all four fields, which the tests use to open the
      // register without a household.
      const bool completo = c.size() == 12;
      f.edSegmento->SetText(completo ? c.substr(0, 2) : "");
      f.edArea->SetText(completo ? c.substr(2, 4) : "");
      f.edMicroArea->SetText(completo ? c.substr(6, 2) : "");
      f.edFamilia->SetText(completo ? c.substr(8, 4) : "");
      f.ShowModal();
    };
  }
  web::Edit* edCodigo;
};

// The statements run in this order, each committed before the next, so the trigger finds the
// exception it names. It fires on updates alone and lets the rows go in. The households share
// segment 01 and area 0002, the pair given to unit 9501, and differ by micro-area. Most tests
// change a household of their own, so a new test should bring a micro-area not used here.
const char* const kFixtureFrmDomicilioTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (9501, 'UBS FAMILIA')",
    "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (9501, '01', '0002')",
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')",
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('95001', 'CENTRO', '3550308')",
    "INSERT INTO RUAS (CD_LOGRADOURO, NOME, CD_BAIRRO, CEP, NR_INI, CD_MUNICIPIO) VALUES (12345678, "
    "'AVENIDA DO CEP', '95001', '99999-999', 10, '3550308')",
    "INSERT INTO RUAS (CD_LOGRADOURO, NOME, CD_BAIRRO, CD_MUNICIPIO) VALUES (951, 'RUA SEM FAIXA', '95001', "
    "'3550308')",
    // Household 03-0004 with its head ANA; 05-0004 is free.
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, CD_BAIRRO, CD_MUNICIPIO, "
    "CD_RESPONSAVEL) VALUES ('01', '0002', '03', '0004', 'RUA DAS FLORES', '12', '95001', '3550308', 9510)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ESUS_RESP_FAMILIA, ENDERECO) "
    "VALUES (9510, 'ANA FLORES', '01', '0002', '03', '0004', 'S', 'RUA DAS FLORES')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO) "
    "VALUES (9511, 'BRUNO FLORES', '01', '0002', '03', '0004', 'RUA DAS FLORES')",
    // Household 11-0001: a kept and a removed member, both with a phone and postal code of their own.
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, CD_BAIRRO, CD_MUNICIPIO) "
    "VALUES ('01', '0002', '11', '0001', 'RUA ONZE', '11', '95001', '3550308')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, FONE, CEP) "
    "VALUES (9531, 'DANI ONZE', '01', '0002', '11', '0001', 'RUA VELHA', '1', '(11)91111-1111', '22222-222')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO) "
    "VALUES (9532, 'EDU ONZE', '01', '0002', '11', '0001', 'RUA ONZE', '11')",
    // A patient of household 12-0001, and one of no household.
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO) VALUES ('01', '0002', '12', "
    "'0001', 'RUA ANTIGA', '3')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO) "
    "VALUES (9520, 'FABIO OUTRA CASA', '01', '0002', '12', '0001', 'RUA ANTIGA', '3')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, ENDERECO, NUMERO, COMPLEMENTO, CEP, CD_BAIRRO, CD_MUNICIPIO, FONE) "
    "VALUES (9530, 'GIL SEM CASA', 'RUA DO PACIENTE', '50', 'FUNDOS', '33333-333', '95001', '3550308', "
    "'(11)93333-3333')",
    // Household 13-0001 to delete, and 14-0001 without members.
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, CD_BAIRRO, CD_MUNICIPIO) "
    "VALUES ('01', '0002', '13', '0001', 'RUA DAS FLORES', '12', '95001', '3550308')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, CD_BAIRRO, "
    "CEP) VALUES (9541, 'HUGO TREZE', '01', '0002', '13', '0001', 'RUA DAS FLORES', '12', '95001', '44444-444')",
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO) VALUES ('01', '0002', '14', "
    "'0001', 'RUA VAZIA', '1')",
    // Household 16-0001, whose third member (by name) the database refuses to change.
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, CD_BAIRRO, CD_MUNICIPIO) "
    "VALUES ('01', '0002', '16', '0001', 'RUA RECUSA', '16', '95001', '3550308')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO) VALUES "
    "(9701, 'A RECUSA', '01', '0002', '16', '0001', 'RUA ANTERIOR')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO) VALUES "
    "(9702, 'B RECUSA', '01', '0002', '16', '0001', 'RUA ANTERIOR')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO) VALUES "
    "(9703, 'C RECUSA', '01', '0002', '16', '0001', 'RUA ANTERIOR')",
    "CREATE EXCEPTION E_RECUSA_MEMBRO 'membro recusado'",
    "CREATE TRIGGER CADSOCIAL_RECUSA FOR CADSOCIAL BEFORE UPDATE AS BEGIN IF (OLD.NMATRICULA = 9703) THEN "
    "EXCEPTION E_RECUSA_MEMBRO; END",
    // Household 17-0001 for the counts; 18-0001 rated on the vulnerability scale, question 9 unanswered.
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, CD_BAIRRO, CD_MUNICIPIO) "
    "VALUES ('01', '0002', '17', '0001', 'RUA CONTA', '17', '95001', '3550308')",
    "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, CD_BAIRRO, CD_MUNICIPIO, "
    "FLG_PAC_DIF_FINANCEIRA, FLG_DOM_FALTA_DINHEIRO, FLG_DOM_DIF_ALIMENTO, FLG_PAC_MEDICAMENTO, "
    "FLG_PAC_5_MEDICAMENTO, FLG_PAC_REQ_CUIDADO, FLG_PAC_DIF_ATIVIDADE, FLG_PAC_REQ_AJUDA, FLG_PAC_PAI_AUSENTE, "
    "FLG_PAC_ABANDONADO, FLG_PAC_CONV_VIOLENTO, FLG_PAC_VIOLENTADO, FLG_DOM_VIOLENCIA, FLG_VULNERABILIDADE, "
    "QT_PAC_ACAMADO, FLG_RISCO) VALUES ('01', '0002', '18', '0001', 'RUA EVFAM', '18', '95001', '3550308', 'S', "
    "'S', 'S', 'S', 'S', 'S', 'S', 'S', 'N', 'N', 'N', 'N', 'N', 'A', 2, 'R01')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA) VALUES "
    "(9850, 'IARA EVFAM', '01', '0002', '18', '0001')",
};

// The two databases are created once and shared by the tests, while each test gets a new client
// and session. What a test saves is therefore seen by the later ones: household 03-0004 is read by
// the opening test and then moved to 05-0004 by the relocation test, so those two depend on the
// order of definition.
class FormDomicilio : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    for (const char* sql : kFixtureFrmDomicilioTest) Executa(sql);
    // The counts' household: two bedridden, a hypertensive, ages on both sides of the limits and a
    // baby marked for removal in the test.
    const std::pair<int, const char*> contados[] = {
        {9801, "ESUS_ACAMADO = 'S'"}, {9802, "ESUS_DOMICILIADO = 'S'"}, {9803, "HIPERTENSO = 'T'"},
        {9804, "DATANASCIMENTO = CURRENT_DATE - 200"}, {9805, "DATANASCIMENTO = DATEADD(-70 YEAR TO CURRENT_DATE) - 100"},
        {9806, "DATANASCIMENTO = CURRENT_DATE - 26267"}, {9807, "DATANASCIMENTO = CURRENT_DATE - 100"}};
    // Each member is inserted plain and then given one trait by an update, so that a count can be
    // traced to a single row. The exceptions are the two youngest and the two oldest, which differ
    // by birth date alone.
    for (const auto& [n, atribui] : contados) {
      const std::string m = std::to_string(n);
      Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA) VALUES (" + m +
              ", 'CONTA " + m + "', '01', '0002', '17', '0001')");
      Executa("UPDATE CADSOCIAL SET " + std::string(atribui) + " WHERE NMATRICULA = " + m);
    }
    // Household 15-0001 with 21 members.
    Executa("INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO, CD_BAIRRO, "
            "CD_MUNICIPIO) VALUES ('01', '0002', '15', '0001', 'RUA GRANDE', '15', '95001', '3550308')");
    // Numbers run from 9600 to 9620 and names from "GRANDE 10" to "GRANDE 30"; starting at 10
    // keeps the order by name equal to the order by number. No street is given, and the null
    // ENDERECO later shows that nothing was written.
    for (int i = 0; i < 21; ++i)
      Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEGMENTO, AREA, MICROAREA, FAMILIA) VALUES (" +
              std::to_string(9600 + i) + ", 'GRANDE " + std::to_string(10 + i) + "', '01', '0002', '15', '0001')");
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
  }
  // Each statement has a connection and a transaction of its own and is committed at once, so the
  // register's session can see the result. An SQL error is thrown to the caller.
  static void Executa(const std::string& sql) {
    auto att = main_->Open();
    auto tx = att->Start();
    att->Execute(*tx, sql);
    tx->Commit();
  }
  // Each row comes back as one string with the columns joined by "|", which lets a whole result be
  // compared with a list of literals.
  static Linhas Le(const std::string& sql) { return LinhasDe(*main_, sql); }
  static Linhas LeLog(const std::string& sql) { return LinhasDe(*log_, sql); }

  void SetUp() override {
    Configuracao config;
    config.banco = main_->options().location;
    config.usuario = main_->options().user;
    config.banco_log = log_->options().location;
    config.banco_fotos = "/srv/fotos.fdb";
    // The configuration is captured by copy because the client keeps this function after SetUp has
    // returned and its local variable is gone.
    c_ = std::make_unique<TestClient>([config](web::Session& session, const web::QueryParams&) {
      TSessaoOrvalune& s = session.Single<TSessaoOrvalune>();
      s.config = config;
      s.mm.US_CODIGO = "1";
      s.mm.CodigoUsuario = 1;
      s.mm.US_LOGIN = "TESTE";
      s.mm.CAM_SESSAO = session.CacheDir();
      // Configuration and user are filled in first, since the data module is built from them.
      s.dm = std::make_unique<Tdm>(s.mm, s.config);
      // Ordinary messages and unhandled exceptions go through this one function. That is why a
      // refusal raised by the database can be read with Ultima() like a message of the form.
      auto caixa = [](const std::string& texto, TipoMensagem tipo) {
        MostraMensagemIcone(texto, static_cast<int>(tipo));
      };
      s.dm->Mensagens = caixa;
      // Unit 9501 has the one row of CADUNI_PSF, and the register's default segment 01 and area
      // 0002 come from it.
      s.dm->AbreUnidadeAtual(9501);
      session.SetExceptionHandler([caixa](const std::exception& e) { TrataErros(e, caixa); });
      return std::unique_ptr<web::Form>(std::make_unique<TfrmHospedeiroDomicilio>());
    });
    // The caller's form must be on screen before a test clicks its button.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnFamilia"); }));
  }

  // Opens the register on a code "SSAAAAMMFFFF" (another length: incomplete).
  void Abre(const std::string& codigo) {
    // The code travels in the same message as the click, so the button's handler already reads the
    // new text.
    c_->Send(c_->Id("btnFamilia"), "click", "", {{c_->Id("edCodigo"), codigo}});
    // The member grid belongs to the register, so its presence shows that the modal form is up.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbgMembros"); }));
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Returns after the server has finished the click, so the next line can read its effects. A
  // failed ASSERT in these helpers ends the helper alone; the test that called it goes on.
  void Clica(const std::string& botao) {
    c_->Click(botao);
    ASSERT_TRUE(c_->WaitIdle());
  }
  void Digita(const std::string& campo, const std::string& texto) {
    // The text is followed by the leaving of the field, as when a user types and moves on, so
    // checks made on exit run too.
    c_->Change(campo, texto);
    c_->Send(c_->Id(campo), "exit");
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Answers the question on screen.
  void Responde(const std::string& botao) {
    // "btnSim" is awaited even when the answer will be no: its presence means that the question is
    // up and either button can be clicked.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSim"); }));
    Clica(botao);
  }
  // Adds patient `matricula` through the patient search.
  void Adiciona(int matricula) {
    // The search goes by registration number, so one patient at most is found. The field is chosen
    // before the text is entered, and the search must finish before "btnOk" takes the current row.
    // Whether the patient joined the list isn't checked here; tests read ListaMembros() for that.
    c_->Click("sbMembros_Incluir");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edConteudo"); }));
    c_->Change("cmbCampo", "Matrícula");
    c_->Change("edConteudo", std::to_string(matricula));
    Clica("btnPesquisa");
    Clica("btnOk");
  }
  // The member row of `matricula` becomes the current one.
  void Seleciona(int matricula) {
    // The removal button acts on the current row, so this comes right before it. The result of
    // Locate isn't checked, so the number has to be one already in the list.
    c_->Run([&] { frmDomicilio().cdsMembros.Locate("NMATRICULA", data::Variant(int64_t{matricula})); });
  }
  std::string Ultima() { return test::UltimaMensagem(*c_); }
  // A text as the message box shows it: line breaks become <br>.
  static std::string Caixa(std::string texto) {
    // The search restarts from the beginning each time, and it ends because the inserted "<br>"
    // contains no further '\r'.
    for (size_t p; (p = texto.find('\r')) != std::string::npos;) texto.replace(p, 1, "<br>");
    return texto;
  }
  // Reads the household record in memory, which may hold changes not yet saved; Le() shows what is
  // stored. An empty result can also mean that the dataset is closed.
  std::string Campo(const std::string& campo) {
    std::string r;
    c_->Run([&] {
      data::TClientDataSet& d = dm().cdsFamilia;
      if (d.Active()) r = d.FieldByName(campo).AsString();
    });
    return r;
  }
  // A row reads number, marked for removal, head of family: "9532|S|N" is a member who will leave
  // on the next save. The walk leaves the cursor at the end of the list, so select a member again
  // before acting on him.
  Linhas ListaMembros() {
    Linhas r;
    c_->Run([&] {
      data::TClientDataSet& m = frmDomicilio().cdsMembros;
      if (!m.Active()) return;
      for (m.First(); !m.Eof(); m.Next())
        r.push_back(m.FieldByName("NMATRICULA").AsString() + "|" + m.FieldByName("EXCLUIR").AsString() + "|" +
                    m.FieldByName("ESUS_RESP_FAMILIA").AsString());
    });
    return r;
  }
  std::string Caption(const std::string& label) { return c_->Text(label); }

  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  // The test framework builds a new fixture object for each test, so the client and its session
  // end with the test.
  std::unique_ptr<TestClient> c_;
};
test::TestDatabase* FormDomicilio::main_ = nullptr;
test::TestDatabase* FormDomicilio::log_ = nullptr;

TEST_F(FormDomicilio, OpensOnTheCallersHouseholdOrTheUnitsFirstSegmentAndArea) {
  Abre("010002030004");
  EXPECT_EQ(c_->Prop("frmDomicilio", "caption"), ".: Manutenção de Famílias");
  EXPECT_EQ(c_->Prop("dbgLista", "rows").size(), 1u);
  EXPECT_EQ(Campo("ENDERECO"), "RUA DAS FLORES");
  // The list comes in order of name, and 9511, stored without a head flag, shows as "N".
  EXPECT_EQ(ListaMembros(), (Linhas{"9510|N|S", "9511|N|N"}));
  // The register is modal and has to be closed before the caller's button can open it again.
  Clica("btnSair");

  Abre("0100");
  // "0100" isn't twelve characters long, so the caller passed blanks; these values come from the
  // unit. The household list stays empty until a search is made.
  EXPECT_EQ(c_->Text("edSegmento"), "01");
  EXPECT_EQ(c_->Text("edArea"), "0002");
  EXPECT_EQ(c_->Prop("dbgLista", "rows").size(), 0u);
}

TEST_F(FormDomicilio, CodeFieldsPadOrRefuse) {
  Abre("0100");
  Clica("btnIncluir");
  // The new record takes segment and area from the search fields, so the user has only the
  // micro-area and family left to enter.
  EXPECT_EQ(Campo("SEGMENTO"), "01");
  EXPECT_EQ(Campo("AREA"), "0002");
  struct Caso {
    const char* campo;
    const char* digitado;
    const char* guardado;  // field (dbe) or edit text
    // True means the message box with "Código inválido". A text that is too long is false here,
    // because it is reported by a notice instead.
    bool recusado;
  };
  // The cases run on one record and depend on their order. "7" leaves "07", the refused "A1"
  // empties the field, and "123" is then expected to leave it empty. The same holds for family:
  // "-1" clears "0012" before "12345" is tried. Lowercase "fa" becomes "FA" here, although the
  // rule itself takes capitals only.
  const Caso casos[] = {
      {"dbeMICROAREA", "fa", "FA", false}, {"dbeMICROAREA", "7", "07", false},
      // The code fields hold 2 and 4 characters: the box takes no more, and a longer text that reaches
      // the server anyway is refused whole with a notice, the field keeping what it had.
      {"dbeMICROAREA", "A1", "", true},    {"dbeMICROAREA", "123", "", false},
      {"dbeFAMILIA", "12", "0012", false}, {"dbeFAMILIA", "-1", "", true},
      {"dbeFAMILIA", "12345", "", false},   {"edFamilia", "3", "0003", false},
      {"edMicroArea", "fa", "FA", false},  {"edMicroArea", "99", "99", false},
  };
  for (const Caso& k : casos) {
    const size_t antes = test::Mensagens(*c_).size();
    Digita(k.campo, k.digitado);
    const std::string campo = std::string(k.campo);
    std::string valor;
    // A "dbe" name carries its column after the third letter, so "dbeFAMILIA" is read from FAMILIA
    // in the record. The search boxes have no column and are read as text.
    if (campo.rfind("dbe", 0) == 0) {
      valor = Campo(campo.substr(3));
    } else {
      c_->Run([&] { valor = static_cast<web::Edit*>(frmDomicilio().FindComponent(campo))->Text(); });
    }
    EXPECT_EQ(valor, k.guardado) << k.campo << " " << k.digitado;
    EXPECT_EQ(test::Mensagens(*c_).size() > antes, k.recusado) << k.campo << " " << k.digitado;
    if (k.recusado) { EXPECT_EQ(Ultima(), "Código inválido") << k.digitado; }
  }
  int grandes = 0;
  for (const auto& op : c_->Ops()) grandes += op["op"] == "notice" && op["text"] == "Texto grande demais.";
  // One notice for "123" and one for "12345".
  EXPECT_EQ(grandes, 2);
  EXPECT_EQ(c_->Prop("dbeMICROAREA", "maxlen"), 2);
  EXPECT_EQ(c_->Prop("dbeFAMILIA", "maxlen"), 4);
  // Cancelling drops the new record, so the shared database keeps no trace of this test.
  Clica("btnCancelar");
}

TEST_F(FormDomicilio, StreetCodeOfEightCharactersIsAPostalCodeAndTheNumberRangeWarns) {
  Abre("0100");
  Clica("btnIncluir");
  Digita("dbeCD_LOGRADOURO", "12345678");
  // The eight digits match a street of the fixture, whose name and neighbourhood fill the record.
  EXPECT_EQ(Campo("ENDERECO"), "AVENIDA DO CEP");
  EXPECT_EQ(Campo("CEP"), "12345-678") << "the typed code wins over the street's postal code";
  EXPECT_EQ(Campo("CD_BAIRRO"), "95001");
  struct Caso {
    const char* numero;
    bool aviso;
  };
  // The street starts at 10 and has no upper number stored, so 99999 serves as the end. Both ends
  // are inside the range, 5 and 100000 are outside it, and "12A" isn't a plain number and is not
  // compared.
  for (const Caso& k : {Caso{"5", true}, Caso{"10", false}, Caso{"99999", false}, Caso{"100000", true},
                        Caso{"12A", false}}) {
    const size_t antes = test::Mensagens(*c_).size();
    Digita("dbeNUMERO", k.numero);
    EXPECT_EQ(test::Mensagens(*c_).size() > antes, k.aviso) << k.numero;
    if (k.aviso) {
      EXPECT_EQ(Ultima(), Caixa("Número está fora da faixa permitida para esse logradouro!\r\rFaixa: 10 à 99999"));
    }
    // The warning only informs; the user may keep a number outside the range.
    EXPECT_EQ(Campo("NUMERO"), k.numero) << "the number is kept";
  }
  // A street without a range accepts every number.
  Digita("dbeCD_LOGRADOURO", "951");
  const size_t antes = test::Mensagens(*c_).size();
  Digita("dbeNUMERO", "1");
  EXPECT_EQ(test::Mensagens(*c_).size(), antes);
  Clica("btnCancelar");
}

TEST_F(FormDomicilio, ANewHouseholdTakesItsFirstMembersAddressAndHeadOnce) {
  Abre("0100");
  Clica("btnIncluir");
  Digita("dbeMICROAREA", "19");
  Digita("dbeFAMILIA", "1");
  // Address and members are both absent, and the address is what the message names, so it is
  // checked before the member list.
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "O endereço é obrigatório!");
  // The record has no address yet, so the first member added supplies it. Adding him again must
  // change neither the list nor the address.
  Adiciona(9530);
  Adiciona(9530);
  EXPECT_EQ(ListaMembros(), (Linhas{"9530|N|N"})) << "a listed patient is not added twice";
  for (auto [campo, valor] : {std::pair{"ENDERECO", "RUA DO PACIENTE"}, std::pair{"NUMERO", "50"},
                              std::pair{"COMPLEMENTO", "FUNDOS"}, std::pair{"CEP", "33333-333"},
                              std::pair{"CD_BAIRRO", "95001"}, std::pair{"CD_MUNICIPIO", "3550308"}})
    EXPECT_EQ(Campo(campo), valor) << campo;
  // The list has a single row, so he is the current one and becomes the head.
  Clica("sbMembros_Resp");
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Alterações Salvas com sucesso!");
  // The head's number and the count of inhabitants are derived from the member list on save;
  // neither was typed.
  EXPECT_EQ(Le("SELECT ENDERECO, CD_RESPONSAVEL, QT_HABITANTES FROM DOMICILIO WHERE MICROAREA = '19'"),
            (Linhas{"RUA DO PACIENTE|9530|1"}));
  EXPECT_EQ(Le("SELECT SEGMENTO, AREA, MICROAREA, FAMILIA, ESUS_RESP_FAMILIA, ESUS_SITUACAO FROM CADSOCIAL "
               "WHERE NMATRICULA = 9530"),
            (Linhas{"01|0002|19|0001|S|S"}));
  // The household is stored once, although a first attempt to save it had been refused.
  EXPECT_EQ(Le("SELECT COUNT(*) FROM DOMICILIO WHERE MICROAREA = '19'"), Linhas{"1"});
  // The same code again is refused.
  Clica("btnIncluir");
  Digita("dbeMICROAREA", "19");
  Digita("dbeFAMILIA", "1");
  // No address or member is entered this time, and still the message is about the duplicate code.
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), Caixa("Já existe uma família com o mesmo código!\rVerifique."));
  Clica("btnCancelar");
}

TEST_F(FormDomicilio, SaveWritesKeptRemovedAndIncomingMembers) {
  Abre("010002110001");
  Clica("btnAlterar");
  Seleciona(9532);
  // Removal only marks the row: the member stays in the list with "S" until the save writes him
  // out.
  Clica("sbMembros_Excluir");
  Adiciona(9520);
  EXPECT_EQ(ListaMembros(), (Linhas{"9531|N|N", "9532|S|N", "9520|N|N"}));
  // The log is counted before and after, because earlier tests may already have added rows to it.
  const Linhas log_antes = LeLog("SELECT COUNT(*) FROM LOG WHERE TABELA = 'CADSOCIAL'");
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Alterações Salvas com sucesso!");
  // Kept: the household's code and address; his own phone and postal code stay (the household has none).
  EXPECT_EQ(Le("SELECT MICROAREA, ENDERECO, NUMERO, CD_BAIRRO, FONE, CEP, ESUS_SITUACAO, ATIVO FROM CADSOCIAL "
               "WHERE NMATRICULA = 9531"),
            (Linhas{"11|RUA ONZE|11|95001|(11)91111-1111|22222-222|S|T"}));
  // Removed: where he was in the _EXC columns, no code, moved today, his street kept.
  EXPECT_EQ(Le("SELECT SEGMENTO_EXC, AREA_EXC, MICROAREA_EXC, FAMILIA_EXC, COALESCE(SEGMENTO, '-'), "
               "COALESCE(MICROAREA, '-'), ESUS_SITUACAO, DTMUDANCA = CURRENT_DATE, ENDERECO FROM CADSOCIAL "
               "WHERE NMATRICULA = 9532"),
            (Linhas{"01|0002|11|0001|-|-|M|True|RUA ONZE"}));
  // The history row holds the code he had before the save, which the same save clears from his
  // record.
  EXPECT_EQ(Le("SELECT MICROAREA, ENDERECO FROM PSF_HISTORICO WHERE NMATRICULA = 9532"), (Linhas{"11|RUA ONZE"}))
      << "the household he left is in his history";
  // Incoming: moved in, with his former address in the history.
  EXPECT_EQ(Le("SELECT MICROAREA, ENDERECO FROM CADSOCIAL WHERE NMATRICULA = 9520"), (Linhas{"11|RUA ONZE"}));
  // For a patient who comes in, the history keeps household 12-0001, the one he leaves by joining
  // this one.
  EXPECT_EQ(Le("SELECT MICROAREA, ENDERECO FROM PSF_HISTORICO WHERE NMATRICULA = 9520"), (Linhas{"12|RUA ANTIGA"}));
  // Saving an existing household updates its row and doesn't add a second.
  EXPECT_EQ(Le("SELECT COUNT(*) FROM DOMICILIO WHERE MICROAREA = '11'"), Linhas{"1"});
  EXPECT_NE(LeLog("SELECT COUNT(*) FROM LOG WHERE TABELA = 'CADSOCIAL'"), log_antes);
  // Reloaded: the removed member is gone from the list.
  EXPECT_EQ(ListaMembros(), (Linhas{"9531|N|N", "9520|N|N"}));
}

TEST_F(FormDomicilio, RelocationMovesTheHouseholdAndItsMembersWithTheHead) {
  Abre("010002030004");
  Clica("btnRemanejar");
  // The destination box takes the text as typed, so lowercase "fa" is refused here and the box is
  // emptied, unlike the two micro-area fields used for editing and searching.
  Digita("edMicroAreaNovo", "fa");
  EXPECT_EQ(Ultima(), "Código inválido");
  EXPECT_EQ(c_->Text("edMicroAreaNovo"), "");
  // With the micro-area back at 03 the destination equals the origin, since the other three codes
  // were left as the form offered them.
  Digita("edMicroAreaNovo", "03");
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(),
            Caixa("Os campos Segmento, Area, Microarea e Família de destino não podem ser iguais aos de origem!\rVerifique."));
  // 11-0001 belongs to another household of the fixture, so this move would collide with it.
  Digita("edMicroAreaNovo", "11");
  Digita("edFamiliaNovo", "1");
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), Caixa("Já existe uma família com o mesmo código!\rVerifique."));
  Digita("edMicroAreaNovo", "5");
  Digita("edFamiliaNovo", "4");
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Alterações Salvas com sucesso!");
  // A single row answers for both micro-areas: the household was moved, not copied, and kept its
  // address and head.
  EXPECT_EQ(Le("SELECT MICROAREA, FAMILIA, ENDERECO, CD_RESPONSAVEL FROM DOMICILIO WHERE MICROAREA IN ('03', '05') "
               "AND FAMILIA = '0004'"),
            (Linhas{"05|0004|RUA DAS FLORES|9510"}));
  // Both members follow to the new micro-area, and the head keeps his flag.
  EXPECT_EQ(Le("SELECT NMATRICULA, MICROAREA, ESUS_RESP_FAMILIA FROM CADSOCIAL WHERE NMATRICULA IN (9510, 9511) "
               "ORDER BY NMATRICULA"),
            (Linhas{"9510|05|S", "9511|05|N"}));
  // The search field follows the move, so the household remains on screen under its new code.
  EXPECT_EQ(c_->Text("edMicroArea"), "05");
  EXPECT_EQ(ListaMembros(), (Linhas{"9510|N|S", "9511|N|N"}));
}

TEST_F(FormDomicilio, MembersAreRequiredExceptForARelocationAndAnEmptyListIsDeleted) {
  Abre("010002140001");
  Clica("btnAlterar");
  // This household has neither neighbourhood nor members; the neighbourhood is asked for first.
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "O bairro é obrigatório!");
  c_->Change("dbeCD_BAIRRO", "95001");
  c_->Change("dbeCD_MUNICIPIO", "3550308");
  ASSERT_TRUE(c_->WaitIdle());
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Informe ao menos um membro da família!");
  // Cancelling also discards the neighbourhood and city just entered, so the relocation below
  // needs them again.
  Clica("btnCancelar");
  Clica("btnRemanejar");
  c_->Change("dbeCD_BAIRRO", "95001");
  ASSERT_TRUE(c_->WaitIdle());
  Digita("edFamiliaNovo", "2");
  c_->Run([] {
    data::TClientDataSet& d = dm().cdsFamilia;
    // Both values go straight into the open record, so the address can't stop the save and the
    // test is about the empty member list alone.
    d.FieldByName("CD_BAIRRO").SetAsString("95001");
    d.FieldByName("CD_MUNICIPIO").SetAsString("3550308");
  });
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Alterações Salvas com sucesso!");
  // The relocation went through without members, where the ordinary save above was refused.
  EXPECT_EQ(Le("SELECT FAMILIA FROM DOMICILIO WHERE MICROAREA = '14'"), Linhas{"0002"});
  // Deleted after the same question, with nobody to write back.
  Clica("btnExcluir");
  // The confirmation is asked for even when there is no member whose address would be erased.
  Responde("btnSim");
  EXPECT_EQ(Le("SELECT COUNT(*) FROM DOMICILIO WHERE MICROAREA = '14'"), Linhas{"0"});
}

TEST_F(FormDomicilio, DeleteMarksEachMembersAddressToBeUpdated) {
  Abre("010002130001");
  Clica("btnExcluir");
  // The second argument picks out questions, so an ordinary message can't be mistaken for the
  // confirmation.
  EXPECT_EQ(test::UltimaMensagem(*c_, "MessageDlg"),
            Caixa("Deseja realmente excluir esta Família?\rO endereço dos integrantes também serão apagados.\r\rConfirma ?"));
  Responde("btnNão");
  EXPECT_EQ(Le("SELECT COUNT(*) FROM DOMICILIO WHERE MICROAREA = '13'"), Linhas{"1"});
  Clica("btnExcluir");
  Responde("btnSim");
  EXPECT_EQ(Le("SELECT COUNT(*) FROM DOMICILIO WHERE MICROAREA = '13'"), Linhas{"0"});
  // The member stays registered but loses code, number, neighbourhood and postal code. His street
  // becomes a reminder built from street and number, 12 + 14 + 1 + 2 = 29 characters here, well
  // below the limit of 50.
  EXPECT_EQ(Le("SELECT COALESCE(SEGMENTO, '-'), ENDERECO, COALESCE(NUMERO, '-'), COALESCE(CD_BAIRRO, '-'), "
               "COALESCE(CEP, '-') FROM CADSOCIAL WHERE NMATRICULA = 9541"),
            (Linhas{"-|[ATUALIZAR] RUA DAS FLORES 12|-|-|-"}));
}

TEST_F(FormDomicilio, TwentyMembersThatStayAskFirst) {
  Abre("010002150001");
  EXPECT_EQ(ListaMembros().size(), 21u);
  const std::string pergunta =
      "Você está prestes a atualizar o endereço desses 20 pacientes selecionados, e esse número de membros parece "
      "ANORMAL para uma família. Confirma a atualização?";
  Clica("btnAlterar");
  // One of the 21 is marked to leave, which brings those who stay to exactly 20, the smallest
  // number that raises the question.
  Seleciona(9600);
  Clica("sbMembros_Excluir");  // 20 stay
  Clica("btnSalvar");
  EXPECT_EQ(test::UltimaMensagem(*c_, "MessageDlg"), pergunta);
  Responde("btnNão");
  // The members were stored without a street, so 21 nulls show that the answer no stopped the save
  // before its first write.
  EXPECT_EQ(Le("SELECT COUNT(*) FROM CADSOCIAL WHERE MICROAREA = '15' AND ENDERECO IS NULL"), Linhas{"21"})
      << "nothing written after no";
  // The quantity update asks with its own wording.
  Clica("btnAtualizar");
  EXPECT_EQ(test::UltimaMensagem(*c_, "MessageDlg"),
            Caixa("Você está prestes a atualizar o endereço dos 20 pacientes selecionados, \re esse número de membros "
            "parece ANORMAL para uma família. \rConfirma a atualização?"));
  Responde("btnNão");
  // 21 rows with two removed: 19 stay, no question.
  c_->Run([] { dm().cdsFamilia.Edit(); });
  // 9600 is still marked from the first part of the test, so this second removal brings those who
  // stay down to 19.
  Seleciona(9601);
  Clica("sbMembros_Excluir");
  const size_t perguntas = test::Mensagens(*c_, "MessageDlg").size();
  Clica("btnSalvar");
  EXPECT_EQ(test::Mensagens(*c_, "MessageDlg").size(), perguntas);
  EXPECT_EQ(Ultima(), "Alterações Salvas com sucesso!");
  // The two removed members aren't counted: they have lost their micro-area, and they don't get
  // the household's street.
  EXPECT_EQ(Le("SELECT COUNT(*) FROM CADSOCIAL WHERE MICROAREA = '15' AND ENDERECO = 'RUA GRANDE'"), Linhas{"19"});
}

TEST_F(FormDomicilio, ARefusedMemberLeavesEverythingAsItWas) {
  // Gathers the household, its three members, and the number of history and log rows in one list,
  // so one comparison covers all that an action may write. The household is looked up by street or
  // by micro-area and would be found even after a partial move.
  auto estado = [&] {
    Linhas r = Le("SELECT SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, COMPLEMENTO, CD_RESPONSAVEL, DT_ATUALIZACAO "
                  "FROM DOMICILIO WHERE ENDERECO = 'RUA RECUSA' OR MICROAREA = '16'");
    for (const std::string& l : Le("SELECT NMATRICULA, SEGMENTO, MICROAREA, ENDERECO, ESUS_SITUACAO FROM CADSOCIAL "
                                   "WHERE NMATRICULA BETWEEN 9701 AND 9703 ORDER BY NMATRICULA"))
      r.push_back(l);
    r.push_back(Le("SELECT COUNT(*) FROM PSF_HISTORICO WHERE NMATRICULA BETWEEN 9701 AND 9703")[0]);
    // The log is a separate database, so undoing the main transaction alone wouldn't remove rows
    // from it.
    r.push_back(LeLog("SELECT COUNT(*) FROM LOG")[0]);
    return r;
  };
  const Linhas antes = estado();
  struct Caso {
    const char* acao;
    std::function<void()> faz;
  };
  // The four actions share one household. The trigger refuses its third member, so the writes for
  // the first two have to be undone as well.
  const Caso casos[] = {
      {"save",
       [&] {
         Clica("btnAlterar");
         c_->Change("dbeCOMPLEMENTO", "BLOCO B");
         ASSERT_TRUE(c_->WaitIdle());
         Clica("btnSalvar");
       }},
      {"relocation",
       [&] {
         Clica("btnRemanejar");
         Digita("edFamiliaNovo", "9");
         Clica("btnSalvar");
       }},
      {"quantity update", [&] { Clica("btnAtualizar"); }},
      {"delete",
       [&] {
         Clica("btnExcluir");
         Responde("btnSim");
       }},
  };
  for (const Caso& k : casos) {
    // Each action starts from a fresh load of the same household, which works only because the one
    // before changed nothing.
    Abre("010002160001");
    const size_t mensagens = test::Mensagens(*c_).size();
    k.faz();
    EXPECT_EQ(estado(), antes) << k.acao;
    const Linhas vistas = test::Mensagens(*c_);
    // Stops here if no message appeared, because the next check reads the last element.
    ASSERT_GT(vistas.size(), mensagens) << k.acao << " " << (vistas.empty() ? "" : vistas.back());
    // The text comes from the exception raised by the trigger, which shows that the action failed
    // for that reason and not at an earlier check.
    EXPECT_NE(vistas.back().find("membro recusado"), std::string::npos) << k.acao << ": " << vistas.back();
    for (size_t i = mensagens; i < vistas.size(); ++i)
      EXPECT_NE(vistas[i], "Alterações Salvas com sucesso!") << k.acao;
    // The list on screen keeps its three members with no removal mark, as it was before the
    // attempt.
    EXPECT_EQ(ListaMembros(), (Linhas{"9701|N|N", "9702|N|N", "9703|N|N"})) << k.acao;
    if (std::string(k.acao) == "save") {
      EXPECT_EQ(Campo("COMPLEMENTO"), "BLOCO B") << "the input stays";
      bool editando = false;
      // The form has to remain in edit state, so that the user can correct the data and save
      // again.
      c_->Run([&] { editando = frmDomicilio().Editando(); });
      EXPECT_TRUE(editando);
    }
    // The destination typed by the user is kept too, already padded from "9".
    if (std::string(k.acao) == "relocation") { EXPECT_EQ(c_->Text("edFamiliaNovo"), "0009"); }
    // The deletion was undone, and the household is still the record shown.
    if (std::string(k.acao) == "delete") { EXPECT_EQ(Campo("ENDERECO"), "RUA RECUSA"); }
    // Sair works in the browse state only.
    Clica("btnCancelar");
    Clica("btnSair");
    ASSERT_TRUE(c_->WaitIdle());
  }
}

TEST_F(FormDomicilio, QuantityUpdateCountsTheMembersThatStay) {
  // The baby gets an earlier exit, a city and a phone, so the checks below can tell what the
  // quantity update keeps from what it clears.
  Executa("UPDATE CADSOCIAL SET FAMILIA_EXC = '0009', DTMUDANCA = '2020-01-01', ESUS_SITUACAO = 'S', "
          "CD_MUNICIPIO = '3550308', FONE = '(11)97777-7777' WHERE NMATRICULA = 9807");
  Abre("010002170001");
  Clica("btnAlterar");
  Seleciona(9807);
  Clica("sbMembros_Excluir");
  Clica("btnAtualizar");
  // 9801 is marked as bedridden and 9802 as confined to the house; both count for this figure.
  EXPECT_EQ(Campo("QT_PAC_ACAMADO"), "2");
  EXPECT_EQ(Campo("QT_PAC_HIPERTENSO"), "1");
  EXPECT_EQ(Campo("QT_PAC_MENOR_6MESES"), "0") << "200 days is not under six months; the baby was removed";
  EXPECT_EQ(Campo("QT_PAC_MAIOR_70"), "1") << "26267 days count, 70 years and 100 days do not";
  // Two bedridden at 3 points, one hypertensive and one elderly at 1 each: 6 + 1 + 1 = 8, class
  // R02.
  EXPECT_EQ(Caption("lblScore"), "8");
  EXPECT_EQ(Caption("lblRisco"), "R02");
  EXPECT_EQ(Campo("FLG_RISCO"), "R02");
  // The removed baby: code and address cleared, the address marked; his earlier exit and date stay, and
  // his history keeps the household he left.
  EXPECT_EQ(Le("SELECT COALESCE(MICROAREA_EXC, '-'), FAMILIA_EXC, COALESCE(MICROAREA, '-'), ESUS_SITUACAO, "
               "DTMUDANCA = DATE '2020-01-01', ENDERECO, COALESCE(CD_MUNICIPIO, '-'), COALESCE(FONE, '-') "
               "FROM CADSOCIAL WHERE NMATRICULA = 9807"),
            (Linhas{"-|0009|-|S|True|[ATUALIZAR] RUA CONTA 17|-|-"}));
  // The exit columns aren't filled by the quantity update, so this history row is where the
  // household he left can be found.
  EXPECT_EQ(Le("SELECT MICROAREA, FAMILIA FROM PSF_HISTORICO WHERE NMATRICULA = 9807"), (Linhas{"17|0001"}));
  // Blank phone and postal code of the household blank nobody.
  Executa("UPDATE CADSOCIAL SET FONE = '(11)95555-5555' WHERE NMATRICULA = 9801");
  // The sanitation box, checked last, changes the class to be saved.
  c_->Change("dbcFLG_DOM_SAN_RUIM", "true");
  ASSERT_TRUE(c_->WaitIdle());
  // Bad sanitation adds 3 points to the 8, and 11 falls in class R03. The label and the stored
  // class change at once, with no new count.
  EXPECT_EQ(Caption("lblScore"), "11");
  EXPECT_EQ(Campo("FLG_RISCO"), "R03");
  // Rooms: 6 members in 6 rooms are "Igual a 1", counted at once.
  c_->Change("dbeQT_COMODOS", "6");
  ASSERT_TRUE(c_->WaitIdle());
  // Seven members less the removed baby are 6, and 6 people in 6 rooms give class "2", worth 2
  // points: 11 + 2 = 13.
  EXPECT_EQ(Campo("FLG_DOM_PAC_COMODO"), "2");
  EXPECT_EQ(Caption("lblFator"), "Igual a 1");
  EXPECT_EQ(Caption("lblScore"), "13");
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Alterações Salvas com sucesso!");
  EXPECT_EQ(Le("SELECT QT_PAC_ACAMADO, QT_PAC_MAIOR_70, FLG_RISCO, FLG_DOM_PAC_COMODO, QT_HABITANTES FROM DOMICILIO "
               "WHERE MICROAREA = '17'"),
            (Linhas{"2|1|R03|2|6"}));
  // The phone was set after the quantity update, so it is the save that had to leave it alone.
  EXPECT_EQ(Le("SELECT FONE FROM CADSOCIAL WHERE NMATRICULA = 9801"), Linhas{"(11)95555-5555"});
}

TEST_F(FormDomicilio, VulnerabilityRecountsTheAnswers) {
  Abre("010002180001");
  // Loading shows the stored figures of this household.
  EXPECT_EQ(Caption("lblScoreEVFAM"), "8");
  EXPECT_EQ(Caption("lblRiscoEVFam"), "Alta");
  EXPECT_EQ(Caption("lblScore"), "6");
  EXPECT_EQ(Caption("lblRisco"), "R01");
  Clica("btnAlterar");
  // Editing starts with a reminder of the open question, and the score stays at the eight answers
  // already given.
  EXPECT_EQ(Ultima(), "Faltou responder à pergunta 9!");
  EXPECT_EQ(Caption("lblScoreEVFAM"), "8");
  struct Caso {
    const char* pergunta;
    const char* resposta;
    const char* score;
    const char* classe;
  };
  // The cases are one sequence, each starting from the score left by the one before: 8, 8, 7, 6,
  // 5, 4, 4, 5. The class follows at the limits, "Moderada" from 6 down to 5 and "Baixa" at 4.
  const Caso casos[] = {
      {"dbrFLG_PAC_MAE_AUSENTE", "Não", "8", "Alta"},       // first answer "Não": no change
      {"dbrFLG_PAC_DIF_FINANCEIRA", "Sim", "8", "Alta"},    // a repeated "Sim" counts once
      {"dbrFLG_DOM_DIF_ALIMENTO", "Não", "7", "Alta"},      // from "Sim" to "Não"
      {"dbrFLG_PAC_REQ_AJUDA", "Não", "6", "Moderada"},
      {"dbrFLG_PAC_DIF_ATIVIDADE", "Não", "5", "Moderada"},
      {"dbrFLG_PAC_REQ_CUIDADO", "Não", "4", "Baixa"},
      {"dbrFLG_PAC_REQ_CUIDADO", "Não", "4", "Baixa"},      // a repeated "Não" changes nothing
      {"dbrFLG_DOM_VIOLENCIA", "Sim", "5", "Moderada"},
  };
  for (const Caso& k : casos) {
    c_->Change(k.pergunta, std::string(k.resposta) == "Sim" ? "0" : "1");  // the item's index
    ASSERT_TRUE(c_->WaitIdle());
    EXPECT_EQ(Caption("lblScoreEVFAM"), k.score) << k.pergunta << " " << k.resposta;
    EXPECT_EQ(Caption("lblRiscoEVFam"), k.classe) << k.pergunta << " " << k.resposta;
  }
  // The stored letter follows the last answer, where the score is back at 5.
  EXPECT_EQ(Campo("FLG_VULNERABILIDADE"), "M");
  Clica("btnCancelar");
  // Another household shows its own figures.
  c_->Change("edMicroArea", "11");
  // Only the micro-area was changed; the other three search fields still hold 01, 0002 and 0001.
  Clica("btnPesquisa");
  // Household 11-0001 has no counts or answers, so a figure other than 0 would be left over from
  // the household shown before.
  EXPECT_EQ(Caption("lblScore"), "0");
  EXPECT_EQ(Caption("lblScoreEVFAM"), "0");
}

// "Endereços": each search box is required in its order; the family's address history opens on the four.
TEST_F(FormDomicilio, AddressesOpenTheFamilysHistory) {
  // This test brings its own household and history row, so it doesn't depend on what the earlier
  // tests moved or deleted.
  Executa("INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO) VALUES ('01', '0002', '77', "
          "'0077', 'RUA NOVA', '7')");
  Executa("INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, "
          "DATA_ALTERACAO) VALUES (90001, 9510, '01', '0002', '77', '0077', 'RUA VELHA', '2024-05-02')");
  Abre("010002770077");
  auto foco = [&] {
    std::string id;
    for (const auto& op : c_->Ops())
      if (op["op"] == "focus") id = op["id"];
    return id;
  };
  struct Caso {
    const char* vazio;
    const char* mensagem;
  };
  const Caso casos[] = {{"edSegmento", "Informe um segmento!"},
                        {"edArea", "Informe uma área!"},
                        {"edMicroArea", "Informe uma microárea!"},
                        {"edFamilia", "Informe uma família!"}};
  for (const Caso& k : casos) {
    std::string guardado;
    c_->Run([&] {
      auto* e = dynamic_cast<web::Edit*>(frmDomicilio().FindComponent(k.vazio));
      guardado = e->Text();
      // Two blanks instead of an empty text: a box with only spaces must count as not filled in.
      e->SetText("  ");
    });
    Clica("btnHistorico");
    EXPECT_EQ(Ultima(), k.mensagem) << k.vazio;
    EXPECT_EQ(foco(), c_->Id(k.vazio)) << k.vazio;
    EXPECT_FALSE(c_->Has("grdHistorico")) << k.vazio;
    // The value is put back so that the next case again has just one blank box and gets its own
    // message.
    c_->Run([&] { dynamic_cast<web::Edit*>(frmDomicilio().FindComponent(k.vazio))->SetText(guardado); });
  }
  Clica("btnHistorico");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("grdHistorico"); }));
  c_->Run([&] {
    TfrmPaciente_Historico_Endereco& h = frmPaciente_Historico_Endereco();
    // Zero means that no single patient is chosen, and the history is then for the whole family.
    EXPECT_EQ(h.vNmatricula, 0);
    EXPECT_EQ(h.Caption(), " .: Histórico de Endereços da Família");
    data::TClientDataSet& d = h.cdsHistorico;
    ASSERT_TRUE(d.Active());
    // The row is searched for among all those listed, so further history of the same family
    // wouldn't disturb the test.
    bool achou = false;
    for (d.First(); !d.Eof(); d.Next()) achou = achou || d.FieldByName("ENDERECO").AsString() == "RUA VELHA";
    // On failure the four codes handed to the history form are shown, since a wrong one would
    // explain the absent row.
    EXPECT_TRUE(achou) << h.vSegmento << "/" << h.vArea << "/" << h.vMicroArea << "/" << h.vFamilia;
  });
  Clica("btnOK");
}

}  // namespace
}  // namespace orv
