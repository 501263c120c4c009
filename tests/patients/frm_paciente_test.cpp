// The patient record driven through the session protocol on real main, photo and log databases: new,
// edit, save and delete with the chart row, pictures and medicines; the save and the delete kept whole
// over both databases; renumbering with every reference; the box rules and the duplicate checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

#include "patients/f_domicilio.h"
#include "patients/f_mostra_pacientes_encontrados.h"
#include "patients/f_paciente.h"
#include "patients/f_pesquisa_paciente.h"
#include "platform/base/base64.h"
#include "platform/web/session.h"
#include "shell/u_fonetica.h"
#include "shell/u_funcoes.h"
#include "shell/u_mensagens.h"
#include "shell/u_trata_erros.h"
#include "tables/f_outros_medicamentos.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/imagens.h"
#include "tests/support/linhas_banco.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TfrmTesteBusca;
using web::test::TestClient;
using Tabela = std::vector<std::vector<std::string>>;
using Linha = std::vector<std::string>;

// The opening bytes are those of a JPEG file, while the body is plain text that no decoder would
// accept. The form takes it all the same, so these tests rest on the leading bytes and the size: 4
// + 10 = 14 characters stored.
const std::string kJpegFrmPacienteTest = std::string("\xFF\xD8\xFF\xE0", 4) + "jpeg-corpo";
// The eight-byte PNG signature. The picture test sends it under a .jpg name, so a refusal has to
// come from the content and not from the extension.
const std::string kPngFrmPacienteTest = std::string("\x89PNG\r\n\x1a\n", 8) + "png-corpo";

// Fixture for tests that act as a browser client on a real session and then read the databases
// directly. The three databases live for the whole suite and are shared, so SetUp has to bring
// them back to a known state; the session belongs to one Abre and is replaced by the next. Helpers
// that touch forms or datasets do so inside c_->Run, because frmPaciente(), dm() and
// Session::Current() belong to the running session.
class FormPaciente : public ::testing::Test {
 protected:
  // Creates the databases once, then adds the commit refusal to the photo one. FOTOS_MARCA sets a
  // transaction variable when a row other than -1 is written, and RECUSA_FOTO raises at commit if
  // that variable is set and row -1 exists. Inserting or deleting row -1 sets no mark, so the
  // tests can switch the refusal on and off with ordinary statements. The exception is created
  // first because the second trigger names it.
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    foto_ = new test::TestDatabase(schema::DatabaseKind::Photo);
    // While a picture row -1 exists, a transaction that wrote a picture cannot commit.
    for (const char* ddl :
         {"CREATE EXCEPTION E_RECUSA_FOTO 'commit das fotos recusado'",
          "CREATE TRIGGER FOTOS_MARCA FOR FOTOS AFTER INSERT OR UPDATE OR DELETE AS DECLARE X INTEGER; BEGIN "
          "IF (COALESCE(NEW.NMATRICULA, OLD.NMATRICULA) <> -1) THEN "
          "X = RDB$SET_CONTEXT('USER_TRANSACTION', 'FOTO', '1'); END",
          "CREATE TRIGGER RECUSA_FOTO ON TRANSACTION COMMIT AS BEGIN "
          "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'FOTO') = '1' AND "
          "EXISTS (SELECT 1 FROM FOTOS WHERE NMATRICULA = -1)) THEN EXCEPTION E_RECUSA_FOTO; END"})
      Executa(foto_, ddl);
  }
  static void TearDownTestSuite() {
    delete main_;
    delete log_;
    delete foto_;
  }
  // Runs one statement on its own attachment and transaction and commits before returning, so the
  // session under test sees the rows at once. A database error leaves as an exception before the
  // commit, which AChartNumberHeldInTheUnitIsRefused relies on.
  static void Executa(test::TestDatabase* db, const std::string& sql, std::vector<db::Value> valores = {}) {
    auto att = db->Open();
    auto tx = att->Start();
    if (valores.empty()) att->ExecuteImmediate(*tx, sql);
    else att->Execute(*tx, sql, valores);
    tx->Commit();
  }
  // The rows of `sql`, each column a text and a null (or an empty text) as "<null>".
  static Tabela Linhas(test::TestDatabase* db, const std::string& sql) {
    Tabela t;
    // LinhasDe joins the columns of a row with '|', and the loop cuts them apart again: "45||10"
    // becomes {"45", "<null>", "10"}. A stored value that itself holds a '|' would be cut in two,
    // so fixture texts must not contain one.
    for (const std::string& linha : test::LinhasDe(*db, sql)) {
      Linha colunas;
      size_t de = 0;
      for (size_t ate; (ate = linha.find('|', de)) != std::string::npos; de = ate + 1) colunas.push_back(linha.substr(de, ate - de));
      // The piece after the last separator has no '|' behind it and is added here; for a
      // single-column row it is the whole text, possibly empty.
      colunas.push_back(linha.substr(de));
      for (std::string& c : colunas)
        if (c.empty()) c = "<null>";
      t.push_back(colunas);
    }
    return t;
  }
  // Inserts a patient straight into the table, past the form's rules. The phonetic name is
  // computed as part of the row because searches by name depend on it. Extra columns and values
  // are pasted into the SQL as text: both must start with a comma, name the same number of items
  // and bring their own quotes.
  static void Paciente(int matricula, const std::string& nome, const std::string& extra_colunas = "",
                       const std::string& extra_valores = "") {
    Executa(main_,
            "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NOME_FONETICO, ATIVO, FLG_FLUTUANTE, ESUS_SITUACAO" +
                extra_colunas + ") VALUES (?, ?, ?, 'T', 'F', 'S'" + extra_valores + ")",
            {db::Value(int64_t{matricula}), db::Value(nome), db::Value(GeraFonetica(nome, false))});
  }

  // Resets what the tests change. The test framework calls it once before each test, and tests
  // that loop over cases call it again themselves, since rows and counters of the case before
  // would otherwise remain. It leaves c_ alone: an open session lives on until Abre replaces it.
  void SetUp() override {
    for (const char* t : {"CADSOCIAL", "CADSOCIAL_CADUNI", "CADSOCIAL_CONTINUO", "PSF_HISTORICO", "DOMICILIO",
                          "FICHAATENDIMENTO", "CONTAS", "CADSOCIAL_HISTORICO", "CADUNI_PSF", "DIGITAL", "CONVENIOS",
                          "RUAS", "CADEST_OUTROS"})
      Executa(main_, std::string("DELETE FROM ") + t);
    // Counters are removed by prefix, so per-unit ones such as 'CADSOCIAL-1' or 'PRONTUARIO-2'
    // left by another test go too.
    Executa(main_, "DELETE FROM PK WHERE TABELA STARTING WITH 'CADSOCIAL' OR TABELA STARTING WITH 'PRONTUARIO' "
                   "OR TABELA = 'PSF_HISTORICO'");
    // The counter holds the last number given, so the first patient saved after a reset gets 501.
    // Many expectations below depend on that value.
    Executa(main_, "INSERT INTO PK (TABELA, ID) VALUES ('CADSOCIAL', 500)");
    // The baseline for the municipal switches, needed because some tests set FLG_PRONT_FISICO to
    // 'I' or 'S' and the change is committed to the shared database.
    Executa(main_, "UPDATE DADOSMUNICIPIOS SET FLG_PRONT_FISICO = 'N', FLG_LIBERA_SETOR = 'S', "
                   "FLG_CADSOCIAL_ACENTOS = 'S', FLG_REPLICA_USOMUN = 'N'");
    Executa(main_, "UPDATE CADUNI SET CD_UNIDADE_CADASTRO = NULL, FLG_AVISO_PSF = NULL");
    Executa(foto_, "DELETE FROM FOTOS");
    Executa(log_, "DELETE FROM LOG");
    // Medicine 7 is the one IncluiMedicamento and the medicine grid test refer to.
    Executa(main_, "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1) VALUES (7, 'DIPIRONA GOTAS', 'FR')");

    config_.banco = main_->options().location;
    config_.usuario = main_->options().user;
    config_.banco_log = log_->options().location;
    config_.banco_fotos = foto_->options().location;
  }

  // A session in working unit `unidade` showing the record in `modo` (for 2 and 3 on `matricula`).
  void Abre(int modo, int matricula = 0, int unidade = 1, const char* espera = "dbeNOME") {
    // The session's message boxes, as the module's session wires them.
    c_ = std::make_unique<TestClient>([base = test::SessaoBusca(config_)](web::Session& s, const web::QueryParams& q) {
      // The base factory builds the form first. The data module's messages and the handler for
      // uncaught exceptions are then given the same box function, so a failure inside the form can
      // be read by the tests like any other message.
      auto form = base(s, q);
      auto caixa = [](const std::string& texto, TipoMensagem tipo) { MostraMensagemIcone(texto, static_cast<int>(tipo)); };
      s.Single<TSessaoOrvalune>().dm->Mensagens = caixa;
      s.SetExceptionHandler([caixa](const std::exception& e) { TrataErros(e, caixa); });
      return form;
    });
    // An ASSERT inside a helper ends only the helper. The test itself goes on after a failed Abre,
    // so the first failure reported is the one to look at.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
    c_->Run([&] {
      dm().AbreUnidadeAtual(unidade);
      auto* form = static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm());
      // The action is stored now and run later by the click on btnAcao, so the mode and number are
      // captured by value. It stays stored after the form closes, and a second click opens the
      // form again in the same mode.
      form->Acao = [modo, matricula] {
        TfrmPaciente& f = frmPaciente();
        // The mode travels in the form's Tag and has to be set before ShowModal, as does the
        // patient number. As used here, 1 starts a new patient, 2 edits the given one and 3 does
        // so for a floating patient.
        f.SetTag(modo);
        // Number 0 stands for no patient and leaves the box empty.
        f.edPaciente->SetText(matricula ? std::to_string(matricula) : "");
        f.ShowModal();
        return std::string("fechou");
      };
    });
    c_->Click("btnAcao");
    // By default the record's name box shows that the form is open. A caller expecting a question
    // before the record opens passes the question's button instead, because the name box would not
    // appear until it is answered.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has(espera); }));
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Changing a box and leaving it are two separate events. The formatting, lookups and duplicate
  // checks tied to leaving a box run on the second one, so passing false for `sai` lets the raw
  // value reach the save.
  void Digita(const std::string& caixa, const std::string& valor, bool sai = true) {
    c_->Change(caixa, valor);
    if (sai) c_->Send(c_->Id(caixa), "exit");
    c_->WaitIdle();
  }
  void Clica(const std::string& botao) {
    c_->Click(botao);
    c_->WaitIdle();
  }
  // Waits for the button first, since the dialog appears as a result of the action before it; the
  // click then lets the code that asked the question continue.
  void Responde(const char* botao) {
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has(botao); }));
    c_->Click(botao);
    c_->WaitIdle();
  }
  std::string Ultima() { return test::UltimaMensagem(*c_); }
  // Waits until the client saw `texto` as the last message.
  bool Viu(const std::string& texto) { return c_->WaitFor([&] { return Ultima() == texto; }, std::chrono::milliseconds(3000)); }
  // Questions are recorded apart from plain messages under the kind "MessageDlg", so a question
  // does not have to be the last message shown.
  std::string Pergunta() { return test::UltimaMensagem(*c_, "MessageDlg"); }
  // Reads the column from the dataset in the session, not from the box on the screen. A closed
  // dataset gives "<fechado>", which keeps it apart from an open record whose column is empty and
  // gives "".
  std::string Campo(const std::string& campo) {
    std::string v;
    c_->Run([&] {
      data::TClientDataSet& p = frmPaciente().cdsPaciente;
      v = p.Active() ? p.FieldByName(campo).AsString() : "<fechado>";
    });
    return v;
  }
  // Inserting and editing both count, being states other than browse. A closed dataset counts as
  // not editing.
  bool Editando() {
    bool e = false;
    c_->Run([&] { e = frmPaciente().cdsPaciente.Active() && frmPaciente().cdsPaciente.State() != data::dsBrowse; });
    return e;
  }
  // A new patient typed with name, sex and birth date.
  void NovoBasico(const std::string& nome = "MARIA TESTE") {
    // The name and birth date boxes are left, so their exit rules run here, the duplicate checks
    // among them. A test that has stored a similar patient must expect a question at this point.
    Digita("dbeNOME", nome);
    Digita("dbcSEXO", "F", false);
    Digita("dbeDATANASCIMENTO", "10/05/1980");
  }
  // Hands the picture upload `bytes` to the form for picture `n`.
  void EnviaFoto(int n, const std::string& nome, const std::string& bytes) {
    // The click chooses which of the two pictures the upload is for. The bytes are then written
    // into the session's cache directory and the completion handler is called directly, without a
    // browser transfer.
    Clica("btnCarregarFoto" + std::to_string(n));
    const std::filesystem::path salvo = c_->session().CacheDir() / ".envio-teste";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file. The handler below therefore finds all the bytes; a named stream would still hold them
    // in its buffer.
    std::ofstream(salvo, std::ios::binary) << bytes;
    c_->Run([&] { frmPaciente().uplFotoCompleted(nome, salvo); });
    c_->WaitIdle();
  }
  // Adds the row through the dataset, not through the grid. CD_ITEM is left unset on purpose of
  // the check: PicturesAreJpegOnlyAndRemovingBothDeletesTheRow expects the saved row to carry item
  // 7, the same as the medicine code.
  void IncluiMedicamento() {
    c_->Run([&] {
      data::TClientDataSet& uso = dm().cdsPacUso;
      uso.Append();
      uso.FieldByName("CD_MEDICAMENTO").SetAsString("7");
      uso.FieldByName("DOSE_DIARIA").SetAsString("10");
      uso.Post();
    });
  }
  // Reads the committed counter, the last number given. A counter without a row gives "<nenhum>",
  // so it cannot be confused with one at 0.
  static std::string Contador(const std::string& tabela) {
    Tabela t = Linhas(main_, "SELECT ID FROM PK WHERE TABELA = '" + tabela + "'");
    return t.empty() ? "<nenhum>" : t[0][0];
  }

  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  static test::TestDatabase* foto_;
  Configuracao config_;
  // Assigning a new client builds it before the previous one is destroyed, so for a moment two
  // sessions exist on the same databases.
  std::unique_ptr<TestClient> c_;
};
test::TestDatabase* FormPaciente::main_ = nullptr;
test::TestDatabase* FormPaciente::log_ = nullptr;
test::TestDatabase* FormPaciente::foto_ = nullptr;

// The origin is the register unit the working unit names, or the working unit itself when it names
// none. The separate counter is used only when the register unit's own row names a unit as well.
// Unit 2 naming 1 with NULL on unit 1 draws 501 from the common counter; with 1 on unit 1 it draws
// 901 from 'CADSOCIAL-1'.
TEST_F(FormPaciente, ANewPatientIsSavedWithItsChartRowUnderTheRegisterUnitAndItsCounter) {
  // Working unit, the register unit it names, the register unit's own counter unit: origin, counter.
  struct Caso {
    int unidade;
    const char* cadastro_da_unidade;   // CD_UNIDADE_CADASTRO of the working unit
    const char* cadastro_do_cadastro;  // CD_UNIDADE_CADASTRO of the register unit's own row
    const char* origem;
    const char* contador;
  };
  const Caso casos[] = {
      {1, "NULL", "NULL", "1", "CADSOCIAL"},
      {2, "1", "NULL", "1", "CADSOCIAL"},
      {2, "1", "1", "1", "CADSOCIAL-1"},
  };
  for (const Caso& k : casos) {
    // The framework resets once per test, not once per case. Without this call the patient of the
    // case before would still be in the table and its number taken from the counter.
    SetUp();
    Executa(main_, std::string("UPDATE CADUNI SET CD_UNIDADE_CADASTRO = ") + k.cadastro_do_cadastro +
                       " WHERE CD_UNIDADE = 1");
    // When the working unit is unit 1, both columns of the case describe the same row, which the
    // statement above has already set.
    if (k.unidade != 1)
      Executa(main_, std::string("UPDATE CADUNI SET CD_UNIDADE_CADASTRO = ") + k.cadastro_da_unidade +
                         " WHERE CD_UNIDADE = " + std::to_string(k.unidade));
    // The unit counter exists in all three cases and starts far from the common one, so drawing
    // from the wrong counter shows as 901 in place of 501 or the reverse.
    Executa(main_, "INSERT INTO PK (TABELA, ID) VALUES ('CADSOCIAL-1', 900)");
    Abre(1, 0, k.unidade);
    NovoBasico();
    // A chart number is typed because the row in CADSOCIAL_CADUNI depends on it, as the last part
    // of this test shows.
    Digita("dbeUSOMUN_UNIDADE", "P-77", false);
    Clica("btnSalvar");
    EXPECT_EQ(Ultima(), "Registro salvo com sucesso!") << k.unidade << k.cadastro_do_cadastro;
    const std::string numero = std::string(k.contador) == "CADSOCIAL" ? "501" : "901";
    EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA, NOME, SEXO, CD_UNIDADE_ORIGEM, ATIVO, FLG_FLUTUANTE FROM CADSOCIAL"),
              (Tabela{{numero, "MARIA TESTE", "F", k.origem, "T", "F"}}))
        << k.contador;
    // The chart row is filed under the origin unit, not the working one: in the second and third
    // cases the session works in unit 2 and the row names unit 1.
    EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA, CD_UNIDADE, USOMUN FROM CADSOCIAL_CADUNI"),
              (Tabela{{numero, k.origem, "P-77"}}));
    EXPECT_TRUE(Linhas(foto_, "SELECT NMATRICULA FROM FOTOS").empty()) << "no picture, no row";
    EXPECT_NE(Linhas(log_, "SELECT COUNT(*) FROM LOG")[0][0], "0");
  }

  // Without a chart number the patient gets no chart row.
  SetUp();
  Abre(1);
  NovoBasico("JOSE SEM PRONTUARIO");
  Clica("btnSalvar");
  EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA FROM CADSOCIAL"), (Tabela{{"501"}}));
  EXPECT_TRUE(Linhas(main_, "SELECT NMATRICULA FROM CADSOCIAL_CADUNI").empty());
}

// The search after a new patient's save lists him, also for the second patient registered in one
// opening after another: the list of the first is no search of the second's.
TEST_F(FormPaciente, EachNewPatientSavedIsListed) {
  // Both patients go through one session. A fresh session for each would start with no list at all
  // and could not show a stale one.
  Abre(1);
  for (const char* nome : {"ANA PRIMEIRA", "BEATRIZ SEGUNDA"}) {
    NovoBasico(nome);
    Clica("btnSalvar");
    EXPECT_EQ(Ultima(), "Registro salvo com sucesso!") << nome;
    std::string listado;
    c_->Run([&] {
      // A closed list and an open one without rows both give "<vazia>", so the comparison fails
      // with a readable value instead of an exception in the session.
      const data::TClientDataSet& l = frmPaciente().cdsLista;
      listado = l.Active() && !l.IsEmpty() ? l.FieldByName("NOME").AsString() : "<vazia>";
    });
    EXPECT_EQ(listado, nome);
    Clica("btnSair");
    // The old form has to be gone before the next click. Otherwise the wait for dbeNOME further
    // down would be met at once by the form that is still closing.
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("dbeNOME"); }));
    // The action stored by Abre is still in place, so this reopens the form for another new
    // patient.
    c_->Click("btnAcao");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbeNOME"); }));
    ASSERT_TRUE(c_->WaitIdle());
  }
}

TEST_F(FormPaciente, SituationAndTerritoryAreCheckedAtSave) {
  Executa(main_, "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (1, '01', '0007')");
  struct Caso {
    const char* nome;
    const char* situacao;
    const char* obito;
    std::vector<std::pair<const char*, const char*>> territorio;
    bool saidas;  // the boxes are left (their exits format the values) or the save's rule formats them
    const char* mensagem;
    Tabela gravado;  // SEGMENTO, AREA, MICROAREA, FAMILIA, SEGMENTO_EXC, AREA_EXC, MICROAREA_EXC, FAMILIA_EXC, OBITO
  };
  // Boxes hold short values and the stored codes are padded: 1, 7, 3 and 12 become 01, 0007, 03
  // and 0012, whether the box exits or the save does it. For a deceased patient they land in the
  // _EXC columns and the current ones stay null. A segment alone is refused, while the microarea
  // FA is accepted without the other three codes. An empty expected table means the save must be
  // refused.
  const Caso casos[] = {
      {"ANA SEM DATA", "Faleceu", "", {}, false, "Informe a data de óbito do paciente!", {}},
      {"ANA COM DATA", "Faleceu", "01/02/2020",
       {{"dbeSEGMENTO", "1"}, {"dbeAREA", "7"}, {"dbeMICROAREA", "3"}, {"dbeFAMILIA", "12"}}, true,
       "Registro salvo com sucesso!",
       {{"<null>", "<null>", "<null>", "<null>", "01", "0007", "03", "0012", "T"}}},
      {"BETO SEGMENTO", "ATIVO", "", {{"dbeSEGMENTO", "1"}}, false,
       "Preencha todas as informações do PSF! (Segmento + Área + Micro Área + Família)", {}},
      {"CAIO TERRITORIO", "ATIVO", "",
       {{"dbeSEGMENTO", "1"}, {"dbeAREA", "7"}, {"dbeMICROAREA", "3"}, {"dbeFAMILIA", "12"}}, false,
       "Registro salvo com sucesso!",
       {{"01", "0007", "03", "0012", "<null>", "<null>", "<null>", "<null>", "F"}}},
      {"DIVA FA", "ATIVO", "", {{"dbeMICROAREA", "FA"}}, true, "Registro salvo com sucesso!",
       {{"<null>", "<null>", "FA", "<null>", "<null>", "<null>", "<null>", "<null>", "F"}}},
  };
  for (const Caso& k : casos) {
    SetUp();
    // SetUp empties CADUNI_PSF, so the sector of unit 1 has to be put back for each case, before
    // the session opens.
    Executa(main_, "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (1, '01', '0007')");
    Abre(1);
    NovoBasico(k.nome);
    Digita("dbcESUS_SITUACAO", k.situacao, false);
    if (*k.obito) Digita("dbeDTOBITO", k.obito);
    // The box exits format the values; the save's rule decides on what reaches it.
    for (const auto& [caixa, valor] : k.territorio) Digita(caixa, valor, k.saidas);
    Clica("btnSalvar");
    EXPECT_EQ(Ultima(), k.mensagem) << k.nome;
    // The whole table is read without a filter. It therefore also proves that a refused save wrote
    // no patient at all.
    EXPECT_EQ(Linhas(main_, "SELECT SEGMENTO, AREA, MICROAREA, FAMILIA, SEGMENTO_EXC, AREA_EXC, MICROAREA_EXC, "
                            "FAMILIA_EXC, OBITO FROM CADSOCIAL"),
              k.gravado)
        << k.nome;
    if (k.gravado.empty()) {
      EXPECT_TRUE(Editando()) << k.nome << ": the record stays in its editing state";
    }
  }
}

// A saved patient who died, moved away or went inactive leaves his territory: his history keeps where
// he lived.
TEST_F(FormPaciente, LeavingTheTerritoryWritesTheHistoryRow) {
  struct Caso {
    const char* situacao;
    const char* caixa;  // the date the situation asks for
    const char* data;
  };
  // Death and moving away each need their date before the save accepts them; inactive has none, so
  // its box is null and the typing is skipped.
  const Caso casos[] = {{"Faleceu", "dbeDTOBITO", "01/02/2020"}, {"Mudou-se", "dbeDTMUDANCA", "03/04/2021"},
                        {"Inativo", nullptr, nullptr}};
  for (const Caso& k : casos) {
    SetUp();
    // The patient starts with a complete territory and an address already stored. The history row
    // copies both, so the address has to be there before the form opens.
    Paciente(45, "SAI DO TERRITORIO", ", SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO",
             ", '01', '0007', '03', '0012', 'RUA DAS PEDRAS', '10'");
    Abre(2, 45);
    Digita("dbcESUS_SITUACAO", k.situacao, false);
    if (k.caixa) Digita(k.caixa, k.data);
    Clica("btnSalvar");
    EXPECT_EQ(Ultima(), "Registro salvo com sucesso!") << k.situacao;
    // Only one of the four _EXC columns is read, as a sample that the codes were moved there and
    // not just erased.
    EXPECT_EQ(Linhas(main_, "SELECT SEGMENTO, AREA, MICROAREA, FAMILIA, FAMILIA_EXC FROM CADSOCIAL"),
              (Tabela{{"<null>", "<null>", "<null>", "<null>", "0012"}}))
        << k.situacao;
    // The history row has to hold the values from before the save, while the patient's own
    // territory columns are null by then.
    EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA, SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO FROM PSF_HISTORICO"),
              (Tabela{{"45", "01", "0007", "03", "0012", "RUA DAS PEDRAS", "10"}}))
        << k.situacao;
  }
}

// Patient 40 lives in segment 01, area 0007, which belongs to unit 2, and the session works in
// unit 1. The warning flag is set on unit 2, the owner of the sector, and not on the working unit.
TEST_F(FormPaciente, TheSectorQuestionAnsweredNoLeavesTheRecordClosed) {
  Executa(main_, "UPDATE CADUNI SET FLG_AVISO_PSF = 'S' WHERE CD_UNIDADE = 2");
  Executa(main_, "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (2, '01', '0007')");
  Paciente(40, "PACIENTE DE OUTRO SETOR", ", SEGMENTO, AREA", ", '01', '0007'");
  // The question comes before the record is opened, so the wait is for its "Não" button and not
  // for the name box.
  Abre(2, 40, 1, "btnNão");
  EXPECT_EQ(Pergunta(), "Este paciente não faz parte do setor de responsabilidade desta Unidade!<br>Deseja realmente continuar?");
  Responde("btnNão");
  // Refusing leaves the dataset closed, not open in a read-only state, so nothing of the patient
  // has been loaded.
  EXPECT_EQ(Campo("NOME"), "<fechado>");
}

TEST_F(FormPaciente, AnInsurerThatRequiresACardRefusesACardOfBlanks) {
  Executa(main_, "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, FLG_EXIGE_CARTEIRA_PAC) VALUES (5, 'PLANO VIDA', 'T')");
  Abre(1);
  NovoBasico();
  Digita("dbeCD_CONVENIO", "5");
  // Three blanks, typed without leaving the box, reach the save as they are. They have to count as
  // no card number, otherwise a space would satisfy the insurer's rule.
  Digita("dbeCONV_CARTEIRA", "   ", false);
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "O número da carteira é obrigatório para o convênio informado!");
  EXPECT_TRUE(Linhas(main_, "SELECT NMATRICULA FROM CADSOCIAL").empty());
  EXPECT_TRUE(Editando());
}

TEST_F(FormPaciente, PicturesAreJpegOnlyAndRemovingBothDeletesTheRow) {
  Abre(1);
  NovoBasico();
  EnviaFoto(1, "rosto.jpg", kJpegFrmPacienteTest);
  // PNG content under a .jpg name for the second picture. Its refusal must not disturb the first
  // picture, which was already accepted.
  EnviaFoto(2, "falsa.jpg", kPngFrmPacienteTest);
  EXPECT_TRUE(Viu("Erro ao efetuar o upload.")) << Ultima();
  IncluiMedicamento();
  Clica("btnSalvar");
  ASSERT_EQ(Ultima(), "Registro salvo com sucesso!");
  EXPECT_EQ(Linhas(foto_, "SELECT NMATRICULA, CHAR_LENGTH(FOTO1), FOTO2 FROM FOTOS"),
            (Tabela{{"501", std::to_string(kJpegFrmPacienteTest.size()), "<null>"}}))
      << "the refused picture left the second one empty";
  // The medicine was added without an item number and the patient number did not exist yet; the
  // save fills in both, item 7 and patient 501.
  EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA, CD_ITEM, CD_MEDICAMENTO FROM CADSOCIAL_CONTINUO"),
            (Tabela{{"501", "7", "7"}}));

  // A new session in mode 2 loads the record from the databases again, so the removal acts on the
  // stored picture and not on the one still in memory.
  Abre(2, 501);
  Clica("btnExcluirFoto1");
  Clica("btnSalvar");
  // The second picture was never stored, so removing the first leaves none. The row has to
  // disappear and not stay behind with two nulls.
  EXPECT_TRUE(Linhas(foto_, "SELECT NMATRICULA FROM FOTOS").empty());
}

TEST_F(FormPaciente, TheCameraPictureFillsTheChosenPhoto) {
  Abre(1);
  NovoBasico();
  // A generated picture of 32 by 24 pixels. Its size in bytes is compared with the stored length
  // below, which shows that the base64 text was decoded before it was saved.
  const std::string jpeg = test::JpegBytes(32, 24);
  Clica("btnWebcam2");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("hfrWebCamPic"); }));
  // Sends the event with which the camera component hands over its picture, so no camera is
  // needed.
  c_->Send(c_->Id("hfrWebCamPic"), "saveimg", "", {}, {{"img", Base64Encode(jpeg)}});
  ASSERT_TRUE(c_->WaitIdle());
  Clica("btnSalvar");
  ASSERT_EQ(Ultima(), "Registro salvo com sucesso!");
  // The second camera button was used, so the picture belongs in FOTO2 and FOTO1 stays null.
  EXPECT_EQ(Linhas(foto_, "SELECT NMATRICULA, FOTO1, CHAR_LENGTH(FOTO2) FROM FOTOS"),
            (Tabela{{"501", "<null>", std::to_string(jpeg.size())}}));
}

TEST_F(FormPaciente, ThePrintMenuHandsTheListedPatientToItsReports) {
  Paciente(120, "CARLA IMPRESSA");
  Paciente(125, "CARLA SEGUNDA");
  Abre(1);
  // Mode 1 opens on a new record. Cancelling it leads to the search, where the list and its
  // buttons can be used; the same step opens many of the tests below.
  c_->Run([] { frmPaciente().btnCancelarClick(); });
  c_->Change("edNome", "CARLA");
  Clica("btnPesquisa");
  auto menu = [&](const char* item) { c_->Send(c_->Id("btnImprimir"), "item", item); };
  // Both patients were stored without microarea and family, so the family report refuses with a
  // message and opens nothing.
  menu("3");  // Ficha Familiar
  EXPECT_TRUE(Viu("O paciente selecionado não está vinculado à uma Microárea/Família!"));
  menu("2");  // Etiqueta
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edPacientes"); }));
  // The label report gets the current row of the list as both ends of its range, 120 to 120,
  // although 125 is listed too.
  EXPECT_EQ(c_->Text("edPacienteDe"), "120");
  EXPECT_EQ(c_->Text("edPacienteAte"), "120");
  EXPECT_EQ(c_->Text("dePacienteDe"), "CARLA IMPRESSA");
  std::string cancelar;
  // The patient form underneath has a cancel of its own. The button is therefore looked up in the
  // topmost modal form and addressed by its id instead of its name.
  c_->Run([&] { cancelar = web::Session::Current().ModalForms().back()->FindComponent("btnCancelar")->Id(); });
  c_->Send(cancelar, "click");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edPacientes"); }));
  menu("4");  // Listagem: the range of the listed numbers
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("cbNMATRICULA"); }));
  // The listing report takes its range from the whole list, here 120 to 125, and not from the
  // current row.
  EXPECT_EQ(c_->Text("edNMATRICULA_DE"), "120");
  EXPECT_EQ(c_->Text("edNMATRICULA_ATE"), "125");
}

// "Família" opens the household register on the listed patient's household; without a patient or a
// household it says so.
TEST_F(FormPaciente, TheFamilyButtonOpensThePatientsHousehold) {
  Executa(main_, "INSERT INTO DOMICILIO (SEGMENTO, AREA, MICROAREA, FAMILIA, ENDERECO, NUMERO) "
                 "VALUES ('01', '0002', '03', '0004', 'RUA DAS FLORES', '12')");
  Paciente(130, "ANA FLORES", ", SEGMENTO, AREA, MICROAREA, FAMILIA", ", '01', '0002', '03', '0004'");
  Paciente(131, "BIA SEM FAMILIA");
  Abre(1);
  c_->Run([] { frmPaciente().btnCancelarClick(); });
  // No search has been made yet, so there is no listed patient. That case has its own message,
  // apart from the one for a patient without a household.
  Clica("btnFamilia");
  EXPECT_TRUE(Viu("Primeiro selecione um paciente!"));
  c_->Change("edNome", "BIA SEM");
  Clica("btnPesquisa");
  Clica("btnFamilia");
  EXPECT_TRUE(Viu("Este paciente não está vinculado à nenhuma Microárea/Família!"));
  c_->Change("edNome", "ANA FLORES");
  Clica("btnPesquisa");
  Clica("btnFamilia");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("frmDomicilio"); }));
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(c_->Prop("frmDomicilio", "caption"), ".: Manutenção de Famílias");
  std::vector<std::string> codigos;
  std::string endereco;
  c_->Run([&] {
    TfrmDomicilio& f = frmDomicilio();
    // The four codes together identify the household, so all of them have to arrive in the
    // register's boxes. The address read below shows that the household was also loaded and not
    // just its key filled in.
    for (web::Edit* e : {f.edSegmento, f.edArea, f.edMicroArea, f.edFamilia}) codigos.push_back(e->Text());
    data::TClientDataSet& d = dm().cdsFamilia;
    endereco = d.Active() ? d.FieldByName("ENDERECO").AsString() : "<fechado>";
  });
  EXPECT_EQ(codigos, (std::vector<std::string>{"01", "0002", "03", "0004"}));
  EXPECT_EQ(endereco, "RUA DAS FLORES");
}

TEST_F(FormPaciente, TheCardButtonHandsTheTypedPatientToTheLookup) {
  Abre(1);
  Digita("dbeNOME", "JOANA CARTAO");
  Clica("btnBuscaPacienteCNS");
  // No certificate is stored: the user and password lookup.
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edNomeMae"); }));
  std::string forma, nome;
  c_->Run([&] {
    // The search tab of the patient form also has a box called edNome, so the lookup's box is
    // searched for in the topmost modal form. If it is missing or no edit box, `nome` stays empty
    // and the comparison below fails.
    web::Form* f = web::Session::Current().ModalForms().back();
    forma = f->Name();
    if (auto* e = dynamic_cast<web::Edit*>(f->FindComponent("edNome"))) nome = e->Text();
  });
  EXPECT_EQ(forma, "frmPesq_Paciente_CNS");
  EXPECT_EQ(nome, "JOANA CARTAO");
}

// The system's chart numbers are drawn at the save: "I" leaves the box empty until then and a cancel
// takes no number; F3's Yes marks the row for one.
TEST_F(FormPaciente, ChartNumbersAreDrawnAtTheSave) {
  Executa(main_, "UPDATE DADOSMUNICIPIOS SET FLG_PRONT_FISICO = 'I'");
  // The counter belongs to unit 1 and holds 20 as the last number given, so the next chart number
  // is 21.
  Executa(main_, "INSERT INTO PK (TABELA, ID) VALUES ('PRONTUARIO-1', 20)");
  Abre(1);
  EXPECT_EQ(c_->Text("dbeUSOMUN_UNIDADE"), "");
  // Two new records are opened and cancelled in a row. If opening one took a number, the counter
  // would no longer be 20 afterwards.
  c_->Run([] { frmPaciente().btnCancelarClick(); });
  c_->Run([] { frmPaciente().btnIncluirClick(); });
  c_->Run([] { frmPaciente().btnCancelarClick(); });
  EXPECT_EQ(Contador("PRONTUARIO-1"), "20");
  EXPECT_TRUE(Linhas(main_, "SELECT NMATRICULA FROM CADSOCIAL_CADUNI").empty());
  c_->Run([] { frmPaciente().btnIncluirClick(); });
  c_->WaitIdle();
  NovoBasico("COM NUMERO NA GRAVACAO");
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Registro salvo com sucesso!");
  // The number reaches the table although nobody typed one: 20 + 1 = 21, filed under unit 1.
  EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA, CD_UNIDADE, USOMUN FROM CADSOCIAL_CADUNI"), (Tabela{{"501", "1", "21"}}));

  // Typed numbers: F3's Yes takes the next one at the save.
  Executa(main_, "UPDATE DADOSMUNICIPIOS SET FLG_PRONT_FISICO = 'N'");
  Abre(1);
  NovoBasico("NUMERO PELO F3");
  // In the mode for typed numbers F3 asks first. The counter is still 21 after "Sim", since the
  // answer only marks the row; the save then draws 22.
  c_->Send(c_->Id("dbeUSOMUN_UNIDADE"), "key", "F3");
  Responde("btnSim");
  EXPECT_EQ(Contador("PRONTUARIO-1"), "21") << "the number is taken at save";
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Registro salvo com sucesso!");
  // The patient of the first half is still stored, as SetUp was not called in between, so the row
  // is picked by name.
  EXPECT_EQ(Linhas(main_, "SELECT U.USOMUN FROM CADSOCIAL_CADUNI U JOIN CADSOCIAL C ON C.NMATRICULA = U.NMATRICULA "
                          "WHERE C.NOME = 'NUMERO PELO F3'"),
            (Tabela{{"22"}}));
}

// One chart number belongs to one patient of a unit: the database refuses a second row with it, and a
// typed number another patient holds stops the save with nothing written.
TEST_F(FormPaciente, AChartNumberHeldInTheUnitIsRefused) {
  Paciente(90, "DONO DO NUMERO");
  Paciente(91, "OUTRO PACIENTE");
  Executa(main_, "INSERT INTO CADSOCIAL_CADUNI (NMATRICULA, CD_UNIDADE, USOMUN) VALUES (90, 1, 'A-1')");
  // The refusal comes from the database itself, with no form involved, so it also holds for
  // writers that skip the form's check.
  EXPECT_THROW(Executa(main_, "INSERT INTO CADSOCIAL_CADUNI (NMATRICULA, CD_UNIDADE, USOMUN) VALUES (91, 1, 'A-1')"),
               std::exception);
  // The same number in another unit is accepted: it is the pair of unit and number that has to be
  // unique.
  Executa(main_, "INSERT INTO CADSOCIAL_CADUNI (NMATRICULA, CD_UNIDADE, USOMUN) VALUES (91, 2, 'A-1')");

  Abre(1);
  NovoBasico("NOVO COM NUMERO DE OUTRO");
  // The box is not left, so the check at the save is what finds the holder, patient 90.
  Digita("dbeUSOMUN_UNIDADE", "A-1", false);
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "O prontuário físico A-1 já pertence a outro paciente nesta unidade!");
  EXPECT_TRUE(Editando());
  EXPECT_EQ(Linhas(main_, "SELECT COUNT(*) FROM CADSOCIAL"), (Tabela{{"2"}}));
  EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA, CD_UNIDADE FROM CADSOCIAL_CADUNI ORDER BY 1"),
            (Tabela{{"90", "1"}, {"91", "2"}}));
  // The refused save has not used up a patient number; the next successful one still gets 501.
  EXPECT_EQ(Contador("CADSOCIAL"), "500");
  // His own number is no other patient's.
  Digita("dbeUSOMUN_UNIDADE", "A-2", false);
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Registro salvo com sucesso!");
  Abre(2, 90);
  Digita("dbeNOME", "DONO DO NUMERO A");
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Registro salvo com sucesso!");
}

TEST_F(FormPaciente, UnitsSharingARegisterUnitNeverGiveOneChartNumberTwice) {
  Executa(main_, "UPDATE DADOSMUNICIPIOS SET FLG_PRONT_FISICO = 'S'");
  // Unit 1 is included, so both working units file their chart rows under unit 1 while each keeps
  // a counter of its own.
  Executa(main_, "UPDATE CADUNI SET CD_UNIDADE_CADASTRO = 1");
  // Both counters stand at 4, so each unit would draw 5. The first save takes 5; the second finds
  // 5 already held at unit 1 and moves on to 6.
  Executa(main_, "INSERT INTO PK (TABELA, ID) VALUES ('PRONTUARIO-1', 4)");
  Executa(main_, "INSERT INTO PK (TABELA, ID) VALUES ('PRONTUARIO-2', 4)");
  Abre(1, 0, 1);
  NovoBasico("PRIMEIRO DA UNIDADE UM");
  Clica("btnSalvar");
  Abre(1, 0, 2);
  NovoBasico("SEGUNDO DA UNIDADE DOIS");
  Clica("btnSalvar");
  EXPECT_EQ(Linhas(main_, "SELECT C.NOME, U.CD_UNIDADE, U.USOMUN FROM CADSOCIAL_CADUNI U JOIN CADSOCIAL C ON "
                          "C.NMATRICULA = U.NMATRICULA ORDER BY C.NOME"),
            (Tabela{{"PRIMEIRO DA UNIDADE UM", "1", "5"}, {"SEGUNDO DA UNIDADE DOIS", "1", "6"}}))
      << "the number 5 of the second unit's counter is held at the register unit already";
}

// Patient, medicines, log and counter on one side and pictures on the other have to be stored
// together or not at all. The failure is placed at the photo commit, the latest point at which
// that database can refuse.
TEST_F(FormPaciente, ARefusedPhotoCommitLeavesBothDatabasesAsTheyWere) {
  Paciente(60, "PACIENTE COM FOTO");
  Executa(foto_, "INSERT INTO FOTOS (NMATRICULA, FOTO1) VALUES (60, 'x')");
  // Arms the refusal installed in SetUpTestSuite. The row itself can be committed because writing
  // -1 does not mark the transaction.
  Executa(foto_, "INSERT INTO FOTOS (NMATRICULA) VALUES (-1)");
  const std::string log_antes = Linhas(log_, "SELECT COUNT(*) FROM LOG")[0][0];
  Abre(1);
  NovoBasico("NOVA COM FOTO");
  // The picture is what brings the photo database into the save; without one no row is written
  // there and the trigger would have nothing to refuse.
  EnviaFoto(1, "rosto.jpg", kJpegFrmPacienteTest);
  IncluiMedicamento();
  Clica("btnSalvar");
  EXPECT_NE(Ultima(), "Registro salvo com sucesso!");
  EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA FROM CADSOCIAL"), (Tabela{{"60"}}));
  EXPECT_TRUE(Linhas(main_, "SELECT NMATRICULA FROM CADSOCIAL_CONTINUO").empty());
  EXPECT_EQ(Linhas(foto_, "SELECT NMATRICULA FROM FOTOS ORDER BY 1"), (Tabela{{"-1"}, {"60"}}));
  EXPECT_EQ(Linhas(log_, "SELECT COUNT(*) FROM LOG")[0][0], log_antes);
  // The counter goes back with the rest, which is why the retry below gets 501 and not 502.
  EXPECT_EQ(Contador("CADSOCIAL"), "500");
  EXPECT_NE(c_->Prop("btnSalvar", "disabled"), true) << "the form keeps editing with its input";
  EXPECT_EQ(Campo("NOME"), "NOVA COM FOTO");
  int pendentes = 0;
  // One pending change each for the patient, the medicine and the picture makes 3. The datasets
  // must keep them after the failure, because a retry sends exactly these changes.
  c_->Run([&] { pendentes = frmPaciente().cdsPaciente.ChangeCount() + dm().cdsPacUso.ChangeCount() + dm().cdsPacFot.ChangeCount(); });
  EXPECT_EQ(pendentes, 3);
  // Once the picture database takes it, the same input saves.
  Executa(foto_, "DELETE FROM FOTOS WHERE NMATRICULA = -1");
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Registro salvo com sucesso!");
  EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA FROM CADSOCIAL WHERE NOME = 'NOVA COM FOTO'"), (Tabela{{"501"}}));
  EXPECT_EQ(Linhas(foto_, "SELECT NMATRICULA FROM FOTOS WHERE NMATRICULA = 501"), (Tabela{{"501"}}));
  // Arms the refusal again for the delete. Removing a picture also marks the transaction, since
  // the trigger falls back on the old row's number.
  Executa(foto_, "INSERT INTO FOTOS (NMATRICULA) VALUES (-1)");

  // The same for a delete.
  Abre(1);
  c_->Run([] { frmPaciente().btnCancelarClick(); });
  c_->Change("edPaciente", "60");
  Clica("btnPesquisa");
  Clica("btnExcluir");
  Responde("btnSim");
  // The reason for the failure lies in the photo database, yet the patient in the main one must
  // still be there.
  EXPECT_EQ(Ultima(), "Impossível excluir este registro!");
  EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA FROM CADSOCIAL WHERE NMATRICULA = 60"), (Tabela{{"60"}}));
  EXPECT_EQ(Linhas(foto_, "SELECT NMATRICULA FROM FOTOS ORDER BY 1"), (Tabela{{"-1"}, {"60"}, {"501"}}));
}

// Patients 70 and 71 get the same rows of their own. Only 70 is also named in FICHAATENDIMENTO and
// CONTAS, so the different outcome comes from those two tables alone.
TEST_F(FormPaciente, DeleteRefusesAPatientOthersNameAndTakesHisOwnRows) {
  Paciente(70, "COM FICHA");
  Paciente(71, "SEM FICHA");
  Executa(main_, "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA) VALUES (1, 5, 70)");
  Executa(main_, "INSERT INTO CONTAS (CD_CONTA, NMATRICULA) VALUES (3, 70)");
  for (int m : {70, 71}) {
    const std::string s = std::to_string(m);
    Executa(main_, "INSERT INTO CADSOCIAL_CADUNI (NMATRICULA, CD_UNIDADE, USOMUN) VALUES (" + s + ", 1, 'U1-" + s + "')");
    // A chart row in unit 2 as well, although the session works in unit 1: deleting the patient
    // has to take the rows of all units, not just the current one.
    Executa(main_, "INSERT INTO CADSOCIAL_CADUNI (NMATRICULA, CD_UNIDADE, USOMUN) VALUES (" + s + ", 2, 'U2-" + s + "')");
    Executa(main_, "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (" + s + ", 7, '7')");
    Executa(main_, "INSERT INTO PSF_HISTORICO (ID_PSF_HISTORICO, NMATRICULA) VALUES (" + s + ", " + s + ")");
    Executa(foto_, "INSERT INTO FOTOS (NMATRICULA, FOTO1) VALUES (" + s + ", 'x')");
  }
  Abre(1);
  c_->Run([] { frmPaciente().btnCancelarClick(); });
  auto exclui = [&](const char* numero) {
    c_->Change("edPaciente", numero);
    Clica("btnPesquisa");
    Clica("btnExcluir");
    Responde("btnSim");
  };
  exclui("70");
  EXPECT_EQ(Ultima(), "O paciente possui registros em FICHAATENDIMENTO, CONTAS e não pode ser excluído. "
                      "Utilize a unificação de cadastros.");
  exclui("71");
  // One query checks both halves. Finding 70 shows that the refused delete removed nothing from
  // these tables, and not finding 71 shows that the accepted one left nothing. DISTINCT is needed
  // because each patient has two chart rows.
  for (const char* t : {"CADSOCIAL", "CADSOCIAL_CADUNI", "CADSOCIAL_CONTINUO", "PSF_HISTORICO"})
    EXPECT_EQ(Linhas(main_, std::string("SELECT DISTINCT NMATRICULA FROM ") + t), (Tabela{{"70"}})) << t;
  EXPECT_EQ(Linhas(foto_, "SELECT NMATRICULA FROM FOTOS"), (Tabela{{"70"}}));
}

// The rows that name patient 80 are spread over two databases, and the form has to move them all
// to the new number in the same save that changes the record.
TEST_F(FormPaciente, RenumberingMovesEveryReferenceWithTheSave) {
  Paciente(80, "RENUMERADO");
  Executa(main_, "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA) VALUES (1, 5, 80)");
  Executa(main_, "INSERT INTO CONTAS (CD_CONTA, NMATRICULA) VALUES (3, 80)");
  Executa(main_, "INSERT INTO CADSOCIAL_CADUNI (NMATRICULA, CD_UNIDADE, USOMUN) VALUES (80, 1, 'U1')");
  Executa(main_, "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (80, 7, '7')");
  Executa(foto_, "INSERT INTO FOTOS (NMATRICULA, FOTO1) VALUES (80, 'x')");
  Abre(1);
  c_->Run([] { frmPaciente().btnCancelarClick(); });
  c_->Change("edPaciente", "80");
  Clica("btnPesquisa");
  Clica("btnAlterar");
  // F3 in the number box asks for a new number. As with chart numbers, "Sim" draws nothing yet, so
  // an abandoned edit would leave the counter alone.
  c_->Send(c_->Id("dbeNMATRICULA"), "key", "F3");
  Responde("btnSim");
  EXPECT_EQ(Contador("CADSOCIAL"), "500") << "the number is taken at save";
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Registro salvo com sucesso!");
  // The old number is kept in NMATRICULA_ANT, so the patient can still be traced from 501 back to
  // 80.
  EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA, NMATRICULA_ANT FROM CADSOCIAL"), (Tabela{{"501", "80"}}));
  for (const char* t : {"FICHAATENDIMENTO", "CONTAS", "CADSOCIAL_CADUNI", "CADSOCIAL_CONTINUO"})
    EXPECT_EQ(Linhas(main_, std::string("SELECT NMATRICULA FROM ") + t), (Tabela{{"501"}})) << t;
  EXPECT_EQ(Linhas(foto_, "SELECT NMATRICULA FROM FOTOS"), (Tabela{{"501"}}));
  // The search box and the record on the screen have to follow the renumbering; a search still set
  // to 80 would find nobody.
  EXPECT_EQ(c_->Text("edPaciente"), "501");
  EXPECT_EQ(Campo("NMATRICULA"), "501");
}

// A death billing recorded ('T', or 'S' from an earlier version) stays through the record's own edit and
// save: the register's situation says nothing of it, and its unchanged rules must not undo it.
TEST_F(FormPaciente, ADeathRecordedByBillingSurvivesTheRecordsSave) {
  for (auto [matricula, obito] : {std::pair{91, "T"}, std::pair{92, "S"}}) {
    SCOPED_TRACE(obito);
    // Paciente stores the situation 'S' while OBITO holds a death, so the two disagree from the
    // start. The certificate number is there to show that it survives together with the flag.
    Paciente(matricula, "OBITO DO FATURAMENTO", ", OBITO, CERTOBITO, SEXO, DATANASCIMENTO",
             std::string(", '") + obito + "', '1111', 'F', '1950-01-01'");
    Abre(1);
    c_->Run([] { frmPaciente().btnCancelarClick(); });
    c_->Change("edPaciente", std::to_string(matricula));
    Clica("btnPesquisa");
    Clica("btnAlterar");
    // The mother's name has nothing to do with the death; saving any such edit must not recompute
    // OBITO from the situation.
    Digita("dbeMAE", "MARIA DA SILVA");
    Clica("btnSalvar");
    EXPECT_FALSE(Editando());
    // Filtered by number because the patient of the first round is still stored in the second.
    EXPECT_EQ(Linhas(main_, "SELECT MAE, OBITO, CERTOBITO FROM CADSOCIAL WHERE NMATRICULA = " + std::to_string(matricula)),
              (Tabela{{"MARIA DA SILVA", obito, "1111"}}));
  }
}

// Each case types just enough to trigger one check and answers "Não". Afterwards either the typing
// goes on or the typed patient is dropped for the one found, depending on the check.
TEST_F(FormPaciente, EachDuplicateCheckFindsItsFixturePatient) {
  const std::string nascido = "'1990-01-01'";
  // Patient 90 has his CPF stored as bare digits and 91 with its mask, so the search has to match
  // across both spellings in either direction.
  auto fixtura = [&] {
    Paciente(90, "JOAO DUPLICADO", ", DATANASCIMENTO, MAE, CPF, NCARTAO",
             ", " + nascido + ", 'ANA MARIA', '52998224725', '700000000000005'");
    Paciente(91, "PEDRO MASCARADO", ", CPF", ", '111.444.777-35'");
  };
  struct Caso {
    const char* nome;
    std::vector<std::pair<const char*, const char*>> digitado;
    const char* pergunta;
    const char* mostrado;  // the patient put in the search tab after "Não", or "" when the edit goes on
  };
  // A match by name or similar features is a hint, and the edit goes on after "Não". A CPF in
  // dbeCPF or a card number identifies a person, so "Não" drops the input and shows the owner. The
  // same CPF found through dbeCPF_ lets the edit go on. "JOAO OUTRO" does not trigger the name
  // check alone, which leaves the birth date and the mother to do it.
  const Caso casos[] = {
      {"nome", {{"dbeNOME", "JOAO DUPLICADO"}},
       "Já existe(m) paciente(s) cadastrada(s) com o mesmo nome ou muito parecido, deseja visualizar?", ""},
      {"nome e nascimento", {{"dbeNOME", "JOAO OUTRO"}, {"dbeDATANASCIMENTO", "01/01/1990"}},
       "Já existe(m) paciente(s) cadastrada(s) com nome parecido e o mesmo nascimento, deseja visualizar?", ""},
      {"nome, mãe e nascimento", {{"dbeNOME", "JOAO OUTRO"}, {"=DATANASCIMENTO", "01/01/1990"}, {"dbeMAE", "ANA"}},
       "Já existe(m) paciente(s) cadastrada(s) com características muito parecidas, deseja visualizar?", ""},
      {"CPF mascarado acha o sem máscara", {{"dbeNOME", "X"}, {"dbeCPF", "529.982.247-25"}},
       "Já existe(m) paciente(s) cadastrada(s) com o mesmo CPF, deseja visualizar?", "90"},
      {"CPF sem máscara acha o mascarado", {{"dbeNOME", "X"}, {"dbeCPF", "11144477735"}},
       "Já existe(m) paciente(s) cadastrada(s) com o mesmo CPF, deseja visualizar?", "91"},
      {"CPF da documentação", {{"dbeNOME", "X"}, {"dbeCPF_", "111.444.777-35"}},
       "Já existe(m) paciente(s) cadastrada(s) com o mesmo CPF, deseja visualizar?", ""},
      {"cartão", {{"dbeNOME", "X"}, {"dbeNCARTAO", "700000000000005"}},
       "Já existe(m) paciente(s) cadastrada(s) com o mesmo cartão SUS, deseja visualizar?", "90"},
  };
  for (const Caso& k : casos) {
    SetUp();
    fixtura();
    Abre(1);
    for (const auto& [caixa, valor] : k.digitado) {
      const std::string c = caixa, v = valor;
      // A leading '=' marks a column name instead of a box. In the third case the birth date is
      // set this way, since leaving its box would already bring up the question of the second
      // case.
      if (c[0] != '=') {
        Digita(c, v);
        continue;
      }
      // A value set without leaving its box.
      c_->Run([&] { frmPaciente().cdsPaciente.FieldByName(c.substr(1)).SetAsString(v); });
    }
    ASSERT_TRUE(c_->WaitFor([&] { return Pergunta() == k.pergunta; }, std::chrono::milliseconds(3000)))
        << k.nome << ": " << Pergunta();
    Responde("btnNão");
    if (*k.mostrado) {
      EXPECT_EQ(Campo("NMATRICULA"), k.mostrado) << k.nome << ": the typed patient dropped, the other one shown";
      EXPECT_EQ(c_->Text("edPaciente"), k.mostrado) << k.nome;
      EXPECT_FALSE(Editando()) << k.nome;
    } else {
      EXPECT_TRUE(Editando()) << k.nome;
    }
  }

  // An edited patient keeping his CPF and card does not find himself; a found patient is shown on Yes.
  SetUp();
  fixtura();
  Abre(2, 90);
  // The count taken before typing is compared afterwards. Patient 90 re-enters his own CPF with a
  // mask and his own card, and neither may bring up a question.
  const size_t perguntas = test::Mensagens(*c_, "MessageDlg").size();
  Digita("dbeCPF", "529.982.247-25");
  Digita("dbeNCARTAO", "700000000000005");
  EXPECT_EQ(test::Mensagens(*c_, "MessageDlg").size(), perguntas);
  // This CPF belongs to patient 91, so the question appears and "Sim" opens the list of patients
  // found, with one entry of one.
  Digita("dbeCPF", "111.444.777-35");
  Responde("btnSim");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnCancelarMostra"); }));
  EXPECT_EQ(c_->Text("lblRegistroMostra"), "1/1");
  EXPECT_EQ(c_->Text("dbeNOME_tsDadosPessoais"), "PEDRO MASCARADO");
  EXPECT_TRUE(c_->Prop("btnImportar", "hidden") == true) << "not a floating patient";
  Clica("btnCancelarMostra");
}

TEST_F(FormPaciente, ValidityMessagesKeepTheRecordEditable) {
  struct Caso {
    const char* caixa;
    const char* valor;
    const char* mensagem;
    bool foco;  // the focus goes back to the box
  };
  // The CPF ends in 24 where its digits give 25. Eleven equal digits do satisfy the arithmetic and
  // must be refused as a special case. The card sums to 7 x 15 + 4 = 109, not a multiple of 11,
  // while ending in 5 it gives 110. The PIS ends in 4 where its digits give 5.
  const Caso casos[] = {
      {"dbeCPF", "529.982.247-24", "CPF inválido! Verifique.", true},
      {"dbeCPF_", "111.111.111-11", "CPF inválido! Verifique.", true},
      {"dbeNCARTAO", "700000000000004", "Número cartão SUS inválido.", true},
      {"dbePIS", "12056253934", "PIS inválido! Verifique.", true},
      {"dbeDATANASCIMENTO", "01/01/1900", "Verifique a data de nascimento do paciente! Idade: ", false},
      {"dbeDTOBITO", "01/01/2999", "A data do óbito não pode ser maior que a data de hoje! Verifique", true},
  };
  Abre(1);
  Digita("dbcESUS_SITUACAO", "Faleceu", false);
  for (const Caso& k : casos) {
    // Two cases in a row expect the same CPF message. Counting the messages shows that a new one
    // arrived; comparing the text alone would also pass on the old one.
    const size_t antes = test::Mensagens(*c_).size();
    Digita(k.caixa, k.valor);
    ASSERT_TRUE(c_->WaitFor([&] { return test::Mensagens(*c_).size() > antes; }, std::chrono::milliseconds(3000))) << k.caixa;
    // Only the beginning is compared, because the birth date message ends with an age that changes
    // with the current date.
    EXPECT_EQ(Ultima().rfind(k.mensagem, 0), 0u) << k.caixa << ": " << Ultima();
    EXPECT_TRUE(Editando()) << k.caixa;
    if (k.foco) {
      const std::vector<std::string> focos = test::Focos(*c_);
      ASSERT_FALSE(focos.empty());
      // The focus requests are collected over the whole session, so the last one is the answer to
      // the box just left.
      EXPECT_EQ(focos.back(), c_->Id(k.caixa)) << k.caixa << ": the focus goes back to the box";
    }
  }
}

TEST_F(FormPaciente, BoxRules) {
  Executa(main_, "INSERT INTO NACIONALIDADE (CD_NACIONALIDADE, DESCRICAO, PAIS) VALUES (10, 'ITALIANA', 'ITALIA') ");
  // Street 1 is a postal-service street with house numbers 10 to 20 and no district; street 2 has
  // a name but no postal code. The checks further down depend on exactly these gaps.
  Executa(main_, "INSERT INTO RUAS (CD_LOGRADOURO, NOME, CD_BAIRRO, CEP, CD_MUNICIPIO, NR_INI, NR_FIM, FLG_SIGEP) "
                 "VALUES (1, 'RUA DOS CORREIOS', NULL, '39990-010', '3199990', 10, 20, 'C')");
  Executa(main_, "INSERT INTO RUAS (CD_LOGRADOURO, NOME, CEP) VALUES (2, 'RUA SEM BAIRRO', NULL)");
  Abre(1);
  NovoBasico();

  // Nationality: what each item enables, and what it clears while editing.
  struct Nacionalidade {
    const char* item;
    std::vector<const char*> habilitadas, desabilitadas;
  };
  const Nacionalidade nacionalidades[] = {
      {"Brasileiro", {"dbeMUNNASCTO"}, {"dbeCD_NACIONALIDADE", "dbeDTCHEGADABRASIL", "dbeDTNATURALIZACAO", "dbePORTNATURA"}},
      {"Naturalizado", {"dbeCD_NACIONALIDADE", "dbeDTNATURALIZACAO", "dbePORTNATURA"}, {"dbeMUNNASCTO", "dbeDTCHEGADABRASIL"}},
      {"Estrangeiro", {"dbeCD_NACIONALIDADE", "dbeDTCHEGADABRASIL"}, {"dbeMUNNASCTO", "dbeDTNATURALIZACAO", "dbePORTNATURA"}},
  };
  for (const Nacionalidade& n : nacionalidades) {
    // The columns are filled again before each item, so an empty one afterwards was cleared by
    // this item and not by the one before.
    c_->Run([] {
      data::TClientDataSet& p = frmPaciente().cdsPaciente;
      p.FieldByName("CD_NACIONALIDADE").SetAsInteger(10);
      p.FieldByName("PORTNATURA").SetAsString("P1");
      p.FieldByName("MUNNASCTO").SetAsString("3199990");
    });
    Digita("dbcFLG_NACIONALIDADE", n.item, false);
    for (const char* c : n.habilitadas) EXPECT_NE(c_->Prop(c, "disabled"), true) << n.item << " " << c;
    for (const char* c : n.desabilitadas) EXPECT_EQ(c_->Prop(c, "disabled"), true) << n.item << " " << c;
    const bool brasileiro = std::string(n.item) == "Brasileiro";
    // "Brasileiro" clears the foreign nationality and keeps the birth town; the other two items do
    // the opposite. The column that must be empty is therefore the one whose box is disabled.
    EXPECT_EQ(Campo("CD_NACIONALIDADE").empty(), brasileiro) << n.item;
    EXPECT_EQ(Campo("MUNNASCTO").empty(), !brasileiro) << n.item;
  }

  // Telephones: up to seven digits are no number.
  Digita("dbeFONE", "1234567");
  EXPECT_EQ(Campo("FONE"), "");
  Digita("dbeCELULAR", "3134567890");
  EXPECT_NE(Campo("CELULAR"), "");

  // Territory exits.
  const std::tuple<const char*, const char*, const char*> territorio[] = {
      {"dbeSEGMENTO", "3", "03"}, {"dbeAREA", "X", "0000"}, {"dbeMICROAREA", "FA", "FA"}, {"dbeFAMILIA", "12", "0012"}};
  for (const auto& [caixa, valor, esperado] : territorio) {
    Digita(caixa, valor);
    // The column name is the box name without its first three letters: "dbeAREA" gives AREA. The
    // same trick serves the date boxes below.
    EXPECT_EQ(Campo(std::string(caixa).substr(3)), esperado) << caixa;
  }
  // Letters are an error in the segment, with a message and an emptied column, whereas the area
  // turned "X" into 0000 without one.
  Digita("dbeSEGMENTO", "AB");
  EXPECT_TRUE(Viu("Código inválido"));
  EXPECT_EQ(Campo("SEGMENTO"), "");

  // The certificate number of 32 digits is split; the number keeps its text.
  Digita("dbeNCERTIDAO", "123456.01.55.2013.1.00012.021.0000123-45");
  // Counting digits and skipping the punctuation, LIVRO takes the 14th to the 20th, FOLHA the 21st
  // to the 23rd and TERMO the 24th to the 30th. The last two digits go to none of the three.
  EXPECT_EQ(Campo("LIVRO") + "|" + Campo("FOLHA") + "|" + Campo("TERMO"), "3100012|021|0000123");
  EXPECT_EQ(Campo("NCERTIDAO"), "123456.01.55.2013.1.00012.021.0000123-45");

  // Streets: a postal-service street fills and locks its address; another fills what it has.
  Digita("dbeCD_LOGRADOURO", "1");
  EXPECT_EQ(Campo("ENDERECO") + "|" + Campo("CEP") + "|" + Campo("CD_MUNICIPIO"), "RUA DOS CORREIOS|39990-010|3199990");
  for (const char* c : {"dbeENDERECO", "dbeCD_BAIRRO", "dbeCEP", "dbeCD_MUNICIPIO"})
    EXPECT_EQ(c_->Prop(c, "ro"), true) << c;
  // House number 25 lies outside the street's range of 10 to 20.
  Digita("dbeNUMERO", "25");
  EXPECT_TRUE(Viu("Número está fora da faixa permitida para esse logradouro!<br><br>Faixa: 10 à 20")) << Ultima();
  Digita("dbeCD_LOGRADOURO", "2");
  EXPECT_EQ(Campo("ENDERECO"), "RUA SEM BAIRRO");
  EXPECT_EQ(c_->Prop("dbeENDERECO", "ro"), true);
  EXPECT_NE(c_->Prop("dbeCEP", "ro"), true) << "a street without a postal code leaves it editable";
  Digita("dbeCD_LOGRADOURO", "");
  for (const char* c : {"dbeENDERECO", "dbeCD_BAIRRO", "dbeCEP", "dbeCD_MUNICIPIO"})
    EXPECT_NE(c_->Prop(c, "ro"), true) << c;
  Digita("dbeCD_LOGRADOURO", "99");
  EXPECT_TRUE(Viu("Código de Logradouro Inválido"));
}

// Backspace or Delete released in one of the record's date boxes empties its column whole; another key
// leaves it. An emptied date of death then stops the save of a deceased patient.
TEST_F(FormPaciente, BackspaceOrDeleteEmptiesTheDateBoxes) {
  // Mode 2 is used so that a stored row exists. At the end it can then be shown that the refused
  // save left that row as it was.
  Paciente(60, "DORA DATAS");
  Abre(2, 60);
  ASSERT_TRUE(Editando());
  const char* const caixas[] = {"dbeDTOBITO",      "dbeCONV_CARTEIRA_VALIDADE", "dbeDTMUDANCA",       "dbeDTEMRG",
                                "dbeDTEMCERTIDAO", "dbeDTEMCARTEIRA",           "dbeDTCHEGADABRASIL", "dbeDTNATURALIZACAO"};
  // The letter serves as the counter-check: a handler that emptied the column on any key would
  // fail on it.
  const std::pair<const char*, bool> teclas[] = {{"a", false}, {"Backspace", true}, {"Delete", true}};
  for (const char* caixa : caixas) {
    const std::string coluna = std::string(caixa).substr(3);
    for (const auto& [tecla, limpa] : teclas) {
      // The date is restored before each key, since Backspace has just emptied it when Delete has
      // its turn.
      c_->Run([&] { frmPaciente().cdsPaciente.FieldByName(coluna).SetAsString("01/02/2020"); });
      // The key may be sent only after the client shows the date. Otherwise an empty box after the
      // key could be the state from before and prove nothing.
      ASSERT_TRUE(c_->WaitFor([&] { return c_->Text(caixa) == "01/02/2020"; })) << caixa;
      // The event carries the half-erased text the box would hold. It is no valid date, so the
      // column has to become empty instead of keeping the old value or failing on the conversion.
      c_->Send(c_->Id(caixa), "keyup", tecla, {}, {{"v", "01/02/202_"}});
      c_->WaitIdle();
      EXPECT_EQ(Campo(coluna), limpa ? "" : "01/02/2020") << caixa << " " << tecla;
      EXPECT_TRUE(c_->WaitFor([&] { return c_->Text(caixa) == (limpa ? "" : "01/02/2020"); })) << caixa << " " << tecla;
    }
  }
  Digita("dbcESUS_SITUACAO", "Faleceu", false);
  Digita("dbeDTOBITO", "01/02/2020");
  c_->Send(c_->Id("dbeDTOBITO"), "keyup", "Backspace", {}, {{"v", "01/02/202_"}});
  c_->WaitIdle();
  Clica("btnSalvar");
  EXPECT_EQ(Ultima(), "Informe a data de óbito do paciente!");
  EXPECT_TRUE(Editando());
  // Neither the new situation nor a date has reached the table; 'S' is what Paciente stored.
  EXPECT_EQ(Linhas(main_, "SELECT ESUS_SITUACAO, DTOBITO FROM CADSOCIAL WHERE NMATRICULA = 60"), (Tabela{{"S", "<null>"}}));
}

// The medicine grid's arrows post the row being typed; a row without product or medicine is refused
// silently and stays; down on the last row opens a new one.
TEST_F(FormPaciente, TheMedicineGridsArrowsPostTheRow) {
  Abre(1);
  NovoBasico();
  const size_t mensagens = test::Mensagens(*c_).size();
  // The medicine is set in the dataset, standing in for the lookup, while the dose below goes
  // through the grid's own edit event.
  auto medicamento = [&] { c_->Run([] { dm().cdsPacUso.FieldByName("CD_MEDICAMENTO").SetAsString("7"); }); };
  auto dose = [&] {
    c_->Send(c_->Id("dbgUso"), "edit", "20", {}, {{"r", "1"}, {"f", "DOSE_DIARIA"}});
    c_->WaitIdle();
  };
  // One key press with what goes before it, the dataset state it must leave and the number of
  // posted rows. A row still being typed is not counted, so an insert state with 0 rows is a valid
  // result.
  struct Passo {
    const char* descricao;
    std::function<void()> prepara;
    const char* tecla;
    data::TDataSetState estado;
    int linhas;
  };
  // The steps build on each other and their order matters: each starts in the state the one before
  // left. The third step needs the row opened by the first, and the last one changes the single
  // row that Escape leaves behind.
  const Passo passos[] = {
      {"down on the empty list opens a row", nullptr, "40", data::dsInsert, 0},
      {"down on a blank row is refused", nullptr, "40", data::dsInsert, 0},
      {"down posts the typed row and opens the next", medicamento, "40", data::dsInsert, 1},
      {"up on a blank row is refused", nullptr, "38", data::dsInsert, 1},
      {"escape drops the blank row", nullptr, "27", data::dsBrowse, 1},
      {"up posts a changed row", dose, "38", data::dsBrowse, 1},
  };
  for (const Passo& p : passos) {
    if (p.prepara) p.prepara();
    c_->Send(c_->Id("dbgUso"), "key", p.tecla, {}, {{"r", "0"}});
    c_->WaitIdle();
    // Start values that no step expects, so a read that did not take place fails the comparison.
    data::TDataSetState estado = data::dsInactive;
    int linhas = -1;
    c_->Run([&] {
      estado = dm().cdsPacUso.State();
      linhas = dm().cdsPacUso.RecordCount();
    });
    EXPECT_EQ(estado, p.estado) << p.descricao;
    EXPECT_EQ(linhas, p.linhas) << p.descricao;
  }
  EXPECT_EQ(test::Mensagens(*c_).size(), mensagens) << "the refusals show nothing";
  Clica("btnSalvar");
  ASSERT_EQ(Ultima(), "Registro salvo com sucesso!");
  // One row with dose 20: the refused and dropped blank rows left nothing behind, and the change
  // posted by the up arrow was saved.
  EXPECT_EQ(Linhas(main_, "SELECT NMATRICULA, CD_ITEM, CAST(DOSE_DIARIA AS INTEGER) FROM CADSOCIAL_CONTINUO"),
            (Tabela{{"501", "7", "20"}}));
}

// After two other medicines are merged, each patient's medicine list is edited on his record and saved:
// a patient who had both keeps one row of the kept medicine, and every row has its item number.
TEST_F(FormPaciente, AfterAMedicineMergeEachPatientsListSavesOnHisRecord) {
  // Patient 141 takes both medicines, 142 only the one to be removed and 143 only the one to be
  // kept, which covers the ways a merge can meet a patient's list. Item numbers equal the medicine
  // codes from the start.
  for (const char* sql :
       {"INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1) VALUES ('10', 'CHA DE ERVAS', 'CP')",
        "INSERT INTO CADEST_OUTROS (CD_MEDICAMENTO, DISC1, UNID1) VALUES ('20', 'CHA VERDE', 'CP')",
        "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (141, 10, '10')",
        "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (141, 20, '20')",
        "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (142, 20, '20')",
        "INSERT INTO CADSOCIAL_CONTINUO (NMATRICULA, CD_ITEM, CD_MEDICAMENTO) VALUES (143, 10, '10')"})
    Executa(main_, sql);
  for (auto [matricula, nome] :
       {std::pair{141, "PAULO AMBOS"}, std::pair{142, "PEDRO REMOVIDO"}, std::pair{143, "PIETRA MANTIDO"}})
    Paciente(matricula, nome);
  // The merge in the other-medicine register: 20 clicked first, 10 last, so 10 is kept.
  c_ = std::make_unique<TestClient>(test::SessaoBusca(config_));
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
  c_->Run([] {
    dm().AbreUnidadeAtual(1);
    // The action opens the other-medicine register here. Each Abre further down builds a session
    // of its own for the patient record.
    static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm())->Acao = [] {
      frmOutros_Medicamentos().ShowModal();
      return std::string("fechou");
    };
  });
  Clica("btnAcao");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnUnificar"); }));
  c_->Change("edNome", "CHA");
  Clica("btnPesquisa");
  // Holding Ctrl adds the second row to the selection instead of replacing the first. Row 2 is CHA
  // VERDE, code 20, and row 1 is CHA DE ERVAS, code 10.
  for (const char* linha : {"2", "1"}) c_->Send(c_->Id("dbgLista"), "rowclick", linha, {}, {{"ctrl", true}});
  Clica("btnUnificar");
  EXPECT_TRUE(Pergunta().starts_with("Deseja realmente substituir o medicamento: <br><br>20-CHA VERDE")) << Pergunta();
  Responde("btnSim");
  ASSERT_EQ(Ultima(), "Unificação realizada com sucesso!");
  for (int matricula : {141, 142, 143}) {
    SCOPED_TRACE(matricula);
    Abre(2, matricula);
    // A single row for patient 141 too, who had two before the merge.
    EXPECT_EQ(c_->Prop("dbgUso", "rows").size(), 1u);
    // A changed dose gives the save something to write for this row. A row left without a proper
    // item number by the merge would cause trouble here.
    c_->Send(c_->Id("dbgUso"), "edit", "3", {}, {{"r", "1"}, {"f", "DOSE_DIARIA"}});
    c_->WaitIdle();
    Clica("btnSalvar");
    EXPECT_EQ(Ultima(), "Registro salvo com sucesso!");
  }
  // Patients 141 and 142 now have item 10 as well as medicine 10, so the item number followed the
  // merge and did not stay at 20.
  EXPECT_EQ(Linhas(main_,
                   "SELECT NMATRICULA, CD_ITEM, CD_MEDICAMENTO, CAST(DOSE_DIARIA AS INTEGER) FROM "
                   "CADSOCIAL_CONTINUO ORDER BY NMATRICULA"),
            (Tabela{{"141", "10", "10", "3"}, {"142", "10", "10", "3"}, {"143", "10", "10", "3"}}));
}

// The list's page size follows the height the browser reports for it.
TEST_F(FormPaciente, TheListsPageSizeFollowsItsReportedHeight) {
  Abre(1);
  c_->Run([] { frmPaciente().btnCancelarClick(); });
  c_->WaitIdle();
  EXPECT_EQ(c_->Prop("dbgLista", "resize"), true);
  // Each pair is the height the browser reports and the number of rows expected for it. The
  // heights go down, so each step has to shrink the page and a size that can only grow would fail.
  const std::pair<const char*, int> casos[] = {{"410", 14}, {"300", 10}, {"100", 2}};
  for (const auto& [altura, tamanho] : casos) {
    c_->Send(c_->Id("dbgLista"), "resize", altura);
    c_->WaitIdle();
    int pagina = 0;
    c_->Run([&] { pagina = frmPaciente().dbgLista->PageSize(); });
    EXPECT_EQ(pagina, tamanho) << altura;
    // The session's value was read above; this waits until the new size has also been sent to the
    // client's grid.
    EXPECT_TRUE(c_->WaitFor([&] { return c_->Prop("dbgLista", "size") == tamanho; })) << altura;
  }
}

TEST_F(FormPaciente, TheSearchTab) {
  Paciente(100, "ANA FLUTUANTE");
  // Paciente stores each patient as not floating, so the flag is set afterwards.
  Executa(main_, "UPDATE CADSOCIAL SET FLG_FLUTUANTE = 'T' WHERE NMATRICULA = 100");
  Paciente(101, "ANA REGISTRADA", ", DATANASCIMENTO, OBITO, GESTANTE", ", '2000-06-15', 'T', 'T'");
  Paciente(102, "ALICE", ", MICROAREA", ", '00'");
  Abre(1);
  c_->Run([] { frmPaciente().btnCancelarClick(); });
  // Walks the whole list and then returns to the first row, because the reads of DICA and IDADE
  // below use the current row. A closed list counts as empty.
  auto lista = [&] {
    std::vector<std::string> out;
    c_->Run([&] {
      data::TClientDataSet& l = frmPaciente().cdsLista;
      if (!l.Active()) return;
      for (l.First(); !l.Eof(); l.Next()) out.push_back(l.FieldByName("NMATRICULA").AsString());
      l.First();
    });
    return out;
  };
  c_->Change("edNome", "ANA");
  Clica("btnPesquisa");
  EXPECT_EQ(lista(), (std::vector<std::string>{"101"})) << "floating patients are left out";
  std::string dica, idade;
  c_->Run([&] {
    // Patient 101 is marked as both dead and pregnant, and the hint must show the death alone.
    dica = frmPaciente().cdsLista.FieldByName("DICA").AsString();
    idade = frmPaciente().cdsLista.FieldByName("IDADE").AsString();
  });
  EXPECT_EQ(dica, "<b>Falecido</b>") << "a deceased pregnant patient";
  // The expected age is worked out from today's date, so the check does not expire with the
  // patient's next birthday.
  EXPECT_EQ(std::to_string(IdadeAnos(DateTime::Now().date.FormatBR(), "15/06/2000")), idade);
  c_->Change("edNome", "A");
  Clica("btnPesquisa");
  // ALICE comes before ANA, so the order is by name and not by number, and floating patient 100 is
  // still missing.
  EXPECT_EQ(lista(), (std::vector<std::string>{"102", "101"})) << "a one-letter name searches the name itself";
  c_->Change("edMicroarea", "FA");
  c_->Send(c_->Id("edMicroarea"), "exit");
  c_->WaitIdle();
  // The search box turns FA into 00 when it is left, whereas the record's own microarea box keeps
  // FA. Patient 102 was stored with 00 to be found this way.
  EXPECT_EQ(c_->Text("edMicroarea"), "00");
  c_->Change("edNome", "");
  Clica("btnPesquisa");
  EXPECT_EQ(lista(), (std::vector<std::string>{"102"}));
  // A name nobody has is typed beside the number. The search goes by the number and empties the
  // name box, so the name cannot spoil the result.
  c_->Change("edNome", "ZZZ");
  c_->Change("edPaciente", "100");
  Clica("btnPesquisa");
  EXPECT_EQ(c_->Text("edNome"), "") << "the number alone";
  EXPECT_TRUE(lista().empty()) << "a floating patient outside mode 3";
  Clica("btnAnexos");
  EXPECT_TRUE(Viu("Primeiro selecione um paciente!"));
  // With the number removed nothing is left to search by. The search by number must therefore have
  // emptied the microarea box as well, or this would list patient 102 again.
  c_->Change("edPaciente", "");
  Clica("btnPesquisa");
  EXPECT_TRUE(Viu("Preencha pelo menos um parâmetro para a pesquisa!"));

  Abre(3, 100);
  EXPECT_EQ(lista(), (std::vector<std::string>{"100"})) << "mode 3 finds the floating patient";
  Digita("dbeNOME", "ANA AGORA REGISTRADA");
  Clica("btnSalvar");
  // Saving a floating patient through the record turns him into a registered one.
  EXPECT_EQ(Linhas(main_, "SELECT NOME, FLG_FLUTUANTE FROM CADSOCIAL WHERE NMATRICULA = 100"),
            (Tabela{{"ANA AGORA REGISTRADA", "F"}}));
}

TEST_F(FormPaciente, ThePatientSearchOpensTheRecord) {
  Paciente(110, "BRUNO BUSCADO");
  c_ = std::make_unique<TestClient>(test::SessaoBusca(config_));
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
  c_->Run([&] {
    dm().AbreUnidadeAtual(1);
    static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm())->Acao = [] {
      TfrmPesq_Paciente& f = frmPesq_Paciente();
      // The buttons that lead to the record have to be shown before ShowModal, which does not
      // return until the search form closes.
      f.MostraBotoesCadastro();
      f.ShowModal();
      return std::string("fechou");
    };
  });
  Clica("btnAcao");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edConteudo"); }));
  // The search form takes a field and a text, so the field has to be chosen for "BRUNO" to be
  // looked up as a name.
  c_->Change("cmbCampo", "Nome");
  c_->Change("edConteudo", "BRUNO");
  Clica("btnPesquisa");
  Clica("btnFichaCadastral");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbeNOME"); }));
  c_->WaitIdle();
  EXPECT_EQ(Campo("NMATRICULA"), "110");
  EXPECT_TRUE(Editando()) << "mode 2 edits the chosen patient";
  Digita("dbeFONE", "3134567890");
  Clica("btnSalvar");
  // Only the presence of a telephone is checked, not its format, since the box may rewrite the
  // digits when it is left.
  EXPECT_EQ(Linhas(main_, "SELECT COUNT(*) FROM CADSOCIAL WHERE NMATRICULA = 110 AND FONE IS NOT NULL"), (Tabela{{"1"}}));
  // The form may be removed from the client or just hidden, and either counts as closed. The
  // result of the wait is not checked here; the line below asks the form itself.
  c_->WaitFor([&] { return !c_->Has("dbeNOME") || c_->Prop("dbeNOME", "hidden") == true; });
  c_->Run([] { EXPECT_FALSE(frmPaciente().Showing()) << "a save in mode 2 closes the form"; });
}

}  // namespace
}  // namespace orv
