// The AIH entry form driven through the session protocol on a fresh embedded database holding real
// SIGTAP rows: the opening and its chooser, the header's exit checks, the authorised procedures, the
// save's checks and questions, principal first, failed saves, cancel and delete.
#include <gtest/gtest.h>

#include <algorithm>

#include "billing/u_dm_ovlu.h"
#include "hospital/f_lancar_fatura_aih.h"
#include "hospital/f_seleciona_aih_apresentacao.h"
#include "platform/web/grid.h"
#include "shell/u_dm_principal.h"
#include "tables/f_pesq_procedimento_geral.h"
#include "tests/hospital/aih_teste.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::BancosTabelas;
using test::Clica;
using test::Mensagens;
using test::UltimaMensagem;
using web::test::TestClient;
using Lista = std::vector<std::string>;

class LancarAIH : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string motivo;
    b_ = test::BancosAIH(motivo);
    if (!b_) GTEST_SKIP() << motivo;
  }

  std::unique_ptr<TestClient> Sessao() {
    auto c = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreAIHTeste>(); });
    c->Run([] { dm().AbreUnidadeAtual(1); });
    return c;
  }
  // Opens the admission code on a fresh session; the form is showing when it returns.
  std::unique_ptr<TestClient> Abre(int codigo) {
    auto c = Sessao();
    Clica(*c, "btnAbre", {{"edInternacao", std::to_string(codigo)}});
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); })) << UltimaMensagem(*c) << " " << c->Has("btnAbre");
    c->WaitIdle();
    return c;
  }
  // Sets admission fields on the session's worker, as typing them would.
  static void Define(TestClient& c, const std::vector<std::pair<std::string, std::string>>& campos) {
    c.Run([&] {
      TClientDataSet& adm = dmOvlu().cdsInterna;
      if (adm.State() == data::dsBrowse) adm.Edit();
      for (const auto& [campo, valor] : campos) {
        if (valor.empty())
          adm.FieldByName(campo).Clear();
        else
          adm.FieldByName(campo).SetAsString(valor);
      }
    });
  }
  static std::string Campo(TestClient& c, const std::string& campo) {
    std::string v;
    c.Run([&] {
      TClientDataSet& adm = dmOvlu().cdsInterna;
      v = adm.Active() && !adm.IsEmpty() ? adm.FieldByName(campo).AsString() : "(fechado)";
    });
    return v;
  }
  // Every header field a save asks for, filled and valid.
  void Completa(TestClient& c) {
    Define(c, {{"APRESENTACAO", "04/2025"},
               {"AIH", "2612100000015"},
               {"CD_MODALIDADE", "02"},
               {"CD_CID_PRINC", "K650"},
               {"CD_CARATER_INTERNA", "01"}});
  }
  static std::string UltimoFoco(TestClient& c) {
    std::string id;
    for (const auto& op : c.Ops())
      if (op.value("op", "") == "focus") id = op.value("id", "");
    return id;
  }
  static std::string AbaAtiva(TestClient& c) {
    std::string nome;
    c.Run([&] { nome = frmLancar_AIH().pcInternacao->ActivePage()->Name(); });
    return nome;
  }
  static void Sai(TestClient& c, const std::string& controle) {
    c.Send(c.Id(controle), "exit");
    c.WaitIdle();
  }
  // Answers the question on screen.
  static void Responde(TestClient& c, bool sim) {
    ASSERT_TRUE(c.WaitFor([&] { return c.Has("btnSim"); }));
    Clica(c, sim ? "btnSim" : "btnNão");
    c.WaitIdle();
  }
  std::string Linha(const std::string& sql) {
    const Lista l = b_->Linhas(sql);
    return l.empty() ? "(nenhuma)" : l.front();
  }

  BancosTabelas* b_ = nullptr;
};

TEST_F(LancarAIH, OpensOnePresentationWithItsDefaultsAndTheChooserForTwo) {
  test::Internacao(*b_, 1, 5001);
  b_->Executa("INSERT INTO INTER_PROCED_AUTORIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED) VALUES (1, 3, " +
              test::IdProced(*b_, "0407040161") + ")");
  {
    SCOPED_TRACE("one presentation");
    auto c = Abre(5001);
    const Lista formas = c->FormsShown();
    EXPECT_EQ(std::count(formas.begin(), formas.end(), "frmSeleciona_Aih_Apresentacao"), 0);
    EXPECT_EQ(Campo(*c, "CD_MODALIDADE"), "02");
    EXPECT_EQ(Campo(*c, "CD_AUDITOR"), "900");
    EXPECT_EQ(Campo(*c, "MEDICO_AUDITOR"), "DRA AUDITORA");
    EXPECT_EQ(Campo(*c, "INFEC_HOSP"), "N");
    EXPECT_EQ(Campo(*c, "ID_PROCED_REA"), test::IdProced(*b_, "0407040161"));
    EXPECT_EQ(Campo(*c, "CD_PROCED_REA"), "0407040161");
    EXPECT_EQ(AbaAtiva(*c), "tsInternacao");
    EXPECT_EQ(UltimoFoco(*c), c->Id("dbeAPRESENTACAO"));
    Lista estado;
    c->Run([&] {
      TfrmLancar_AIH& f = frmLancar_AIH();
      estado = {f.edCMPT->Text(), std::to_string(f.cdsIntPAut.Tag), f.cdsIntPAut.FieldByName("CD_PROCED").AsString(),
                f.btnSalvar->Enabled() ? "salvar" : "-", f.btnSair->Enabled() ? "sair" : "-",
                dynamic_cast<web::InputControl*>(f.Controle("AIH"))->ReadOnly() ? "aih fixa" : "aih livre"};
    });
    EXPECT_EQ(estado, (Lista{"03/2025", "3", "0407040161", "salvar", "-", "aih livre"}));
  }
  test::Internacao(*b_, 2, 5002, {{"APRESENTACAO", "'04/2025'"}, {"AIH", "'2612100000015'"}});
  test::Internacao(*b_, 3, 5002, {{"APRESENTACAO", "'05/2025'"}, {"AIH", "'2612100000015'"},
                                  {"FLG_REAPRESENTACAO", "'S'"}});
  test::Internacao(*b_, 4, 5002, {{"FLG_EXTENSAO", "'S'"}});
  {
    SCOPED_TRACE("two presentations, Esc on the second");
    auto c = Sessao();
    Clica(*c, "btnAbre", {{"edInternacao", "5002"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgApresentacoes"); }));
    EXPECT_EQ(c->Text("lblQuantidade"), "Quantidade de apresentações: 2");
    c->Send(c->Id("dbgApresentacoes"), "key", std::to_string(web::kKeyDown), {}, {{"r", "1"}});
    c->WaitIdle();
    c->Send(c->Id("dbgApresentacoes"), "key", std::to_string(web::kKeyEsc), {}, {{"r", "2"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    c->WaitIdle();
    EXPECT_EQ(Campo(*c, "ID_INTERNACAO"), "3");
    bool fixa = false;
    c->Run([&] { fixa = dynamic_cast<web::InputControl*>(frmLancar_AIH().Controle("AIH"))->ReadOnly(); });
    EXPECT_TRUE(fixa);
  }
  {
    SCOPED_TRACE("an unknown code");
    auto c = Sessao();
    Clica(*c, "btnAbre", {{"edInternacao", "999999"}});
    EXPECT_TRUE(c->WaitFor([&] { return UltimaMensagem(*c) == "Impossível abrir internação!"; }));
    EXPECT_EQ(Campo(*c, "ID_INTERNACAO"), "(fechado)");
  }
}

TEST_F(LancarAIH, HeaderExitChecks) {
  test::Internacao(*b_, 10, 5010);
  struct Caso {
    const char* nome;
    std::vector<std::pair<std::string, std::string>> campos;
    const char* controle;
    std::string mensagem;  // "" : nothing said
  } casos[] = {
      {"wrong digit", {{"AIH", "1234567890123"}}, "dbeAIH", "Digito verificador da AIH inválido!"},
      {"right digit", {{"AIH", "1234567890127"}}, "dbeAIH", ""},
      {"month 13", {{"APRESENTACAO", "13/2025"}}, "dbeAPRESENTACAO", "Mês de apresentação inválido!"},
      {"month of discharge", {{"APRESENTACAO", "03/2025"}}, "dbeAPRESENTACAO",
       "O mês de apresentação deve ser maior do que a data da alta!"},
      {"month after", {{"APRESENTACAO", "04/2025"}}, "dbeAPRESENTACAO", ""},
      {"same CIDs", {{"CD_CID_PRINC", "K650"}, {"CD_CID_SEC", "K650"}}, "dbeCD_CID_SEC",
       "CID Secundário não pode ser igual o CID Principal!"},
      {"outpatient procedure", {{"ID_PROCED_REA", test::IdProced(*b_, "0301010072")}}, "dbeID_PROCED_REA",
       "Procedimento incompatível com a Modalidade Hospitalar!"},
      {"clinic 02", {{"CD_CLINICA", "02"}, {"ID_PROCED_REA", test::IdProced(*b_, "0407040161")}}, "dbeID_PROCED_REA",
       "Procedimento incompatível com a Especialidade Clínica da Internação!"},
      {"clinic 07", {{"CD_CLINICA", "07"}, {"ID_PROCED_REA", test::IdProced(*b_, "0407040161")}}, "dbeID_PROCED_REA",
       ""},
      {"no clinic rows", {{"CD_CLINICA", "02"}, {"ID_PROCED_REA", test::IdProced(*b_, "0802010040")}},
       "dbeID_PROCED_REA", ""},
      {"exits", {{"NRO_VIVOS", "2"}, {"NRO_ALTAS", "1"}}, "dbeNRO_OBITOS",
       "A quantidade de nascidos Vivos não bate com a quantidade"},
  };
  auto c = Abre(5010);
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    Define(*c, k.campos);
    const size_t antes = Mensagens(*c).size();
    Sai(*c, k.controle);
    const Lista m = Mensagens(*c);
    if (k.mensagem.empty()) {
      EXPECT_EQ(m.size(), antes) << m.back();
      continue;
    }
    ASSERT_GT(m.size(), antes);
    EXPECT_EQ(m.back().substr(0, k.mensagem.size()), k.mensagem);
    if (std::string(k.controle) != "dbeNRO_OBITOS") {
      EXPECT_EQ(UltimoFoco(*c), c->Id(k.controle));
    }
  }
  // The value that was refused stays for the user to mend.
  EXPECT_EQ(Campo(*c, "CD_CLINICA"), "02");
}

TEST_F(LancarAIH, AuthorisedProceduresThroughButtonsKeysAndTheInsurerQuestion) {
  test::Internacao(*b_, 20, 5020);
  // The realised principal already given: its default would ask the insurer question of its own.
  test::Internacao(*b_, 21, 5021, {{"CD_CONVENIO", "2"}, {"ID_PROCED_REA", test::IdProced(*b_, "0407040161")}});
  auto lista = [](TestClient& c) {
    Lista v;
    c.Run([&] {
      TClientDataSet& a = frmLancar_AIH().cdsIntPAut;
      for (a.First(); !a.Eof(); a.Next())
        v.push_back(a.FieldByName("ID_ITEM").AsString() + ":" + a.FieldByName("CD_PROCED").AsString());
    });
    return v;
  };
  {
    SCOPED_TRACE("the insurer of the SUS table");
    auto c = Abre(5020);
    Clica(*c, "btnIncluirAut");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("frmPesq_Procedimento_Geral"); })) << UltimaMensagem(*c);
    EXPECT_EQ(c->Text("cmbTabela"), "UNIFICADA");
    Clica(*c, "btnPesquisa", {{"cmbCampo", "Código"}, {"edConteudo", "0407040161"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Prop("btnok", "disabled") != true; }));
    Clica(*c, "btnok");
    ASSERT_TRUE(c->WaitFor([&] { return !c->Has("frmPesq_Procedimento_Geral"); }));
    EXPECT_EQ(lista(*c), (Lista{"1:0407040161"}));
    // Down on the last row appends another, which "Excluir" drops unsaved.
    c->Send(c->Id("dbgIntPAut"), "key", std::to_string(web::kKeyDown), {}, {{"r", "1"}});
    c->WaitIdle();
    bool inserindo = false;
    c->Run([&] { inserindo = frmLancar_AIH().cdsIntPAut.State() == data::dsInsert; });
    EXPECT_TRUE(inserindo);
    Clica(*c, "btnExcluirAut");
    EXPECT_EQ(lista(*c), (Lista{"1:0407040161"}));
    c->Send(c->Id("dbgIntPAut"), "key", std::to_string(web::kKeyDelete), {}, {{"r", "1"}});
    c->WaitIdle();
    EXPECT_EQ(lista(*c), Lista{});
    EXPECT_TRUE(Mensagens(*c).empty()) << UltimaMensagem(*c);
  }
  {
    SCOPED_TRACE("an insurer without the SUS table, No");
    auto c = Abre(5021);
    c->Run([&] {
      TClientDataSet& a = frmLancar_AIH().cdsIntPAut;
      a.Append();
    });
    const std::string id = test::IdProced(*b_, "0407040161");
    c->Send(c->Id("dbgIntPAut"), "edit", id, {}, {{"r", "0"}, {"f", "ID_PROCED"}});
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnNão"); }));
    EXPECT_EQ(UltimaMensagem(*c), "Procedimento inválido para o Convênio do Paciente! Deseja continuar mesmo assim?");
    Responde(*c, false);
    std::string linha;
    c->Run([&] {
      TClientDataSet& a = frmLancar_AIH().cdsIntPAut;
      linha = a.FieldByName("ID_PROCED").AsString() + "|" + a.FieldByName("CD_PROCED").AsString() + "|" +
              a.FieldByName("DE_PROCED").AsString();
    });
    EXPECT_EQ(linha, "||");
  }
}

}  // namespace
}  // namespace orv
