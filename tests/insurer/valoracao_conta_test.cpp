// The launch valuation of the insurer account form on a fresh embedded database, through the session:
// the procedure lookup's chain (size class, CH, coefficient, accreditation, exceptions, plan), the code
// checks and their messages, the table question, drug and material prices, and a save and reopen that
// reads every value back digit for digit.
#include <gtest/gtest.h>

#include <future>

#include "insurer/f_fatura_convenio.h"
#include "billing/u_dm_ovlu.h"
#include "model/u_classe_contas_lanctos.h"
#include "platform/web/controls.h"
#include "shell/u_sessao.h"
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

// Insurer 10 prices professionals by CBHPM and has plan OURO (x1.5 professional, x1.2 SADT, x1.1 hospital);
// insurer 20 by AMB92, drugs by Brasindice (x1.15), materials by sale price. Coefficients P 0.50, X 0.40,
// S 0.35, H 0.30, film 21.70, UCO 12.50, ALT 0.90. M1 is accredited with both insurers, M2 with none.
// Procedures: 1 CBHPM by size class 3A (100.00, anaesthetic class 0 of 80.00, so no team; CO 3.5, film
// 0.0125, VALOR 55);
// 2 CBHPM 40801012 like AMB A408 (3) of 150 CH; 5 AMB 20010010 with exceptions ALT and ZZ at insurer 20;
// 6 AMB 31010010 with an exception whose coefficient does not exist; 7 AMB 19010010; 8 of a table no
// insurer uses; 9 AMB consultation 10010010 of 10 CH. Insurer 30 prices drugs at the stock's cost ("C"):
// DC1 has a stock row of 2.50, DC2 none.
const char* const kDadosValoracaoContaTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'UNIDADE UM')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('00', 'PROPRIA')",
    "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('01', 'AMB')",
    "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('05', 'BRASINDICE')",
    "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('06', 'CBHPM')",
    "INSERT INTO TISS_GRAU_PARTICIPACAO (CD_GRAU_PARTICIPACAO, DE_GRAU_PARTICIPACAO) VALUES ('00', 'CIRURGIAO')",
    "INSERT INTO TISS_GRAU_PARTICIPACAO (CD_GRAU_PARTICIPACAO, DE_GRAU_PARTICIPACAO) VALUES ('02', 'SEGUNDO AUX')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('CBHPM', 'CBHPM', '06')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('AMB92', 'AMB 92', '01')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('OUTRA', 'OUTRA', '00')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA, CD_TISS_TABELA_MED) "
    "VALUES ('BRASINDICE', 'BRASINDICE', '00', '05')",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('P', 0.50)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('X', 0.40)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('S', 0.35)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('H', 0.30)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('F', 21.70)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('U', 12.50)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('ALT', 0.90)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('ZZ', 0.10)",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, CD_TAB_HOSP, CD_TAB_SADT, CD_TAB_MED, "
    "CD_COE_PROF, CD_COE_RAIOX, CD_COE_SADT, CD_COE_HOSP, CD_COE_FILME, CD_COE_UCO) "
    "VALUES (10, 'CBHPM SAUDE', '1', 'CBHPM', 'AMB92', 'AMB92', 'BRASINDICE', 'P', 'X', 'S', 'H', 'F', 'U')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, CD_TAB_MED, CD_TAB_MAT, TIPO_VALOR_MAT, "
    "PERC_MED, CD_COE_PROF, CD_COE_RAIOX, CD_COE_SADT, CD_COE_HOSP, CD_COE_FILME, CD_COE_UCO) "
    "VALUES (20, 'AMB SAUDE', '1', 'AMB92', 'BRASINDICE', 'SIMPRO', 'V', 1.15, 'P', 'X', 'S', 'H', 'F', 'U')",
    "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, MULT_PROF, MULT_SADT, MULT_HOSP) VALUES (10, 'OURO', 1.5, 1.2, 1.1)",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M1', 'DRA ANA', '11111111111')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M2', 'DR BETO', '22222222222')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M1', 10, 'S')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M1', 20, 'S')",
    "INSERT INTO PORTE_CBHPM (CD_PORTE, PORTEANEST, VALOR_PORTE) VALUES ('3A', NULL, 100.00)",
    "INSERT INTO PORTE_CBHPM (CD_PORTE, PORTEANEST, VALOR_PORTE) VALUES ('AN0', '0', 80.00)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (1, 'CBHPM', '10101012', 'PORTE', 55)",
    "INSERT INTO PROCED_CBHPM (ID_PROCED, PORTE, PORTEANEST, CUSTOOPER, FILME) VALUES (1, '3A', '0', 3.5, 0.0125)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (2, 'CBHPM', '40801012', 'RAIO X', 20)",
    "INSERT INTO PROCED_CBHPM (ID_PROCED, COD_AMB, FILME) VALUES (2, 'A408', 0.0125)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (3, 'AMB92', 'A408', 'RAIO X AMB', 20)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH) VALUES (3, 150)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (5, 'AMB92', '20010010', 'EXAME', 10)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH) VALUES (5, 100)",
    "INSERT INTO PROCED_CONV_CH (ID_PROCED, CD_CONVENIO, CD_COE_ALTERNATIVO) VALUES (5, 20, 'ZZ')",
    "INSERT INTO PROCED_CONV_CH (ID_PROCED, CD_CONVENIO, CD_COE_ALTERNATIVO) VALUES (5, 20, 'ALT')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (6, 'AMB92', '31010010', 'TOMOGRAFIA', 12)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH) VALUES (6, 100)",
    "INSERT INTO PROCED_CONV_CH (ID_PROCED, CD_CONVENIO, CD_COE_ALTERNATIVO) VALUES (6, 20, 'AAA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (7, 'AMB92', '19010010', 'SEM GRUPO', 9)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH) VALUES (7, 100)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (8, 'OUTRA', '10000001', 'DE OUTRA TABELA', 7)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH) VALUES (8, 10)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR, CD_UNIFICADA) "
    "VALUES (9, 'AMB92', '10010010', 'CONSULTA', 3, '0301010064')",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH) VALUES (9, 10)",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, TIPO_VALOR_MED) "
    "VALUES (30, 'CUSTO SAUDE', '1', 'AMB92', 'C')",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO) "
    "VALUES ('DC1', '14', 'DIPIRONA CUSTO', 'CP', 'P', 'T')",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO) "
    "VALUES ('DC2', '15', 'DIPIRONA SEM ESTOQUE', 'CP', 'P', 'T')",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3, VAUN1) VALUES (1, 'DC1', 5, 5, 2.50)",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO, BRASINDICE, VAUNVEN, CD_CADEST_TISS) "
    "VALUES ('P1', '11', 'AMOXICILINA', 'CP', 'P', 'T', '001123450001', 8.00, 'T1')",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO, VAUNVEN) "
    "VALUES ('MAT1', '12', 'SERINGA', 'UN', 'M', 'T', 8.00)",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO, VAUNVEN) "
    "VALUES ('GAS1', '13', 'OXIGENIO', 'M3', 'O', 'T', 3.00)",
    "INSERT INTO BRASINDICE (CD_LABO, CD_MEDI, CD_APRE, VALOR, QTD_EMB) VALUES ('001', '12345', '0001', 30.00, 12)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3, VAUNVEN) VALUES (1, 'MAT1', 5, 5, 0)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO, CONV_CARTEIRA) "
    "VALUES (100, 'MARIA', 10, 10, '123')",
    // Admissions 701 and 702 of insurer 10 on plan OURO, each with a laboratory request for the consultation
    // (its unified code in the insurer's SADT table) by M1 and by M2.
    "INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED) VALUES ('CON', 'CONSULTA', '0301010064')",
    "INSERT INTO EX_PROFISSIONAIS (CD_PROF, CD_MEDICO) VALUES (1, 'M1')",
    "INSERT INTO EX_PROFISSIONAIS (CD_PROF, CD_MEDICO) VALUES (2, 'M2')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_PLANO, DT_INTERNA, "
    "HR_INTERNA, DT_SAIDA, HR_SAIDA, FLG_REAPRESENTACAO) "
    "VALUES (1, 1, 701, 100, 10, 'OURO', '2024-03-05', '08:00', '2024-03-06', '10:00', 'N')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_PLANO, DT_INTERNA, "
    "HR_INTERNA, DT_SAIDA, HR_SAIDA, FLG_REAPRESENTACAO) "
    "VALUES (2, 1, 702, 100, 10, 'OURO', '2024-03-05', '08:00', '2024-03-06', '10:00', 'N')",
    "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, ID_INTERNACAO, DT_REQUER, HORA_REQUER, CD_PROF) "
    "VALUES (1, 1, 1, '2024-03-05', '09:00', 1)",
    "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, ID_INTERNACAO, DT_REQUER, HORA_REQUER, CD_PROF) "
    "VALUES (1, 2, 2, '2024-03-05', '09:00', 2)",
    "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 1, 'CON', 'P')",
    "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 2, 'CON', 'P')",
};

// A sheet account: `conta` for sheet `ficha` of insurer `convenio`.
void ContaDeFichaValoracaoContaTest(BancosTabelas& b, int conta, int ficha, int convenio, const char* plano) {
  b.Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, " +
            std::to_string(ficha) + ", 100, '2024-03-05', " + std::to_string(convenio) + ")");
  b.Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, CD_PLANO, DT_CONTA, NFICHA) VALUES (" +
            std::to_string(conta) + ", 1, 100, " + std::to_string(convenio) + ", " + plano + ", '2024-03-05', " +
            std::to_string(ficha) + ")");
}

std::string TextoValoracaoContaTest(const data::TField& f) { return f.IsNull() ? "(vazio)" : f.AsDecimal().ToString(); }

class ValoracaoConta : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    for (const char* sql : kDadosValoracaoContaTest) b_->Executa(sql);
    ContaDeFichaValoracaoContaTest(*b_, 910, 60, 10, "'OURO'");
    ContaDeFichaValoracaoContaTest(*b_, 920, 61, 20, "NULL");
    ContaDeFichaValoracaoContaTest(*b_, 930, 62, 10, "'OURO'");
    ContaDeFichaValoracaoContaTest(*b_, 940, 63, 30, "NULL");
    b_->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_UNIT, "
                "VALOR_TOTAL) VALUES (930, 11, '2024-03-05', 2, 'M1', 1, 82.798375, 82.7984)");
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }

  // The form on account `conta`; with `nova`, a new account started from admission number `conta`.
  std::unique_ptr<TestClient> Abre(int conta, bool nova = false) {
    auto c = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreContaTeste>(); });
    c->Run([] {
      dm().AbreUnidadeAtual(1);
      dmOvlu().Unidade_Estoque = 1;
    });
    if (nova)
      Clica(*c, "btnNova", {{"edInternacao", std::to_string(conta)}});
    else
      Clica(*c, "btnAbre", {{"edConta", std::to_string(conta)}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    return c;
  }
  // A new launch of the grid's dataset with `item`; `f` types its fields on the session's worker.
  template <class F>
  static void Novo(TestClient& c, bool procedimentos, int item, F f) {
    c.Run([&] {
      TfrmLancar_Conta& form = frmLancar_Conta();
      TClientDataSet& ds = procedimentos ? form.cdsContaLan : form.cdsContaOut;
      ds.Append();
      ds.FieldByName("CD_CONTA").SetValue(dmOvlu().cdsConta.FieldByName("CD_CONTA").Value());
      ds.FieldByName("CD_ITEM").SetAsInteger(item);
      f(ds);
    });
  }
  // `campos` of the current launch, "(vazio)" for an empty one; numbers as exact decimals.
  static Lista Le(TestClient& c, bool procedimentos, const Lista& campos) {
    Lista r;
    c.Run([&] {
      TfrmLancar_Conta& form = frmLancar_Conta();
      TClientDataSet& ds = procedimentos ? form.cdsContaLan : form.cdsContaOut;
      for (const auto& n : campos) {
        const data::TField& f = ds.FieldByName(n);
        const bool numero = f.DataType == data::FieldType::Decimal;
        r.push_back(f.IsNull() ? "(vazio)" : numero ? TextoValoracaoContaTest(f) : f.AsString());
      }
    });
    return r;
  }

  static BancosTabelas* b_;
};
BancosTabelas* ValoracaoConta::b_ = nullptr;

TEST_F(ValoracaoConta, SizeClassLaunchTakesTheValueAtTheLookupAndTheSizeClassAtTheNextAssignment) {
  auto c = Abre(910);
  Novo(*c, true, 11, [](TClientDataSet& ds) { ds.FieldByName("ID_PROCED").SetAsInteger(1); });
  EXPECT_EQ(Le(*c, true, {"CD_PROCED", "QTD_CH", "PORTE", "VALOR_PORTE", "VALOR_PORTE_ANEST", "VALOR_CUSTOOPER",
                          "VALOR_UCO", "VALOR_FILME", "CD_TISS_TABELA", "QTD_REAL", "VALOR_CH", "VALOR_UNIT",
                          "VALOR_TOTAL"}),
            (Lista{"10101012", "0.0000", "3A", "100.0000", "80.0000", "3.5000", "12.5000", "0.0125", "06", "1.0000",
                   "(vazio)", "55.000000", "55.0000"}));
  struct Passo {
    const char* campo;
    const char* valor;
    const char* unitario;
  };
  // Degree and film alone recompute nothing; each of the listed fields does.
  const Passo passos[] = {
      {"VALOR_FILME", "0,0125", "55.000000"}, {"VALOR_CH", "0", "144.021250"},
      {"CD_GRAU_PARTICIPACAO", "02", "144.021250"}, {"QTD_CH", "0", "30.000000"},
      {"CD_GRAU_PARTICIPACAO", "00", "30.000000"}, {"VALOR_UCO", "", "100.271250"},
  };
  for (const Passo& p : passos) {
    c->Run([&] {
      data::TField& f = frmLancar_Conta().cdsContaLan.FieldByName(p.campo);
      if (*p.valor)
        f.SetAsString(p.valor);
      else
        f.Clear();
    });
    EXPECT_EQ(Le(*c, true, {"VALOR_UNIT"}), Lista{p.unitario}) << p.campo << " " << p.valor;
  }
}

TEST_F(ValoracaoConta, ChCoefficientAccreditationExceptionsAndPlan) {
  struct Caso {
    const char* nome;
    int conta;
    const char* medico;
    int procedimento;
    Lista esperado;  // QTD_CH, VALOR_CH, VALOR_UNIT, CREDENCIADO
    int internacao = 0;  // an admission whose exam request imports the same launch at a new account's start
  };
  const Caso casos[] = {
      // CBHPM with an AMB equivalent: 150 CH at X 0.40 + film, x1.1 hospital multiplier.
      {"cbhpm por ch", 910, "", 2, {"150.0000", "0.4000", "66.298375", "(vazio)"}},
      // Accredited: P 0.50 whatever the group, still the hospital multiplier by its code.
      {"credenciado", 910, "M1", 2, {"150.0000", "0.5000", "82.798375", "S"}},
      // Lowest alternative coefficient of two exception rows.
      {"excecao", 920, "", 5, {"100.0000", "0.9000", "90.000000", "(vazio)"}},
      // The exception wins over the accreditation.
      {"excecao credenciado", 920, "M1", 5, {"100.0000", "0.9000", "90.000000", "S"}},
      // An exception without its coefficient empties VALOR_CH and leaves the unit value.
      {"excecao sem coeficiente", 920, "", 6, {"100.0000", "(vazio)", "40.000000", "(vazio)"}},
      // A code of group 19 at an AMB insurer: no coefficient, the procedure's value.
      {"grupo 19", 920, "", 7, {"100.0000", "(vazio)", "9.000000", "(vazio)"}},
      // A consultation of 10 CH at P 0.50: accredited by the plan's professional multiplier 1.5, not
      // accredited by its SADT one 1.2.
      // Imported from an admission's exam request, the same values.
      {"consulta credenciado", 910, "M1", 9, {"10.0000", "0.5000", "7.500000", "S"}, 701},
      {"consulta nao credenciado", 910, "M2", 9, {"10.0000", "0.5000", "6.000000", "(vazio)"}, 702},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    auto c = Abre(k.conta);
    Novo(*c, true, 11, [&](TClientDataSet& ds) {
      if (*k.medico) ds.FieldByName("CD_MEDICO").SetAsString(k.medico);
      ds.FieldByName("ID_PROCED").SetAsInteger(k.procedimento);
    });
    EXPECT_EQ(Le(*c, true, {"QTD_CH", "VALOR_CH", "VALOR_UNIT", "CREDENCIADO"}), k.esperado);
    EXPECT_TRUE(MensagensDaSessao(*c).empty());
    if (!k.internacao) continue;
    auto importada = Abre(k.internacao, true);
    EXPECT_TRUE(MensagensDaSessao(*importada).empty()) << UltimaMensagemDaSessao(*importada);
    EXPECT_EQ(Le(*importada, true, {"ID_PROCED", "CD_MEDICO", "QTD_CH", "VALOR_CH", "VALOR_UNIT", "CREDENCIADO"}),
              (Lista{std::to_string(k.procedimento), k.medico, k.esperado[0], k.esperado[1], k.esperado[2],
                     k.esperado[3]}))
        << "imported";
  }
}

TEST_F(ValoracaoConta, CodeChecksShowTheirMessageAndEmptyTheField) {
  auto c = Abre(910);
  struct Caso {
    const char* campo;
    const char* valor;
    const char* mensagem;
    Lista vazios;
  };
  const Caso casos[] = {
      {"ID_PROCED", "99", "Procedimento não encontrado!", {"ID_PROCED", "CD_PROCED", "QTD_CH", "CD_TISS_TABELA"}},
      {"CD_MEDICO", "XX", "Profissional não encontrado!", {"CD_MEDICO", "MEDICO", "MEDICO_CPF"}},
      {"CD_TISS_TABELA", "77", "Código da Tabela Inválido!", {"CD_TISS_TABELA"}},
      {"CD_GRAU_PARTICIPACAO", "09", "Código do Grau de Participação Inválido!", {"CD_GRAU_PARTICIPACAO"}},
  };
  int item = 11;
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.campo);
    const size_t antes = MensagensDaSessao(*c).size();
    Novo(*c, true, item++, [&](TClientDataSet& ds) {
      ds.FieldByName("ID_PROCED").SetAsInteger(2);
      ds.FieldByName("CD_MEDICO").SetAsString("M2");
      ds.FieldByName(k.campo).SetAsString(k.valor);
    });
    ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > antes; }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
    EXPECT_EQ(Le(*c, true, k.vazios), Lista(k.vazios.size(), "(vazio)"));
    c->Run([] { frmLancar_Conta().cdsContaLan.Cancel(); });
  }
  // A valid code keeps the field and says nothing.
  const size_t antes = MensagensDaSessao(*c).size();
  Novo(*c, true, 20, [](TClientDataSet& ds) {
    ds.FieldByName("CD_MEDICO").SetAsString("M2");
    ds.FieldByName("CD_GRAU_PARTICIPACAO").SetAsString("02");
  });
  EXPECT_EQ(Le(*c, true, {"MEDICO", "MEDICO_CPF", "CD_GRAU_PARTICIPACAO"}), (Lista{"DR BETO", "22222222222", "02"}));
  EXPECT_EQ(MensagensDaSessao(*c).size(), antes);
}

TEST_F(ValoracaoConta, TableQuestionWaitsAndNoDropsOnlyThatLaunch) {
  for (const bool sim : {true, false}) {
    SCOPED_TRACE(sim ? "sim" : "nao");
    auto c = Abre(920);
    c->Run([] { dmOvlu().cdsConta.FieldByName("INDICACAO_CLINICA").SetAsString("DIGITADO"); });
    // A professional, whom a launch needs to be posted; not accredited, so the totals are procedures.
    Novo(*c, true, 11, [](TClientDataSet& ds) {
      ds.FieldByName("CD_MEDICO").SetAsString("M2");
      ds.FieldByName("ID_PROCED").SetAsInteger(5);
    });
    c->Run([] { frmLancar_Conta().cdsContaLan.Post(); });
    auto lancamento = std::async(std::launch::async, [&] {
      Novo(*c, true, 12, [](TClientDataSet& ds) {
        ds.FieldByName("CD_MEDICO").SetAsString("M2");
        ds.FieldByName("ID_PROCED").SetAsInteger(8);
      });
    });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNão"); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c),
              "Procedimento inválido para o Convênio do Paciente! Deseja continuar mesmo assim?");
    // Nothing after the question ran while it was on screen.
    EXPECT_EQ(lancamento.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    Clica(*c, sim ? "btnSim" : "btnNão");
    lancamento.get();
    if (sim) {
      EXPECT_EQ(Le(*c, true, {"QTD_CH", "VALOR_CH", "VALOR_UNIT"}), (Lista{"10.0000", "0.5000", "5.000000"}));
      c->Run([] { frmLancar_Conta().cdsContaLan.Post(); });
    }
    EXPECT_EQ(test::Coluna(*c, [&]() -> TClientDataSet& { return frmLancar_Conta().cdsContaLan; },
                           "CD_ITEM|ID_PROCED|VALOR_UNIT"),
              (sim ? Lista{"11|5|90", "12|8|5"} : Lista{"11|5|90"}));
    Lista conta;
    c->Run([&] {
      TClientDataSet& ct = dmOvlu().cdsConta;
      conta = {ct.Active() ? "aberta" : "fechada", ct.FieldByName("INDICACAO_CLINICA").AsString(),
               ct.FieldByName("TOTAL_PROCEDIMENTO").AsString()};
    });
    EXPECT_EQ(conta, (Lista{"aberta", "DIGITADO", sim ? "95" : "90"}));
  }
}

TEST_F(ValoracaoConta, DrugMaterialAndGasPricesAndTheTissTableOfTheType) {
  auto c = Abre(920);
  struct Caso {
    const char* tipo;
    const char* produto;
    Lista esperado;  // DISC1, VATO4, VALOR_UNIT, CD_TISS_TABELA
  };
  const Caso casos[] = {
      // Brasindice 30.00 / 12 x PERC_MED 1.15; the type's TISS table from the insurer's drug table.
      {"2", "P1", {"AMOXICILINA", "(vazio)", "2.875000", "05"}},
      // Sale price: the stock's is 0, the register's 8.00, also into VATO4; material factor empty is 1.
      {"3", "MAT1", {"SERINGA", "8.00", "8.000000", "(vazio)"}},
      // A gas: the product's columns, no price.
      {"1", "GAS1", {"OXIGENIO", "(vazio)", "(vazio)", "(vazio)"}},
  };
  int item = 21;
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.produto);
    Novo(*c, false, item++, [&](TClientDataSet& ds) {
      // The type carried from the launch before has set its table: each case starts without one.
      ds.FieldByName("CD_TISS_TABELA").Clear();
      ds.FieldByName("QTD_REAL").SetAsString("1");
      ds.FieldByName("CD_TIPO_DESPESA").SetAsString(k.tipo);
      ds.FieldByName("CADPRO").SetAsString(k.produto);
    });
    EXPECT_EQ(Le(*c, false, {"DISC1", "VATO4", "VALOR_UNIT", "CD_TISS_TABELA"}), k.esperado);
    c->Run([] { frmLancar_Conta().cdsContaOut.Post(); });
  }
  EXPECT_TRUE(MensagensDaSessao(*c).empty());
  // Type 4 leaves the TISS table as it was; an unknown product empties the product's columns.
  const size_t antes = MensagensDaSessao(*c).size();
  Novo(*c, false, item++, [](TClientDataSet& ds) {
    ds.FieldByName("CD_TISS_TABELA").SetAsString("01");
    ds.FieldByName("CD_TIPO_DESPESA").SetAsString("4");
    ds.FieldByName("CADPRO").SetAsString("NADA");
  });
  ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() > antes; }));
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Medicamento/Material não encontrado!");
  EXPECT_EQ(Le(*c, false, {"CD_TISS_TABELA", "CADPRO", "DISC1"}), (Lista{"01", "(vazio)", "(vazio)"}));
  c->Run([] { frmLancar_Conta().cdsContaOut.Cancel(); });
  Lista totais;
  c->Run([&] {
    TClientDataSet& ct = dmOvlu().cdsConta;
    for (const char* t : {"TOTAL_MEDICAMENTO", "TOTAL_MATERIAL", "TOTAL_GASES"}) totais.push_back(ct.FieldByName(t).AsString());
  });
  EXPECT_EQ(totais, (Lista{"2,88", "8", "0"}));
}

// A drug priced at the stock's cost, switched to one without a stock row, keeps no old price: its line
// and the drug total become 0.
TEST_F(ValoracaoConta, ADrugSwitchedToOneWithoutPriceCountsZero) {
  auto c = Abre(940);
  Novo(*c, false, 21, [](TClientDataSet& ds) {
    ds.FieldByName("QTD_REAL").SetAsString("4");
    ds.FieldByName("CD_TIPO_DESPESA").SetAsString("2");
    ds.FieldByName("CADPRO").SetAsString("DC1");
  });
  EXPECT_EQ(Le(*c, false, {"VALOR_UNIT", "VALOR_TOTAL"}), (Lista{"2.500000", "10.0000"}));
  const auto medicamentos = [&] {
    std::string t;
    c->Run([&] {
      frmLancar_Conta().cdsContaOut.Post();
      t = dmOvlu().cdsConta.FieldByName("TOTAL_MEDICAMENTO").AsString();
    });
    return t;
  };
  EXPECT_EQ(medicamentos(), "10");
  c->Run([] {
    TClientDataSet& ds = frmLancar_Conta().cdsContaOut;
    ds.Edit();
    ds.FieldByName("CADPRO").SetAsString("DC2");
  });
  EXPECT_EQ(Le(*c, false, {"DISC1", "VALOR_UNIT", "VALOR_TOTAL"}),
            (Lista{"DIPIRONA SEM ESTOQUE", "(vazio)", "0.0000"}));
  EXPECT_EQ(medicamentos(), "0");
  EXPECT_TRUE(MensagensDaSessao(*c).empty());
}

TEST_F(ValoracaoConta, SwitchedProfessionalClearsAccreditationAndAReopenReadsTheSameValues) {
  const Lista campos = {"CD_ITEM", "CD_MEDICO", "CREDENCIADO", "VALOR_CH", "VALOR_UNIT", "VALOR_TOTAL"};
  const Lista totais = {"TOTAL_HONORARIO", "TOTAL_PROCEDIMENTO", "TOTAL_GERAL"};
  auto valores = [&](TestClient& c) {
    Lista r;
    c.Run([&] {
      TClientDataSet& ds = frmLancar_Conta().cdsContaLan;
      for (ds.First(); !ds.Eof(); ds.Next()) {
        std::string linha;
        for (const auto& n : campos) {
          const data::TField& f = ds.FieldByName(n);
          linha += (linha.empty() ? "" : "|") +
                   (f.DataType == data::FieldType::Decimal ? TextoValoracaoContaTest(f) : f.AsString());
        }
        r.push_back(linha);
      }
      for (const auto& t : totais) r.push_back(TextoValoracaoContaTest(dmOvlu().cdsConta.FieldByName(t)));
    });
    return r;
  };
  auto c = Abre(930);
  // The stored launch of an accredited professional.
  EXPECT_EQ(Le(*c, true, {"CREDENCIADO"}), Lista{"S"});
  c->Run([] {
    TClientDataSet& ds = frmLancar_Conta().cdsContaLan;
    ds.Edit();
    ds.FieldByName("CD_MEDICO").SetAsString("M2");
    ds.FieldByName("ID_PROCED").SetAsInteger(2);
    ds.Post();
  });
  Novo(*c, true, 12, [](TClientDataSet& ds) {
    ds.FieldByName("CD_MEDICO").SetAsString("M1");
    ds.FieldByName("ID_PROCED").SetAsInteger(2);
    ds.FieldByName("QTD_REAL").SetAsString("3");
    ds.FieldByName("VALOR_ACRES_DESC").SetAsString("10");
    ds.Post();
  });
  const Lista antes = valores(*c);
  EXPECT_EQ(antes, (Lista{"11|M2||0.4000|66.298375|66.2984", "12|M1|S|0.5000|82.798375|273.2346",
                          "273.23", "66.30", "339.53"}));
  c->Run([] {
    TClientDataSet& ct = dmOvlu().cdsConta;
    for (const auto& [campo, valor] : std::initializer_list<std::pair<const char*, const char*>>{
             {"APRESENTACAO", "03/2024"}, {"CD_TISS_TIPO_SAIDA", "5"}, {"CD_TISS_TIPO_CONSULTA", "1"},
             {"CD_TISS_REGIME_ATEND", "1"}, {"CD_TISS_TIPO_ATEND", "4"}, {"CD_CID1", ""}})
      if (*valor) ct.FieldByName(campo).SetAsString(valor);
  });
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("btnSalvar"); })) << UltimaMensagemDaSessao(*c);
  auto d = Abre(930);
  EXPECT_EQ(valores(*d), antes);
}

TEST_F(ValoracaoConta, WhileTheTeamDatasetIsOpenOnlyTheUnitValueAndTheLineTotalRun) {
  auto c = Abre(910);
  c->Run([] {
    Tdm& d = dm();
    d.cdsGet_Data.Close();
    d.cdsGet_Data.CommandText = TContas_lanctos::Classe().Get_SQL(kSGBD, 1);
    d.OpenSetDataTo(d.cdsGet_Data, dmOvlu().cdsContaAux);
    Tdm::FechaLeitor(d.cdsGet_Data);
  });
  Novo(*c, true, 11, [](TClientDataSet& ds) {
    ds.FieldByName("ID_PROCED").SetAsInteger(2);
    ds.FieldByName("CD_MEDICO").SetAsString("XX");
    ds.FieldByName("CD_TISS_TABELA").SetAsString("77");
    ds.FieldByName("CD_PROCED").SetAsString("10101012");
    ds.FieldByName("QTD_REAL").SetAsString("2");
    ds.FieldByName("QTD_CH").SetAsString("150");
    ds.FieldByName("VALOR_CH").SetAsString("0,5");
  });
  c->Run([] { dmOvlu().cdsContaAux.Close(); });
  EXPECT_EQ(Le(*c, true, {"CD_TABELA", "CD_MEDICO", "CD_TISS_TABELA", "VALOR_UNIT", "VALOR_TOTAL"}),
            (Lista{"(vazio)", "XX", "77", "90.000000", "180.0000"}));
  EXPECT_TRUE(MensagensDaSessao(*c).empty());
}

}  // namespace
}  // namespace orv
