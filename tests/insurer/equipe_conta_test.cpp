// The surgical team of a procedure on an insurer account, through the session on a fresh embedded
// database: the launch typed on the procedure grid is replaced by the team dialog's launches, with each
// member's degree, CH share, accreditation and unit value; the dialog's labels, code reads and checks; and
// the team dataset closed after every way out.
#include <gtest/gtest.h>

#include <future>

#include "insurer/f_fatura_convenio.h"
#include "insurer/f_fatura_convenio_prof.h"
#include "billing/u_dm_ovlu.h"
#include "platform/data/errors.h"
#include "platform/web/controls.h"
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
using Campos = std::vector<std::pair<std::string, std::string>>;

class TfrmAbreEquipe : public web::Form {
 public:
  TfrmAbreEquipe() : Form("frmAbreEquipe") {
    SetCaption("Contas");
    auto* conta = Add<web::Edit>("edConta");
    Add<web::Button>("btnAbre", "Abrir")->OnClick = [conta] {
      TfrmLancar_Conta& f = frmLancar_Conta();
      f._Conta = std::stoi(conta->Text());
      f.SetTag(1);
      f.ShowModal();
    };
  }
};

// Insurer 10 prices by AMB92: the 31 group takes X 0.40, an accredited professional P 0.50. M1 is accredited
// with it, M2 to M5 are not. Procedures: 1 of 150 CH with two auxiliaries and anaesthetic size class 3
// (PORTE_AMB row 3 has 60 CH); 2 of 125 CH with three auxiliaries; 3 of 33 CH with one; 4 of 100 CH with
// anaesthetic size class 4 only (no PORTE_AMB row); 5 the paediatric 00030015 with four auxiliaries; 6 with
// neither auxiliaries nor anaesthetic size class. Account 930 is of insurer 30, which prices by CBHPM: procedure
// 7 is valued by its size class 3A (100.00) with one auxiliary and anaesthetic size class 2 (80.00, no
// PORTE_AMB row).
const char* const kDadosEquipeContaTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'UNIDADE UM')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('01', 'AMB')",
    "INSERT INTO TISS_GRAU_PARTICIPACAO (CD_GRAU_PARTICIPACAO, DE_GRAU_PARTICIPACAO) VALUES ('00', 'CIRURGIAO')",
    "INSERT INTO TISS_GRAU_PARTICIPACAO (CD_GRAU_PARTICIPACAO, DE_GRAU_PARTICIPACAO) VALUES ('01', 'PRIMEIRO AUX')",
    "INSERT INTO TISS_GRAU_PARTICIPACAO (CD_GRAU_PARTICIPACAO, DE_GRAU_PARTICIPACAO) VALUES ('06', 'ANESTESISTA')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('AMB92', 'AMB 92', '01')",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('P', 0.50)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('X', 0.40)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('S', 0.35)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('H', 0.30)",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, CD_COE_PROF, CD_COE_RAIOX, CD_COE_SADT, "
    "CD_COE_HOSP) VALUES (10, 'AMB SAUDE', '1', 'AMB92', 'P', 'X', 'S', 'H')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_ATIVO) VALUES ('M1', 'DRA ANA', '11111111111', 'T')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_ATIVO) VALUES ('M2', 'DR BETO', '22222222222', 'T')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_ATIVO) VALUES ('M3', 'DR CAIO', '33333333333', 'T')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_ATIVO) VALUES ('M4', 'DRA DORA', '44444444444', 'T')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_ATIVO) VALUES ('M5', 'DR EDU', '55555555555', 'T')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M1', 10, 'S')",
    "INSERT INTO PORTE_AMB (CD_PORTE_AMB, QTD_CH) VALUES (3, 60)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (1, 'AMB92', '31000010', 'CIRURGIA', 10)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH, NROAUX, PORTEANEST) VALUES (1, 150, 2, 3)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (2, 'AMB92', '31000020', 'CIRURGIA 125', 10)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH, NROAUX, PORTEANEST) VALUES (2, 125, 3, 0)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (3, 'AMB92', '31000030', 'CIRURGIA 33', 10)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH, NROAUX, PORTEANEST) VALUES (3, 33, 1, 0)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (4, 'AMB92', '31000040', 'ANESTESIA', 10)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH, NROAUX, PORTEANEST) VALUES (4, 100, 0, 4)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (5, 'AMB92', '00030015', 'PEDIATRIA', 10)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH, NROAUX, PORTEANEST) VALUES (5, 50, 4, 0)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (6, 'AMB92', '31000060', 'SEM EQUIPE', 10)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH, NROAUX, PORTEANEST) VALUES (6, 20, 0, 0)",
    // Procedure 8 has the insurer's exception: one CH is 0.80 whoever performs it.
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (8, 'AMB92', '31000080', 'CIRURGIA COM EXCECAO', 10)",
    "INSERT INTO PROCED_AMB (ID_PROCED, CH, NROAUX, PORTEANEST) VALUES (8, 100, 1, 0)",
    "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('E80', 0.80)",
    "INSERT INTO PROCED_CONV_CH (ID_PROCED, CD_CONVENIO, CD_COE_ALTERNATIVO) VALUES (8, 10, 'E80')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, CD_TAB_HOSP, CD_COE_PROF) "
    "VALUES (30, 'CBHPM SAUDE', '1', 'CBHPM', 'AMB92', 'P')",
    "INSERT INTO PORTE_CBHPM (CD_PORTE, PORTEANEST, VALOR_PORTE) VALUES ('3A', NULL, 100.00)",
    "INSERT INTO PORTE_CBHPM (CD_PORTE, PORTEANEST, VALOR_PORTE) VALUES ('AN2', '2', 80.00)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (7, 'CBHPM', '30101012', 'PORTE', 55)",
    "INSERT INTO PROCED_CBHPM (ID_PROCED, PORTE, PORTEANEST, NROAUX) VALUES (7, '3A', '2', 1)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_NACIONALIDADE, CD_CONVENIO, CONV_CARTEIRA) "
    "VALUES (100, 'MARIA', 10, 10, '123')",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
    "VALUES (1, 60, 100, '2024-03-05', 10)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, NFICHA) "
    "VALUES (910, 1, 100, 10, '2024-03-05', 60)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
    "VALUES (1, 61, 100, '2024-03-05', 30)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, NFICHA) "
    "VALUES (930, 1, 100, 30, '2024-03-05', 61)",
};

std::string TextoEquipeContaTest(const data::TField& f) {
  if (f.IsNull()) return "(vazio)";
  return f.DataType == data::FieldType::Decimal ? f.AsDecimal().ToString() : f.AsString();
}

class EquipeConta : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    for (const char* sql : kDadosEquipeContaTest) b_->Executa(sql);
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }

  void SetUp() override { Abre(); }
  void TearDown() override {
    if (lancamento_.valid()) {
      if (c_->Has("btnCancelarEquipe")) Clica(*c_, "btnCancelarEquipe");
      lancamento_.wait_for(std::chrono::seconds(10));
    }
  }
  // A new session with account `conta` open.
  void Abre(int conta = 910) {
    c_ = b_->Abre("1", [] { return std::make_unique<TfrmAbreEquipe>(); });
    c_->Run([] { dm().AbreUnidadeAtual(1); });
    Clica(*c_, "btnAbre", {{"edConta", std::to_string(conta)}});
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSalvar"); }));
  }

  // Types a new procedure launch of `medico` for procedure `id` on the worker without waiting for it: a
  // procedure calling for a team keeps the worker in the team dialog until it closes.
  void Digita(int id, const char* medico = "M2", bool procedimentos = true) {
    auto feito = std::make_shared<std::promise<void>>();
    lancamento_ = feito->get_future();
    c_->session().Post([id, medico, procedimentos, feito] {
      try {
        TfrmLancar_Conta& f = frmLancar_Conta();
        TClientDataSet& ds = procedimentos ? f.cdsContaLan : f.cdsContaOut;
        ds.Append();
        ds.FieldByName("CD_CONTA").SetValue(dmOvlu().cdsConta.FieldByName("CD_CONTA").Value());
        ds.FieldByName("CD_ITEM").SetAsInteger(procedimentos ? 11 : 21);
        ds.FieldByName("DATA").SetAsString("05/03/2024");
        ds.FieldByName("CD_MEDICO").SetAsString(medico);
        ds.FieldByName("ID_PROCED").SetAsInteger(id);
        feito->set_value();
      } catch (...) {
        feito->set_exception(std::current_exception());
      }
    });
  }
  bool DialogoAberto() { return c_->WaitFor([&] { return c_->Has("btnOKEquipe"); }); }
  // Waits for the typing of the launch to end (the dialog closed); its changes have reached the client.
  bool Terminou() {
    if (lancamento_.wait_for(std::chrono::seconds(10)) != std::future_status::ready) return false;
    c_->WaitIdle();
    return true;
  }
  // The procedure grid's launches in their order, "CD_MEDICO|MEDICO|degree|QTD_CH|VALOR_CH|VALOR_UNIT|CREDENCIADO".
  Lista Lancamentos() {
    Lista r;
    c_->Run([&] {
      TClientDataSet& ds = frmLancar_Conta().cdsContaLan;
      for (ds.First(); !ds.Eof(); ds.Next()) {
        std::string linha;
        for (const char* n : {"CD_MEDICO", "MEDICO", "CD_GRAU_PARTICIPACAO", "QTD_CH", "VALOR_CH", "VALOR_UNIT",
                              "CREDENCIADO"})
          linha += (linha.empty() ? "" : "|") + TextoEquipeContaTest(ds.FieldByName(n));
        r.push_back(linha);
      }
    });
    return r;
  }
  // The texts of the team dialog's edits.
  Lista Edits(const Lista& nomes) {
    Lista r;
    c_->Run([&] {
      web::Form& f = frmFatura_Convenio_Prof();
      for (const auto& n : nomes) {
        const auto* e = dynamic_cast<const web::Edit*>(f.FindComponent(n));
        r.push_back(e ? e->Text() : "(sem " + n + ")");
      }
    });
    return r;
  }
  Lista Le(std::initializer_list<const char*> campos) {
    Lista r;
    c_->Run([&] {
      TClientDataSet& ds = frmLancar_Conta().cdsContaLan;
      for (const char* n : campos) r.push_back(TextoEquipeContaTest(ds.FieldByName(n)));
    });
    return r;
  }
  bool AuxAberto() {
    bool aberto = true;
    c_->Run([&] { aberto = dmOvlu().cdsContaAux.Active(); });
    return aberto;
  }
  std::string EstadoLancamentos() {
    std::string estado;
    c_->Run([&] {
      const TClientDataSet& ds = frmLancar_Conta().cdsContaLan;
      estado = ds.State() == data::dsInsert ? "inserindo" : ds.State() == data::dsEdit ? "editando" : "consulta";
    });
    return estado;
  }

  static BancosTabelas* b_;
  std::unique_ptr<TestClient> c_;
  std::future<void> lancamento_;  // the launch being typed
};
BancosTabelas* EquipeConta::b_ = nullptr;

TEST_F(EquipeConta, OkWritesOneLaunchPerMemberWithItsDegreeShareAndAccreditation) {
  struct Caso {
    const char* nome;
    int conta;
    int procedimento;
    const char* digitado;  // the professional of the launch typed on the grid
    Campos equipe;
    Lista esperado;
    Lista totais;  // TOTAL_PROCEDIMENTO, TOTAL_HONORARIO
  };
  const Caso casos[] = {
      // The anaesthetist row left empty writes no anaesthetist, although the size class is 3.
      {"150 com dois auxiliares",
       910,
       1,
       "M2",
       {{"edCodigoCirurgiao", "M2"}, {"edCodigoAuxiliar1", "M3"}, {"edCodigoAuxiliar2", "M4"}},
       {"M2|DR BETO|00|150.0000|0.4000|60.000000|(vazio)", "M3|DR CAIO|01|45.0000|0.4000|18.000000|(vazio)",
        "M4|DRA DORA|02|30.0000|0.4000|12.000000|(vazio)"},
       {"90.00", "0.00"}},
      {"125 com terceiro auxiliar",
       910,
       2,
       "M2",
       {{"edCodigoCirurgiao", "M2"}, {"edCodigoAuxiliar3", "M3"}},
       {"M2|DR BETO|00|125.0000|0.4000|50.000000|(vazio)", "M3|DR CAIO|03|25.0000|0.4000|10.000000|(vazio)"},
       {"60.00", "0.00"}},
      {"33 da 9",
       910,
       3,
       "M2",
       {{"edCodigoCirurgiao", "M2"}, {"edCodigoAuxiliar1", "M3"}},
       {"M2|DR BETO|00|33.0000|0.4000|13.200000|(vazio)", "M3|DR CAIO|01|9.0000|0.4000|3.600000|(vazio)"},
       {"16.80", "0.00"}},
      {"anestesista do porte 3",
       910,
       1,
       "M2",
       {{"edCodigoCirurgiao", "M2"}, {"edCodigoAnestesista", "M5"}},
       {"M2|DR BETO|00|150.0000|0.4000|60.000000|(vazio)", "M5|DR EDU|06|60.0000|0.4000|24.000000|(vazio)"},
       {"84.00", "0.00"}},
      {"anestesista sem porte",
       910,
       4,
       "M2",
       {{"edCodigoCirurgiao", "M2"}, {"edCodigoAnestesista", "M5"}},
       {"M2|DR BETO|00|100.0000|0.4000|40.000000|(vazio)", "M5|DR EDU|06|100.0000|0.4000|40.000000|(vazio)"},
       {"80.00", "0.00"}},
      // The accredited auxiliary takes P and counts as a fee; the surgeon keeps the procedure's CH value.
      {"auxiliar credenciado",
       910,
       1,
       "M2",
       {{"edCodigoCirurgiao", "M2"}, {"edCodigoAuxiliar1", "M1"}},
       {"M2|DR BETO|00|150.0000|0.4000|60.000000|(vazio)", "M1|DRA ANA|01|45.0000|0.5000|22.500000|S"},
       {"60.00", "22.50"}},
      // An auxiliary not accredited is no fee and takes the procedure's CH value, although the launch
      // typed was of an accredited surgeon.
      {"cirurgiao credenciado",
       910,
       1,
       "M1",
       {{"edCodigoCirurgiao", "M1"}, {"edCodigoAuxiliar1", "M2"}},
       {"M1|DRA ANA|00|150.0000|0.5000|75.000000|S", "M2|DR BETO|01|45.0000|0.4000|18.000000|(vazio)"},
       {"18.00", "75.00"}},
      // The insurer's exception wins over the accreditation for every member, as for the launch typed.
      {"excecao do convenio",
       910,
       8,
       "M1",
       {{"edCodigoCirurgiao", "M1"}, {"edCodigoAuxiliar1", "M2"}},
       {"M1|DRA ANA|00|100.0000|0.8000|80.000000|S", "M2|DR BETO|01|30.0000|0.8000|24.000000|(vazio)"},
       {"24.00", "80.00"}},
      // A degree typed over the row's default is the launch's; the share stays the row's.
      {"grau digitado",
       910,
       3,
       "M2",
       {{"edCodigoCirurgiao", "M2"}, {"edCodigoAuxiliar1", "M3"}, {"edGrauAuxiliar1", "06"}},
       {"M2|DR BETO|00|33.0000|0.4000|13.200000|(vazio)", "M3|DR CAIO|06|33.0000|0.4000|13.200000|(vazio)"},
       {"26.40", "0.00"}},
      // By size class: each assignment works the unit value out again with the member's degree, also the
      // anaesthetist's CH kept without its PORTE_AMB row.
      {"porte",
       930,
       7,
       "M2",
       {{"edCodigoCirurgiao", "M2"}, {"edCodigoAnestesista", "M5"}, {"edCodigoAuxiliar1", "M3"}},
       {"M2|DR BETO|00|0.0000|(vazio)|100.000000|(vazio)", "M5|DR EDU|06|0.0000|(vazio)|80.000000|(vazio)",
        "M3|DR CAIO|01|0.0000|(vazio)|30.000000|(vazio)"},
       {"210.00", "0.00"}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    if (&k != casos || k.conta != 910) Abre(k.conta);
    Digita(k.procedimento, k.digitado);
    ASSERT_TRUE(DialogoAberto());
    Clica(*c_, "btnOKEquipe", k.equipe);
    ASSERT_TRUE(Terminou());
    lancamento_.get();
    EXPECT_EQ(Lancamentos(), k.esperado);
    Lista totais;
    c_->Run([&] {
      TClientDataSet& ct = dmOvlu().cdsConta;
      for (const char* t : {"TOTAL_PROCEDIMENTO", "TOTAL_HONORARIO"})
        totais.push_back(ct.FieldByName(t).AsDecimal().ToString());
    });
    EXPECT_EQ(totais, k.totais);
    EXPECT_EQ(EstadoLancamentos(), "consulta");
    EXPECT_FALSE(AuxAberto());
    EXPECT_TRUE(MensagensDaSessao(*c_).empty()) << UltimaMensagemDaSessao(*c_);
  }
}

TEST_F(EquipeConta, DialogShowsTheProcedureAndBoldsTheRowsItCallsFor) {
  struct Caso {
    int procedimento;
    Lista mostrado;  // code, CH, auxiliaries, anaesthetic size class
    Lista negrito;   // the rows in bold
    const char* terceiro;
    const char* quarto;
  };
  const Caso casos[] = {
      {1, {"31000010", "150", "2", "3"}, {"Cirurgiao", "Anestesista", "Auxiliar1", "Auxiliar2"},
       "3º Auxiliar:", "4º Auxiliar:"},
      {4, {"31000040", "100", "0", "4"}, {"Cirurgiao", "Anestesista"}, "3º Auxiliar:", "4º Auxiliar:"},
      {5, {"00030015", "50", "4", "0"},
       {"Cirurgiao", "Anestesista", "Auxiliar1", "Auxiliar2", "Auxiliar3", "Auxiliar4"}, "Ped. Sala:",
       "Ped. 1ª Cons.:"},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.procedimento);
    if (&k != casos) Abre();
    Digita(k.procedimento);
    ASSERT_TRUE(DialogoAberto());
    EXPECT_EQ(c_->Prop("frmFatura_Convenio_Prof", "caption"), ".: Equipe Médica");
    Lista mostrado;
    for (const char* e : {"edCD_PROCED", "edQTD_CH", "edNROAUX", "edPORTEANEST"}) {
      const std::string t = c_->Text(e);
      // The numbers as the dataset shows them: "150.0000" or "150".
      mostrado.push_back(t.substr(0, t.find_first_of(".,")));
    }
    EXPECT_EQ(mostrado, k.mostrado);
    Lista negrito, graus;
    for (const char* linha : {"Cirurgiao", "Anestesista", "Auxiliar1", "Auxiliar2", "Auxiliar3", "Auxiliar4"}) {
      if (c_->Prop(std::string("lb") + linha, "bold") == true) negrito.push_back(linha);
      graus.push_back(c_->Text(std::string("edGrau") + linha));
    }
    EXPECT_EQ(negrito, k.negrito);
    EXPECT_EQ(graus, (Lista{"00", "06", "01", "02", "03", "04"}));
    EXPECT_EQ(c_->Prop("lbCirurgiao", "text"), "Cirurgião:");
    EXPECT_EQ(c_->Prop("lbAnestesista", "text"), "Anestesísta:");
    EXPECT_EQ(c_->Prop("lbAuxiliar3", "text"), k.terceiro);
    EXPECT_EQ(c_->Prop("lbAuxiliar4", "text"), k.quarto);
    // Cancelar writes nothing: the launch typed is gone too.
    Clica(*c_, "btnCancelarEquipe", {{"edCodigoCirurgiao", "M2"}});
    ASSERT_TRUE(Terminou());
    lancamento_.get();
    EXPECT_TRUE(Lancamentos().empty());
    EXPECT_EQ(EstadoLancamentos(), "consulta");
    EXPECT_FALSE(AuxAberto());
  }
}

TEST_F(EquipeConta, LaunchStaysAsTypedWithoutTeamOrOnTheOtherExpensesGrid) {
  struct Caso {
    const char* nome;
    int procedimento;
    bool procedimentos;
    Lista esperado;  // CD_PROCED, QTD_CH of the launch still being typed
  };
  const Caso casos[] = {
      {"sem equipe", 6, true, {"31000060", "20.0000"}},
      {"outras despesas", 1, false, {"31000010", "150.0000"}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    if (&k != casos) Abre();
    Digita(k.procedimento, "M2", k.procedimentos);
    ASSERT_TRUE(Terminou());
    lancamento_.get();
    EXPECT_FALSE(c_->Has("btnOKEquipe"));
    Lista lido;
    std::string estado;
    c_->Run([&] {
      TClientDataSet& ds = k.procedimentos ? frmLancar_Conta().cdsContaLan : frmLancar_Conta().cdsContaOut;
      estado = ds.State() == data::dsInsert ? "inserindo" : "outro";
      for (const char* n : {"CD_PROCED", "QTD_CH"}) lido.push_back(TextoEquipeContaTest(ds.FieldByName(n)));
    });
    EXPECT_EQ(estado, "inserindo");
    EXPECT_EQ(lido, k.esperado);
    EXPECT_FALSE(AuxAberto());
  }
}

TEST_F(EquipeConta, CodeLeftIsReadAndOkChecksTheTeamBeforeWritingAnything) {
  Digita(1);
  ASSERT_TRUE(DialogoAberto());
  struct Saida {
    const char* digitado;
    const char* codigo;
    const char* nome;
    const char* mensagem;
  };
  const Saida saidas[] = {
      {" M3", "M3", "DR CAIO", nullptr},
      {"XX", "XX", "", "Profissional não encontrado!"},
      {"", "", "", nullptr},
  };
  for (const Saida& s : saidas) {
    SCOPED_TRACE(s.digitado);
    c_->Change("edNomeAuxiliar1", "NOME VELHO");
    c_->Change("edCodigoAuxiliar1", s.digitado);
    const size_t antes = MensagensDaSessao(*c_).size();
    c_->Send(c_->Id("edCodigoAuxiliar1"), "exit");
    c_->WaitIdle();
    EXPECT_EQ(Edits({"edCodigoAuxiliar1", "edNomeAuxiliar1"}), (Lista{s.codigo, s.nome}));
    if (s.mensagem) {
      ASSERT_TRUE(c_->WaitFor([&] { return MensagensDaSessao(*c_).size() > antes; }));
      EXPECT_EQ(UltimaMensagemDaSessao(*c_), s.mensagem);
    } else {
      EXPECT_EQ(MensagensDaSessao(*c_).size(), antes);
    }
  }
  struct Tentativa {
    Campos equipe;
    const char* mensagem;
  };
  const Tentativa tentativas[] = {
      {{{"edCodigoCirurgiao", ""}, {"edCodigoAuxiliar1", "M3"}},
       "Informe o profissional/prestador que realizou o procedimento!"},
      {{{"edCodigoCirurgiao", "M2"}, {"edCodigoAuxiliar1", "M3"}, {"edCodigoAuxiliar2", "ZZ"}},
       "Profissional não encontrado!"},
      {{{"edCodigoCirurgiao", "QQ"}, {"edCodigoAuxiliar2", ""}}, "Profissional não encontrado!"},
  };
  for (const Tentativa& t : tentativas) {
    SCOPED_TRACE(t.mensagem);
    const size_t antes = MensagensDaSessao(*c_).size();
    Clica(*c_, "btnOKEquipe", t.equipe);
    ASSERT_TRUE(c_->WaitFor([&] { return MensagensDaSessao(*c_).size() > antes; }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c_), t.mensagem);
    // The dialog stays with what was typed, and nothing is written.
    EXPECT_TRUE(c_->Has("btnOKEquipe"));
    for (const auto& [edit, valor] : t.equipe) EXPECT_EQ(Edits({edit}), Lista{valor}) << edit;
    EXPECT_EQ(lancamento_.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  }
  Clica(*c_, "btnOKEquipe", {{"edCodigoCirurgiao", "M2"}});
  ASSERT_TRUE(Terminou());
  lancamento_.get();
  EXPECT_EQ(Lancamentos(), (Lista{"M2|DR BETO|00|150.0000|0.4000|60.000000|(vazio)",
                                  "M3|DR CAIO|01|45.0000|0.4000|18.000000|(vazio)"}));
  EXPECT_FALSE(AuxAberto());
}

TEST_F(EquipeConta, SearchesFillTheRow) {
  Digita(1);
  ASSERT_TRUE(DialogoAberto());
  Clica(*c_, "btnProfissionalAuxiliar2");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnok"); }));
  Clica(*c_, "btnPesquisa", {{"edConteudo", "DRA DORA"}});
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Prop("btnok", "disabled") != true; }));
  Clica(*c_, "btnok");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnok"); }));
  EXPECT_EQ(Edits({"edCodigoAuxiliar2", "edNomeAuxiliar2"}), (Lista{"M4", "DRA DORA"}));

  Clica(*c_, "btnGrauAuxiliar2");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("frmPesquisa_Simples"); }));
  EXPECT_EQ(c_->Prop("frmPesquisa_Simples", "caption"), ".: Pesquisando Grau Particip.");
  Clica(*c_, "btnPesquisa", {{"edConteudo", "ANEST"}});
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Prop("btnOk", "disabled") != true; }));
  Clica(*c_, "btnOk");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("frmPesquisa_Simples"); }));
  EXPECT_EQ(Edits({"edGrauAuxiliar2"}), Lista{"06"});
}

TEST_F(EquipeConta, TeamDatasetIsClosedWhenItsPostOrALaunchPostIsRefusedOrFails) {
  // The account's header checks refuse the team row: no dialog, the launch stays as typed.
  c_->Run([] { dmOvlu().cdsConta.FieldByName("CD_TISS_TIPO_SAIDA").SetAsString("9"); });
  Digita(1);
  ASSERT_TRUE(Terminou());
  lancamento_.get();
  ASSERT_TRUE(c_->WaitFor([&] { return !MensagensDaSessao(*c_).empty(); }));
  EXPECT_EQ(UltimaMensagemDaSessao(*c_), "Tipo de Saída Inválido! Deve ser de 1 à 6");
  EXPECT_FALSE(c_->Has("btnOKEquipe"));
  EXPECT_EQ(EstadoLancamentos(), "inserindo");
  EXPECT_EQ(Le({"CD_PROCED", "CD_MEDICO", "QTD_CH", "VALOR_CH"}), (Lista{"31000010", "M2", "150.0000", "0.4000"}));
  EXPECT_FALSE(AuxAberto());

  for (const bool recusa : {true, false}) {
    SCOPED_TRACE(recusa ? "recusa" : "falha");
    Abre();
    // The first auxiliary's post is refused or fails: it stays in edit and the second is not written.
    c_->Run([recusa] {
      frmLancar_Conta().cdsContaLan.BeforePost = [recusa](TClientDataSet& d) {
        if (d.FieldByName("CD_GRAU_PARTICIPACAO").AsString() != "01") return;
        if (recusa) data::Abort();
        throw std::runtime_error("falha de teste");
      };
    });
    Digita(1);
    ASSERT_TRUE(DialogoAberto());
    Clica(*c_, "btnOKEquipe",
          {{"edCodigoCirurgiao", "M2"}, {"edCodigoAuxiliar1", "M3"}, {"edCodigoAuxiliar2", "M4"}});
    ASSERT_TRUE(Terminou());
    lancamento_.get();
    EXPECT_FALSE(c_->Has("btnOKEquipe"));
    EXPECT_FALSE(AuxAberto());
    ASSERT_EQ(EstadoLancamentos(), "inserindo");
    EXPECT_EQ(Le({"CD_MEDICO", "CD_GRAU_PARTICIPACAO", "QTD_CH"}), (Lista{"M3", "01", "45.0000"}));
    c_->Run([] { frmLancar_Conta().cdsContaLan.Cancel(); });
    EXPECT_EQ(Lancamentos(), Lista{"M2|DR BETO|00|150.0000|0.4000|60.000000|(vazio)"});
  }
}

}  // namespace
}  // namespace orv
