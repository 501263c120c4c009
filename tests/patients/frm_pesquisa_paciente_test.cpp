// The patient search form over the session protocol on a real database: its messages, the criterion
// and mode remembered per user, the row marks and icons, and the caller reading the chosen row.
#include <gtest/gtest.h>

#include "patients/f_pesquisa_paciente.h"
#include "platform/web/session.h"
#include "shell/u_fonetica.h"
#include "shell/u_sessao.h"
#include "tests/platform/web/test_client.h"
#include "tests/shell/mensagens_sessao.h"
#include "tests/shell/sessao_busca.h"
#include "tests/support/linhas_banco.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TfrmTesteBusca;
using web::test::TestClient;

class FormPesquisaPaciente : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    main_ = new test::TestDatabase(schema::DatabaseKind::Main, true);
    log_ = new test::TestDatabase(schema::DatabaseKind::Log);
    auto att = main_->Open();
    auto tx = att->Start();
    const std::tuple<int, const char*, const char*, const char*, const char*> pacientes[] = {
        {1, "MARIA DA SILVA", "T", "F", "111.111.111-11"},
        {2, "MARIA SILVA", "F", "T", "222.222.222-22"},
        {3, "MARIA SOUZA", "F", "F", "333.333.333-33"},
        {4, "MARIANA LIMA", "F", "F", "444.444.444-44"},
    };
    for (auto [matricula, nome, obito, gestante, cpf] : pacientes)
      att->Execute(*tx,
                   "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NOME_FONETICO, ATIVO, OBITO, GESTANTE, CPF) "
                   "VALUES (?, ?, ?, 'T', ?, ?, ?)",
                   {matricula, nome, GeraFonetica(nome, false), obito, gestante, cpf});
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
    config_.banco_fotos = "/srv/fotos.fdb";
    c_ = std::make_unique<TestClient>(test::SessaoBusca(config_));
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnAcao"); }));
    c_->Run([&] {
      form_ = static_cast<TfrmTesteBusca*>(web::Session::Current().MainForm());
      // The caller: shows the search and reads the chosen patient.
      form_->Acao = [] {
        TfrmPesq_Paciente& f = frmPesq_Paciente();
        const int r = f.ShowModal();
        if (r != web::mrOk || !f.cdsLista.Active() || f.cdsLista.IsEmpty()) return std::string("nenhum");
        return f.cdsLista.FieldByName("NMATRICULA").AsString() + " " + f.cdsLista.FieldByName("NOME").AsString();
      };
    });
  }

  void Abre() {
    c_->Click("btnAcao");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edConteudo"); }));
  }
  void Busca(const std::string& criterio, const std::string& opcao, const std::string& conteudo) {
    c_->Change("cmbCampo", criterio);
    c_->Change("cmbOpcao", opcao);
    c_->Change("edConteudo", conteudo);
    c_->Click("btnPesquisa");
    ASSERT_TRUE(c_->WaitIdle());
  }
  std::string Ultima() {
    auto m = test::Mensagens(*c_);
    return m.empty() ? "" : m.back();
  }
  std::string Resultado() {
    std::string r;
    c_->Run([&] { r = form_->lblResultado->Caption(); });
    return r;
  }

  static test::TestDatabase* main_;
  static test::TestDatabase* log_;
  Configuracao config_;
  std::unique_ptr<TestClient> c_;
  TfrmTesteBusca* form_ = nullptr;
};
test::TestDatabase* FormPesquisaPaciente::main_ = nullptr;
test::TestDatabase* FormPesquisaPaciente::log_ = nullptr;

TEST_F(FormPesquisaPaciente, MessagesForNoContentABadKeyAndNoPatient) {
  Abre();
  EXPECT_EQ(c_->Prop("frmPesq_Paciente", "caption"), "Localizando Pacientes");
  EXPECT_EQ(c_->Prop("btnOk", "disabled"), true);
  for (const char* oculto : {"btnNovo", "btnNovoFlutuante", "btnFichaCadastral", "btnTrocarProntuario", "sbDigital"})
    EXPECT_EQ(c_->Prop(oculto, "hidden"), true) << oculto;
  Busca("Nome", "Começando", "   ");
  EXPECT_EQ(Ultima(), "Informe o parâmetro de pesquisa!");
  Busca("Matrícula", "Começando", "12A");
  EXPECT_EQ(Ultima(), "Conteúdo inválido para o filtro &quot;Matrícula&quot; !!!");
  Busca("Nome", "Começando", "ZEFERINO");
  EXPECT_EQ(Ultima(), "Nenhum paciente encontrado !!!");
  EXPECT_EQ(c_->Prop("btnOk", "disabled"), true);
  // A search that finds patients enables Ok; the caller reads the current row.
  Busca("Nome", "Começando", "MARIA");
  EXPECT_EQ(c_->Text("pnRecNo"), "1/4");
  EXPECT_TRUE(c_->Prop("btnOk", "disabled").is_null());
  auto linhas = c_->Prop("dbgFixo", "rows");
  ASSERT_EQ(linhas.size(), 4u);
  EXPECT_EQ(linhas[0]["bg"], "#ff0000");  // death
  EXPECT_EQ(linhas[1]["bg"], "#ff8040");  // pregnancy
  EXPECT_TRUE(linhas[2]["bg"].is_null());
  EXPECT_EQ(linhas[0]["c"][0], "imgs/pacientes/obito.svg");
  EXPECT_EQ(linhas[1]["c"][0], "imgs/pacientes/gestante.svg");
  c_->Click("btnOk");
  ASSERT_TRUE(c_->WaitFor([&] { return Resultado() == "1 MARIA DA SILVA"; })) << Resultado();
}

// Each opening starts on an empty list with "Ok" disabled: Enter hands the caller nobody until a search
// of this opening lists rows.
TEST_F(FormPesquisaPaciente, EachOpeningStartsOnAnEmptyList) {
  Abre();
  Busca("Nome", "Começando", "MARIA");
  c_->Click("btnOk");
  ASSERT_TRUE(c_->WaitFor([&] { return Resultado() == "1 MARIA DA SILVA"; })) << Resultado();
  Abre();
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(c_->Prop("btnOk", "disabled"), true);
  EXPECT_EQ(c_->Prop("dbgFixo", "rows").size(), 0u);
  c_->Send(c_->Id("dbgFixo"), "key", "13");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_TRUE(c_->Has("edConteudo")) << "Enter on the empty list closes nothing";
  c_->Click("btnCancelar");
  ASSERT_TRUE(c_->WaitFor([&] { return Resultado() == "nenhum"; })) << Resultado();
  Abre();
  Busca("Nome", "Começando", "MARIA SOUZA");
  EXPECT_TRUE(c_->Prop("btnOk", "disabled").is_null());
  c_->Send(c_->Id("dbgFixo"), "key", "13");
  ASSERT_TRUE(c_->WaitFor([&] { return Resultado() == "3 MARIA SOUZA"; })) << Resultado();
}

TEST_F(FormPesquisaPaciente, TheCriterionAndModeComeBackAtTheNextOpening) {
  Abre();
  Busca("CPF", "Contendo", "222.222.222-22");
  EXPECT_EQ(c_->Text("pnRecNo"), "1/1");
  EXPECT_EQ(c_->Prop("edConteudo", "mask"), "999.999.999-99");
  c_->Click("btnCancelar");
  ASSERT_TRUE(c_->WaitFor([&] { return Resultado() == "nenhum"; }));
  // A new session of the same user.
  SetUp();
  Abre();
  EXPECT_EQ(c_->Text("cmbCampo"), "CPF");
  EXPECT_EQ(c_->Text("cmbOpcao"), "Contendo");
  EXPECT_EQ(c_->Text("edConteudo"), "");
  EXPECT_EQ(c_->Prop("edConteudo", "mask"), "999.999.999-99");
  // Choosing another criterion empties the box and changes the mask.
  c_->Change("edConteudo", "123");
  c_->Change("cmbCampo", "Nascimento");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(c_->Text("edConteudo"), "");
  EXPECT_EQ(c_->Prop("edConteudo", "mask"), "99/99/9999");
  c_->Change("cmbCampo", "Nome");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_TRUE(c_->Prop("edConteudo", "mask").is_null());
  c_->Click("btnCancelar");
  ASSERT_TRUE(c_->WaitIdle());
}

// The register's buttons follow the signed-in user's rights, rows of this module that no menu entry gives:
// FATURISTA's profile holds rights of the module, among them "Cad_Pacientes" without "ALT", so "Editar
// Cadastro" is hidden, and neither a forged click on it nor a click after the right was taken away opens
// the record or writes anything.
TEST_F(FormPesquisaPaciente, TheRegistersButtonsFollowTheUsersRights) {
  auto executa = [](const std::string& sql) {
    auto att = main_->Open();
    auto tx = att->Start();
    att->Execute(*tx, sql);
    tx->Commit();
  };
  executa("INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (3, 'Cad_Pacientes', 'OVLU', 'S', 'N', 'N')");
  executa("INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) "
          "VALUES (3, 'Cad_Troca_Prontuario', 'OVLU', 'N', 'N', 'N')");
  const auto gravado = [] {
    return test::LinhasDe(*main_, "SELECT NMATRICULA, NOME, FLG_REVISAO, DT_ALTEROU FROM CADSOCIAL ORDER BY 1");
  };
  const std::vector<std::string> antes = gravado();
  c_->Run([] {
    UniMainModule().US_CODIGO = "4";  // FATURISTA, of the FATURAMENTO profile
    UniMainModule().CodigoUsuario = 4;
  });

  // What each button asks, for FATURISTA and for the administrator, whose profile holds no row of the module.
  struct Caso {
    const char* opcao;
    const char* tipo;
    bool faturista;
  };
  const Caso casos[] = {{"Cad_Pacientes", "INC", true},          {"Cad_Pacientes", "ALT", false},
                        {"CAD_PACIENTES", "ALT", false},         {"Cad_Pacientes_Flutuante", "INC", false},
                        {"Cad_Troca_Prontuario", "VIS", true},   {"Cad_Troca_Prontuario", "ALT", false}};
  for (const Caso& k : casos) {
    bool faturista = false, administrador = false;
    c_->Run([&] {
      faturista = dm().VerificaPermissaoBotao(k.opcao, 4, k.tipo);
      administrador = dm().VerificaPermissaoBotao(k.opcao, 1, k.tipo);
    });
    EXPECT_EQ(faturista, k.faturista) << k.opcao << " " << k.tipo;
    EXPECT_TRUE(administrador) << k.opcao << " " << k.tipo;
  }

  c_->Run([&] {
    form_->Acao = [] {
      TfrmPesq_Paciente& f = frmPesq_Paciente();
      f.MostraBotoesCadastro();
      f.ShowModal();
      return std::string("fechada");
    };
  });
  Abre();
  ASSERT_TRUE(c_->WaitIdle());
  const std::pair<const char*, bool> botoes[] = {
      {"btnNovo", true}, {"btnNovoFlutuante", false}, {"btnFichaCadastral", false}, {"btnTrocarProntuario", true}};
  for (const auto& [botao, visivel] : botoes) EXPECT_EQ(c_->Prop(botao, "hidden") == true, !visivel) << botao;
  Busca("Nome", "Começando", "MARIA SOUZA");
  int recusados = 0;
  c_->Run([&] { recusados = web::Session::Current().RefusedEvents(); });
  c_->Click("btnFichaCadastral");
  ASSERT_TRUE(c_->WaitIdle());
  int depois = 0;
  c_->Run([&] { depois = web::Session::Current().RefusedEvents(); });
  EXPECT_EQ(depois - recusados, 1) << "the forged click is refused";
  EXPECT_FALSE(c_->Has("frmPaciente"));

  // A button shown before its right was taken away reads the right again at its click.
  executa("UPDATE PERMISSAO SET ALT = 'S' WHERE CODIGO = 3 AND OPCAO = 'Cad_Pacientes'");
  c_->Click("btnCancelar");
  ASSERT_TRUE(c_->WaitFor([&] { return Resultado() == "fechada"; }));
  Abre();
  EXPECT_TRUE(c_->WaitFor([&] { return c_->Prop("btnFichaCadastral", "hidden") != true; }));
  Busca("Nome", "Começando", "MARIA SOUZA");
  executa("UPDATE PERMISSAO SET ALT = 'N' WHERE CODIGO = 3 AND OPCAO = 'Cad_Pacientes'");
  c_->Click("btnFichaCadastral");
  ASSERT_TRUE(c_->WaitFor([&] { return Ultima() == "Você não tem permissão para acessar esta opção."; })) << Ultima();
  EXPECT_FALSE(c_->Has("frmPaciente"));
  c_->Click("btnCancelar");
  ASSERT_TRUE(c_->WaitFor([&] { return Resultado() == "fechada"; }));
  EXPECT_EQ(gravado(), antes);
  executa("DELETE FROM PERMISSAO WHERE CODIGO = 3 AND OPCAO IN ('Cad_Pacientes', 'Cad_Troca_Prontuario')");
}

}  // namespace
}  // namespace orv
