// The launch grids of the insurer account form on a fresh embedded database, through the session: the item
// counters, the defaults and carried values of a new launch, the checks before a post and their messages,
// the group totals after post and delete, the keys of both grids, and a save that reuses a deleted number.
#include <gtest/gtest.h>

#include <future>

#include "insurer/f_fatura_convenio.h"
#include "billing/u_dm_ovlu.h"
#include "platform/web/controls.h"
#include "shell/f_pesq_lista.h"
#include "tests/insurer/abre_conta_teste.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Insurer 10 prices nothing by coefficient, so a procedure's unit value is its VALOR; its surcharge is 5 %.
// M1 is accredited, M2 is not. Procedure 1 is of the insurer's table; GAS1 is a product without price.
const char* const kDadosLancamentosContaTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'UNIDADE UM')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('01', 'AMB')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('AMB92', 'AMB 92', '01')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, CD_TAB_GAS, CD_TAB_ALUG, PERC_ACRES_DESC) "
    "VALUES (10, 'SAUDE', '2', 'AMB92', 'AMB92', 'AMB92', 5)",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M1', 'DRA ANA', '11111111111')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M2', 'DR BETO', '22222222222')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M1', 10, 'S')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (1, 'AMB92', '20010010', 'CONSULTA', 50)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH) VALUES (1, 100)",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO) VALUES ('GAS1', '13', 'OXIGENIO', 'M3', 'O', "
    "'T')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO, CONV_CARTEIRA) "
    "VALUES (100, 'MARIA', 10, 10, '123')",
    // An admission from 01/03 to 05/03/2024 with account 910, and an SADT order of 05/03 with account 920.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CLINICA, CD_CONVENIO, "
    "DT_INTERNA, DT_SAIDA) VALUES (9, 1, 509, 100, '01', 10, '2024-03-01', '2024-03-05')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, ID_INTERNACAO) "
    "VALUES (910, 1, 100, 10, '2024-03-02', 9)",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, 72, 100, '2024-03-05', 10)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, NSADT) "
    "VALUES (920, 1, 100, 10, '2024-03-05', 72)",
};

// Account `conta` of a sheet of 05/03/2024 of its own number (one account per sheet).
void ContaDeFichaLancamentosContaTest(BancosTabelas& b, int conta) {
  const std::string n = std::to_string(conta);
  b.Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, " + n +
            ", 100, '2024-03-05', 10)");
  b.Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, NFICHA, APRESENTACAO, "
            "CD_TISS_TIPO_SAIDA, CD_TISS_TIPO_CONSULTA, CD_TISS_REGIME_ATEND, CD_TISS_TIPO_ATEND) VALUES (" +
            n + ", 1, 100, 10, '2024-03-05', " + n + ", '03/2024', '5', '1', '1', '4')");
}

// A stored launch: item, professional, expense type, unit value, quantity, times.
void Lancamento(BancosTabelas& b, int conta, int item, const char* medico, const char* tipo, const char* unitario,
                const char* qtd, const char* inicio = "NULL", const char* fim = "NULL") {
  const bool procedimento = std::to_string(item)[0] == '1';
  b.Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, HR_INI, HR_FIM, CD_TIPO_DESPESA, ID_PROCED, "
            "CADPRO, CD_MEDICO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) VALUES (" +
            std::to_string(conta) + ", " + std::to_string(item) + ", '2024-03-05', " + inicio + ", " + fim + ", " +
            tipo + ", " + (procedimento ? "1" : "NULL") + ", " + (procedimento ? "NULL" : "'GAS1'") + ", " + medico +
            ", " + qtd + ", " + unitario + ", " + unitario + " * " + qtd + ")");
}

const Lista kTotais = {"TOTAL_PROCEDIMENTO", "TOTAL_HONORARIO", "TOTAL_GASES", "TOTAL_MEDICAMENTO",
                       "TOTAL_MATERIAL",     "TOTAL_TAXAS",     "TOTAL_DIARIA", "TOTAL_ALUGUEL", "TOTAL_GERAL"};

class LancamentosConta : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    for (const char* sql : kDadosLancamentosContaTest) b_->Executa(sql);
    for (int conta = 901; conta <= 906; ++conta) ContaDeFichaLancamentosContaTest(*b_, conta);
    // 901: procedure items 11, 12 and 110; other expenses 21 and 22 with times and type 6.
    Lancamento(*b_, 901, 11, "'M2'", "NULL", "10", "1");
    Lancamento(*b_, 901, 110, "'M2'", "NULL", "10", "1", "'07:00:00'", "'07:30:00'");
    Lancamento(*b_, 901, 12, "'M2'", "NULL", "10", "1", "'09:00:00'", "'09:30:00'");
    Lancamento(*b_, 901, 21, "NULL", "1", "7", "1");
    Lancamento(*b_, 901, 22, "NULL", "6", "5", "1", "'10:00:00'", "'11:00:00'");
    // 902: a stored procedure launch without professional (50.00).
    Lancamento(*b_, 902, 11, "NULL", "NULL", "50", "1");
    // 904: one stored launch whose number a new one takes after its delete.
    Lancamento(*b_, 904, 11, "'M2'", "NULL", "10", "1");
    // 905: launches of both grids for the mass delete.
    Lancamento(*b_, 905, 11, "'M1'", "NULL", "10", "2");
    Lancamento(*b_, 905, 21, "NULL", "6", "4", "1");
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }

  static std::unique_ptr<TestClient> Abre(int conta) {
    auto c = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreContaTeste>(); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c, "btnAbre", {{"edConta", std::to_string(conta)}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("dbgContaLan"); }));
    return c;
  }
  static TClientDataSet& Grade(bool procedimentos) {
    TfrmLancar_Conta& f = frmLancar_Conta();
    return procedimentos ? f.cdsContaLan : f.cdsContaOut;
  }
  // A key typed on the grid (GridKey), on row `r` (0: the row being inserted) and column `f`.
  static void Tecla(TestClient& c, bool procedimentos, int tecla, int r = 0, const std::string& f = "") {
    nlohmann::json p = {{"r", std::to_string(r)}};
    if (!f.empty()) p["f"] = f;
    c.Send(c.Id(procedimentos ? "dbgContaLan" : "dbgContaOut"), "key", std::to_string(tecla), {}, p);
    c.WaitIdle();
  }
  // Types `campos` into the current launch of the grid, on the session's worker.
  static void Digita(TestClient& c, bool procedimentos, const std::vector<std::pair<std::string, std::string>>& campos) {
    c.Run([&] {
      TClientDataSet& ds = Grade(procedimentos);
      if (ds.State() == data::dsBrowse) ds.Edit();
      for (const auto& [campo, valor] : campos) ds.FieldByName(campo).SetAsString(valor);
    });
  }
  // `campos` of the current launch and the dataset's state ("I" insert, "E" edit, "B" browse) last.
  static Lista Le(TestClient& c, bool procedimentos, const Lista& campos) {
    Lista r;
    c.Run([&] {
      TClientDataSet& ds = Grade(procedimentos);
      for (const auto& n : campos) r.push_back(ds.FieldByName(n).AsString());
      r.push_back(ds.State() == data::dsInsert ? "I" : ds.State() == data::dsEdit ? "E" : "B");
    });
    return r;
  }
  static int Contador(TestClient& c, bool procedimentos) {
    int tag = 0;
    c.Run([&] { tag = Grade(procedimentos).Tag; });
    return tag;
  }
  static Lista Totais(TestClient& c) {
    Lista r;
    c.Run([&] {
      for (const auto& t : kTotais) r.push_back(dmOvlu().cdsConta.FieldByName(t).AsString());
    });
    return r;
  }
  static Lista Itens(TestClient& c, bool procedimentos) {
    return test::Coluna(c, [procedimentos]() -> TClientDataSet& { return Grade(procedimentos); }, "CD_ITEM");
  }

  static BancosTabelas* b_;
};
BancosTabelas* LancamentosConta::b_ = nullptr;

TEST_F(LancamentosConta, CountersCarriedValuesAndDefaultsOfBothGrids) {
  auto c = Abre(901);
  // 110 is the last item by number: the counter is 10; the carried times are those of 110.
  EXPECT_EQ(Contador(*c, true), 10);
  EXPECT_EQ(Contador(*c, false), 2);
  Tecla(*c, true, web::kKeyInsert);
  EXPECT_EQ(Le(*c, true, {"CD_ITEM", "CD_CONTA", "DATA", "HR_INI", "HR_FIM", "VALOR_ACRES_DESC"}),
            (Lista{"111", "901", "05/03/2024", "07:00:00", "07:30:00", "5", "I"}));
  Digita(*c, true, {{"ID_PROCED", "1"}, {"CD_MEDICO", "M2"}});
  Tecla(*c, true, web::kKeyUp);
  EXPECT_EQ(Itens(*c, true), (Lista{"11", "12", "110", "111"}));
  // Deleting the launch holding the counter gives its number again; deleting another keeps the counter.
  c->Run([] {
    TClientDataSet& ds = Grade(true);
    ds.Locate("CD_ITEM", data::Variant(111));
  });
  Tecla(*c, true, web::kKeyDelete, 4);
  EXPECT_EQ(Contador(*c, true), 10);
  Tecla(*c, true, web::kKeyInsert);
  EXPECT_EQ(Le(*c, true, {"CD_ITEM"}), (Lista{"111", "I"}));
  c->Run([] { Grade(true).Cancel(); });
  Tecla(*c, true, web::kKeyDelete, 2);
  EXPECT_EQ(Itens(*c, true), (Lista{"11", "110"}));
  EXPECT_EQ(Contador(*c, true), 11);

  // The other grid: the last row's type and times, no surcharge; Down on its posted last row appends.
  Tecla(*c, false, web::kKeyDown, 2);
  EXPECT_EQ(Le(*c, false, {"CD_ITEM", "DATA", "HR_INI", "HR_FIM", "CD_TIPO_DESPESA", "VALOR_ACRES_DESC", "NROAUX"}),
            (Lista{"23", "05/03/2024", "10:00:00", "11:00:00", "6", "0", "0", "I"}));
  EXPECT_TRUE(MensagensDaSessao(*c).empty());
}

TEST_F(LancamentosConta, GroupTotalsFollowEveryPostAndDelete) {
  auto c = Abre(902);
  // Stored without totals, the unsent account opens with those of its launch; the others stay empty (zero).
  EXPECT_EQ(Totais(*c), (Lista{"50", "", "", "", "", "", "", "", "50"}));
  // 3 x 33.335 + 10 % is 110.0055, counted 110.01; the accredited professional's launch is a fee.
  Tecla(*c, true, web::kKeyInsert);
  Digita(*c, true, {{"ID_PROCED", "1"}, {"CD_MEDICO", "M1"}, {"QTD_REAL", "3"}, {"VALOR_UNIT", "33,335"},
                    {"VALOR_ACRES_DESC", "10"}});
  Tecla(*c, true, web::kKeyDown);
  c->Run([] { Grade(true).Cancel(); });
  EXPECT_EQ(test::Coluna(*c, [] () -> TClientDataSet& { return Grade(true); }, "CD_ITEM|CREDENCIADO|VALOR_TOTAL"),
            (Lista{"11||50", "12|S|110,0055"}));
  EXPECT_EQ(Totais(*c), (Lista{"50", "110,01", "", "", "", "", "", "", "160,01"}));
  // Two rentals of 10.00 and 5.00 and a gas of 7.00; a type outside 1 to 6 counts nowhere.
  struct Linha {
    const char* tipo;
    const char* unitario;
  };
  for (const Linha& l : {Linha{"6", "10"}, Linha{"6", "5"}, Linha{"1", "7"}}) {
    Tecla(*c, false, web::kKeyInsert);
    c->Run([] { frmPesq_Lista().Close(); });
    Digita(*c, false, {{"CD_TIPO_DESPESA", l.tipo}, {"CADPRO", "GAS1"}, {"QTD_REAL", "1"}, {"VALOR_UNIT", l.unitario}});
    Tecla(*c, false, web::kKeyUp);
  }
  EXPECT_EQ(Totais(*c), (Lista{"50", "110,01", "7", "0", "0", "0", "0", "15", "182,01"}));
  // A delete recomputes the grid's totals; the current row stays where it was.
  Tecla(*c, false, web::kKeyDelete, 1);
  EXPECT_EQ(Totais(*c), (Lista{"50", "110,01", "7", "0", "0", "0", "0", "5", "172,01"}));
  // The stored launch without professional, once given an accredited one, moves to the fees.
  c->Run([] { Grade(true).First(); });
  Digita(*c, true, {{"CD_MEDICO", "M1"}});
  Tecla(*c, true, web::kKeyUp, 1);
  EXPECT_EQ(Totais(*c), (Lista{"0", "160,01", "7", "0", "0", "0", "0", "5", "172,01"}));
  EXPECT_TRUE(c->WaitFor([&] { return c->Text("dbeTOTAL_ALUGUEL") == "5,00" || c->Text("dbeTOTAL_ALUGUEL") == "5"; }))
      << c->Text("dbeTOTAL_ALUGUEL");
  EXPECT_TRUE(MensagensDaSessao(*c).empty());
}

TEST_F(LancamentosConta, ChecksRefuseThePostWithTheirMessageAndKeepTheLaunch) {
  struct Caso {
    const char* nome;
    bool procedimentos;
    std::vector<std::pair<std::string, std::string>> campos;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"sem procedimento", true, {{"CD_MEDICO", "M2"}}, "Informe o procedimento realizado!"},
      {"sem profissional", true, {{"ID_PROCED", "1"}}, "Informe o profissional/prestador que realizou o procedimento!"},
      {"tipo 12", false, {{"CD_TIPO_DESPESA", "12"}, {"CADPRO", "GAS1"}}, "Tipo de Despesa Inválido! Deve ser de 1 à 6"},
      {"via de duas letras", false, {{"CD_TIPO_DESPESA", "1"}, {"CADPRO", "GAS1"}, {"CD_VIA", "UM"}},
       "Via de Acesso inválida! Deve ser U - Única, M - Mesma via ou D - Diferentes vias"},
      {"tecnica de duas letras", false, {{"CD_TIPO_DESPESA", "1"}, {"CADPRO", "GAS1"}, {"CD_TECNICA", "CV"}},
       "Técnica utilizada inválida! Deve ser C - Convencional ou V - Vídeolaparoscopia"},
      {"linha vazia", false, {{"CD_TIPO_DESPESA", "1"}},
       "Informe um Procedimento ou Medicamento ou Material ou &quot;exclua&quot; esta linha!"},
  };
  auto c = Abre(903);
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    const Lista antes = Totais(*c);
    const size_t vistas = MensagensDaSessao(*c).size();
    c->Run([&] { Grade(k.procedimentos).Append(); });
    Digita(*c, k.procedimentos, k.campos);
    Tecla(*c, k.procedimentos, web::kKeyDown);
    ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > vistas; }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
    Lista campos, esperado;
    for (const auto& [campo, valor] : k.campos) {
      campos.push_back(campo);
      esperado.push_back(valor);
    }
    esperado.push_back("I");
    EXPECT_EQ(Le(*c, k.procedimentos, campos), esperado);
    EXPECT_EQ(Totais(*c), antes);
    EXPECT_EQ(MensagensDaSessao(*c).size(), vistas + 1);
    c->Run([&] { Grade(k.procedimentos).Cancel(); });
  }
  // Valid codes pass; the cancelled launches kept their numbers.
  c->Run([] { Grade(false).Append(); });
  Digita(*c, false, {{"CD_TIPO_DESPESA", "6"}, {"CADPRO", "GAS1"}, {"CD_VIA", "D"}, {"CD_TECNICA", "V"}});
  Tecla(*c, false, web::kKeyUp);
  EXPECT_EQ(Le(*c, false, {"CD_ITEM", "CD_VIA", "CD_TECNICA"}), (Lista{"25", "D", "V", "B"}));
}

TEST_F(LancamentosConta, TheDateIsCheckedAgainstTheAttendanceAndNoKeepsTheLaunch) {
  struct Caso {
    const char* nome;
    int conta;
    bool procedimentos;
    const char* data;
    const char* pergunta;  // empty: none
  };
  const char* const fora = "A data informada está fora do período de internação!<br>Deseja continuar mesmo assim?";
  const Caso casos[] = {
      {"internacao dentro", 910, true, "05/03/2024", ""},
      {"internacao antes", 910, true, "29/02/2024", fora},
      {"internacao depois", 910, false, "06/03/2024", fora},
      {"sadt procedimento", 920, true, "04/03/2024",
       "A data informada está diferente da data do Atendimento!<br>Deseja continuar mesmo assim?"},
      {"sadt outras", 920, false, "04/03/2024",
       "A data informada está diferente da data do atendimento!<br>Deseja continuar mesmo assim?"},
      {"ficha procedimento", 906, true, "04/03/2024",
       "A data informada está diferente da data do Atendimento!Deseja continuar mesmo assim?"},
      {"ficha outras", 906, false, "04/03/2024",
       "A data informada está diferente da data do atendimento!<br>Deseja continuar mesmo assim?"},
      {"ficha mesmo dia", 906, false, "05/03/2024", ""},
  };
  std::unique_ptr<TestClient> c;
  int aberta = 0;
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    if (k.conta != aberta) {
      c = Abre(k.conta);
      aberta = k.conta;
    }
    for (const bool sim : {false, true}) {
      if (!*k.pergunta && !sim) continue;
      c->Run([&] {
        // The launch kept by No goes before the next try.
        for (const bool procedimentos : {true, false}) Grade(procedimentos).Cancel();
        Grade(k.procedimentos).Append();
      });
      if (k.procedimentos)
        Digita(*c, true, {{"ID_PROCED", "1"}, {"CD_MEDICO", "M2"}, {"DATA", k.data}});
      else
        Digita(*c, false, {{"CD_TIPO_DESPESA", "1"}, {"CADPRO", "GAS1"}, {"DATA", k.data}});
      // Down posts a new launch and opens the next one; a post refused by No keeps the launch open.
      auto post = std::async(std::launch::async, [&] { Tecla(*c, k.procedimentos, web::kKeyDown); });
      if (*k.pergunta) {
        ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNão"); }));
        EXPECT_EQ(UltimaMensagemDaSessao(*c), k.pergunta);
        Clica(*c, sim ? "btnSim" : "btnNão");
      }
      post.get();
      if (sim) {
        EXPECT_EQ(Le(*c, k.procedimentos, {}), (Lista{"I"}));
        c->Run([&] { Grade(k.procedimentos).Cancel(); });
      }
      EXPECT_EQ(Le(*c, k.procedimentos, {"DATA"}), (Lista{k.data, sim ? "B" : "I"}));
    }
  }
}

TEST_F(LancamentosConta, KeysAndPickersOfTheOtherExpensesGrid) {
  auto c = Abre(903);
  // Insert appends and opens the type list.
  Tecla(*c, false, web::kKeyInsert);
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgLista"); }));
  std::string titulo;
  Lista linhas;
  c->Run([&] {
    TfrmPesq_Lista& f = frmPesq_Lista();
    titulo = f.Caption();
    linhas = f.FLista;
    f.cdsLista.Last();
  });
  EXPECT_EQ(titulo, ".: Pesquisa Tipo de Despesa");
  EXPECT_EQ(linhas, (Lista{"1;GASES MEDICINAIS", "2;MEDICAMENTOS", "3;MATERIAIS", "4;TAXAS DIVERSAS", "5;DIARIAS",
                           "6;ALUGUEIS"}));
  Clica(*c, "btnOk");
  EXPECT_EQ(Le(*c, false, {"CD_TIPO_DESPESA"}), (Lista{"6", "I"}));
  // Backspace empties the product, type, procedure and TISS table columns only; modifiers are not looked at.
  Digita(*c, false, {{"CADPRO", "GAS1"}, {"QTD_REAL", "2"}});
  Tecla(*c, false, web::kKeyBackspace, 0, "QTD_REAL");
  Tecla(*c, false, web::kKeyBackspace, 0, "CADPRO");
  EXPECT_EQ(Le(*c, false, {"CADPRO", "DISC1", "QTD_REAL", "CD_TIPO_DESPESA"}), (Lista{"", "", "2", "6", "I"}));
  Tecla(*c, false, web::kKeyBackspace, 0, "CD_TIPO_DESPESA");
  EXPECT_EQ(Le(*c, false, {"CD_TIPO_DESPESA"}), (Lista{"", "I"}));
  // Without a type the procedure picker only says so, and the product picker does nothing.
  const size_t vistas = MensagensDaSessao(*c).size();
  c->Send(c->Id("dbgContaOut"), "key", std::to_string(web::kKeyF7), {}, {{"r", "0"}, {"ctrl", "true"}});
  ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > vistas; }));
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Primeiro informe o tipo de despesa!");
  Tecla(*c, false, web::kKeyF8);
  EXPECT_FALSE(c->Has("frmPesq_Produto_Generica"));
  // Backspace on the procedure grid does nothing; a read-only grid ignores every key.
  c->Run([] { Grade(false).Cancel(); });
  Tecla(*c, true, web::kKeyInsert);
  Digita(*c, true, {{"CD_MEDICO", "M2"}});
  Tecla(*c, true, web::kKeyBackspace, 0, "CD_MEDICO");
  EXPECT_EQ(Le(*c, true, {"CD_MEDICO"}), (Lista{"M2", "I"}));
  c->Run([] {
    Grade(true).Cancel();
    frmLancar_Conta().dbgContaOut->SetReadOnly(true);
  });
  Tecla(*c, false, web::kKeyInsert);
  EXPECT_EQ(Le(*c, false, {"CD_ITEM"}), (Lista{"", "B"}));
}

TEST_F(LancamentosConta, AMassDeleteLeavesEveryTotal) {
  auto c = Abre(905);
  // The totals as stored: none yet; a post of each grid brings them.
  for (const bool procedimentos : {true, false}) {
    c->Run([&] { Grade(procedimentos).Edit(); });
    Tecla(*c, procedimentos, web::kKeyUp, 1);
  }
  const Lista antes = Totais(*c);
  EXPECT_EQ(antes, (Lista{"0", "20", "0", "0", "0", "0", "0", "4", "24"}));
  c->Run([] {
    for (const bool procedimentos : {true, false}) {
      TClientDataSet& ds = Grade(procedimentos);
      ds.Tag = -99;
      while (!ds.IsEmpty()) ds.Delete();
    }
  });
  EXPECT_EQ(Totais(*c), antes);
  EXPECT_EQ(Contador(*c, true), -99);
}

TEST_F(LancamentosConta, ADeletedNumberGivenAgainIsStoredOnceAndTheTotalsReadBack) {
  auto c = Abre(904);
  Tecla(*c, true, web::kKeyDelete, 1);
  Tecla(*c, true, web::kKeyInsert);
  Digita(*c, true, {{"ID_PROCED", "1"}, {"CD_MEDICO", "M1"}, {"QTD_REAL", "2"}});
  Tecla(*c, true, web::kKeyUp);
  EXPECT_EQ(Itens(*c, true), Lista{"11"});
  const Lista tela = Totais(*c);
  EXPECT_EQ(tela, (Lista{"0", "105", "", "", "", "", "", "", "105"}));
  c->Run([] { frmLancar_Conta().cxImprimir->SetChecked(false); });
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvar"); })) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Conta  904  salva com sucesso!");
  EXPECT_EQ(b_->Linhas("SELECT CD_ITEM, CD_MEDICO, QTD_REAL FROM CONTAS_LANCTOS WHERE CD_CONTA = 904"),
            Lista{"11|M1|2.0000"});
  auto d = Abre(904);
  EXPECT_EQ(Totais(*d), tela);
  EXPECT_EQ(Contador(*d, true), 1);
}

}  // namespace
}  // namespace orv
