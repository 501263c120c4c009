// The rights grid of both registers: the list built from the menu, its marks for a user, a profile
// and a user with a profile, the toggles, and the rights rows written at a save.
#include <gtest/gtest.h>

#include <algorithm>

#include "admin/f_perfis.h"
#include "admin/f_usuarios.h"
#include "admin/u_direitos.h"
#include "billing/u_dm_listas.h"
#include "shell/f_main.h"
#include "shell/u_sessao.h"
#include "tests/admin/sessao_admin.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Linhas = std::vector<std::string>;

Linhas ListaDireitos(TestClient& c, const std::string& campos) {
  return Coluna(
      c, []() -> data::TClientDataSet& { return dmLista().Lista("cdsLisAcao"); }, campos);
}

// The granted rows as "ACTION|INCLUIR|ALTERAR|EXCLUIR".
Linhas Marcados(TestClient& c) {
  Linhas out;
  for (const std::string& l : ListaDireitos(c, "PERMISSAO|ACTION|INCLUIR|ALTERAR|EXCLUIR"))
    if (l.rfind("S|", 0) == 0) out.push_back(l.substr(2));
  return out;
}

// Moves the register's list to the row of `login`, as a click on it does.
template <class TForm>
void SelecionaDireitosTest(TestClient& c, TForm& (*form)(), const std::string& login) {
  int rec = 0;
  c.Run([&] {
    data::TClientDataSet& l = form().Lista();
    for (l.First(); !l.Eof(); l.Next())
      if (l.FieldByName("NOME").AsString() == login) rec = l.RecNo();
    l.First();
  });
  ASSERT_GT(rec, 0) << login;
  c.Send(c.Id("dbgLista"), "rowclick", std::to_string(rec));
  c.WaitIdle();
}

// A click on a cell of the rights grid.
void ClicaCelula(TestClient& c, int linha, const std::string& campo) {
  c.Send(c.Id("dbgPermissoes"), "rowclick", std::to_string(linha), {}, {{"f", campo}});
  c.WaitIdle();
}

class Direitos : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA, FLG_PERFIL, CPF, EMAIL) "
             "VALUES (5, 'operador', 'Operador Sem Perfil', 'X', 'N', '52998224725', 'op@santa.example')",
             "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (5, 'acModulo_Ovl', NULL, 'S', 'S', "
             "'S')",
             "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (5, 'F_Convenios', 'OVLU', 'S', 'N', "
             "'N')",
             "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (5, 'F_CID', NULL, 'N', 'N', 'N')",
             "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (5, 'F_Convenios_X', 'SIGA', 'S', "
             "'S', 'S')",
             // A row of the user with a profile: the profile's rights count, his own go at the next save.
             "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) VALUES (4, 'F_CBO', 'OVLU', 'S', 'S', 'S')",
         })
      b_.Executa(sql);
  }
  Linhas DireitosDe(int codigo) {
    return b_.Linhas("SELECT OPCAO, COALESCE(MODULO, '-'), INC, ALT, EXC FROM PERMISSAO WHERE CODIGO = " +
                     std::to_string(codigo) + " ORDER BY OPCAO");
  }
  BancosTabelas b_{true};
};

TEST_F(Direitos, TheListHoldsEachActionOfTheMenuOnce) {
  auto c = test::AbreAdmin(b_);
  const Linhas esperado = {
      "1|Cadastros - 01.01. Convênios e Planos|F_Convenios|Cadastros|S",
      "2|Cadastros - 01.03. Procedimentos|F_Procedimentos|Cadastros|S",
      // A second-level entry with entries gives only its entries, separators none.
      "3|Cadastros - 01.05. Tabelas Auxiliares - 01.05.03. CID (Doenças)|F_CID|Cadastros|S",
      "4|Cadastros - 01.05. Tabelas Auxiliares - 01.05.02. CBO|F_CBO|Cadastros|S",
      "5|02. Ambulatorial-SUS - 02.01. Competências|F_Competencia|02. Ambulatorial-SUS|S",
      "6|02. Ambulatorial-SUS - 02.02. Produção BPA|F_Resumo_BPA|02. Ambulatorial-SUS|S",
      "7|02. Ambulatorial-SUS - 02.03. Fechamento + Exportação BPAMAG|F_Orvalune_SIA|02. Ambulatorial-SUS|N",
      // Cut to 80 characters, counted as characters.
      "8|05. Relatórios - 05.01. Ambulatorial-SUS - 05.01.01. Fatura de um título muito c|F_Rel_Fatura_BPAMAG|"
      "05. Relatórios|N",
      "9|07. Utilitários - 07.01. Usuários|F_Usuario|07. Utilitários|S",
      "10|07. Utilitários - 07.02. Perfis de Usuários|Ovlu_Atualizacao|07. Utilitários|S",
      // The module's rights that no menu entry gives: the patient search's buttons.
      "11|Pacientes - Cadastro de Pacientes|Cad_Pacientes|Pacientes|S",
      "12|Pacientes - Cadastro de População Flutuante|Cad_Pacientes_Flutuante|Pacientes|S",
      "13|Pacientes - Unificar Cadastros|Cad_Troca_Prontuario|Pacientes|N",
      "14|Pacientes - Documentos Anexos do Paciente|Cad_Anexos_Paciente|Pacientes|S",
  };
  test::AbreCadastro(*c, "btnUsuarios");
  EXPECT_EQ(ListaDireitos(*c, "CODIGO|ACAO|ACTION|MENU|MANUTENCAO"), esperado);
  Clica(*c, "btnSair");
  test::AbreCadastro(*c, "btnPerfis");
  EXPECT_EQ(ListaDireitos(*c, "CODIGO|ACAO|ACTION|MENU|MANUTENCAO"), esperado) << "each action once";
}

// The main form's actions: 0 for the screens that keep records, whose insert, alter and delete marks the
// grid offers; 1 for the others.
TEST(TagsDasAcoes, RegistersImportsAndProductionFormsTakeZero) {
  const std::pair<const char*, int> casos[] = {
      {"F_Convenios", 0},         {"F_CID", 0},
      {"F_Medmat_tiss", 0},       {"F_Atualiza_SIGTAP", 0},
      {"F_Atualiza_CID", 0},      {"F_Usuario", 0},
      {"Ovlu_Atualizacao", 0},    {"F_Resumo_BPA", 0},
      {"F_Resumo_RAAS", 0},       {"F_Competencia", 1},
      {"F_Orvalune_SIA", 1},      {"F_Tiss", 1},
      {"F_Rel_Fatura_BPAMAG", 1}, {"F_Lancar_Fatura_Convenio", 1},
      {"F_Grupo_Lancto", 1},
  };
  for (const auto& [nome, tag] : casos) {
    const DefinicaoAcao* achada = nullptr;
    for (const DefinicaoAcao& d : AcoesDoModulo())
      if (std::string(d.nome) == nome) achada = &d;
    ASSERT_NE(achada, nullptr) << nome;
    EXPECT_EQ(TagDaAcao(*achada), tag) << nome;
  }
}

TEST_F(Direitos, AModuleWithoutRowOpensNothing) {
  auto c = test::AbreAdmin(b_);
  c->Change("edModulo", "SIGA");
  c->Click("btnUsuarios");
  c->WaitIdle();
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Módulo SIGA sem cadastro de usuários.");
  EXPECT_FALSE(c->Has("frmUsuarios"));
}

TEST_F(Direitos, MarksFollowTheSelectedRow) {
  auto c = test::AbreAdmin(b_);
  test::AbreCadastro(*c, "btnUsuarios");
  struct Caso {
    const char* login;
    Linhas marcados;
  };
  // The demo's 'F_PROCEDIMENTOS' marks F_Procedimentos; rows of another module or without one do not mark.
  const Linhas faturamento = {"F_Convenios|N|N|N", "F_Procedimentos|N|S|N", "F_Competencia|S|S|N",
                              "F_Resumo_BPA|S|S|S"};
  const Caso casos[] = {
      {"operador", {"F_Convenios|S|N|N"}},
      {"FATURISTA", faturamento},  // a user with a profile shows the profile's rights
      {"FATURAMENTO", faturamento},
      {"ADMIN", {}},
      {"operador", {"F_Convenios|S|N|N"}},
  };
  for (const Caso& k : casos) {
    SelecionaDireitosTest(*c, &frmUsuarios, k.login);
    EXPECT_EQ(Marcados(*c), k.marcados) << k.login;
  }
  // Toggled marks of one row leave nothing behind on the next.
  Clica(*c, "btnAlterar");
  Clica(*c, "btnTodasAcoes");
  Clica(*c, "btnCancelar");
  SelecionaDireitosTest(*c, &frmUsuarios, "FATURAMENTO");
  EXPECT_EQ(Marcados(*c), faturamento);

  Clica(*c, "btnSair");
  test::AbreCadastro(*c, "btnPerfis");
  Clica(*c, "btnPesquisa");
  SelecionaDireitosTest(*c, &frmPerfis, "FATURAMENTO");
  EXPECT_EQ(Marcados(*c), faturamento) << "the profile register ignores case too";
}

TEST_F(Direitos, TogglesOfTheGrid) {
  auto c = test::AbreAdmin(b_);
  test::AbreCadastro(*c, "btnUsuarios");
  SelecionaDireitosTest(*c, &frmUsuarios, "operador");
  Clica(*c, "btnAlterar");
  struct Caso {
    const char* passo;
    std::function<void()> faz;
    Linhas marcados;
  };
  const Caso casos[] = {
      {"access on", [&] { ClicaCelula(*c, 3, "PERMISSAO"); }, {"F_Convenios|S|N|N", "F_CID|S|S|S"}},
      {"insert flips", [&] { ClicaCelula(*c, 3, "INCLUIR"); }, {"F_Convenios|S|N|N", "F_CID|N|S|S"}},
      {"access off", [&] { ClicaCelula(*c, 1, "PERMISSAO"); }, {"F_CID|N|S|S"}},
      {"insert without access", [&] { ClicaCelula(*c, 2, "INCLUIR"); }, {"F_CID|N|S|S"}},
      {"a click on the caption", [&] { ClicaCelula(*c, 2, "ACAO"); }, {"F_CID|N|S|S"}},
      {"Todas",
       [&] { Clica(*c, "btnTodasAcoes"); },
       {"F_Convenios|S|S|S", "F_Procedimentos|S|S|S", "F_CID|S|S|S", "F_CBO|S|S|S", "F_Competencia|S|S|S",
        "F_Resumo_BPA|S|S|S", "F_Orvalune_SIA|S|S|S", "F_Rel_Fatura_BPAMAG|S|S|S", "F_Usuario|S|S|S",
        "Ovlu_Atualizacao|S|S|S", "Cad_Pacientes|S|S|S", "Cad_Pacientes_Flutuante|S|S|S",
        "Cad_Troca_Prontuario|S|S|S", "Cad_Anexos_Paciente|S|S|S"}},
      {"Nenhuma", [&] { Clica(*c, "btnNenhumaAcao"); }, {}},
  };
  for (const Caso& k : casos) {
    k.faz();
    EXPECT_EQ(Marcados(*c), k.marcados) << k.passo;
  }
  // The pictures: the access column always, the other three only on actions that keep records.
  ClicaCelula(*c, 7, "PERMISSAO");
  const auto linhas = c->Prop("dbgPermissoes", "rows");
  ASSERT_GE(linhas.size(), 7u);
  EXPECT_EQ(linhas[6]["c"][0], "imgs/vantarel/marcado.svg");
  EXPECT_EQ(linhas[6]["c"][2], "");
  EXPECT_EQ(linhas[0]["c"][0], "imgs/vantarel/desmarcado.svg");
  EXPECT_EQ(linhas[0]["c"][2], "imgs/vantarel/desmarcado.svg");
}

TEST_F(Direitos, ASaveWritesTheOwnersRows) {
  {
    auto c = test::AbreAdmin(b_);
    test::AbreCadastro(*c, "btnUsuarios");
    SelecionaDireitosTest(*c, &frmUsuarios, "operador");
    Clica(*c, "btnAlterar");
    ClicaCelula(*c, 1, "PERMISSAO");  // F_Convenios revoked
    ClicaCelula(*c, 3, "PERMISSAO");  // F_CID granted over its row without module
    ClicaCelula(*c, 3, "EXCLUIR");
    Clica(*c, "btnSalvar");
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
    EXPECT_EQ(DireitosDe(5), (Linhas{"F_CID|OVLU|S|S|N", "F_Convenios_X|SIGA|S|S|S", "acModulo_Ovl|-|S|S|S"}));

    // A user with a profile keeps none of his own.
    SelecionaDireitosTest(*c, &frmUsuarios, "FATURISTA");
    Clica(*c, "btnAlterar");
    Clica(*c, "btnSalvar", {{"dbeCPF", "529.982.247-25"}, {"dbeEMAIL", "faturista@santa.example"}});
    EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
    EXPECT_EQ(DireitosDe(4), Linhas{});
    EXPECT_EQ(b_.Linhas("SELECT CPF, EMAIL FROM USUARIOS WHERE CODIGO = 4"),
              Linhas{"529.982.247-25|faturista@santa.example"});
  }
  // Read back in a fresh session.
  auto c = test::AbreAdmin(b_);
  test::AbreCadastro(*c, "btnUsuarios");
  SelecionaDireitosTest(*c, &frmUsuarios, "operador");
  EXPECT_EQ(Marcados(*c), Linhas{"F_CID|S|S|N"});
  SelecionaDireitosTest(*c, &frmUsuarios, "FATURISTA");
  EXPECT_EQ(Marcados(*c),
            (Linhas{"F_Convenios|N|N|N", "F_Procedimentos|N|S|N", "F_Competencia|S|S|N", "F_Resumo_BPA|S|S|S"}));
}

TEST_F(Direitos, TheProfileRegisterWritesTheProfilesRows) {
  auto c = test::AbreAdmin(b_);
  test::AbreCadastro(*c, "btnPerfis");
  EXPECT_EQ(Coluna(
                *c, []() -> data::TClientDataSet& { return frmPerfis().Lista(); }, "CODIGO"),
            Linhas{})
      << "empty until the first search";
  Clica(*c, "btnPesquisa");
  EXPECT_EQ(Coluna(
                *c, []() -> data::TClientDataSet& { return frmPerfis().Lista(); }, "CODIGO"),
            (Linhas{"2", "3"}));
  SelecionaDireitosTest(*c, &frmPerfis, "FATURAMENTO");
  Clica(*c, "btnAlterar");
  ClicaCelula(*c, 4, "PERMISSAO");  // F_CBO granted
  ClicaCelula(*c, 5, "PERMISSAO");  // F_Competencia revoked
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  // The upper-case option is written again with the action's name; the access row stays.
  EXPECT_EQ(DireitosDe(3), (Linhas{"F_CBO|OVLU|S|S|S", "F_Convenios|OVLU|N|N|N", "F_Procedimentos|OVLU|N|S|N",
                                   "F_Resumo_BPA|OVLU|S|S|S", "acModulo_Ovl|-|S|S|S"}));

  // A missing description stops the save.
  Clica(*c, "btnAlterar");
  Clica(*c, "btnSalvar", {{"dbeNOME", " "}});
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "A descrição do perfil é obrigatória!");
  EXPECT_EQ(b_.Linhas("SELECT NOME FROM USUARIOS WHERE CODIGO = 3"), Linhas{"FATURAMENTO"});
}

// The rights of the patient search's buttons, which no menu entry gives, are granted and revoked in the
// profile's grid like the menu's, as rows of the module.
TEST_F(Direitos, TheProfileGrantsAndRevokesThePatientRegistersRights) {
  auto c = test::AbreAdmin(b_);
  test::AbreCadastro(*c, "btnPerfis");
  Clica(*c, "btnPesquisa");
  SelecionaDireitosTest(*c, &frmPerfis, "FATURAMENTO");
  const auto pacientes = [this] {
    return b_.Linhas("SELECT OPCAO, COALESCE(MODULO, '-'), INC, ALT, EXC FROM PERMISSAO WHERE CODIGO = 3 "
                     "AND OPCAO LIKE 'Cad_%' ORDER BY OPCAO");
  };
  Clica(*c, "btnAlterar");
  ClicaCelula(*c, 11, "PERMISSAO");   // Cad_Pacientes
  ClicaCelula(*c, 11, "ALTERAR");     // without "ALT"
  ClicaCelula(*c, 13, "PERMISSAO");   // Cad_Troca_Prontuario
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(pacientes(), (Linhas{"Cad_Pacientes|OVLU|S|N|S", "Cad_Troca_Prontuario|OVLU|S|S|S"}));
  SelecionaDireitosTest(*c, &frmPerfis, "FATURAMENTO");
  const Linhas marcados = Marcados(*c);
  EXPECT_NE(std::find(marcados.begin(), marcados.end(), "Cad_Pacientes|S|N|S"), marcados.end());
  EXPECT_NE(std::find(marcados.begin(), marcados.end(), "Cad_Troca_Prontuario|S|S|S"), marcados.end());
  Clica(*c, "btnAlterar");
  ClicaCelula(*c, 13, "PERMISSAO");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(pacientes(), (Linhas{"Cad_Pacientes|OVLU|S|N|S"}));
}

// The profile register follows the row of its own action, "07.02. Perfis de Usuários": with Alterar
// taken away the button is hidden and a save, forged or after a revoked Alterar, writes nothing.
TEST_F(Direitos, TheProfileRegisterFollowsItsOwnRight) {
  b_.Executa("INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, INC, ALT, EXC) "
             "VALUES (3, 'Ovlu_Atualizacao', 'OVLU', 'S', 'N', 'S')");
  const auto permissoes = [this] { return b_.Linhas("SELECT CODIGO, OPCAO, ALT FROM PERMISSAO ORDER BY 1, 2"); };
  const Linhas antes = permissoes();
  {
    auto c = test::AbreAdmin(b_, "4");  // FATURISTA, of the FATURAMENTO profile
    test::AbreCadastro(*c, "btnPerfis");
    EXPECT_EQ(c->Prop("btnAlterar", "hidden"), true);
    Clica(*c, "btnPesquisa");
    SelecionaDireitosTest(*c, &frmPerfis, "FATURAMENTO");
    int recusados = 0, depois = 0;
    c->Run([&] { recusados = web::Session::Current().RefusedEvents(); });
    Clica(*c, "btnAlterar");
    Clica(*c, "btnSalvar");
    c->Run([&] { depois = web::Session::Current().RefusedEvents(); });
    EXPECT_EQ(depois - recusados, 2);
    EXPECT_EQ(permissoes(), antes);
  }
  // Alterar given back: the button shows; taken away again after Alterar, the save is refused.
  b_.Executa("UPDATE PERMISSAO SET ALT = 'S' WHERE CODIGO = 3 AND OPCAO = 'Ovlu_Atualizacao'");
  auto c = test::AbreAdmin(b_, "4");
  test::AbreCadastro(*c, "btnPerfis");
  EXPECT_TRUE(c->Prop("btnAlterar", "hidden").is_null() || c->Prop("btnAlterar", "hidden") == false);
  Clica(*c, "btnPesquisa");
  SelecionaDireitosTest(*c, &frmPerfis, "FATURAMENTO");
  Clica(*c, "btnAlterar");
  b_.Executa("UPDATE PERMISSAO SET ALT = 'N' WHERE CODIGO = 3 AND OPCAO = 'Ovlu_Atualizacao'");
  const Linhas revogado = permissoes();
  ClicaCelula(*c, 4, "PERMISSAO");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Você não tem permissão para alterar este cadastro!");
  EXPECT_EQ(permissoes(), revogado);
  b_.Executa("UPDATE PERMISSAO SET ALT = 'S' WHERE CODIGO = 3 AND OPCAO = 'Ovlu_Atualizacao'");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_NE(permissoes(), revogado);
}

// Without its own row the profile register follows the menu: closed to a user whose profile holds rights
// of this module (the menu hides it; a tab opened earlier refuses the save), open to one whose profile
// holds none (the whole module is open to him).
TEST_F(Direitos, WithoutItsRowTheProfileRegisterFollowsTheMenu) {
  const auto permissoes = [this] { return b_.Linhas("SELECT CODIGO, OPCAO, ALT FROM PERMISSAO ORDER BY 1, 2"); };
  const Linhas antes = permissoes();
  {
    auto c = test::AbreAdmin(b_, "4");  // FATURISTA: the FATURAMENTO profile holds four actions of the module
    test::AbreCadastro(*c, "btnPerfis");
    EXPECT_EQ(c->Prop("btnAlterar", "hidden"), true);
    Clica(*c, "btnPesquisa");
    SelecionaDireitosTest(*c, &frmPerfis, "FATURAMENTO");
    c->Run([] { frmPerfis().btnAlterarClick(); });
    ClicaCelula(*c, 4, "PERMISSAO");
    c->Run([] { frmPerfis().btnSalvarClick(); });
    EXPECT_TRUE(c->WaitFor(
        [&] { return UltimaMensagemDaSessao(*c) == "Você não tem permissão para alterar este cadastro!"; }))
        << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(permissoes(), antes);
  }
  // The administrator's profile holds no row of the module.
  auto c = test::AbreAdmin(b_, "1");
  test::AbreCadastro(*c, "btnPerfis");
  EXPECT_TRUE(c->Prop("btnAlterar", "hidden").is_null() || c->Prop("btnAlterar", "hidden") == false);
  Clica(*c, "btnPesquisa");
  SelecionaDireitosTest(*c, &frmPerfis, "FATURAMENTO");
  Clica(*c, "btnAlterar");
  ClicaCelula(*c, 4, "PERMISSAO");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_NE(permissoes(), antes);
}

}  // namespace
}  // namespace orv
