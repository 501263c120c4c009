// The specialty register: the occupation rule, the search edit and the merge of two specialties.
#include <gtest/gtest.h>

#include "billing/u_dm_ovlu.h"
#include "tables/f_especialidades.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::MarcaLinhas;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

using Linhas = std::vector<std::string>;

// The eight tables the merge rewrites, with the column naming the specialty.
const char* const kUsos[][2] = {{"FICHAATENDIMENTO", "CD_ESPEC"}, {"SADT", "CD_ESPEC"},     {"PRODUCAO", "CD_ESPEC"},
                                {"AUTO_CUSTO", "CD_ESPEC"},       {"CADMEDICO", "CARGO"},   {"EXAMES", "CD_ESPEC"},
                                {"UNIDADE_PROF_ESPEC", "CD_ESPEC"}, {"MEDICO_PROCED", "CD_ESPEC"}};

// Drives the specialty register through a test client: the merge of two specialties, the rollback
// of a merge that fails, the check on the occupation code and the search box. SetUp gives X1 at
// least one row in each table of kUsos, and X2 rows in two of them that collide with those of X1.
// Usos counts what refers to a code, and the merge tests compare those counts and the rows left.
// The list must be searched before MarcaLinhas can mark rows in it.
class CadastroEspecialidades : public ::testing::Test {
 protected:
  void SetUp() override {
    // M1 holds both X1 and X2 in the unit, and P1 is recorded under both, so rewriting X1 to X2
    // would repeat those rows. M2 and P2 exist under X1 only and have to be moved.
    for (const char* sql : {
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('225125', 'MEDICO CLINICO', 'T')",
             "INSERT INTO TU_CBO (CD_CBO, DE_CBO, FLG_ATIVO) VALUES ('411005', 'AUXILIAR DE ESCRITORIO', 'T')",
             "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('X1', 'CLINICA ANTIGA', '225125')",
             "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('X2', 'CLINICA GERAL', '225125')",
             "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('Y1', 'PEDIATRIA', NULL)",
             "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'UNIDADE')",
             "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CARGO) VALUES ('M1', 'AMBAS', 'X1')",
             "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CARGO) VALUES ('M2', 'SO ANTIGA', 'X1')",
             "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC) VALUES (1, 'M1', 'X1')",
             "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC) VALUES (1, 'M1', 'X2')",
             "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC) VALUES (1, 'M2', 'X1')",
             "INSERT INTO MEDICO_PROCED (CD_UNIDADE, CD_MEDICO, CD_ESPEC, CD_PROCED) VALUES (1, 'M1', 'X1', 'P1')",
             "INSERT INTO MEDICO_PROCED (CD_UNIDADE, CD_MEDICO, CD_ESPEC, CD_PROCED) VALUES (1, 'M1', 'X2', 'P1')",
             "INSERT INTO MEDICO_PROCED (CD_UNIDADE, CD_MEDICO, CD_ESPEC, CD_PROCED) VALUES (1, 'M1', 'X1', 'P2')",
             "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, CD_ESPEC) VALUES (1, 1, 'X1')",
             "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, CD_ESPEC) VALUES (1, 2, 'X1')",
             "INSERT INTO SADT (CD_UNIDADE, NFICHA, CD_ESPEC) VALUES (1, 1, 'X1')",
             "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, CD_ESPEC) VALUES (1, 1, 'X1')",
             "INSERT INTO AUTO_CUSTO (ID_AUTO_CUSTO, CD_ESPEC) VALUES (1, 'X1')",
             "INSERT INTO EXAMES (CD_EXAME, CD_ESPEC) VALUES ('E1', 'X1')",
         })
      b_.Executa(sql);
  }
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre();
    c->Click("btnAbreEsp");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("dbeCD_ESPEC"); }));
    return c;
  }
  static Linhas Lista(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmEspecialidades().cdsLista; }, "CD_ESPEC");
  }
  // Gives one entry for each table of kUsos, since COUNT(*) returns a row even when nothing
  // matches. For X1 the list starts with "FICHAATENDIMENTO 2" and "SADT 1".
  Linhas Usos(const std::string& codigo) {
    Linhas out;
    for (const auto& [tabela, coluna] : kUsos)
      for (const std::string& n :
           b_.Linhas(std::string("SELECT COUNT(*) FROM ") + tabela + " WHERE " + coluna + " = '" + codigo + "'"))
        out.push_back(std::string(tabela) + " " + n);
    return out;
  }
  BancosTabelas b_;
};

TEST_F(CadastroEspecialidades, MergeMovesEveryUseAndKeepsOneRowPerProfessional) {
  auto c = Abre();
  Clica(*c, "btnPesquisa");
  ASSERT_EQ(Lista(*c), (Linhas{"X1", "X2", "Y1"}));
  // Rows count from 1: these are X1, which is replaced, and X2, which stays.
  MarcaLinhas(*c, "dbgLista", {1, 2});
  Clica(*c, "btnUnificar");
  // The figures in the question are not totals over kUsos: X2 already has a row in
  // UNIDADE_PROF_ESPEC and another in MEDICO_PROCED, yet it is shown with 0.
  const std::string pergunta = UltimaMensagemDaSessao(*c);
  EXPECT_TRUE(pergunta.starts_with("Deseja realmente substituir a especialidade: <br><br>X1-CLINICA ANTIGA com 2 "
                                   "referência(s)<br><br>Pela especialidade: <br><br>X2-CLINICA GERAL com 0 "
                                   "referência(s)"))
      << pergunta;
  Clica(*c, "btnSim");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Unificação realizada com sucesso!");
  // The space before the zero matters: without it a count such as 10 would pass.
  for (const std::string& uso : Usos("X1")) EXPECT_TRUE(uso.ends_with(" 0")) << uso;
  // Three rows become two: M1 keeps the X2 row it had and loses the one under X1, while M2 is
  // moved to X2.
  EXPECT_EQ(b_.Linhas("SELECT CD_MEDICO, CD_ESPEC FROM UNIDADE_PROF_ESPEC ORDER BY 1, 2"), (Linhas{"M1|X2", "M2|X2"}));
  EXPECT_EQ(b_.Linhas("SELECT CD_PROCED, CD_ESPEC FROM MEDICO_PROCED ORDER BY 1, 2"), (Linhas{"P1|X2", "P2|X2"}));
  // Nothing collides here, so both records must survive the move.
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM FICHAATENDIMENTO WHERE CD_ESPEC = 'X2'"), Linhas{"2"});
  EXPECT_EQ(b_.Linhas("SELECT CD_ESPEC FROM ESPECIALIDADES ORDER BY 1"), (Linhas{"X2", "Y1"}));
  EXPECT_EQ(Lista(*c), (Linhas{"X2", "Y1"}));

  MarcaLinhas(*c, "dbgLista", {1});
  Clica(*c, "btnUnificar");
  EXPECT_TRUE(UltimaMensagemDaSessao(*c).starts_with("Para realizar a unificação de especialidades")) << "one row only";
}

TEST_F(CadastroEspecialidades, AFailingStatementRollsTheWholeMergeBack) {
  // The trigger makes the deletion of X1 from ESPECIALIDADES fail, so whatever the merge changed
  // in the other tables has to be undone.
  b_.Executa("CREATE EXCEPTION E_ESPEC_PRESA 'Especialidade presa'");
  b_.Executa(
      "CREATE TRIGGER ESPEC_PRESA FOR ESPECIALIDADES BEFORE DELETE AS BEGIN EXCEPTION E_ESPEC_PRESA; END");
  const Linhas antes = Usos("X1");
  auto c = Abre();
  Clica(*c, "btnPesquisa");
  MarcaLinhas(*c, "dbgLista", {1, 2});
  Clica(*c, "btnUnificar");
  Clica(*c, "btnSim");
  EXPECT_NE(UltimaMensagemDaSessao(*c), "Unificação realizada com sucesso!");
  EXPECT_EQ(Usos("X1"), antes);
  // This count includes M1's row under X2, which Usos("X1") does not see.
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM UNIDADE_PROF_ESPEC"), Linhas{"3"});
}

TEST_F(CadastroEspecialidades, TheOccupationMustBeAHealthOne) {
  auto c = Abre();
  Clica(*c, "btnIncluir");
  EXPECT_NE(c->Prop("btnBusca_CBO", "disabled"), true);
  // This code is stored and active in TU_CBO, so the refusal comes from the kind of occupation and
  // not from a missing row, although the message says it was not found. The box is emptied as
  // well.
  c->Change("dbeCD_CBO", "411005");
  c->WaitIdle();
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "CBO não encontrado!");
  EXPECT_EQ(c->Text("dbeCD_CBO"), "");
  c->Change("dbeCD_CBO", "225125");
  c->WaitIdle();
  EXPECT_EQ(c->Text("dbeDE_CBO"), "MEDICO CLINICO");
  c->Change("dbeCD_ESPEC", "Z1");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "A especificação da especialidade é obrigatória!");
  c->Change("dbeESPECIFICACAO", "NOVA");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_EQ(b_.Linhas("SELECT CD_CBO FROM ESPECIALIDADES WHERE CD_ESPEC = 'Z1'"), Linhas{"225125"});
}

TEST_F(CadastroEspecialidades, LeavingTheSearchEditClearsItAndEnterSearches) {
  auto c = Abre();
  c->Send(c->Id("edNome"), "enter", "pedia");
  c->WaitIdle();
  EXPECT_EQ(Lista(*c), Linhas{"Y1"});
  // The exit event brings the typed text along as a pending change, and the box must still end up
  // empty.
  c->Send(c->Id("edNome"), "exit", "", {{c->Id("edNome"), "CLINICA"}});
  c->WaitIdle();
  EXPECT_EQ(c->Text("edNome"), "");
  // Had CLINICA remained as the search text, Y1 would be missing from this list.
  Clica(*c, "btnPesquisa");
  EXPECT_EQ(Lista(*c), (Linhas{"X1", "X2", "Y1"}));
}

}  // namespace
}  // namespace orv
