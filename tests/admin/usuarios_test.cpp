// The user register: its list, the checks of a save in order, the one transaction of user, rights and
// certificate, the password sent to the document-flow service after the commit, the forced password
// change, the rights checked again on the server, and the list's print.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

#include "admin/dmr_usuarios.h"
#include "admin/f_usuarios.h"
#include "admin/u_senha_trevinus.h"
#include "billing/u_dm_listas.h"
#include "model/u_classe_usuarios.h"
#include "shell/u_sessao.h"
#include "tests/admin/sessao_admin.h"
#include "tests/platform/report/run_tool.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Linhas = std::vector<std::string>;

// Returns one string per row of the register's list. Several field names are joined with "|" in
// the request and so are their values in the answer: "CODIGO|DICA" gives "1|Sem perfil definido".
// The dataset is passed as a function because frmUsuarios() belongs to a session and must not be
// evaluated here, in the test's own code.
Linhas ListaUsuarios(TestClient& c, const std::string& campos = "CODIGO") {
  return Coluna(
      c, []() -> data::TClientDataSet& { return frmUsuarios().Lista(); }, campos);
}

// Picks a user as the browser would: the login is turned into its record number on the server,
// then that number is sent as a click on the list's row. The user must be in the list as currently
// filtered. There is no early exit from the loop, so with equal logins the last one would be
// taken.
void SelecionaUsuariosTest(TestClient& c, const std::string& login) {
  // Record numbers start at 1, so a 0 left after the loop means that the login is not listed.
  int rec = 0;
  c.Run([&] {
    data::TClientDataSet& l = frmUsuarios().Lista();
    for (l.First(); !l.Eof(); l.Next())
      if (l.FieldByName("NOME").AsString() == login) rec = l.RecNo();
    // The search has moved the form's own cursor. It goes back to the first row so that the click
    // below, and not this loop, is what selects the user.
    l.First();
  });
  // An ASSERT in a helper leaves the helper alone: the test is marked as failed but its next lines
  // still run, with whatever row was selected before.
  ASSERT_GT(rec, 0) << login;
  c.Send(c.Id("dbgLista"), "rowclick", std::to_string(rec));
  c.WaitIdle();
}

// The service's stand-in: each call with what the database held, read on its own attachment, then.
struct ChamadaTrevinus {
  int64_t id;
  std::string senha;
  // The user's row as "name|flag", read while the call is running. It tells whether the save had
  // already been committed by then.
  Linhas gravado;
};

// Two users are added to the demo's codes 1 to 4: 5, with password, service id, one right and a
// certificate, and 6, with a service id but no password. Each test gets its own databases, so it
// may alter tables and delete rows freely.
class Usuarios : public ::testing::Test {
 protected:
  // The access option is written in capitals for user 5 and in mixed case for user 6, which is
  // what makes the list test cover the option's case. User 5 starts with FLG_VERIFICAR_SENHA =
  // 'T', so a save that turns it to 'N' can be told from one that did nothing.
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA, FLG_PERFIL, CPF, EMAIL, ID_TREVINUS, "
             "FLG_VERIFICAR_SENHA) VALUES (5, 'operador', 'Operador Sem Perfil', 'CIFRADA', 'N', '52998224725', "
             "'op@santa.example', 77, 'T')",
             "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, FLG_PERFIL, CPF, EMAIL, ID_TREVINUS) "
             "VALUES (6, 'inativo', 'Usuário Sem Senha', 'N', '52998224725', 'in@santa.example', 78)",
             "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (5, 'ACMODULO_OVL', NULL, 'S', 'S', "
             "'S')",
             "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (6, 'acModulo_Ovl', NULL, 'S', 'S', "
             "'S')",
             "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (5, 'F_Convenios', 'OVLU', 'S', 'N', "
             "'N')",
             "INSERT INTO USUARIO_CERTIFICADO (CD_USUARIO, CR_TIPO, CR_ID, CR_SERIAL, CR_NOME_RAZAO) "
             "VALUES (5, '1', 'AB12', '01', 'OPERADOR')",
         })
      b_.Executa(sql);
    // The replacement function holds a pointer to this fixture, so it must be taken out again
    // before the fixture goes, which TearDown does. The database is read before the lock is taken,
    // to keep the lock short.
    DefineAlteracaoSenhaTrevinus([this](int64_t id, const std::string& senha) {
      Linhas gravado =
          b_.Linhas("SELECT NOMECOMPLETO, FLG_VERIFICAR_SENHA FROM USUARIOS WHERE ID_TREVINUS = " + std::to_string(id));
      std::lock_guard<std::mutex> l(trava_);
      // The call is recorded before the throw, so a call that fails is counted like one that
      // succeeds.
      chamadas_.push_back({id, senha, gravado});
      if (!causa_.empty()) throw std::runtime_error(causa_);
      return true;
    });
  }
  void TearDown() override { DefineAlteracaoSenhaTrevinus({}); }
  std::vector<ChamadaTrevinus> Chamadas() {
    std::lock_guard<std::mutex> l(trava_);
    return chamadas_;
  }
  // Signs in as the given user code, the administrator by default, and opens the register from the
  // menu. Rows that the first search must see, or must not see, have to be changed before this
  // call.
  std::unique_ptr<TestClient> Abre(const std::string& usuario = "1") {
    auto c = test::AbreAdmin(b_, usuario);
    test::AbreCadastro(*c, "btnUsuarios");
    return c;
  }
  // All that a save of user 5 may touch, as one flat list: the user's row first, then the rights
  // by option, then the certificate. At the start it is "Operador Sem Perfil|T", "ACMODULO_OVL|-",
  // "F_Convenios|OVLU", "AB12|01". Comparing the list before and after shows a partial save at
  // once.
  Linhas Estado() {
    Linhas out = b_.Linhas("SELECT NOMECOMPLETO, COALESCE(FLG_VERIFICAR_SENHA, '-') FROM USUARIOS WHERE CODIGO = 5");
    // The order is fixed so that two states can be compared as lists. A null module shows as "-",
    // which keeps the access row apart from rights tied to a module.
    for (const auto& l : b_.Linhas("SELECT OPCAO, COALESCE(MODULO, '-') FROM PERMISSAO WHERE CODIGO = 5 ORDER BY 1"))
      out.push_back(l);
    for (const auto& l : b_.Linhas("SELECT CR_ID, CR_SERIAL FROM USUARIO_CERTIFICADO WHERE CD_USUARIO = 5"))
      out.push_back(l);
    return out;
  }
  BancosTabelas b_{true};
  std::mutex trava_;
  // Grows over the whole test and is not emptied between saves, so expected counts are running
  // totals.
  std::vector<ChamadaTrevinus> chamadas_;
  std::string causa_;
};

TEST_F(Usuarios, TheListShowsTheModulesUsersAndProfiles) {
  auto c = Abre();
  struct Caso {
    const char* filtro;
    Linhas codigos;
  };
  // A user with a profile is listed through his profile's access row; the option's case does not matter.
  const Caso casos[] = {{"Todos", {"1", "2", "3", "4", "5", "6"}},
                        {"Usuários Ativos", {"1", "4", "5"}},
                        {"Usuários", {"1", "4", "5", "6"}},
                        {"Perfis", {"2", "3"}}};
  for (const Caso& k : casos) {
    c->Change("cbFiltro", k.filtro);
    c->WaitIdle();
    Linhas codigos = ListaUsuarios(*c);
    // The list's own order is not under test. The codes are sorted as text, which equals number
    // order here since they have one digit.
    std::sort(codigos.begin(), codigos.end());
    EXPECT_EQ(codigos, k.codigos) << k.filtro;
  }
  // The loop ends on "Perfis", which lists two rows; the tooltips below are expected for all six.
  c->Change("cbFiltro", "Todos");
  c->WaitIdle();
  // The colour marker's tooltip; the stored password never reaches the browser.
  Linhas dicas = ListaUsuarios(*c, "CODIGO|DICA");
  std::sort(dicas.begin(), dicas.end());
  EXPECT_EQ(dicas, (Linhas{"1|Sem perfil definido", "2|Senha não foi definida", "3|Senha não foi definida",
                           "4|Sem perfil definido", "5|Sem perfil definido", "6|Senha não foi definida"}));
  // Goes through every frame the client has kept, not just the last state of the page. "DEMO" is
  // searched with its quotes, so it matches a whole string value and not a longer text that
  // contains the word.
  for (const auto& f : c->Frames()) {
    const std::string texto = f.dump();
    EXPECT_EQ(texto.find("CIFRADA"), std::string::npos);
    EXPECT_EQ(texto.find("\"DEMO\""), std::string::npos);
  }
}

TEST_F(Usuarios, TheChecksOfASaveInOrder) {
  auto c = Abre();
  SelecionaUsuariosTest(*c, "operador");
  Clica(*c, "btnAlterar");
  struct Caso {
    std::vector<std::pair<std::string, std::string>> campos;
    const char* mensagem;
  };
  // The cases run in one edit and build on each other, since typed values stay in the form. Each
  // leaves later fields wrong too, so the message shows which check comes first. The name
  // "Operador" from the second case and the CPF ending in 25 are what the last save stores. For
  // 529982247-2 the weighted sum is 347, the remainder by 11 is 6 and 11 - 6 gives 5: so -24 is
  // refused and -25 passes.
  const Caso casos[] = {
      {{{"dbeNOMECOMPLETO", " "}, {"dbeCPF", ""}}, "O Nome do usuário é obrigatório!"},
      {{{"dbeNOMECOMPLETO", "Operador"}, {"dbeCPF", ""}, {"dbeEMAIL", ""}}, "CPF é obrigatório"},
      {{{"dbeCPF", "529.982.247-24"}, {"dbeEMAIL", ""}}, "CPF inválido"},
      {{{"dbeCPF", "529.982.247-25"}, {"dbeEMAIL", ""}}, "Email é obrigatório"},
      {{{"dbeEMAIL", "a@b"}}, "Email inválido"},
  };
  for (const Caso& k : casos) {
    Clica(*c, "btnSalvar", k.campos);
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
    EXPECT_TRUE(c->Prop("btnSalvar", "disabled").is_null()) << "still editing";
  }
  // Five refused saves have written nothing: neither the name typed meanwhile nor the flag has
  // changed in the database.
  EXPECT_EQ(Estado()[0], "Operador Sem Perfil|T");
  // The working hours typed "hh:mm" and the days ticked are saved with the rest.
  c->Change("dbxFLG_SEG", "true");
  c->Change("dbxFLG_SAB", "true");
  Clica(*c, "btnSalvar", {{"dbeEMAIL", "Novo@Santa.Example"}, {"dbeHORA_DE", "07:30"}, {"dbeHORA_ATE", "17:00"}});
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  // The hours come back with seconds, the day left unticked stays null and shows as "-", and the
  // CPF keeps its mask. The save has also turned FLG_VERIFICAR_SENHA from 'T' to 'N'.
  EXPECT_EQ(b_.Linhas("SELECT NOMECOMPLETO, CPF, EMAIL, FLG_VERIFICAR_SENHA, HORA_DE, HORA_ATE, FLG_SEG, "
                      "COALESCE(FLG_TER, '-'), FLG_SAB FROM USUARIOS WHERE CODIGO = 5"),
            Linhas{"Operador|529.982.247-25|Novo@Santa.Example|N|07:30:00|17:00:00|S|-|S"});
  EXPECT_EQ(c->Text("dbeHORA_DE"), "07:30");
}

// The user table is shared by the suite: CPF and e-mail are written as the edits hold them, a masked CPF
// and a CPF of digits alike.
TEST_F(Usuarios, CpfAndEmailAreStoredAsTyped) {
  auto c = Abre();
  struct Caso {
    const char* cpf;
    const char* email;
  } const casos[] = {
      {"123.456.789-09", "Maria.Souza@Exemplo.gov.br"},
      {"12345678909", "maria.souza@exemplo.gov.br"},
  };
  for (const Caso& k : casos) {
    // The value is put in the row by SQL first, so the form loads it and the save writes the same
    // text back. A mask added or removed, or a change of case, would show in the comparison
    // whichever way it happened.
    b_.Executa(std::string("UPDATE USUARIOS SET CPF = '") + k.cpf + "', EMAIL = '" + k.email + "' WHERE CODIGO = 5");
    SelecionaUsuariosTest(*c, "operador");
    Clica(*c, "btnAlterar");
    Clica(*c, "btnSalvar", {{"dbeCPF", k.cpf}, {"dbeEMAIL", k.email}});
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!") << k.cpf;
    EXPECT_EQ(b_.Linhas("SELECT CPF, EMAIL FROM USUARIOS WHERE CODIGO = 5"),
              Linhas{std::string(k.cpf) + "|" + k.email});
  }
}

// The demo's users save as they stand: each carries a valid CPF and an e-mail.
TEST_F(Usuarios, TheDemoUsersSaveAsTheyStand) {
  // No field is typed, so the same checks of name, CPF and e-mail run on the demo data itself.
  auto c = Abre();
  for (const char* login : {"ADMIN", "FATURISTA"}) {
    SelecionaUsuariosTest(*c, login);
    Clica(*c, "btnAlterar");
    Clica(*c, "btnSalvar");
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!") << login;
  }
}

// While a user is edited the list's page cannot be chosen, in the browser or by a forged event; a
// cancel gives it back.
TEST_F(Usuarios, TheListPageIsClosedWhileEditing) {
  auto c = Abre();
  SelecionaUsuariosTest(*c, "operador");
  // Goes to the list's page first, so that the active page seen after Alterar is the result of
  // Alterar.
  c->Send(c->Id("pgcPrincipal"), "tabchange", c->Id("tsVisualizar"));
  ASSERT_TRUE(c->WaitIdle());
  Clica(*c, "btnAlterar");
  EXPECT_EQ(c->Prop("tsVisualizar", "disabled"), true);
  EXPECT_EQ(c->Prop("pgcPrincipal", "active"), c->Id("tsCadastro"));
  // Sent although the tab is disabled: the client here does not hold events back as a browser
  // would, so the server has to ignore it.
  c->Send(c->Id("pgcPrincipal"), "tabchange", c->Id("tsVisualizar"));
  ASSERT_TRUE(c->WaitIdle());
  EXPECT_EQ(c->Prop("pgcPrincipal", "active"), c->Id("tsCadastro"));
  // Looks at the form's own state as well, since the property sent to the browser could differ
  // from it.
  c->Run([&] { EXPECT_EQ(frmUsuarios().pgcPrincipal->ActivePage(), frmUsuarios().tsCadastro); });
  Clica(*c, "btnCancelar");
  EXPECT_TRUE(c->Prop("tsVisualizar", "disabled").is_null());
  // The very event that was ignored during the edit is accepted after the cancel.
  c->Send(c->Id("pgcPrincipal"), "tabchange", c->Id("tsVisualizar"));
  ASSERT_TRUE(c->WaitIdle());
  c->Run([&] { EXPECT_EQ(frmUsuarios().pgcPrincipal->ActivePage(), frmUsuarios().tsVisualizar); });
}

TEST_F(Usuarios, ARefusedSaveLeavesUserRightsAndCertificateAsTheyWere) {
  // Makes the certificate the part that the database refuses, while the changes of user and rights
  // are valid. They can stay unwritten only if all three share one transaction.
  b_.Executa("ALTER TABLE USUARIO_CERTIFICADO ADD CONSTRAINT CK_TESTE_SERIAL CHECK (CR_SERIAL <> 'RECUSADO')");
  const Linhas antes = Estado();
  auto c = Abre();
  SelecionaUsuariosTest(*c, "operador");
  Clica(*c, "btnAlterar");
  c->Send(c->Id("dbgPermissoes"), "rowclick", "1", {}, {{"f", "PERMISSAO"}});  // F_Convenios revoked
  c->Send(c->Id("dbgPermissoes"), "rowclick", "2", {}, {{"f", "PERMISSAO"}});  // F_Procedimentos granted
  c->WaitIdle();
  // The serial is set in the session's dataset, not through the form. Post keeps it in memory
  // there; the database meets the value at the save.
  c->Run([] {
    data::TClientDataSet& cert = dm().cdsUser_Cert;
    cert.Edit();
    cert.FieldByName("CR_SERIAL").SetAsString("RECUSADO");
    cert.Post();
  });
  Clica(*c, "btnSalvar", {{"dbeNOMECOMPLETO", "Outro Nome"}});
  // The text comes from the refusal of the constraint, so the test asks only that it is not the
  // success message.
  EXPECT_NE(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(Estado(), antes);
  EXPECT_TRUE(Chamadas().empty());

  // The save goes through once the certificate is fixed; the service sees the committed row.
  c->Run([] {
    data::TClientDataSet& cert = dm().cdsUser_Cert;
    cert.Edit();
    cert.FieldByName("CR_SERIAL").SetAsString("02");
    cert.Post();
  });
  // No field is sent again. The name and the two changed rights must have survived the refused
  // save in the form, as the next check shows.
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  // F_Convenios is gone, F_Procedimentos is new and the flag is 'N'. The save of the rights must
  // leave the row with a null module alone, or the user would lose access to the module.
  EXPECT_EQ(Estado(), (Linhas{"Outro Nome|N", "ACMODULO_OVL|-", "F_Procedimentos|OVLU", "AB12|02"}))
      << "the access row without module stays";
  const auto chamadas = Chamadas();
  // One call in total, so the refused save made none.
  ASSERT_EQ(chamadas.size(), 1u);
  EXPECT_EQ(chamadas[0].id, 77);
  EXPECT_EQ(chamadas[0].senha, "CIFRADA");
  // Read on another attachment during the call, which sees committed data alone: the new name
  // proves that the commit came before the call.
  EXPECT_EQ(chamadas[0].gravado, Linhas{"Outro Nome|N"});
}

TEST_F(Usuarios, ThePasswordGoesToTheServiceOnlyForALinkedUserWithPassword) {
  auto c = Abre();
  struct Caso {
    const char* login;
    // Calls so far, not calls of this save: 0, 0, then 1.
    size_t chamadas;
  };
  // FATURISTA has a password but no id in the service; inativo an id but no password.
  b_.Executa("UPDATE USUARIOS SET CPF = '52998224725', EMAIL = 'f@santa.example' WHERE CODIGO = 4");
  const Caso casos[] = {{"FATURISTA", 0}, {"inativo", 0}, {"operador", 1}};
  for (const Caso& k : casos) {
    SelecionaUsuariosTest(*c, k.login);
    Clica(*c, "btnAlterar");
    Clica(*c, "btnSalvar");
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!") << k.login;
    EXPECT_EQ(Chamadas().size(), k.chamadas) << k.login;
  }
  // A failed call still saves and says why.
  causa_ = "serviço fora do ar";
  SelecionaUsuariosTest(*c, "operador");
  Clica(*c, "btnAlterar");
  Clica(*c, "btnSalvar", {{"dbeNOMECOMPLETO", "Operador Dois"}});
  // The service is called after the commit, so its failure cannot undo the save. The reason is
  // added to the success message instead of replacing it.
  EXPECT_EQ(UltimaMensagemDaSessao(*c),
            "Registro salvo com sucesso!<br>Não foi possível atualizar a senha no Trevinus: serviço fora do ar.");
  EXPECT_EQ(b_.Linhas("SELECT NOMECOMPLETO FROM USUARIOS WHERE CODIGO = 5"), Linhas{"Operador Dois"});
  EXPECT_TRUE(c->Prop("btnAlterar", "disabled").is_null()) << "back in the browse state";
  EXPECT_EQ(c->Prop("btnSalvar", "disabled"), true);
}

TEST_F(Usuarios, TheRadiologyProfessionalIsLookedUpAsTyped) {
  b_.Executa("INSERT INTO RX_PROFISSIONAL (CD_RX_PROF, DE_RX_PROF) VALUES (7, 'DRA. ANA RADIOLOGIA')");
  auto c = Abre();
  SelecionaUsuariosTest(*c, "operador");
  Clica(*c, "btnAlterar");
  struct Caso {
    const char* codigo;
    const char* codigo_depois;
    const char* nome;
    const char* mensagem;
  };
  // A code that is not found clears both the code and the name, so no stale name is left beside
  // it. The third case shows that the lookup works again after that.
  const Caso casos[] = {
      {"7", "7", "DRA. ANA RADIOLOGIA", ""},
      {"99", "", "", "Profissional de radiologia não encontrado!"},
      {"7", "7", "DRA. ANA RADIOLOGIA", ""},
  };
  for (const Caso& k : casos) {
    // The last message stays in the session, so it alone cannot tell a silent lookup from one that
    // spoke. The count taken before does: no growth means no message, compared as "".
    const size_t antes = MensagensDaSessao(*c).size();
    c->Change("dbeCD_PROF_RX", k.codigo);
    c->WaitIdle();
    Linhas linha;
    c->Run([&] {
      data::TClientDataSet& u = dm().cdsUsuario;
      linha.push_back(u.FieldByName("CD_RX_PROF").AsString() + "|" + u.FieldByName("PROFISSIONAL_RX").AsString());
    });
    EXPECT_EQ(linha, Linhas{std::string(k.codigo_depois) + "|" + k.nome}) << k.codigo;
    const auto m = MensagensDaSessao(*c);
    EXPECT_EQ(m.size() > antes ? m.back() : "", k.mensagem) << k.codigo;
  }
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(b_.Linhas("SELECT CD_RX_PROF FROM USUARIOS WHERE CODIGO = 5"), Linhas{"7"});
}

TEST_F(Usuarios, BloquearSenhaForcesTheChange) {
  auto c = Abre();
  // Both start at 'N', so a 'T' at the end comes from the button. Code 3 is a profile, which can
  // be blocked as a user can.
  b_.Executa("UPDATE USUARIOS SET FLG_VERIFICAR_SENHA = 'N' WHERE CODIGO IN (3, 5)");
  SelecionaUsuariosTest(*c, "inativo");
  // A user without password is refused straight away, with no question to answer.
  Clica(*c, "btnBloquear");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Este usuário encontra-se inativo. Não será possível alterar suas permissões!");
  for (const char* login : {"operador", "FATURAMENTO"}) {
    SelecionaUsuariosTest(*c, login);
    Clica(*c, "btnBloquear");
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Deseja realmente forçar a troca de senha desse usuário?");
    Clica(*c, "btnSim");
  }
  // The flag of user 6 stays null and reads as an empty text, hence "6|".
  EXPECT_EQ(b_.Linhas("SELECT CODIGO, FLG_VERIFICAR_SENHA FROM USUARIOS WHERE CODIGO IN (3, 5, 6) ORDER BY 1"),
            (Linhas{"3|T", "5|T", "6|"}));
}

TEST_F(Usuarios, ForgedEventsAreRefusedOnTheServer) {
  // The demo user of the billing profile may not alter users.
  b_.Executa(
      "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (3, 'F_Usuario', 'OVLU', 'N', 'N', 'N')");
  auto c = Abre("4");
  EXPECT_EQ(c->Prop("btnAlterar", "hidden"), true);
  EXPECT_EQ(c->Prop("btnBloquear", "hidden"), true);
  const Linhas antes = Estado();
  int recusados = 0;
  // Taken after the form is open, so that anything refused earlier does not count. The counter
  // belongs to the session and is read inside it.
  c->Run([&] { recusados = web::Session::Current().RefusedEvents(); });
  SelecionaUsuariosTest(*c, "operador");
  // The clicks are sent whether or not the button is visible or enabled, so it is the server's
  // check that is measured.
  for (const char* botao : {"btnAlterar", "btnBloquear", "btnSalvar", "btnLimpaCertificado", "btnTodasAcoes"})
    c->Click(botao);
  c->Send(c->Id("dbgPermissoes"), "rowclick", "1", {}, {{"f", "PERMISSAO"}});
  c->WaitIdle();
  int depois = 0;
  c->Run([&] { depois = web::Session::Current().RefusedEvents(); });
  // Five buttons and one click on the rights grid. Selecting the row in the list is allowed and
  // adds nothing.
  EXPECT_EQ(depois - recusados, 6);
  EXPECT_EQ(Estado(), antes);
  // The session goes on working after the refusals and still lists all six rows.
  EXPECT_EQ(ListaUsuarios(*c, "CODIGO").size(), 6u);
}

TEST_F(Usuarios, ARightRevokedAfterAlterarStopsTheSave) {
  auto c = Abre("1");
  SelecionaUsuariosTest(*c, "operador");
  Clica(*c, "btnAlterar");
  // The right is taken away while the edit is open, so the save must read it again instead of
  // relying on what Alterar found. The row is written for code 2, a profile, though the session is
  // that of user 1: the right is reached through the profile.
  b_.Executa(
      "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (2, 'F_Usuario', 'OVLU', 'S', 'N', 'N')");
  const Linhas antes = Estado();
  Clica(*c, "btnSalvar", {{"dbeNOMECOMPLETO", "Outro"}});
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Você não tem permissão para alterar este cadastro!");
  Clica(*c, "btnLimpaCertificado");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Você não tem permissão para alterar este cadastro!");
  EXPECT_EQ(Estado(), antes);
}

TEST_F(Usuarios, ClearingTheCertificateDeletesItWithTheSave) {
  auto c = Abre();
  SelecionaUsuariosTest(*c, "operador");
  Clica(*c, "btnAlterar");
  Clica(*c, "btnLimpaCertificado");
  // Read from the database: the button empties the certificate in the form, and the row goes with
  // the save.
  EXPECT_EQ(b_.Linhas("SELECT CR_ID FROM USUARIO_CERTIFICADO"), Linhas{"AB12"}) << "clearing alone changes nothing";
  Clica(*c, "btnCancelar");
  // The user is still selected after the cancel. The serial must come back from the database, not
  // from the emptied form.
  Clica(*c, "btnAlterar");
  EXPECT_EQ(c->Text("dbeCR_SERIAL"), "01") << "Alterar reads the row again";
  Clica(*c, "btnLimpaCertificado");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(b_.Linhas("SELECT CR_ID FROM USUARIO_CERTIFICADO"), Linhas{});
}

TEST_F(Usuarios, ThePrintHasTheListsRows) {
  auto c = test::AbreAdmin(b_);
  // Only the demo rows: the fixture's users go.
  b_.Executa("DELETE FROM USUARIO_CERTIFICADO");
  // The users' own rows stay in USUARIOS. Without an access row they are not listed, so this is
  // enough to leave the demo's four. It is done before the register opens, so its first search
  // already sees them gone.
  b_.Executa("DELETE FROM PERMISSAO WHERE CODIGO IN (5, 6)");
  test::AbreCadastro(*c, "btnUsuarios");
  Linhas linhas;
  Linhas vazia;
  c->Run([&] {
    // The form keeps the text and parameters of its last search. The report is built from them and
    // runs the query again, so it prints what the database holds now rather than the rows on the
    // screen.
    const PesquisaUsuarios& p = frmUsuarios().vPesquisa;
    Tdmr_usuarios r({"Listagem dos Usuários", p.sql, p.nome, p.opcao, "OVLU"});
    dm().AbreConsulta(r.qrRel, ConsultaImpressaoUsuarios(p.sql),
                      {{"NOME", data::Variant(p.nome)},
                       {"OPCAO", data::Variant(p.opcao)},
                       {"MODULO", data::Variant(std::string("OVLU"))}});
    for (r.qrRel.First(); !r.qrRel.Eof(); r.qrRel.Next())
      linhas.push_back(r.qrRel.FieldByName("CODIGO").AsString() + "|" + r.qrRel.FieldByName("ATIVO").AsString() + "|" +
                       r.qrRel.FieldByName("QTD_UNIDADES").AsString() + "|" +
                       r.qrRel.FieldByName("QTD_ACOES").AsString());
    // Collects the column names of the report's query, to check below that the password is not
    // even read.
    for (size_t i = 0; i < r.qrRel.FieldCount(); ++i) vazia.push_back(r.qrRel.Fields(i).FieldName);
  });
  // Code, state, units and actions. Profiles carry "P" in place of the active mark, and only
  // profile 3 has actions of its own, four of them.
  EXPECT_EQ(linhas, (Linhas{"1|S|2|0", "2|P|0|0", "3|P|0|4", "4|S|1|0"}));
  EXPECT_EQ(std::find(vazia.begin(), vazia.end(), "SENHA"), vazia.end());

  // The dialog prints with the built-in layout: a PDF in the session's folder.
  Clica(*c, "btnImprimir");
  // The click opens a dialog; its button must exist before it can be clicked.
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("BitImprimir"); }));
  Clica(*c, "BitImprimir");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("frmImpressao"); }));
  c->Send(c->Id("frmImpressao"), "close");
  c->WaitIdle();
  std::filesystem::path pasta;
  c->Run([&] { pasta = web::Session::Current().CacheDir(); });
  std::filesystem::path pdf;
  for (const auto& e : std::filesystem::directory_iterator(pasta))
    if (e.path().extension() == ".pdf") pdf = e.path();
  ASSERT_FALSE(pdf.empty());
  const std::string texto = report::test::PdfText(pdf);
  for (const char* parte : {"Relação de Usuários", "PREFEITURA MUNICIPAL DE SANTA AURORA DO VALE", "ADMIN", "FATURISTA",
                            "FATURAMENTO", "ADMINISTRADOR", "Quantidade:"})
    EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
  EXPECT_EQ(texto.find("DEMO"), std::string::npos) << "no password";

  // "Layout": the manager of the key "LIS_USUARIOS" on the report, with its data read.
  Clica(*c, "BitLayout");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnPadrao"); }));
  std::string origem;
  // The dataset may hold no layout at all, which is valid and leaves the text empty. If there is a
  // row, it must be of this report's key.
  c->Run([&] {
    if (dm().cdsRelatorio.Active() && !dm().cdsRelatorio.IsEmpty())
      origem = dm().cdsRelatorio.FieldByName("ORIGEM").AsString();
  });
  EXPECT_TRUE(origem.empty() || origem == "LIS_USUARIOS") << origem;
  std::string sair;
  // Several forms are open on top of each other here, so the exit button is looked for among the
  // modal ones and addressed by its id.
  c->Run([&] {
    for (web::Form* f : web::Session::Current().ModalForms())
      if (web::Control* b = f->FindComponent("btnSair")) sair = b->Id();
  });
  c->Send(sair, "click");
  c->WaitIdle();
  Clica(*c, "BitSair");

  // Rows gone from the database since the search: the print finds nothing.
  b_.Executa("DELETE FROM PERMISSAO WHERE OPCAO = 'acModulo_Ovl'");
  // The list on the screen still holds its rows, so the dialog opens. It is the query at print
  // time that comes back empty.
  Clica(*c, "btnImprimir");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("BitImprimir"); }));
  Clica(*c, "BitImprimir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Não há dados para imprimir.");
  EXPECT_FALSE(c->Has("frmImpressao"));
}

// Nothing listed, nothing to print.
TEST_F(Usuarios, AnEmptyListHasNothingToPrint) {
  auto c = Abre();
  c->Change("edLogin", "ninguem");
  Clica(*c, "btnPesquisa");
  EXPECT_EQ(ListaUsuarios(*c), Linhas{});
  // With an empty list the button stops before the dialog, with a message of its own, unlike the
  // print that finds its rows gone.
  Clica(*c, "btnImprimir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Nada a imprimir");
  EXPECT_FALSE(c->Has("BitImprimir"));
}

}  // namespace
}  // namespace orv
