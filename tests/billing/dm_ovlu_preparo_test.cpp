// The billing datasets as they open: fields and rules attached once however often they open, the
// calculated days and sums, the item counter and its delete question, the defaults of new records.
#include <gtest/gtest.h>

#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_Pcbo.h"
#include "tests/billing/ovlu_teste.h"

namespace orv::test {
namespace {

using data::TClientDataSet;
using data::Variant;

// Gives each test its own OvluTeste, since gtest builds a new fixture object per test. Rows go in
// with Executa, Abre opens a dataset on them, and the checks read the fields afterwards, so rows
// must be stored before the open that should see them.
class OvluPreparo : public ::testing::Test {
 protected:
  void SetUp() override { t = OvluTeste::Cria(false); }
  std::unique_ptr<OvluTeste> t;
};

TEST_F(OvluPreparo, OpeningAgainAddsNoFieldAndKeepsTheRules) {
  TClientDataSet& interna = t->ovlu().cdsInterna;
  t->Abre(interna, TInternacao::Classe(), 1);
  const size_t campos = interna.FieldCount();
  // target() yields null when the handler is empty or holds another callable type, so the
  // assertion below also requires a plain function pointer, which can be compared with the one
  // found after the second open.
  auto* antes = interna.FieldByName("CD_CID_PRINC").OnChange.target<void (*)(data::TField&)>();
  ASSERT_NE(antes, nullptr);
  ASSERT_TRUE(interna.FieldByName("CD_CID_PRINC").OnSetText);
  EXPECT_TRUE(interna.FieldByName("UTI_TOTAL").IsCalculated());
  t->Abre(interna, TInternacao::Classe(), 1);
  EXPECT_EQ(interna.FieldCount(), campos);
  auto* depois = interna.FieldByName("CD_CID_PRINC").OnChange.target<void (*)(data::TField&)>();
  ASSERT_NE(depois, nullptr);
  EXPECT_EQ(*depois, *antes);
  int calculados = 0;
  // Adds true as 1, so a calculated field attached a second time would raise the sum above 2.
  for (size_t i = 0; i < interna.FieldCount(); ++i) calculados += interna.Fields(i).IsCalculated();
  EXPECT_EQ(calculados, 2) << "UTI_TOTAL and DIAS_INTERNADO, once each";
}

TEST_F(OvluPreparo, DaysOfStayAndIntensiveCareMonths) {
  // Entry and discharge fall on the same day. The intensive care months are 2, NULL and 3, and the
  // expected total of 5 means NULL counts as 0.
  t->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, DT_INTERNA, DT_SAIDA, MES_INI_UTI, "
             "MES_ANT_UTI, MES_ALTA_UTI) VALUES (1, 1, 1, '2026-03-10', '2026-03-10', 2, NULL, 3)");
  t->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, DT_INTERNA, DT_SAIDA) "
             "VALUES (2, 1, 2, '2026-03-10', '2026-03-14')");
  t->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, DT_INTERNA) "
             "VALUES (3, 1, 3, '2026-03-10')");
  struct Caso {
    int id;
    // The two datasets count a same-day stay differently: 1 in cdsInterna, 0 in cdsCIHInt. From 10
    // to 14 March both give 4, and without a discharge date both give 0.
    int dias_sus, dias_cih;
  };
  const Caso casos[] = {{1, 1, 0}, {2, 4, 4}, {3, 0, 0}};
  for (const Caso& c : casos) {
    const std::vector<data::TParam> p = {{"ID_INTERNACAO", Variant(int64_t{c.id})}};
    t->Abre(t->ovlu().cdsInterna, TInternacao::Classe(), 2, p);
    t->Abre(t->ovlu().cdsCIHInt, TInternacao::Classe(), 2, p);
    EXPECT_EQ(t->ovlu().cdsInterna.FieldByName("DIAS_INTERNADO").AsInteger(), c.dias_sus) << c.id;
    EXPECT_EQ(t->ovlu().cdsCIHInt.FieldByName("DIAS_INTERNADO").AsInteger(), c.dias_cih) << c.id;
    if (c.id == 1) { EXPECT_EQ(t->ovlu().cdsInterna.FieldByName("UTI_TOTAL").AsInteger(), 5); }
  }
}

TEST_F(OvluPreparo, ItemCounterQuestionAndExactSums) {
  TClientDataSet& interna = t->ovlu().cdsInterna;
  TClientDataSet& itens = t->ovlu().cdsIntPRea;
  t->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO) VALUES (7, 1, 7)");
  t->Abre(interna, TInternacao::Classe(), 2, {{"ID_INTERNACAO", Variant(int64_t{7})}});
  struct Caso {
    const char* nome;
    std::vector<int> itens;  // stored ID_ITEM values
    int indice;              // 2 orders by item, 6 by procedure
    int proximo;
  };
  const Caso casos[] = {
      {"last item 7", {1, 7}, 2, 8},
      {"no items", {}, 2, 1},
      {"rows out of item order", {3, 9}, 6, 10},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    t->Executa("DELETE FROM INTER_PROCED_REALIZADO");
    // Procedures count down while items go up: item 3 gets procedure 19 and item 9 gets 18.
    // Ordered by procedure, item 3 is then the last row, so a counter reading that row would
    // propose 4 instead of 10.
    int proced = 20;
    for (int item : c.itens)
      t->Executa("INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED) VALUES (7, " +
                 std::to_string(item) + ", " + std::to_string(--proced) + ")");
    t->Abre(itens, TInter_proced_realizado::Classe(), c.indice, {{"ID_INTERNACAO", Variant(int64_t{7})}});
    itens.Append();
    EXPECT_EQ(itens.FieldByName("ID_ITEM").AsInteger(), c.proximo);
    EXPECT_EQ(itens.FieldByName("ID_INTERNACAO").AsInteger(), 7);
    EXPECT_EQ(itens.FieldByName("QTD_ATO").AsInteger(), 1);
    // Drops the proposed row. After the last case items 3 and 9 are still open, and the sums and
    // deletes below work on them.
    itens.Cancel();
  }

  // The calculated sums are exact decimals.
  itens.First();
  itens.Edit();
  // 0.1 + 0.2 in binary floating point is not exactly 0.3, so the equality below would fail if the
  // sum passed through a double.
  itens.FieldByName("VAL_SH_DIRETO_PROPRIO").SetAsDecimal(*Decimal::Parse("0.1"));
  itens.FieldByName("VAL_SH_DIRETO_TERCEIRO").SetAsDecimal(*Decimal::Parse("0.2"));
  itens.Post();
  const data::TField& total = itens.FieldByName("TOTAL_SH");
  EXPECT_EQ(total.DataType, data::FieldType::Decimal);
  EXPECT_EQ(total.AsDecimal(), *Decimal::Parse("0.3"));
  EXPECT_EQ(total.Size, 4);
  EXPECT_EQ(total.DisplayText(), "0,30");

  std::vector<std::string> perguntas;
  // 7 answers No and 6 answers Yes. The lambda captures by reference, so the later assignment
  // changes its reply without installing it again.
  int resposta = 7;
  t->ovlu().Perguntas = [&](const std::string& texto) {
    perguntas.push_back(texto);
    return resposta;
  };
  const int linhas = itens.RecordCount();
  EXPECT_THROW(itens.Delete(), data::EAbort);
  EXPECT_EQ(itens.RecordCount(), linhas) << "No keeps the row";
  EXPECT_EQ(perguntas, std::vector<std::string>{"Confirma exclusão do Lançamento?"});
  EXPECT_TRUE(t->mensagens.empty()) << "No cancels silently";
  // The tag skips the question, so this delete succeeds although the stored answer is still No. It
  // goes back to 0 below, which brings the question back for the last delete.
  itens.Tag = TdmOvlu::kExcluiSemPerguntar;
  itens.Delete();
  EXPECT_EQ(itens.RecordCount(), linhas - 1);
  EXPECT_EQ(perguntas.size(), 1u) << "the counter 99999 deletes without asking";
  itens.Tag = 0;
  resposta = 6;
  itens.Delete();
  EXPECT_EQ(itens.RecordCount(), linhas - 2);
}

TEST_F(OvluPreparo, DefaultsOfNewRecords) {
  TdmOvlu& o = t->ovlu();
  o.cdsPCBO.Close();
  // With this register closed a new row has no procedure to take, and CD_PROCED must stay null
  // instead of failing.
  o.cdsCadProced.Close();
  t->Abre(o.cdsPCBO, TPcbo::Classe(), 1);
  o.cdsPCBO.Append();
  EXPECT_TRUE(o.cdsPCBO.FieldByName("CD_PROCED").IsNull()) << "no procedure register open";
  o.cdsPCBO.Cancel();

  t->Abre(o.cdsInterna, TInternacao::Classe(), 1);
  o.cdsInterna.Append();
  // A new admission carries key 0 until it is saved, when the next number replaces it.
  EXPECT_EQ(o.cdsInterna.FieldByName("ID_INTERNACAO").AsInteger(), 0);
  EXPECT_EQ(o.cdsInterna.FieldByName("FLG_MUDANCA_PROC").AsString(), "N");
  o.cdsInterna.Cancel();
}

}  // namespace
}  // namespace orv::test
