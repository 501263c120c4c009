// The insurer drug and material prices: the procedures page for a price table, the pharmacy page with the
// stock price of the insurer's kind times its factor (exact), the factor and code labels, the search edits,
// the product register opened on the row, and the form opened from the insurer register.
#include <gtest/gtest.h>

#include "billing/u_dm_ovlu.h"
#include "platform/base/decimal.h"
#include "shell/u_sessao.h"
#include "tables/f_convenios.h"
#include "tables/f_medmat.h"
#include "tables/f_medmat_convenio.h"
#include "tables/f_procedimentos.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::Coluna;
using test::ColunasGrade;
using test::UltimaMensagemDaSessao;
using web::test::TestClient;

using Linhas = std::vector<std::string>;

// Calls the conversion functions directly, with no session and no database, so a failure here
// points at the rules themselves and not at a form or a query.
TEST(PrecoMedMatConvenio, PriceKindsCodesAndFactor) {
  struct Caso {
    std::string tipo, campo, rotulo;
  };
  // The kind is matched exactly: an empty kind, an unknown letter and a lower-case "v" give no
  // column name and the label "ÚNICO". Callers must therefore cope with an empty `campo`, as
  // insurer 3 makes the material page do further down.
  for (const Caso& k : {Caso{"V", "VAUNVEN", "VENDA"}, Caso{"C", "VAUN1", "COMPRA"}, Caso{"M", "VATO4", "MÉDIO"},
                        Caso{"B", "VALOR_UNT", "BRASINDICE"}, Caso{"2", "VAUNVEN2", "VENDA 2"},
                        Caso{"3", "VAUNVEN3", "VENDA 3"}, Caso{"", "", "ÚNICO"}, Caso{"X", "", "ÚNICO"},
                        Caso{"v", "", "ÚNICO"}}) {
    EXPECT_EQ(PrecoPorTipo(k.tipo).campo, k.campo) << k.tipo;
    EXPECT_EQ(PrecoPorTipo(k.tipo).rotulo, k.rotulo) << k.tipo;
  }
  // The file code has a label of its own for four columns. An empty name and even "CADPRO", a real
  // column of CADEST, fall back to "PROCEDIMENTO".
  for (const auto& [campo, rotulo] : std::vector<std::pair<std::string, std::string>>{
           {"CD_CADEST_ABCFARMA", "ABCFARMA"}, {"CD_CADEST_SIMPRO", "SIMPRO"}, {"CD_CADEST_TISS", "TISS"},
           {"CD_CADEST_TUSS", "TUSS"}, {"", "PROCEDIMENTO"}, {"CADPRO", "PROCEDIMENTO"}})
    EXPECT_EQ(RotuloCodigoArquivo(campo), rotulo) << campo;

  // Dereferences the parse result at once, so it may be given only literals that are valid
  // decimals.
  auto d = [](const char* t) { return *Decimal::Parse(t); };
  // A null factor and a stored zero both count as 1, so an insurer with no percentage gets the
  // plain price instead of a price of zero.
  EXPECT_EQ(FatorDoConvenio(data::Variant::Null()), d("1"));
  EXPECT_EQ(FatorDoConvenio(data::Variant(d("0.0000"))), d("1"));
  EXPECT_EQ(FatorDoConvenio(data::Variant(d("1.5000"))), d("1.5"));
  // Exact: 0.1 x 3 and 33.33 x 1.0001 keep every decimal.
  EXPECT_EQ(ValorComFator(data::Variant(d("0.10")), d("3")).AsDecimal(), d("0.3"));
  // 33.33 x 1.0001 is 33.33 + 0.003333 = 33.333333, six decimals from operands with two and four.
  // Rounding to cents or to four places would fail here.
  EXPECT_EQ(ValorComFator(data::Variant(d("33.33")), d("1.0001")).AsDecimal(), d("33.333333"));
  // A null price stays null whatever the factor, which lets the grid show a product without a
  // price as empty and not as 0.
  EXPECT_TRUE(ValorComFator(data::Variant::Null(), d("1.5")).IsNull());
}

// The form of class TForm on top of the session's modal forms, or nullptr.
template <class TForm>
TForm* Modal() {
  // Reads the current session, so it is called from functions handed to `Run` or `Coluna`. The
  // last form in the list is the top one; if that is of another class the cast gives nullptr,
  // which lets a caller poll until the wanted dialog is there.
  const auto& modais = web::Session::Current().ModalForms();
  return modais.empty() ? nullptr : dynamic_cast<TForm*>(modais.back());
}

// Opens the price form as the menu does, the insurer register and the procedure register.
class TfrmChamaPrecos : public web::Form {
 public:
  // Each form is looked up when its button is clicked, not while this one is being built, so
  // opening the host alone touches none of the three registers.
  TfrmChamaPrecos() : web::Form("frmChamaPrecos") {
    Add<web::Button>("btnAbrePrecos", "Preços")->OnClick = [] { frmMedMat_Convenio().Show(); };
    Add<web::Button>("btnAbreConv", "Convênios")->OnClick = [] { frmConvenios().Show(); };
    Add<web::Button>("btnAbreProced", "Procedimentos")->OnClick = [] { frmProcedimentos().Show(); };
  }
};

// Three insurers cover the branches. Insurer 1 uses an ordinary price table, so its kinds "M" and
// "V" must not matter. Insurer 2 uses the pharmacy table with a medicine factor of 1.5 and no
// material factor. Insurer 3 has a medicine factor of 0, and an empty material kind with a factor
// of 2.
class PrecosConvenio : public ::testing::Test {
 protected:
  void SetUp() override {
    // GAZE is linked by '678123450001', which is CD_LABO 678, CD_MEDI 12345 and CD_APRE 0001
    // joined in that order; changing one of these keys breaks the link. LUVA has no link on
    // purpose, to give a material without a price. Unit 6 repeats product 00001 at 9.99, so a
    // query that ignored the unit would show up.
    for (const char* sql : {
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('AMB92', 'AMB 92')",
             "INSERT INTO TABELAS (CD_TABELA, DE_TABELA) VALUES ('ZAV_FARMA', 'FARMACIA')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
             "VALUES (11, 'AMB92', '90000011', 'SORO FISIOLOGICO', '3.20')",
             "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED, VALOR) "
             "VALUES (12, 'AMB92', '90000022', 'ALGODAO', '1.10')",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, CD_TAB_MED, TIPO_VALOR_MED, CD_TAB_MAT, TIPO_VALOR_MAT) "
             "VALUES (1, 'TABELADO', 'AMB92', 'M', 'AMB92', 'V')",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, CD_TAB_MED, TIPO_VALOR_MED, PERC_MED, CAMPO_CD_CADEST_MED, "
             "CD_TAB_MAT, TIPO_VALOR_MAT, CAMPO_CD_CADEST_MAT) "
             "VALUES (2, 'FARMACIA MEDIO', 'ZAV_FARMA', 'M', '1.5', 'CD_CADEST_TUSS', 'ZAV_FARMA', 'B', 'X')",
             "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, CD_TAB_MED, TIPO_VALOR_MED, PERC_MED, CD_TAB_MAT, "
             "TIPO_VALOR_MAT, PERC_MAT) VALUES (3, 'FATOR ZERO', 'ZAV_FARMA', 'V', 0, 'ZAV_FARMA', '', '2')",
             "INSERT INTO CADEST (CADPRO, DISC1, TIPOPRO, VAUNVEN, CD_CADEST_TUSS) "
             "VALUES ('00001', 'BUSCOPAN', 'P', '2.00', 'TU01')",
             "INSERT INTO CADEST (CADPRO, DISC1, TIPOPRO, VAUNVEN, CD_CADEST_TUSS) "
             "VALUES ('00002', 'AMOXICILINA', 'P', '3.33', 'TU02')",
             "INSERT INTO CADEST (CADPRO, DISC1, TIPOPRO, BRASINDICE) VALUES ('00010', 'GAZE', 'M', '678123450001')",
             "INSERT INTO CADEST (CADPRO, DISC1, TIPOPRO) VALUES ('00011', 'LUVA', 'M')",
             "INSERT INTO BRASINDICE (CD_MEDI, CD_LABO, CD_APRE, DE_MEDI, VALOR_UNT) "
             "VALUES ('12345', '678', '0001', 'GAZE ESTERIL', '1.25')",
             // The session's stock unit is 5; unit 6 holds other prices.
             "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VATO4) VALUES (5, '00001', '2.35')",
             "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VATO4) VALUES (5, '00002', '1.01')",
             "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VATO4) VALUES (6, '00001', '9.99')",
         })
      b_.Executa(sql);
  }
  // Uses EXPECT and not ASSERT because the function returns a value, and a fatal assertion is
  // allowed only in a function returning void. A test that depends on the form being open has to
  // assert that for itself.
  std::unique_ptr<TestClient> Abre(const std::string& botao = "btnAbrePrecos", const std::string& espera = "edConvenio") {
    auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<TfrmChamaPrecos>()); });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has(botao); }));
    // Set before the click, so that the stock unit is already 5 when the price form opens and
    // looks up VATO4.
    c->Run([] { dmOvlu().Unidade_Estoque = 5; });
    c->Click(botao);
    EXPECT_TRUE(c->WaitFor([&] { return c->Has(espera); }));
    return c;
  }
  // Types the code and leaves the edit, as a user would with Tab, then waits for the session to go
  // idle. The caller can check the panels straight away, whether the code was accepted or refused.
  static void Convenio(TestClient& c, const std::string& codigo) {
    c.Change("edConvenio", codigo);
    c.Send(c.Id("edConvenio"), "exit");
    c.WaitIdle();
  }
  // Takes a pointer to member, so the dataset is looked up inside the callback on the form that
  // `frmMedMat_Convenio()` returns there. For that reason it cannot read the separate instance
  // opened from the insurer register.
  static Linhas Lista(TestClient& c, data::TClientDataSet TfrmMedMat_Convenio::*lista, const std::string& campos) {
    return Coluna(c, [lista]() -> data::TClientDataSet& { return frmMedMat_Convenio().*lista; }, campos);
  }
  // Compares with true, so a control that has no "hidden" property at all counts as visible.
  static bool Oculto(TestClient& c, const std::string& nome) { return c.Prop(nome, "hidden") == true; }
  BancosTabelas b_;
};

// Insurer 1 carries kind "M" for medicines, yet AMB92 is an ordinary price table: the values must
// come from PROCEDIMENTO.VALOR, while the label still names the kind.
TEST_F(PrecosConvenio, APriceTableShowsItsProceduresWhateverThePriceKind) {
  auto c = Abre();
  // The search panel and the insurer panel take turns: before a valid code only the first is
  // visible, after it only the second. The tests use this as the sign that an insurer was loaded.
  EXPECT_TRUE(Oculto(*c, "pnConvenio"));
  Convenio(*c, "1");
  ASSERT_FALSE(Oculto(*c, "pnConvenio"));
  EXPECT_TRUE(Oculto(*c, "pnPesquisa"));
  EXPECT_EQ(c->Text("lblNome"), "TABELADO");
  EXPECT_EQ(c->Text("lblTabelaMed"), "AMB92");
  EXPECT_EQ(c->Text("lblValorMed"), "MÉDIO");
  EXPECT_EQ(Lista(*c, &TfrmMedMat_Convenio::cdsMedProced, "DE_PROCED|VALOR"),
            (Linhas{"ALGODAO|1,1", "SORO FISIOLOGICO|3,2"}));
  bool proced = false;
  // Form members are read inside `Run` and the result is copied out, so that the expectation
  // itself works on a plain bool.
  c->Run([&] { proced = frmMedMat_Convenio().Med.paginas->ActivePage() == frmMedMat_Convenio().Med.tsProced; });
  EXPECT_TRUE(proced);
  // CD_PROCED appears twice, as the code and again as the file code; insurer 1 has no
  // CAMPO_CD_CADEST_MED stored.
  EXPECT_EQ(ColunasGrade(*c, "dbgMed_Proced"), (Linhas{"Reduzido=ID_PROCED", "Código=CD_PROCED", "Descrição=DE_PROCED",
                                                  "Valor=VALOR", "Cód. Arquivo=CD_PROCED"}));

  // The search edit moves to the first description beginning with the text, whatever its case.
  std::string atual;
  // Reads the description of the current record, because a search shows its result by where it
  // leaves the cursor.
  auto linha = [&] {
    c->Run([&] { atual = frmMedMat_Convenio().cdsMedProced.FieldByName("DE_PROCED").AsString(); });
    return atual;
  };
  c->Change("edPesquisaMed_Proced", "so");
  c->WaitIdle();
  EXPECT_EQ(linha(), "SORO FISIOLOGICO");
  c->Change("edPesquisaMed_Proced", "xyz");
  c->WaitIdle();
  EXPECT_EQ(linha(), "SORO FISIOLOGICO") << "a text not found leaves the list where it was";
  // Leaving the edit clears the text, so an old search does not linger beside a list that has
  // moved on.
  c->Send(c->Id("edPesquisaMed_Proced"), "exit");
  c->WaitIdle();
  EXPECT_EQ(c->Text("edPesquisaMed_Proced"), "");

  // "btnOutro" must undo the load completely: panels swapped back, code cleared and list emptied,
  // or the prices of the previous insurer would remain behind the next one.
  Clica(*c, "btnOutro");
  EXPECT_FALSE(Oculto(*c, "pnPesquisa"));
  EXPECT_TRUE(Oculto(*c, "pnConvenio"));
  EXPECT_EQ(c->Text("edConvenio"), "");
  EXPECT_TRUE(Lista(*c, &TfrmMedMat_Convenio::cdsMedProced, "DE_PROCED").empty());

  // A code that is no number or no insurer loads nothing.
  for (const char* codigo : {"1A", "99"}) {
    // "1A" begins with the code of an existing insurer, so a conversion that stopped at the first
    // letter would load TABELADO. "99" is a proper number with no row behind it.
    Convenio(*c, codigo);
    EXPECT_TRUE(Oculto(*c, "pnConvenio")) << codigo;
    EXPECT_FALSE(Oculto(*c, "pnPesquisa")) << codigo;
  }
}

// Insurer 2 takes medicines from the stock average times 1.5 and materials from Brasindice at
// factor 1, so one load exercises both price sources and both states of the "Valor X Fator"
// column.
TEST_F(PrecosConvenio, ThePharmacyPagesShowTheKindsPriceTimesTheFactor) {
  auto c = Abre();
  Convenio(*c, "2");
  ASSERT_FALSE(Oculto(*c, "pnConvenio"));
  EXPECT_EQ(c->Text("lblValorMed"), "MÉDIO");
  EXPECT_EQ(c->Text("lblFatorMed"), "1,50");
  EXPECT_EQ(c->Text("lblCodigoMed"), "TUSS");
  EXPECT_EQ(ColunasGrade(*c, "dbgMed_Farma"), (Linhas{"Código=CADPRO", "Descrição=DISC1", "Valor=VATO4",
                                                 "Valor X Fator=VALOR_FATOR", "Cód. Arquivo=CD_CADEST_TUSS"}));
  // In description order, the unit's average price and 1.5 times it, every decimal kept.
  EXPECT_EQ(Lista(*c, &TfrmMedMat_Convenio::cdsMedFarma, "CADPRO|VATO4|CD_CADEST_TUSS"),
            (Linhas{"00002|1,01|TU02", "00001|2,35|TU01"}));
  Linhas fatores;
  c->Run([&] {
    data::TClientDataSet& ds = frmMedMat_Convenio().cdsMedFarma;
    // Walks the dataset itself to get the exact decimals, independently of how the column is
    // turned into text elsewhere.
    for (ds.First(); !ds.Eof(); ds.Next()) fatores.push_back(ds.FieldByName("VALOR_FATOR").AsDecimal().ToString());
    EXPECT_EQ(ds.ChangeCount(), 0) << "the computed column is no pending change";
  });
  // Fatal on purpose: the two lines below index the list and must not run on a shorter one.
  ASSERT_EQ(fatores.size(), 2u);
  // 1.01 x 1.5 = 1.515 for AMOXICILINA, which comes first by description, and 2.35 x 1.5 = 3.525
  // for BUSCOPAN. Both have a third decimal that rounding to cents would lose.
  EXPECT_EQ(*Decimal::Parse(fatores[0]), *Decimal::Parse("1.515"));
  EXPECT_EQ(*Decimal::Parse(fatores[1]), *Decimal::Parse("3.525"));

  // Materials: the Brasindice unit value, empty without a link; factor 1 hides "Valor X Fator".
  EXPECT_EQ(c->Text("lblValorMat"), "BRASINDICE");
  EXPECT_EQ(c->Text("lblFatorMat"), "1,00");
  // The stored column is 'X', which is not one of the known code columns, so the label falls back
  // to "PROCEDIMENTO" and the grid column is bound to no field.
  EXPECT_EQ(c->Text("lblCodigoMat"), "PROCEDIMENTO");
  EXPECT_EQ(ColunasGrade(*c, "dbgMat_Farma"), (Linhas{"Código=CADPRO", "Descrição=DISC1", "Valor=VALOR_UNT",
                                                 "Cód. Arquivo="}));
  // GAZE shows 1.25 and 1.25 x 1. LUVA has no Brasindice row, and its null price carries through
  // to a null product.
  EXPECT_EQ(Lista(*c, &TfrmMedMat_Convenio::cdsMatFarma, "CADPRO|VALOR_UNT|VALOR_FATOR"),
            (Linhas{"00010|1,25|1,25", "00011||"}));

  // The search edit of the pharmacy page.
  std::string atual;
  c->Change("edPesquisaMed_Farma", "bus");
  c->WaitIdle();
  c->Run([&] { atual = frmMedMat_Convenio().cdsMedFarma.FieldByName("CADPRO").AsString(); });
  EXPECT_EQ(atual, "00001");

  // A factor of 0 is 1: "Valor X Fator" hidden, the label as stored; an empty kind leaves the values empty.
  Clica(*c, "btnOutro");
  Convenio(*c, "3");
  // The label shows the stored 0 while the calculation uses 1. Taking both from the same converted
  // value would turn this text into "1,00".
  EXPECT_EQ(c->Text("lblFatorMed"), "0,00");
  EXPECT_EQ(ColunasGrade(*c, "dbgMed_Farma"), (Linhas{"Código=CADPRO", "Descrição=DISC1", "Valor=VAUNVEN",
                                                 "Cód. Arquivo="}));
  EXPECT_EQ(c->Text("lblValorMat"), "ÚNICO");
  EXPECT_EQ(c->Text("lblFatorMat"), "2,00");
  // The column for the multiplied price depends on the factor alone: with a factor of 2 it is
  // shown even though the empty kind leaves "Valor" without a field.
  EXPECT_EQ(ColunasGrade(*c, "dbgMat_Farma"), (Linhas{"Código=CADPRO", "Descrição=DISC1", "Valor=",
                                                 "Valor X Fator=VALOR_FATOR", "Cód. Arquivo="}));
  EXPECT_EQ(Lista(*c, &TfrmMedMat_Convenio::cdsMatFarma, "CADPRO|VALOR_FATOR"), (Linhas{"00010|", "00011|"}));
}

// Covers both kinds of page: a pharmacy row leads to the product register and a procedure row to
// the procedure register. In both cases the edited description must appear without the insurer
// being entered again.
TEST_F(PrecosConvenio, ADoubleClickOpensTheProductAndReloadsAfterwards) {
  auto c = Abre();
  Convenio(*c, "2");
  ASSERT_FALSE(Oculto(*c, "pnConvenio"));
  // The double-click event carries no row, so the cursor has to be placed on the wanted record
  // first.
  c->Run([] { frmMedMat_Convenio().cdsMedFarma.Locate("CADPRO", data::Variant("00001")); });
  c->Send(c->Id("dbgMed_Farma"), "dblclick");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeDISC1"); }));
  EXPECT_EQ(c->Text("dbeCADPRO"), "00001");
  // The new description travels with the click on "Salvar", so the form has it before the save
  // runs.
  Clica(*c, "btnSalvar", {{"dbeDISC1", "BUSCOPAN COMPOSTO"}});
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("dbeDISC1"); }));
  // The new text in the still open list shows that it was read again after the dialog closed.
  EXPECT_EQ(Lista(*c, &TfrmMedMat_Convenio::cdsMedFarma, "DISC1"), (Linhas{"AMOXICILINA", "BUSCOPAN COMPOSTO"}));

  Clica(*c, "btnOutro");
  Convenio(*c, "1");
  c->Run([] { frmMedMat_Convenio().cdsMedProced.Locate("ID_PROCED", data::Variant(int64_t{11})); });
  c->Send(c->Id("dbgMed_Proced"), "dblclick");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("dbeDE_PROCED"); }));
  EXPECT_EQ(c->Text("dbeCD_PROCED"), "90000011");
  Clica(*c, "btnSalvar", {{"dbeDE_PROCED", "SORO GLICOSADO"}});
  ASSERT_TRUE(c->WaitFor([&] { return !c->Has("dbeDE_PROCED"); }));
  EXPECT_EQ(Lista(*c, &TfrmMedMat_Convenio::cdsMedProced, "DE_PROCED|VALOR"),
            (Linhas{"ALGODAO|1,1", "SORO GLICOSADO|3,2"}));
}

TEST_F(PrecosConvenio, OpenedFromTheInsurerRegisterItStartsOnThatInsurer) {
  auto c = Abre("btnAbreConv", "dbeCD_CONVENIO");
  // Clicked before any search, when the register has no row to hand over; the form must answer
  // with a message.
  Clica(*c, "btnMedMat");
  EXPECT_EQ(UltimaMensagemDaSessao(*c), "Nenhum registro foi selecionado!");
  Clica(*c, "btnPesquisa");
  c->Run([] { frmConvenios().cdsLista.Locate("CD_CONVENIO", data::Variant(int64_t{2})); });
  Clica(*c, "btnMedMat");
  ASSERT_TRUE(c->WaitFor([&] { return c->Has("lblNome"); }));
  EXPECT_EQ(c->Text("lblNome"), "FARMACIA MEDIO");
  EXPECT_EQ(c->Text("edConvenio"), "2");
  // With these two buttons hidden the form stays tied to the insurer it was opened for.
  EXPECT_TRUE(Oculto(*c, "btnEditar"));
  EXPECT_TRUE(Oculto(*c, "btnOutro"));
  // An instance of its own, not the menu's one.
  EXPECT_EQ(Coluna(
                *c, []() -> data::TClientDataSet& { return Modal<TfrmMedMat_Convenio>()->cdsMedFarma; }, "CADPRO"),
            (Linhas{"00002", "00001"}));
  bool propria = false;
  c->Run([&] { propria = Modal<TfrmMedMat_Convenio>() != &frmMedMat_Convenio(); });
  EXPECT_TRUE(propria);
  Clica(*c, "btnSair");
  EXPECT_TRUE(c->WaitFor([&] { return !c->Has("lblNome"); }));
}

// Two windows of the same register exist at once here, so component names are ambiguous. The test
// works with control ids taken from one particular instance.
TEST_F(PrecosConvenio, AProcedureOpenedFromThePricesIsAnInstanceOfItsOwn) {
  auto c = Abre();
  // The procedure register's own window open beside the prices, idle.
  c->Click("btnAbreProced");
  // Waits on the form's own state, as its field names would not tell this window from the dialog
  // opened later.
  ASSERT_TRUE(c->WaitFor([&] {
    bool mostrado = false;
    c->Run([&] { mostrado = frmProcedimentos().Showing(); });
    return mostrado;
  }));
  Convenio(*c, "1");
  c->Run([] { frmMedMat_Convenio().cdsMedProced.Locate("ID_PROCED", data::Variant(int64_t{11})); });
  c->Send(c->Id("dbgMed_Proced"), "dblclick");
  std::string salvar, descricao;
  ASSERT_TRUE(c->WaitFor([&] {
    c->Run([&] {
      // Accepts only a dialog that is not the register's own window. The ids are kept for the
      // click below, which must reach this instance and not the window with the same names.
      if (auto* f = Modal<TfrmProcedimentos>(); f && f != &frmProcedimentos()) {
        if (web::Control* b = f->FindComponent("btnSalvar")) salvar = b->Id();
        if (web::Control* d = f->FindComponent("dbeDE_PROCED")) descricao = d->Id();
      }
    });
    return !salvar.empty() && !descricao.empty();
  }));
  c->Send(salvar, "click", "", {{descricao, "SORO GLICOSADO"}});
  // An empty modal list means the dialog is gone; the register's window was opened with `Show` and
  // does not count.
  ASSERT_TRUE(c->WaitFor([&] {
    bool fechado = false;
    c->Run([&] { fechado = web::Session::Current().ModalForms().empty(); });
    return fechado;
  }));
  bool aberto = false;
  c->Run([&] { aberto = frmProcedimentos().Showing(); });
  EXPECT_TRUE(aberto) << "Salvar closed only the dialog";
  EXPECT_EQ(Lista(*c, &TfrmMedMat_Convenio::cdsMedProced, "DE_PROCED|VALOR"),
            (Linhas{"ALGODAO|1,1", "SORO GLICOSADO|3,2"}));

  // While the register's window edits its record, the prices open nothing and say so.
  std::string inserir;
  // Takes the id from the shared instance, so the insert starts in the register's window.
  c->Run([&] { inserir = frmProcedimentos().btnIncluir->Id(); });
  c->Send(inserir, "click");
  // Waits until the data module's dataset is really inserting, since the refusal checked next
  // depends on that edit being in progress when the double-click arrives.
  ASSERT_TRUE(c->WaitFor([&] {
    bool inserindo = false;
    c->Run([&] { inserindo = dmOvlu().cdsProc.State() == data::TDataSetState::dsInsert; });
    return inserindo;
  }));
  c->Send(c->Id("dbgMed_Proced"), "dblclick");
  EXPECT_TRUE(c->WaitFor([&] {
    return UltimaMensagemDaSessao(*c) == "Este cadastro já está aberto. Feche-o e tente novamente!";
  })) << UltimaMensagemDaSessao(*c);
  bool nenhum = false;
  // The message alone is not enough: a dialog opened in spite of it would still be in this list.
  c->Run([&] { nenhum = web::Session::Current().ModalForms().empty(); });
  EXPECT_TRUE(nenhum);
}

}  // namespace
}  // namespace orv
