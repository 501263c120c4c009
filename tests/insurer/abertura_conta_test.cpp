// Starting a new insurer account from an admission, an attendance sheet or an SADT order, through the
// session on a fresh embedded database: the refusals word for word, the header copied from the attendance,
// the daily-rate line, exams, procedures and stock items imported as valued launches with duplicates
// skipped, the error guard and the table question leaving the form idle, and nothing written before a save.
#include <gtest/gtest.h>

#include <algorithm>
#include <future>

#include "insurer/f_fatura_convenio.h"
#include "insurer/f_input_abertura_conta.h"
#include "insurer/f_input_tipo_conta.h"
#include "insurer/f_pesq_ficha_atendimento.h"
#include "insurer/f_resumo_convenio.h"
#include "billing/u_dm_ovlu.h"
#include "platform/data/errors.h"
#include "platform/web/controls.h"
#include "shell/u_sessao.h"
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

// Opens the account form as the summary does: Tag 1 and the attendance typed in edInternacao, edFicha or
// edSADT; with nothing typed, Tag 0 and the form idle.
class TfrmAbreNova : public web::Form {
 public:
  TfrmAbreNova() : Form("frmAbreNova") {
    SetCaption("Contas");
    auto* internacao = Add<web::Edit>("edInternacao");
    auto* ficha = Add<web::Edit>("edFicha");
    auto* sadt = Add<web::Edit>("edSADT");
    lblResultado = Add<web::Label>("lblResultado");
    Add<web::Button>("btnNova", "Nova")->OnClick = [=, this] {
      TfrmLancar_Conta& f = frmLancar_Conta();
      auto numero = [](web::Edit* e) { return e->Text().empty() ? 0 : std::stoi(e->Text()); };
      f._Internacao = numero(internacao);
      f._Ficha = numero(ficha);
      f._SADT = numero(sadt);
      f.SetTag(f._Internacao || f._Ficha || f._SADT ? 1 : 0);
      lblResultado->SetCaption("aberto");
      f.ShowModal();
      lblResultado->SetCaption("fechado");
    };
  }
  web::Label* lblResultado;
};

// Insurer 10 bills everything by table AMB92, drugs and materials by sale price; 40 is SUS. Plans of 10:
// DIA (daily rates, procedure 30), HORA (hourly, procedure 31), SEM (no procedure). Procedures of AMB92:
// 30 and 31 the rates, 40 a blood count (unified code 0202020380, also an X-ray twin's code), 41 an X-ray,
// 42 consultation 0301010072, 43 the equivalent of sheet code 0301010048; 50 of table OUTRA only.
const char* const kDadosAberturaContaTest[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'UNIDADE UM')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (2, 'UNIDADE DOIS')",
    "UPDATE OR INSERT INTO USUARIOS (CODIGO, NOME) VALUES (1, 'ADMIN') MATCHING (CODIGO)",
    "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('J18', 'PNEUMONIA')",
    "INSERT INTO TISS_MOTIVO_SAIDA (CD_TISS_MOTIVO_SAIDA, DE_TISS_MOTIVO_SAIDA) VALUES ('11', 'ALTA CURADO')",
    "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A09', 'DIARREIA')",
    "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('01', 'AMB')",
    "INSERT INTO TISS_TABELA (CD_TISS_TABELA, DE_TISS_TABELA) VALUES ('00', 'PROPRIA')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('AMB92', 'AMB 92', '01')",
    "INSERT INTO TABELAS (CD_TABELA, DE_TABELA, CD_TISS_TABELA) VALUES ('OUTRA', 'OUTRA', '00')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, CD_TAB_HOSP, CD_TAB_SADT, CD_TAB_DIA, "
    "CD_TAB_MED, CD_TAB_MAT, TIPO_VALOR_MED, TIPO_VALOR_MAT) "
    "VALUES (10, 'SAUDE MAIS', '1', 'AMB92', 'AMB92', 'AMB92', 'AMB92', 'SIMPRO', 'SIMPRO', 'V', 'V')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (40, 'SUS', '0')",
    "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, TIPO_DIARIA, ID_PROCED) VALUES (10, 'DIA', 'D', 30)",
    "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, TIPO_DIARIA, ID_PROCED) VALUES (10, 'HORA', 'H', 31)",
    "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, TIPO_DIARIA) VALUES (10, 'SEM', 'D')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M1', 'DRA ANA', '11111111111')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (30, 'AMB92', '60010010', 'DIARIA', 100)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (31, 'AMB92', '60010020', 'HORA', 12.5)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR, CD_UNIFICADA) "
    "VALUES (40, 'AMB92', '40301010', 'HEMOGRAMA', 5, '0202020380')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR, CD_UNIFICADA) "
    "VALUES (41, 'AMB92', '32010010', 'RX TORAX', 20, '0204030153')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR, CD_UNIFICADA) "
    "VALUES (42, 'AMB92', '0301010072', 'CONSULTA', 30, '0301010072')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (43, 'AMB92', '10010010', 'CONSULTA AMB', 40)",
    "INSERT INTO PROCED_AMB (ID_PROCED, COD_AMB_CADPROCED) VALUES (43, '0301010048')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (44, 'AMB92', '0401010015', 'SUTURA', 60)",
    "INSERT INTO PROCED_AMB (ID_PROCED, PORTEANEST) VALUES (44, 1)",
    "INSERT INTO TISS_GRAU_PARTICIPACAO (CD_GRAU_PARTICIPACAO, DE_GRAU_PARTICIPACAO) VALUES ('00', 'CIRURGIAO')",
    "INSERT INTO TISS_GRAU_PARTICIPACAO (CD_GRAU_PARTICIPACAO, DE_GRAU_PARTICIPACAO) VALUES ('06', 'ANESTESISTA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
    "VALUES (50, 'OUTRA', '0301010099', 'DE OUTRA TABELA', 7)",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO, VAUNVEN) "
    "VALUES ('P1', '11', 'DIPIRONA', 'CP', 'P', 'T', 2.50)",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, FLG_ATIVO, VAUNVEN) "
    "VALUES ('MAT1', '12', 'SERINGA', 'UN', 'M', 'T', 1.20)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3, VAUNVEN) VALUES (1, 'P1', 50, 50, 2.50)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, QUAN1, QUAN3, VAUNVEN) VALUES (1, 'MAT1', 50, 50, 1.20)",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_CONVENIO, CD_PLANO, CONV_CARTEIRA) "
    "VALUES (100, 'MARIA', 10, 'DIA', '123')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_CONVENIO) VALUES (101, 'JOSE', 10)",
    // Exams: lab professionals 1 (M1) and 2 (none); exam HEM of 0202020380, RX 1 of the same, RX 2 of 41.
    "INSERT INTO EX_PROFISSIONAIS (CD_PROF, CD_MEDICO) VALUES (1, 'M1')",
    "INSERT INTO EX_PROFISSIONAIS (CD_PROF) VALUES (2)",
    "INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED) VALUES ('HEM', 'HEMOGRAMA', '0202020380')",
    "INSERT INTO RX_PROFISSIONAL (CD_RX_PROF, CD_MEDICO) VALUES (1, 'M1')",
    "INSERT INTO RX_EXAME (CD_RX_EXAME, DE_RX_EXAME, CD_PROCED) VALUES (1, 'RX HEMO', '0202020380')",
    "INSERT INTO RX_EXAME (CD_RX_EXAME, DE_RX_EXAME, CD_PROCED) VALUES (2, 'RX TORAX', '0204030153')",
};

// Admission `id` (number `numero`) of unit 1 with its insurer, plan and stay.
std::string InternacaoAberturaContaTest(int id, int numero, int convenio, const char* plano, const char* entrada,
                                        const char* hr_entrada, const char* saida, const char* hr_saida) {
  auto texto = [](const char* v) { return v ? std::string("'") + v + "'" : std::string("NULL"); };
  return "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, CD_CONVENIO, CD_PLANO, "
         "DT_INTERNA, HR_INTERNA, DT_SAIDA, HR_SAIDA, FLG_REAPRESENTACAO, CD_CID_PRINC) VALUES (" +
         std::to_string(id) + ", 1, " + std::to_string(numero) + ", 100, " + std::to_string(convenio) + ", " +
         texto(plano) + ", " + texto(entrada) + ", " + texto(hr_entrada) + ", " + texto(saida) + ", " +
         texto(hr_saida) + ", 'N', 'J18')";
}

// A stock request of unit `unidade` for patient 100 with the extra `colunas` and `valores`, and its item.
std::vector<std::string> Requisicao(int unidade, const char* numero, const char* data, const std::string& colunas,
                                    const std::string& valores, const char* produto, int qtd) {
  const std::string u = std::to_string(unidade);
  return {"INSERT INTO REQUISICAO (CD_UNIDADE, ANO, NUMERO, DATAS, HORAS, NMATRICULA" + colunas + ") VALUES (" + u +
              ", '2024', '" + numero + "', '" + data + "', '08:00', 100" + valores + ")",
          "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2) VALUES (" + u + ", '2024', '" + numero +
              "', 1, '" + produto + "', " + std::to_string(qtd) + ")"};
}

class AberturaConta : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    b_ = new BancosTabelas();
    for (const char* sql : kDadosAberturaContaTest) b_->Executa(sql);
    for (const std::string& sql : {
             InternacaoAberturaContaTest(1, 601, 10, "DIA", "2024-03-01", "09:00", "2024-03-05", "10:00"),
             InternacaoAberturaContaTest(2, 602, 10, "DIA", "2024-03-10", "08:00", "2024-03-10", "18:00"),
             InternacaoAberturaContaTest(3, 603, 10, "HORA", "2024-03-11", "10:50", "2024-03-11", "14:20"),
             InternacaoAberturaContaTest(4, 604, 10, "HORA", "2024-03-12", "10:50", "2024-03-12", "11:10"),
             InternacaoAberturaContaTest(5, 605, 10, "DIA", "2024-03-13", "10:00", nullptr, nullptr),
             InternacaoAberturaContaTest(6, 606, 40, nullptr, "2024-03-14", "10:00", "2024-03-15", "10:00"),
             InternacaoAberturaContaTest(7, 607, 10, "DIA", "2024-03-16", "10:00", "2024-03-17", "10:00"),
             InternacaoAberturaContaTest(8, 608, 10, "SEM", "2024-03-18", "10:00", "2024-03-19", "10:00"),
             InternacaoAberturaContaTest(9, 609, 10, "SEM", "2024-03-20", "10:00", "2024-03-21", "10:00"),
             InternacaoAberturaContaTest(10, 610, 10, nullptr, "2024-03-22", "10:00", "2024-03-23", "10:00"),
         })
      b_->Executa(sql);
    // Admission 1: the blood count asked twice and by its X-ray twin, an X-ray of its own, a drug dispensed
    // during the stay and a material dated before it. Admission 8: a blood count without a professional.
    for (const char* sql : {
             "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, ID_INTERNACAO, DT_REQUER, HORA_REQUER, CD_PROF) "
             "VALUES (1, 1, 1, '2024-03-02', '07:30', 1)",
             "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, ID_INTERNACAO, DT_REQUER, HORA_REQUER, CD_PROF) "
             "VALUES (1, 2, 1, '2024-03-03', '07:30', 1)",
             "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 1, 'HEM', 'P')",
             "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 2, 'HEM', 'I')",
             "INSERT INTO RX_REQUISICAO (CD_UNIDADE, RX_REQ_NUMERO, ID_INTERNACAO, DT_REQ, HR_REQ, CD_RX_PROF) "
             "VALUES (1, 1, 1, '2024-03-04', '09:00', 1)",
             "INSERT INTO RX_REQ_ITEM (CD_UNIDADE, RX_REQ_NUMERO, CD_RX_EXAME, FLG_STATUS) VALUES (1, 1, 1, 'S')",
             "INSERT INTO RX_REQ_ITEM (CD_UNIDADE, RX_REQ_NUMERO, CD_RX_EXAME, FLG_STATUS) VALUES (1, 1, 2, 'P')",
             "INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, ID_INTERNACAO, DT_REQUER, HORA_REQUER, CD_PROF) "
             "VALUES (1, 3, 8, '2024-03-18', '11:00', 2)",
             "INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, 3, 'HEM', 'P')",
             "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, ID_INTERNACAO, "
             "APRESENTACAO) VALUES (950, 1, 100, 10, '2024-03-16', 7, '03/2024')",
         })
      b_->Executa(sql);
    for (const auto& r : {Requisicao(1, "1", "2024-03-03", ", ID_INTERNACAO", ", 1", "P1", 3),
                          Requisicao(1, "2", "2024-02-20", ", ID_INTERNACAO", ", 1", "MAT1", 2)})
      for (const std::string& sql : r) b_->Executa(sql);

    // Sheets of unit 1: 70 urgent return with a consultation (CID A09) and a code known by its AMB
    // equivalent; the patient's unlinked request of that day at the stock unit,
    // one at another unit and one linked to sheet 73. 71 SUS, 72 with account 951, 73 with a linked request.
    // 74 only the procedure of the other table. Sheet 75 of unit 2.
    for (const char* sql : {
             "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, CD_CONVENIO, CD_MEDICO, "
             "CD_CARATER_ATEND, CD_TIPO_ATEND) VALUES (1, 70, 100, '2024-04-02', '09:15', 10, 'M1', '02', '03')",
             "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED, CD_CID) "
             "VALUES (1, 70, 1, '0301010072', 'A09')",
             "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 70, 2, '0301010048')",
             "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
             "VALUES (1, 71, 100, '2024-04-03', 40)",
             "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
             "VALUES (1, 72, 100, '2024-04-04', 10)",
             "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, NFICHA, APRESENTACAO) "
             "VALUES (951, 1, 100, 10, '2024-04-04', 72, '04/2024')",
             "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO, CD_MEDICO, "
             "CD_CARATER_ATEND, CD_TIPO_ATEND) VALUES (1, 73, 101, '2024-04-02', 10, 'M1', '01', '02')",
             "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO, CD_MEDICO) "
             "VALUES (1, 74, 101, '2024-04-05', 10, 'M1')",
             "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 74, 1, '0301010099')",
             "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) "
             "VALUES (2, 75, 100, '2024-04-05', 10)",
             // Sheet 76: a suture with an anaesthetist and a consultation.
             "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO, CD_MEDICO) "
             "VALUES (1, 76, 101, '2024-04-06', 10, 'M1')",
             "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 76, 1, '0401010015')",
             "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 76, 2, '0301010072')",
             // Order 80 of two consultations, order 81 with account 952.
             "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, CD_CONVENIO, CD_MEDICO) "
             "VALUES (1, 80, 101, '2024-05-02', '14:00', 10, 'M1')",
             "INSERT INTO PROCEDSADT (CODIGO, CD_UNIDADE, NFICHA, CD_PROCED, QTD) VALUES (1, 1, 80, '0301010072', 2)",
             "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_CONVENIO) VALUES (1, 81, 101, '2024-05-03', 10)",
             "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, NSADT, APRESENTACAO) "
             "VALUES (952, 1, 101, 10, '2024-05-03', 81, '05/2024')",
         })
      b_->Executa(sql);
    for (const auto& r : {Requisicao(1, "10", "2024-04-02", "", "", "P1", 2),
                          Requisicao(2, "11", "2024-04-02", "", "", "MAT1", 9),
                          Requisicao(1, "12", "2024-04-02", ", CD_UNIDADE_FA, NFICHA", ", 1, 73", "MAT1", 4)})
      for (const std::string& sql : r) b_->Executa(sql);
  }
  static void TearDownTestSuite() {
    delete b_;
    b_ = nullptr;
  }

  // A session whose host form opens the account form on `campo` = `numero` (nothing: idle, Tag 0).
  static std::unique_ptr<TestClient> Abre(const std::string& campo = "", const std::string& numero = "") {
    auto c = b_->Abre("1", [] { return std::make_unique<TfrmAbreNova>(); });
    c->Run([] {
      dm().AbreUnidadeAtual(1);
      dmOvlu().Unidade_Estoque = 1;
    });
    if (campo.empty())
      Clica(*c, "btnNova");
    else
      Clica(*c, "btnNova", {{campo, numero}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    return c;
  }
  static bool Aberta(TestClient& c) {
    bool aberta = false;
    c.Run([&] { aberta = dmOvlu().cdsConta.Active(); });
    return aberta;
  }
  static Lista Procedimentos(TestClient& c, const std::string& campos = "ID_PROCED|QTD_REAL|VALOR_UNIT") {
    return test::Coluna(c, []() -> TClientDataSet& { return frmLancar_Conta().cdsContaLan; }, campos);
  }
  static Lista Despesas(TestClient& c, const std::string& campos) {
    return test::Coluna(c, []() -> TClientDataSet& { return frmLancar_Conta().cdsContaOut; }, campos);
  }
  // `campos` ("A|B") of the account being started, read where it stands (a move would post it).
  static std::string Conta(TestClient& c, const std::string& campos) {
    std::string r;
    c.Run([&] {
      TClientDataSet& conta = dmOvlu().cdsConta;
      if (!conta.Active()) {
        r = "(nenhuma)";
        return;
      }
      size_t de = 0;
      while (de <= campos.size()) {
        const size_t ate = std::min(campos.find('|', de), campos.size());
        r += (de ? "|" : "") + conta.FieldByName(campos.substr(de, ate - de)).AsString();
        de = ate + 1;
      }
    });
    return r;
  }
  static std::string Contas() { return std::to_string(b_->Linhas("SELECT CD_CONTA FROM CONTAS").size()); }

  // Clicks a dialog's button whose name other forms of the session share, the edits typed first.
  static void ClicaNoDialogo(TestClient& c, const std::function<web::Button*()>& botao,
                             const std::vector<std::pair<std::string, std::string>>& campos = {}) {
    std::string id;
    c.Run([&] { id = botao()->Id(); });
    std::vector<std::pair<std::string, std::string>> valores;
    for (const auto& [nome, valor] : campos) valores.emplace_back(c.Id(nome), valor);
    c.Send(id, "click", "", valores);
    c.WaitIdle();
  }

  static BancosTabelas* b_;
};
BancosTabelas* AberturaConta::b_ = nullptr;

TEST_F(AberturaConta, AdmissionImportsItsDailyRatesExamsOnceAndStockItemsWithinTheStay) {
  auto c = Abre("edInternacao", "601");
  ASSERT_TRUE(Aberta(*c));
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(Conta(*c, "ID_INTERNACAO|CD_CONVENIO|CD_PLANO|DT_CONTA|CD_UNIDADE|NMATRICULA|CD_CID1|HR_INTERNA"),
            "1|10|DIA|01/03/2024|1|100|J18|09:00:00");
  // The blood count once (asked twice and by its X-ray twin), then the X-ray of its own.
  EXPECT_EQ(Procedimentos(*c, "ID_PROCED|DATA|HR_INI|CD_MEDICO|QTD_REAL|VALOR_UNIT"),
            (Lista{"40|02/03/2024|07:30:00|M1|1|5", "41|04/03/2024|09:00:00|M1|1|20"}));
  // Four days; by request date, the material of February on the admission date, the drug of the 3rd on its own.
  EXPECT_EQ(Despesas(*c, "CD_TIPO_DESPESA|ID_PROCED|CADPRO|DATA|QTD_REAL|VALOR_UNIT"),
            (Lista{"5|30||01/03/2024|4|100", "3||MAT1|01/03/2024|2|1,2", "2||P1|03/03/2024|3|2,5"}));
  bool painel = false, aba = false;
  c->Run([&] {
    TfrmLancar_Conta& f = frmLancar_Conta();
    painel = f.pnInternacao->Visible() && !f.pnAtendimento->Visible() && !f.pnSADT->Visible();
    aba = f.tsInternacao->TabVisible() && !f.tsAmbulatorial->TabVisible() && !f.btnExcluir->Enabled();
  });
  EXPECT_TRUE(painel);
  EXPECT_TRUE(aba);
  EXPECT_EQ(Contas(), "3") << "nothing is written before the save";
  Clica(*c, "btnCancelar");
}

// The new account and its launches reach the database with the save, and come back when it is reopened.
TEST_F(AberturaConta, SavedNewAccountKeepsItsLaunches) {
  auto c = Abre("edInternacao", "601");
  ASSERT_TRUE(Aberta(*c)) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(Conta(*c, "TOTAL_PROCEDIMENTO|TOTAL_DIARIA|TOTAL_MEDICAMENTO|TOTAL_MATERIAL|TOTAL_GERAL"),
            "25|400|7,5|2,4|434,9");
  c->Run([] {
    TClientDataSet& conta = dmOvlu().cdsConta;
    for (const auto& [campo, valor] : {std::pair{"APRESENTACAO", "03/2024"}, {"CD_REGIME_INTER", "1"},
                                       {"CD_TISS_TIPO_SAIDA", "5"}, {"CD_TISS_MOTIVO_SAIDA", "11"},
                                       {"CD_CARATER_INTERNA_TISS", "E"}})
      conta.FieldByName(campo).SetAsString(valor);
  });
  Clica(*c, "btnSalvar");
  ASSERT_TRUE(c->WaitFor([&] { return !MensagensDaSessao(*c).empty(); }));
  const Lista contas = b_->Linhas("SELECT CD_CONTA FROM CONTAS WHERE ID_INTERNACAO = 1");
  ASSERT_EQ(contas.size(), 1u) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Conta  " + contas.front() + "  salva com sucesso!");
  EXPECT_EQ(b_->Linhas("SELECT COALESCE(CAST(ID_PROCED AS VARCHAR(10)), '') || '|' || COALESCE(CADPRO, '') || '|' || "
                       "DATA || '|' || QTD_REAL || '|' || VALOR_UNIT FROM CONTAS_LANCTOS WHERE CD_CONTA = " +
                       contas.front() + " ORDER BY CD_ITEM"),
            (Lista{"40||2024-03-02|1.0000|5.000000", "41||2024-03-04|1.0000|20.000000",
                   "30||2024-03-01|4.0000|100.000000", "|MAT1|2024-03-01|2.0000|1.200000",
                   "|P1|2024-03-03|3.0000|2.500000"}));
  // The other cases count the suite's accounts.
  b_->Executa("DELETE FROM CONTAS_LANCTOS WHERE CD_CONTA = " + contas.front());
  b_->Executa("DELETE FROM CONTAS WHERE CD_CONTA = " + contas.front());
}

// An exam imported from the admission's request is valued with its professional known, as one typed in
// the grid's column order: the accredited professional's CH (fee flag 'S' or 'N') 0.50, without a row the
// hospital group's 0.20. The insurer's surcharge of 10 % reaches the new account's launches, imported or typed.
TEST_F(AberturaConta, ImportedExamIsValuedAsATypedOne) {
  for (const char* sql : {
           "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('P50', 0.50)",
           "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('H20', 0.20)",
           "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH, CD_TAB_PROF, CD_TAB_HOSP, CD_TAB_SADT, CD_COE_PROF, "
           "CD_COE_HOSP, PERC_ACRES_DESC) VALUES (11, 'COEFICIENTE', '1', 'AMB92', 'AMB92', 'AMB92', 'P50', 'H20', 10)",
           "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, CD_UNIFICADA) "
           "VALUES (46, 'AMB92', '40302010', 'GLICOSE', '0202010473')",
           "INSERT INTO PROCED_AMB (ID_PROCED, CH) VALUES (46, 100)",
           "INSERT INTO EXAMES (CD_EXAME, DE_EXAME, CD_PROCED) VALUES ('GLI', 'GLICOSE', '0202010473')",
           "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M2', 'DR SIM', '22222222222')",
           "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M3', 'DR NAO', '33333333333')",
           "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('M4', 'DR SEM', '44444444444')",
           "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M2', 11, 'S')",
           "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M3', 11, 'N')",
       })
    b_->Executa(sql);
  struct Caso {
    int internacao;
    const char* medico;
    const char* unitario;
  };
  const Caso casos[] = {{11, "M2", "50"}, {12, "M3", "50"}, {13, "M4", "20"}};
  for (const Caso& k : casos) {
    const std::string n = std::to_string(k.internacao), prof = std::to_string(k.internacao + 10);
    b_->Executa(InternacaoAberturaContaTest(k.internacao, 600 + k.internacao, 11, nullptr, "2024-06-01", "09:00",
                                            "2024-06-02", "10:00"));
    b_->Executa("INSERT INTO EX_PROFISSIONAIS (CD_PROF, CD_MEDICO) VALUES (" + prof + ", '" + k.medico + "')");
    b_->Executa("INSERT INTO EX_REQUISICAO (CD_UNIDADE, NR_REQUI, ID_INTERNACAO, DT_REQUER, HORA_REQUER, CD_PROF) "
                "VALUES (1, " + n + ", " + n + ", '2024-06-01', '10:00', " + prof + ")");
    b_->Executa("INSERT INTO EX_REQ_ITENS (CD_UNIDADE, NR_REQUI, CD_EXAME, FLAG_SITUACAO) VALUES (1, " + n +
                ", 'GLI', 'P')");
  }
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.medico);
    auto c = Abre("edInternacao", std::to_string(600 + k.internacao));
    ASSERT_TRUE(Aberta(*c)) << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(Procedimentos(*c, "ID_PROCED|CD_MEDICO|VALOR_CH|VALOR_UNIT|VALOR_ACRES_DESC"),
              (Lista{std::string("46|") + k.medico + "|" + (k.unitario == std::string("50") ? "0,5" : "0,2") + "|" +
                     k.unitario + "|10"}));
    // Typed in the grid: the professional, then the procedure.
    c->Run([&] {
      TClientDataSet& lan = frmLancar_Conta().cdsContaLan;
      lan.Append();
      lan.FieldByName("CD_MEDICO").SetAsString(k.medico);
      lan.FieldByName("ID_PROCED").SetAsInteger(46);
    });
    std::string digitado;
    c->Run([&] {
      const TClientDataSet& lan = frmLancar_Conta().cdsContaLan;
      digitado = lan.FieldByName("VALOR_UNIT").AsString() + "|" + lan.FieldByName("VALOR_ACRES_DESC").AsString();
    });
    EXPECT_EQ(digitado, std::string(k.unitario) + "|10");
    Clica(*c, "btnCancelar");
  }
}

// Two clerks start an account for one attendance and both save: the first is written, the second is
// told which account the attendance has and keeps its account open.
TEST_F(AberturaConta, SecondClerkSavingTheSameAttendanceIsToldItsAccount) {
  struct Caso {
    const char *campo, *numero, *chave, *atendimento;
    std::vector<std::pair<const char*, const char*>> cabecalho;
  };
  const Caso casos[] = {
      {"edInternacao", "601", "ID_INTERNACAO = 1", "internação",
       {{"APRESENTACAO", "03/2024"}, {"CD_REGIME_INTER", "1"}, {"CD_TISS_TIPO_SAIDA", "5"},
        {"CD_TISS_MOTIVO_SAIDA", "11"}, {"CD_CARATER_INTERNA_TISS", "E"}}},
      {"edFicha", "70", "CD_UNIDADE = 1 AND NFICHA = 70", "Ficha de Atendimento",
       {{"APRESENTACAO", "03/2024"}, {"CD_TISS_TIPO_CONSULTA", "1"}, {"CD_TISS_TIPO_SAIDA", "5"}}},
      {"edSADT", "80", "CD_UNIDADE = 1 AND NSADT = 80", "SADT",
       {{"APRESENTACAO", "03/2024"}, {"CD_TISS_TIPO_SAIDA", "5"}}},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.numero);
    auto primeiro = Abre(k.campo, k.numero);
    auto segundo = Abre(k.campo, k.numero);
    for (TestClient* c : {primeiro.get(), segundo.get()}) {
      ASSERT_TRUE(Aberta(*c)) << UltimaMensagemDaSessao(*c);
      c->Run([&] {
        for (const auto& [campo, valor] : k.cabecalho) dmOvlu().cdsConta.FieldByName(campo).SetAsString(valor);
      });
    }
    Clica(*primeiro, "btnSalvar");
    ASSERT_TRUE(primeiro->WaitFor([&] { return !MensagensDaSessao(*primeiro).empty(); }));
    const Lista contas = b_->Linhas(std::string("SELECT CD_CONTA FROM CONTAS WHERE ") + k.chave);
    ASSERT_EQ(contas.size(), 1u) << UltimaMensagemDaSessao(*primeiro);
    Clica(*segundo, "btnSalvar");
    ASSERT_TRUE(segundo->WaitFor([&] { return !MensagensDaSessao(*segundo).empty(); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*segundo), "Já existe a Conta de Nº " + contas.front() +
                                                    " com apresentação em 03/2024 para esta " + k.atendimento +
                                                    "!<br><br>Não é possível realizar o lançamento...");
    EXPECT_TRUE(Aberta(*segundo));
    EXPECT_EQ(b_->Linhas(std::string("SELECT CD_CONTA FROM CONTAS WHERE ") + k.chave), contas);
    Clica(*segundo, "btnCancelar");
    // The other cases count the suite's accounts.
    b_->Executa("DELETE FROM CONTAS_LANCTOS WHERE CD_CONTA = " + contas.front());
    b_->Executa("DELETE FROM CONTAS WHERE CD_CONTA = " + contas.front());
  }
  b_->Executa("DELETE FROM CIH");
}

// Same-day and four-day stays by days, 10:50 to 14:20 and to 11:10 by hours; a plan without a procedure
// and an admission without a plan get no line.
TEST_F(AberturaConta, DailyRateQuantityByThePlan) {
  struct Caso {
    const char* internacao;
    Lista linhas;
  };
  for (const Caso& k : {Caso{"602", {"5|30|1"}}, Caso{"603", {"5|31|3"}}, Caso{"604", {"5|31|1"}},
                        Caso{"609", {}}, Caso{"610", {}}}) {
    SCOPED_TRACE(k.internacao);
    auto c = Abre("edInternacao", k.internacao);
    ASSERT_TRUE(Aberta(*c)) << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(Despesas(*c, "CD_TIPO_DESPESA|ID_PROCED|QTD_REAL"), k.linhas);
    Clica(*c, "btnCancelar");
  }
}

TEST_F(AberturaConta, RefusedAttendancesOpenNothing) {
  struct Caso {
    const char* campo;
    const char* numero;
    std::string mensagem;
  };
  const Caso casos[] = {
      {"edInternacao", "605",
       "Esta Internação ainda está ativa! Não é possível lançar o orvalune antes de ser lançada a Alta do Paciente!"},
      {"edInternacao", "606", "Esta internação está lançada para o SUS! Verifique o convênio da Internação!"},
      {"edInternacao", "607",
       "Já existe a Conta de Nº 950 com apresentação em 03/2024 para esta internação!<br><br>Não é possível realizar o "
       "lançamento..."},
      {"edFicha", "71", "Esta FA está lançada para o SUS! Verifique o convênio da Ficha de Atendimento!"},
      {"edFicha", "72",
       "Já existe a Conta de Nº 951 com apresentação em 04/2024 para esta Ficha de Atendimento!<br><br>Não é possível "
       "realizar o lançamento..."},
      {"edSADT", "81",
       "Já existe a Conta de Nº 952 com apresentação em 05/2024 para esta SADT!<br><br>Não é possível realizar o "
       "lançamento..."},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.numero);
    auto c = Abre(k.campo, k.numero);
    ASSERT_TRUE(c->WaitFor([&] { return !MensagensDaSessao(*c).empty(); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.mensagem);
    EXPECT_FALSE(Aberta(*c));
  }
}

// A post refused while importing (an exam whose request names no professional) stops the whole start
// with the cause; the form is idle afterwards.
TEST_F(AberturaConta, RefusedLaunchStopsTheImportWithItsCauseAndLeavesTheFormIdle) {
  auto c = b_->Abre("1", [] { return std::make_unique<TfrmAbreNova>(); });
  const std::string causa = "Informe o profissional/prestador que realizou o procedimento!";
  c->Run([&] {
    dm().AbreUnidadeAtual(1);
    dmOvlu().Unidade_Estoque = 1;
    // The grids' own check where it is built; this form's stand-in otherwise.
    TClientDataSet& lan = frmLancar_Conta().cdsContaLan;
    if (!lan.BeforePost)
      lan.BeforePost = [causa](TClientDataSet& d) {
        if (d.FieldByName("CD_MEDICO").IsNull()) throw data::EDatabaseError(causa);
      };
  });
  Clica(*c, "btnNova", {{"edInternacao", "608"}});
  ASSERT_TRUE(c->WaitFor([&] {
    const Lista m = MensagensDaSessao(*c);
    return !m.empty() && m.back().starts_with("Não é possível realizar o lançamento!");
  }));
  const Lista m = MensagensDaSessao(*c);
  EXPECT_TRUE(m.back().starts_with("Não é possível realizar o lançamento!<br><br>Erro: "));
  EXPECT_TRUE(m.back().find(causa) != std::string::npos || (m.size() >= 2 && m[m.size() - 2] == causa));
  EXPECT_FALSE(Aberta(*c));
  bool ociosa = false;
  c->Run([&] {
    TfrmLancar_Conta& f = frmLancar_Conta();
    ociosa = !f.cdsContaLan.Active() && !f.cdsContaOut.Active() && !f.btnSalvar->Enabled() &&
             !f.tsServicosProfissionais->TabVisible() && !dm().cdsGet_Data.Active();
  });
  EXPECT_TRUE(ociosa);
}

TEST_F(AberturaConta, SheetMapsItsCodesImportsBothProcedurePassesAndTheUnlinkedStockRequests) {
  auto c = Abre("edFicha", "70");
  ASSERT_TRUE(Aberta(*c)) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(Conta(*c, "NFICHA|CD_CONVENIO|CD_PLANO|DT_CONTA|NOME|CD_CARATER_INTERNA_TISS|CD_TISS_TIPO_CONSULTA|CD_CID1"),
            "70|10|DIA|02/04/2024|MARIA|U|2|A09");
  // The consultation, then the AMB equivalent.
  EXPECT_EQ(Procedimentos(*c, "ID_PROCED|DATA|HR_INI|CD_MEDICO|QTD_REAL|VALOR_UNIT"),
            (Lista{"42|02/04/2024|09:15:00|M1|1|30", "43|02/04/2024|09:15:00|M1|1|40"}));
  // Only the patient's request of the day at the stock unit, not linked to any sheet.
  EXPECT_EQ(Despesas(*c, "CD_TIPO_DESPESA|CADPRO|QTD_REAL|VALOR_UNIT"), (Lista{"2|P1|2|2,5"}));
  bool painel = false;
  c->Run([&] {
    TfrmLancar_Conta& f = frmLancar_Conta();
    painel = f.pnAtendimento->Visible() && f.tsAmbulatorial->TabVisible() && !f.tsInternacao->TabVisible();
  });
  EXPECT_TRUE(painel);
  Clica(*c, "btnCancelar");
}

// Each sheet row is one launch: a code also in a table the insurer does not use takes the insurer's and asks
// nothing; a code found directly and through its equivalence is launched once, directly.
TEST_F(AberturaConta, EachSheetRowGivesOneLaunchFromTheInsurersTablesFirst) {
  for (const char* sql : {
           "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
           "VALUES (53, 'OUTRA', '0301010080', 'OUTRA CONSULTA', 9)",
           "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
           "VALUES (52, 'AMB92', '0301010080', 'CONSULTA DA TABELA', 31)",
           "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
           "VALUES (54, 'AMB92', '0301010081', 'CONSULTA DIRETA', 32)",
           "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
           "VALUES (55, 'AMB92', '10010020', 'CONSULTA EQUIVALENTE', 41)",
           "INSERT INTO PROCED_AMB (ID_PROCED, COD_AMB_CADPROCED) VALUES (55, '0301010081')",
           "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, CD_CONVENIO, CD_MEDICO) "
           "VALUES (1, 77, 101, '2024-04-07', '10:00', 10, 'M1')",
           "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 77, 1, '0301010080')",
           "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, CD_CONVENIO, CD_MEDICO) "
           "VALUES (1, 78, 101, '2024-04-08', '10:00', 10, 'M1')",
           "INSERT INTO PROCEDFICHA (CD_UNIDADE, NFICHA, CODIGO, CD_PROCED) VALUES (1, 78, 1, '0301010081')",
       })
    b_->Executa(sql);
  for (const auto& [ficha, esperado] : {std::pair{"77", "52|1|31"}, std::pair{"78", "54|1|32"}}) {
    SCOPED_TRACE(ficha);
    auto c = Abre("edFicha", ficha);
    ASSERT_TRUE(Aberta(*c)) << UltimaMensagemDaSessao(*c);
    EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
    EXPECT_EQ(Procedimentos(*c), (Lista{esperado}));
    Clica(*c, "btnCancelar");
  }
}

TEST_F(AberturaConta, SheetWithLinkedRequestsImportsThoseAndMapsElectiveFirstConsultation) {
  auto c = Abre("edFicha", "73");
  ASSERT_TRUE(Aberta(*c)) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(Conta(*c, "CD_PLANO|CD_CARATER_INTERNA_TISS|CD_TISS_TIPO_CONSULTA"), "|E|1");
  EXPECT_EQ(Despesas(*c, "CD_TIPO_DESPESA|CADPRO|QTD_REAL"), (Lista{"3|MAT1|4"}));
  Clica(*c, "btnCancelar");
}

// The question about a procedure of a table the insurer does not use: No drops the whole start.
TEST_F(AberturaConta, TableQuestionAnsweredNoLeavesTheFormIdle) {
  for (const bool sim : {true, false}) {
    SCOPED_TRACE(sim ? "Sim" : "Não");
    auto c = b_->Abre("1", [] { return std::make_unique<TfrmAbreNova>(); });
    c->Run([] {
      dm().AbreUnidadeAtual(1);
      dmOvlu().Unidade_Estoque = 1;
    });
    Clica(*c, "btnNova", {{"edFicha", "74"}});
    ASSERT_TRUE(c->WaitFor([&] { return !MensagensDaSessao(*c).empty(); }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c),
              "Procedimento inválido para o Convênio do Paciente! Deseja continuar mesmo assim?");
    Clica(*c, sim ? "btnSim" : "btnNão");
    if (sim) {
      ASSERT_TRUE(c->WaitFor([&] { return Aberta(*c) && !Procedimentos(*c).empty(); }));
      EXPECT_EQ(Procedimentos(*c), (Lista{"50|1|7"}));
      Clica(*c, "btnCancelar");
    } else {
      // Opened by the attendance (Tag 1): the cancel closes the form as its button does.
      ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado"; }));
      EXPECT_FALSE(Aberta(*c));
      EXPECT_EQ(MensagensDaSessao(*c).size(), 1u) << UltimaMensagemDaSessao(*c);
    }
  }
  EXPECT_EQ(Contas(), "3");
}

// Without an opener the kind is asked, then the number: a chooser cancelled or a blank number whose search
// is declined starts nothing, a number that is not whole is refused for the kind, an order not found
// offers the search, and a typed admission starts its account.
TEST_F(AberturaConta, KindAndNumberAreAskedWhenNoAttendanceIsGiven) {
  struct Caso {
    const char* tipo;  // nullptr: the chooser is cancelled
    const char* numero;
    Lista perguntas;   // answered No
    std::string mensagem;
    bool aberta;
  };
  const Caso casos[] = {
      {nullptr, "", {}, "", false},
      {"I = Internação", "", {"Você não informou o número da Internação! Deseja pesquisar?"}, "", false},
      {"A = Atendimento Ambulatorial", "7x", {}, "Número da Ficha de Atendimento inválido!", false},
      {"S = SADT", "999", {"SADT não encontrada! Deseja pesquisar?"}, "", false},
      {"I = Internação", "602", {}, "", true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(std::string(k.tipo ? k.tipo : "cancelado") + " " + k.numero);
    auto c = Abre();
    auto inicio = std::async(std::launch::async, [&] { c->Run([] { frmLancar_Conta().btnNovaContaClick(); }); });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("cbTipoConta"); }));
    if (!k.tipo) {
      ClicaNoDialogo(*c, [] { return frmInputTipoConta().btnCancelar; });
    } else {
      ClicaNoDialogo(*c, [] { return frmInputTipoConta().btnOk; }, {{"cbTipoConta", k.tipo}});
      ASSERT_TRUE(c->WaitFor([&] { return c->Has("edNumeroInternacao"); }));
      ClicaNoDialogo(*c, [] { return frmInputAberturaConta().btnOk; }, {{"edNumeroInternacao", k.numero}});
      for (const std::string& pergunta : k.perguntas) {
        ASSERT_TRUE(c->WaitFor([&] { return UltimaMensagemDaSessao(*c) == pergunta; })) << UltimaMensagemDaSessao(*c);
        Clica(*c, "btnNão");
      }
    }
    ASSERT_EQ(inicio.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    inicio.get();
    EXPECT_EQ(UltimaMensagemDaSessao(*c), k.perguntas.empty() ? k.mensagem : k.perguntas.back());
    EXPECT_EQ(Aberta(*c), k.aberta);
    if (k.aberta) {
      EXPECT_EQ(Conta(*c, "ID_INTERNACAO|DT_CONTA"), "2|10/03/2024");
    }
  }
}

// A procedure with an anaesthetist opens the team while it is imported: the team writes its launches in
// place of the one being entered (cancelled), and the start goes on with the next procedure.
TEST_F(AberturaConta, TeamProcedureDuringTheImportKeepsTheTeamsLaunchesAndGoesOn) {
  auto c = b_->Abre("1", [] { return std::make_unique<TfrmAbreNova>(); });
  c->Run([] {
    dm().AbreUnidadeAtual(1);
    dmOvlu().Unidade_Estoque = 1;
  });
  Clica(*c, "btnNova", {{"edFicha", "76"}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnOKEquipe"); })) << UltimaMensagemDaSessao(*c);
  Clica(*c, "btnOKEquipe", {{"edCodigoCirurgiao", "M1"}, {"edCodigoAnestesista", "M1"}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
  ASSERT_TRUE(Aberta(*c)) << UltimaMensagemDaSessao(*c);
  EXPECT_TRUE(MensagensDaSessao(*c).empty()) << UltimaMensagemDaSessao(*c);
  Lista lancamentos = Procedimentos(*c, "ID_PROCED|CD_GRAU_PARTICIPACAO|QTD_REAL|VALOR_UNIT");
  std::sort(lancamentos.begin(), lancamentos.end());
  EXPECT_EQ(lancamentos, (Lista{"42||1|30", "44|00|1|60", "44|06|1|60"}));
  Clica(*c, "btnCancelar");
}

// A sheet not found offers the sheet search over every unit; a sheet of another unit chosen there is
// refused (the working unit's sheet of that number is another attendance) and nothing starts.
TEST_F(AberturaConta, SheetSearchRefusesAnotherUnitsSheet) {
  auto c = b_->Abre("1", [] { return std::make_unique<TfrmAbreNova>(); });
  c->Run([] { dm().AbreUnidadeAtual(1); });
  Clica(*c, "btnNova", {{"edFicha", "999"}});
  ASSERT_TRUE(c->WaitFor([&] { return !MensagensDaSessao(*c).empty(); }));
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Ficha de Atendimento não encontrada! Deseja pesquisar?");
  Clica(*c, "btnSim");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("cxHoje"); }));
  c->Run([] {
    TfrmPesq_FichaAtendimento& f = frmPesq_FichaAtendimento();
    f.cxHoje->SetChecked(false);
    f.cxHojeClick();
    f.chObservacao->SetChecked(false);
    f.cmbCampo->SetItemIndex(0);
    f.edData1->SetDate(Date::FromYMD(2024, 4, 1));
    f.edData2->SetDate(Date::FromYMD(2024, 4, 30));
  });
  Clica(*c, "btnPesquisa", {{"edConteudo", ""}});
  bool achou = false;
  c->Run([&] { achou = frmPesq_FichaAtendimento().cdsPesquisa.Locate("NFICHA", 75); });
  ASSERT_TRUE(achou) << "every unit is listed";
  ClicaNoDialogo(*c, [] { return frmPesq_FichaAtendimento().btnok; });
  ASSERT_TRUE(c->WaitFor([&] { return MensagensDaSessao(*c).size() >= 2; }));
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "A Ficha de Atendimento selecionada pertence a outra unidade!");
  ClicaNoDialogo(*c, [] { return frmPesq_FichaAtendimento().btncancel; });
  ASSERT_TRUE(c->WaitFor([&] { return c->Text("lblResultado") == "fechado" || !c->Has("cxHoje"); }));
  EXPECT_FALSE(Aberta(*c));
  EXPECT_EQ(MensagensDaSessao(*c).size(), 2u) << UltimaMensagemDaSessao(*c);
  bool somente = true;
  c->Run([&] { somente = frmPesq_FichaAtendimento().vSomenteUnidadeAtual; });
  EXPECT_FALSE(somente) << "the next caller chooses again";
}

TEST_F(AberturaConta, SadtOrderStartsAsAnExamAccountWithItsProceduresQuantities) {
  auto c = Abre("edSADT", "80");
  ASSERT_TRUE(Aberta(*c)) << UltimaMensagemDaSessao(*c);
  EXPECT_EQ(Conta(*c, "NSADT|NFICHA|CD_TISS_TIPO_ATEND|DT_CONTA|NOME"), "80||5|02/05/2024|JOSE");
  EXPECT_EQ(Procedimentos(*c, "ID_PROCED|HR_INI|CD_MEDICO|QTD_REAL|VALOR_UNIT|VALOR_TOTAL"),
            (Lista{"42|14:00:00|M1|2|30|60"}));
  bool painel = false;
  c->Run([&] {
    TfrmLancar_Conta& f = frmLancar_Conta();
    painel = f.pnSADT->Visible() && f.tsSADT->TabVisible() && !f.tsAmbulatorial->TabVisible();
  });
  EXPECT_TRUE(painel);
  Clica(*c, "btnCancelar");
}

}  // namespace
}  // namespace orv
