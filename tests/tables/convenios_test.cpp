// The insurer register: the billing-kind and drug/material rules, the table combos, the plans saved under the
// insurer's code (the generated one for code 0), the plan check, the delete order, the one-insurer mode and the
// CH exceptions dialog.
#include <gtest/gtest.h>

#include <algorithm>

#include "shell/u_sessao.h"
#include "tables/f_convenios.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

using Linhas = std::vector<std::string>;
using Params = std::vector<std::pair<std::string, std::string>>;

// Drives the insurer register through a test client and checks which panels and combo items it
// offers, the order of its validations and what it writes to CONVENIOS, PLANOS and PROCED_CONV_CH.
// SetUp stores price tables, a counter row, three insurers, plans for insurer 1, a procedure and a
// coefficient. Three tests open the whole register with Abre; the last opens it for insurer 3
// through btnUmConv. Form state is read through control properties or inside Run, plan cells are
// typed with EditaPlano, and the stored rows are read back with b_.Linhas.
class CadastroConvenios : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : {
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('AMB92', 'AMB 92')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('ZAV_FARMA', 'FARMACIA')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('BRASINDICE', 'BRASINDICE')",
             "INSERT INTO PK (TABELA, ID) VALUES ('CONVENIOS', 40)",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO, TIPO_CIH, CD_TAB_HOSP, FLG_EXIGE_PLANO_PAC) "
             "VALUES (1, 'UNIMED NORTE', 'UNN', '1', 'AMB92', 'T')",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO, TIPO_CIH) VALUES (2, 'SUS', 'SUS', '0')",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, ABRV_CONVENIO, TIPO_CIH) "
             "VALUES (3, 'COMUNIDADE SAUDE', 'COM', '1')",
             "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO, TIPO_DIARIA) VALUES (1, 'A', 'APTO', 'D')",
             "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO, TIPO_DIARIA) VALUES (1, 'B', 'ENFERMARIA', 'D')",
             "INSERT INTO PLANOS (CD_CONVENIO, CD_PLANO, DE_PLANO, TIPO_DIARIA) VALUES (1, 'C', 'UTI', 'H')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) "
             "VALUES (7, 'AMB92', '60010010', 'DIARIA DE APARTAMENTO')",
             "INSERT INTO COEFICIENTES (CD_COE, DE_COE, VALOR_COE) VALUES ('CH1', 'CH UM', '0.55')",
         })
      b_.Executa(sql);
  }
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre();
    c->Click("btnAbreConv");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("dbeCD_CONVENIO"); }));
    return c;
  }
  static Linhas Lista(TestClient& c) {
    return Coluna(c, []() -> data::TClientDataSet& { return frmConvenios().cdsLista; }, "NOME");
  }
  // Sends the grid's edit event for one cell, naming the row in "r" and the field in "f", and
  // waits for the session to settle before the next step. The tests address a row being inserted
  // as "0", even when the insurer already has plans.
  static void EditaPlano(TestClient& c, const std::string& linha, const std::string& campo, const std::string& valor) {
    c.Send(c.Id("dbgPlanos"), "edit", valor, {}, {{"r", linha}, {"f", campo}});
    c.WaitIdle();
  }
  BancosTabelas b_;
};

TEST_F(CadastroConvenios, TheBillingKindShowsThePricingAndOnlyDrugsAndMaterialsTakeThePharmacy) {
  auto c = Abre();
  Clica(*c, "btnIncluir");
  auto oculto = [&](const std::string& nome) { return c->Prop(nome, "hidden") == true; };
  // Starts as true, so the false expected by the first case can only come from the form.
  bool referencias = true;
  auto tab = [&] {
    c->Run([&] { referencias = frmConvenios().tsReferencias->TabVisible(); });
    return referencias;
  };
  struct Caso {
    std::string tipo;
    bool mostra;
  };
  // Of these kinds only 0 hides the tab and the four panels. Having it first also shows that they
  // come back once another kind is chosen.
  for (const Caso& k : {Caso{"0-SUS (Não apresenta CIH)", false}, Caso{"1-Convênio Plano Privado", true},
                        Caso{"13-Consórcio Público", true}}) {
    c->Change("dbcTIPO_CIH", k.tipo);
    c->WaitIdle();
    EXPECT_EQ(tab(), k.mostra) << k.tipo;
    for (const char* painel : {"pnTabelas", "pnCoeficientes", "pnPaciente", "pnConta"})
      EXPECT_EQ(oculto(painel), !k.mostra) << k.tipo << " " << painel;
  }
  Linhas servicos, medicamentos;
  c->Run([&] {
    servicos = frmConvenios().combos_servicos.front()->Items();
    medicamentos = frmConvenios().dbcCD_TAB_MED->Items();
  });
  // The services combo leaves ZAV_FARMA out while the drug combo offers it. Order counts in both
  // comparisons and is that of the inserts in SetUp.
  EXPECT_EQ(servicos, (Linhas{"AMB92", "BRASINDICE"}));
  EXPECT_EQ(medicamentos, (Linhas{"AMB92", "ZAV_FARMA", "BRASINDICE"}));
  EXPECT_TRUE(oculto("pnFarmaciaMED"));
  c->Change("dbcCD_TAB_MED", "ZAV_FARMA");
  c->WaitIdle();
  EXPECT_FALSE(oculto("pnFarmaciaMED"));
  // Choosing the pharmacy for drugs must not open the panel for materials.
  EXPECT_TRUE(oculto("pnFarmaciaMAT"));
  c->Change("dbcCD_TAB_MED", "BRASINDICE");
  c->WaitIdle();
  EXPECT_TRUE(oculto("pnFarmaciaMED"));
}

TEST_F(CadastroConvenios, ACodeZeroTakesTheCounterAndItsPlansTheSameNumber) {
  auto c = Abre();
  Clica(*c, "btnIncluir");
  Clica(*c, "btnSalvar", {{"dbeCD_CONVENIO", ""}});
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "O Código do Convênio é obrigatório!");
  // A blank code is refused, but 0 passes the check and asks for a generated number. From here
  // each save fails on the next missing field, which fixes the order of the checks.
  c->Change("dbeCD_CONVENIO", "0");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "O Nome do convênio é obrigatório!");
  c->Change("dbeNOME", "NOVA SAUDE");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "A Abreviação do convênio é obrigatória!");
  c->Change("dbeABRV_CONVENIO", "NS");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "O tipo de Orvalune do convênio é obrigatório!");
  c->Change("dbcTIPO_CIH", "1-Convênio Plano Privado");
  c->Change("dbcFLG_EXIGE_PLANO_PAC", "true");
  c->WaitIdle();
  // A null property is one that is not set, so the plans panel is showing.
  EXPECT_EQ(c->Prop("pnPlanos", "hidden"), nullptr);

  // A plan charged neither by day nor by hour is refused; a new row starts with "D".
  Clica(*c, "btnIncluirPlano");
  EditaPlano(*c, "0", "CD_PLANO", "APT");
  EditaPlano(*c, "0", "TIPO_DIARIA", "X");
  Clica(*c, "btnSalvar");
  // The angle brackets arrive escaped because the message text is HTML.
  EXPECT_EQ(UltimaMensagemDaSessao(*c),
            "O Tipo de Cobrança deve ser &lt;D&gt;ia ou &lt;H&gt;ora! Corrija antes de salvar.");
  // The refused plan must keep its insurer out too: only the three rows from SetUp are there.
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM CONVENIOS"), Linhas{"3"});
  EditaPlano(*c, "0", "TIPO_DIARIA", "H");
  // The down arrow posts the new row (running the check); on the last row in browse it opens another.
  c->Send(c->Id("dbgPlanos"), "key", "40", {}, {{"r", "0"}});
  c->WaitIdle();
  c->Send(c->Id("dbgPlanos"), "key", "40", {}, {{"r", "1"}});
  c->WaitIdle();
  EXPECT_EQ(c->Prop("dbgPlanos", "ins"), true);
  // TIPO_DIARIA is left untouched on this row, so the "D" stored for ENF comes from the default.
  EditaPlano(*c, "0", "CD_PLANO", "ENF");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  const Linhas pk = b_.Linhas("SELECT ID FROM PK WHERE TABELA = 'CONVENIOS'");
  ASSERT_EQ(pk.size(), 1u);
  // The test requires only that the counter moved on from 40, then uses its current value as the
  // code expected in both tables.
  EXPECT_NE(pk[0], "40");
  EXPECT_EQ(b_.Linhas("SELECT CD_CONVENIO, NOME FROM CONVENIOS WHERE ABRV_CONVENIO = 'NS'"),
            Linhas{pk[0] + "|NOVA SAUDE"});
  // Codes above 3 leave out the plans from SetUp. Both new plans must carry the generated number
  // rather than the 0 that was typed.
  EXPECT_EQ(b_.Linhas("SELECT CD_CONVENIO, CD_PLANO, TIPO_DIARIA FROM PLANOS WHERE CD_CONVENIO > 3 ORDER BY 2"),
            (Linhas{pk[0] + "|APT|H", pk[0] + "|ENF|D"}));
}

TEST_F(CadastroConvenios, APlanAddedToAnInsurerIsStoredUnderItsCodeAndADeleteTakesThePlansFirst) {
  auto c = Abre();
  Clica(*c, "btnPesquisa", {{"edNome", "uni"}});
  Linhas nomes = Lista(*c);
  // Sorted here because this test checks which insurers match "uni", not the order they come in.
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (Linhas{"COMUNIDADE SAUDE", "UNIMED NORTE"}));
  // Places the dataset on the insurer by name, since btnAlterar works on the current row and the
  // search returned two.
  c->Run([] { frmConvenios().cdsLista.Locate("NOME", data::Variant("UNIMED NORTE")); });
  Clica(*c, "btnAlterar");
  Clica(*c, "btnIncluirPlano");
  EditaPlano(*c, "0", "CD_PLANO", "D");
  EditaPlano(*c, "0", "ID_PROCED", "7");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  // The insurer's code was never typed for the plan, so the 1 was filled in by the form.
  EXPECT_EQ(b_.Linhas("SELECT CD_CONVENIO, ID_PROCED, TIPO_DIARIA FROM PLANOS WHERE CD_PLANO = 'D'"),
            Linhas{"1|7|D"});

  c->Run([] { frmConvenios().cdsLista.Locate("NOME", data::Variant("UNIMED NORTE")); });
  Clica(*c, "btnExcluir");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Deseja excluir o convênio UNIMED NORTE ?");
  Clica(*c, "btnSim");
  // Every stored plan belongs to insurer 1, the three from SetUp and the added D, so the whole
  // table must be empty.
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM PLANOS"), Linhas{"0"});
  EXPECT_EQ(b_.Linhas("SELECT COUNT(*) FROM CONVENIOS WHERE CD_CONVENIO = 1"), Linhas{"0"});
}

TEST_F(CadastroConvenios, OpenedForOneInsurerItClosesAfterSalvarAndAnExceptionIsSavedThroughTheDialog) {
  auto c = b_.Abre();
  Clica(*c, "btnUmConv", {{"edProc", "3"}});
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeNOME"); }));
  bool lista = true;
  c->Run([&] { lista = frmConvenios().tsCadastro->TabVisible(); });
  EXPECT_FALSE(lista);
  EXPECT_EQ(c->Text("dbeNOME"), "COMUNIDADE SAUDE");
  // The fields are open for editing at once, without btnAlterar.
  EXPECT_EQ(c->Prop("dbeNOME", "disabled"), nullptr);

  Clica(*c, "btnExcessoes");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbgExcessao"); }));
  EXPECT_EQ(c->Text("lblConvenio"), "Convênio: COMUNIDADE SAUDE");
  // With no coefficient given, Ok is refused and the dialog stays open, so the next edits go into
  // the same row.
  Clica(*c, "btnOkExcessao");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Informe o CH para este procedimento!");
  c->Send(c->Id("dbgExcessao"), "edit", "CH1", {}, {{"r", "0"}, {"f", "CD_COE_ALTERNATIVO"}});
  c->Send(c->Id("dbgExcessao"), "edit", "7", {}, {{"r", "0"}, {"f", "ID_PROCED"}});
  c->WaitIdle();
  Clica(*c, "btnOkExcessao");
  EXPECT_EQ(b_.Linhas("SELECT CD_CONVENIO, ID_PROCED, CD_COE_ALTERNATIVO FROM PROCED_CONV_CH"), Linhas{"3|7|CH1"});
  // Ok saved the exception without closing the dialog; this button closes it and returns to the
  // insurer, still being edited.
  Clica(*c, "btnCancelarExcessao");
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("dbgExcessao"); }));

  c->Change("dbeNOME", "COMUNIDADE SAUDE II");
  Clica(*c, "btnSalvar");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Registro salvo com sucesso!");
  EXPECT_TRUE(c->WaitFor([&] { return !c->Has("dbeNOME"); }));
  EXPECT_EQ(b_.Linhas("SELECT NOME FROM CONVENIOS WHERE CD_CONVENIO = 3"), Linhas{"COMUNIDADE SAUDE II"});
}

}  // namespace
}  // namespace orv
