// The surgical team dialog through the session protocol: the delivery labels, the rows a procedure's
// details show, the re-edit of a stored team, the members a new team keeps, unknown codes and months
// refused, and the specialty chooser of a professional of kind "P".
#include <gtest/gtest.h>

#include "hospital/f_equipe_aih.h"
#include "shell/u_dm_principal.h"
#include "shell/u_sessao.h"
#include "tests/hospital/aih_teste.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::MensagensDaSessao;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;
using Lista = std::vector<std::string>;

// Drives the team dialog as a browser would: Mostra clicks the host form's button and waits for
// the dialog, Salva closes it by saving. The tests then compare the visible rows, messages and
// flags with what the procedure code calls for. Form objects belong to the session, so they are
// read inside Run and copied into locals before being checked. Typed members outlive one opening
// within a session, so the order of Mostra and Salva calls in a test is part of what it proves.
class EquipeAIH : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string motivo;
    b_ = test::BancosAIH(motivo);
    // Skipping in SetUp also keeps the test body from running, so the tests can use c_ without
    // checking it for null.
    if (!b_) GTEST_SKIP() << motivo;
    c_ = b_->Abre("1", [] { return std::make_unique<test::TfrmAbreAIHTeste>(); });
    c_->Run([] { dm().AbreUnidadeAtual(1); });
  }
  void Mostra(const std::string& procedimento, const std::string& reedicao = "") {
    Clica(*c_, "btnEquipe", {{"edProcedimento", procedimento}, {"edReedicao", reedicao}});
    // A failed ASSERT leaves this helper only; the calling test carries on to its next line.
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSalvarEquipe"); }));
  }
  void Salva() {
    Clica(*c_, "btnSalvarEquipe");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Text("lblResultado") == "1"; })) << UltimaMensagemDaSessao(*c_);
  }
  // Each visible row as "label|code|name|cbo", bold labels marked with "*".
  Lista Linhas() {
    Lista v;
    c_->Run([&] {
      for (TfrmEquipe::Membro& m : frmEquipe().membros)
        if (m.linha->Visible())
          v.push_back(m.rotulo->Caption() + "|" + m.edCodigo->Text() + "|" + m.edNome->Text() + "|" + m.edCBO->Text());
    });
    return v;
  }
  bool Negrito(const std::string& rotulo) { return c_->Prop(rotulo, "bold") == true; }
  // The dialog looks a code up when its edit loses focus, so the text is followed by an exit, and
  // the wait lets name and CBO arrive before the rows are read.
  void Digita(const std::string& edit, const std::string& texto) {
    c_->Change(edit, texto);
    c_->Send(c_->Id(edit), "exit");
    c_->WaitIdle();
  }

  BancosTabelas* b_ = nullptr;
  std::unique_ptr<TestClient> c_;
};

const Lista kTodas = {"Cirurgião:|||",    "Anestesísta:|||", "1º Auxiliar:|||",
                      "2º Auxiliar:|||", "3º Auxiliar:|||", "4º Auxiliar:|||"};

// The three procedures share one session, and Salva at the end of each pass closes the dialog so
// that the next Mostra opens it afresh.
TEST_F(EquipeAIH, DeliveryLabelsAndTheRowsEachProcedureShows) {
  struct Caso {
    const char* procedimento;
    Lista linhas;
    bool negrito;
  } casos[] = {
      // A delivery with an anaesthetist: the paediatricians in bold.
      {"0310010039", {"Cirurgião:|||", "1º Auxiliar:|||", "2º Auxiliar:|||", "Ped. Sala:|||", "Ped. 1ª Cons.:|||"},
       true},
      {"0407040161", kTodas, false},
      // A delivery with details 1 and 10029: surgeon and anaesthetist only.
      {"0411010034", {"Cirurgião:|||", "Anestesísta:|||"}, true},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.procedimento);
    Mostra(k.procedimento);
    EXPECT_EQ(Linhas(), k.linhas);
    // The bold state follows the delivery, not the visibility: 0411010034 shows two rows, yet both
    // hidden labels are expected bold.
    EXPECT_EQ(Negrito("lbAux3"), k.negrito);
    EXPECT_EQ(Negrito("lbAux4"), k.negrito);
    EXPECT_EQ(c_->Prop("btnCancelarEquipe", "disabled"), true);
    bool parto = false;
    c_->Run([&] { parto = frmEquipe().Parto; });
    EXPECT_EQ(parto, std::string(k.procedimento).starts_with("0310") || std::string(k.procedimento).starts_with("0411"));
    Salva();
  }
}

TEST_F(EquipeAIH, ReEditFillsExactlyTheStoredRolesAndANewTeamKeepsTheLastMembers) {
  test::Internacao(*b_, 100, 5100);
  const std::string id = test::IdProced(*b_, "0407040161");
  // The item 3 row belongs to 0411010034, so a re-edit of 0407040161 has to leave it out; role 1
  // comes back as the surgeon and role 3 as the second assistant.
  for (const auto& [item, equipe, medico, cbo] : std::vector<std::tuple<int, const char*, const char*, const char*>>{
           {1, "1", "902", "225125"}, {2, "3", "903", "225250"}, {3, "6", "901", "225125"}})
    b_->Executa("INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, QTD_ATO, CD_EQUIPE, CD_MEDICO, "
                "CD_CBO) VALUES (100, " + std::to_string(item) + ", " + (item == 3 ? test::IdProced(*b_, "0411010034") : id) +
                ", 1, '" + equipe + "', '" + medico + "', '" + cbo + "')");
  // A new team typed before: the re-edit does not keep its members.
  Mostra("0407040161");
  // Both typed roles have no stored row, so a member left over from here would show in a line
  // expected blank below.
  Digita("edAux1", "903");
  Digita("edAux4", "902");
  Salva();
  Mostra("0407040161", "100");
  EXPECT_EQ(Linhas(), (Lista{"Cirurgião:|902|DR CIRURGIAO|225125", "Anestesísta:|||", "1º Auxiliar:|||",
                             "2º Auxiliar:|903|DRA AUXILIAR|225250", "3º Auxiliar:|||", "4º Auxiliar:|||"}));
  // The rows read left the copy; the other procedure's row is still there.
  int restantes = -1;
  // Three rows were stored and two matched the procedure, so one is left.
  c_->Run([&] { restantes = frmEquipe().cdsAux.RecordCount(); });
  EXPECT_EQ(restantes, 1);
  // An anaesthetist typed now waits in its hidden row while the next procedure has none.
  Digita("edAnestesista", "903");
  Salva();
  bool aberto = true;
  c_->Run([&] { aberto = frmEquipe().cdsAux.Active(); });
  EXPECT_FALSE(aberto);
  // An empty re-edit value means a new team, which starts from the members the dialog last held:
  // 902 as surgeon and 903 as second assistant.
  Mostra("0310010039");
  Lista anestesista;
  c_->Run([&] {
    // Linhas skips hidden rows, so the anaesthetist is read from the form directly.
    TfrmEquipe::Membro& m = frmEquipe().Anestesista();
    anestesista = {m.edCodigo->Text(), m.edNome->Text(), m.linha->Visible() ? "visível" : "oculto"};
  });
  EXPECT_EQ(anestesista, (Lista{"903", "DRA AUXILIAR", "oculto"}));
  EXPECT_EQ(Linhas(), (Lista{"Cirurgião:|902|DR CIRURGIAO|225125", "1º Auxiliar:|||",
                             "2º Auxiliar:|903|DRA AUXILIAR|225250", "Ped. Sala:|||", "Ped. 1ª Cons.:|||"}));
  Salva();
}

TEST_F(EquipeAIH, UnknownCodesAndMonthsAreRefusedAndAProfessionalGetsHisCBO) {
  Mostra("0407040161");
  {
    SCOPED_TRACE("an unknown code on leaving it and on Salvar");
    Digita("edAux1", "X99");
    EXPECT_EQ(UltimaMensagemDaSessao(*c_), "Profissional não encontrado!");
    // The refusal repeats the text already on record, so the test waits for the message count to
    // grow; waiting for the text would succeed at once.
    const size_t antes = MensagensDaSessao(*c_).size();
    Clica(*c_, "btnSalvarEquipe");
    ASSERT_TRUE(c_->WaitFor([&] { return MensagensDaSessao(*c_).size() > antes; }));
    EXPECT_EQ(UltimaMensagemDaSessao(*c_), "Profissional não encontrado!");
    EXPECT_TRUE(c_->Has("btnSalvarEquipe"));
    // The unknown code would stop the later saves as well; an empty code is accepted.
    c_->Change("edAux1", "");
    c_->WaitIdle();
  }
  {
    SCOPED_TRACE("a competence that is no month");
    // One value on each side of the valid range 01 to 12.
    for (const char* mes : {"13/2025", "00/2025"}) {
      c_->Change("edCMPT", mes);
      const size_t antes = MensagensDaSessao(*c_).size();
      Clica(*c_, "btnSalvarEquipe");
      ASSERT_TRUE(c_->WaitFor([&] { return MensagensDaSessao(*c_).size() > antes; }));
      EXPECT_EQ(UltimaMensagemDaSessao(*c_), "Competência inválida!");
      EXPECT_TRUE(c_->Has("btnSalvarEquipe"));
    }
  }
  {
    SCOPED_TRACE("kind P: the specialty chooser gives the CBO");
    // Digita is not used here because this exit opens a chooser, and that is what has to be waited
    // for.
    c_->Change("edCirurgiao", "901");
    c_->Send(c_->Id("edCirurgiao"), "exit");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("frmPesq_Espec_Prof"); }));
    // Accepted without moving in the list, so the specialty comes from the row the chooser opens
    // on.
    Clica(*c_, "btnok");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("frmPesq_Espec_Prof"); }));
    c_->WaitIdle();
    EXPECT_EQ(Linhas().front(), "Cirurgião:|901|DR RESPONSAVEL|225125");
  }
  c_->Change("edCMPT", "03/2025");
  Salva();
  std::string competencia;
  c_->Run([&] { competencia = frmEquipe().edCMPT->Text(); });
  EXPECT_EQ(competencia, "03/2025");
}

}  // namespace
}  // namespace orv
