// The billing data module's saves: where new keys come from, how a parent's new key reaches its
// children within one save and never a later save's, which tables are logged, and the copies of
// launches that are never saved. On embedded databases and, when the run provides one, on the server.
#include <gtest/gtest.h>

#include <utility>

#include "model/u_classe_Contas.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Inter_proced_autorizado.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_Planos.h"
#include "model/u_classe_contas_lanctos.h"
#include "model/u_classe_pc.h"
#include "model/u_classe_procedsadt.h"
#include "model/u_classe_producao.h"
#include "model/u_classe_sadt.h"
#include "model/u_classe_tu_grupo_proced.h"
#include "tests/billing/ovlu_teste.h"

namespace orv::test {
namespace {

using data::TClientDataSet;
using data::Variant;
using Lista = std::vector<std::string>;

const char* const kSemChave = "Não foi possível gravar PLANOS: o registro principal não foi gravado junto!";
const char* const kDoisPais = "Não foi possível gravar PLANOS: há mais de um registro principal novo nesta gravação!";

// One message was shown, with `texto` in it (the save's translator puts a heading before it).
void Mostrou(const OvluTeste& t, const std::string& texto) {
  // The assertion guards the access to mensagens[0] below. It leaves only this helper, so the
  // calling test carries on after a failure.
  ASSERT_EQ(t.mensagens.size(), 1u) << ::testing::PrintToString(t.mensagens);
  EXPECT_NE(t.mensagens[0].find(texto), std::string::npos) << t.mensagens[0];
}

// The module's insurer dataset and a form's own plan dataset over the module's plan provider.
struct Convenios {
  // The order of these members matters: conv is initialised from t, so t has to be declared first.
  // conv is the module's own dataset, shared by all Convenios objects over the same t, while each
  // object has its own plan.
  OvluTeste& t;
  TClientDataSet& conv = t.ovlu().cdsConv;
  TClientDataSet plan{"cdsPlan"};

  explicit Convenios(OvluTeste& teste) : t(teste) {
    t.Abre(conv, TConvenios::Classe(), 1);
    t.Abre(plan, TPlanos::Classe(), 1);
    // The plan dataset belongs to the form, so it names its provider with the module in front; the
    // module's own datasets use the bare provider name.
    plan.ProviderName = "dmOvlu.dspPlan";
  }
  // A code of 0 asks the save for a new key; any other code is stored as given.
  void Convenio(int codigo, const std::string& nome) {
    conv.Append();
    conv.FieldByName("CD_CONVENIO").SetAsInteger(codigo);
    conv.FieldByName("NOME").SetAsString(nome);
    conv.Post();
  }
  // An insurer of 0 stands for the new insurer in the same save; with another code the plan
  // belongs to that insurer and is left as it is.
  void Plano(int convenio, const std::string& codigo) {
    plan.Append();
    plan.FieldByName("CD_CONVENIO").SetAsInteger(convenio);
    plan.FieldByName("CD_PLANO").SetAsString(codigo);
    plan.Post();
  }
  // Passes on the result of GravaDados: 0 when everything was stored, 1 in each of the refused
  // saves below.
  int Grava() { return t.dm().GravaDados({&conv, &plan}); }
};

// The blocks run on one database and build on each other: a later one edits insurer 41 and deletes
// the account created before it, and the last compares the log of the whole run. Moving or adding
// a block changes those expectations.
void NovasChaves(OvluTeste& t) {
  t.Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (40, 'ANTIGO')");
  {
    SCOPED_TRACE("a new insurer and two plans in one save");
    Convenios c(t);
    c.Convenio(0, "NOVO");
    c.Plano(0, "A");
    c.Plano(0, "B");
    ASSERT_EQ(c.Grava(), 0) << ::testing::PrintToString(t.mensagens);
    // With 40 as the code already stored, the new insurer gets 41, and both plans posted with 0
    // follow it.
    EXPECT_EQ(t.Linhas("SELECT CD_CONVENIO, NOME FROM CONVENIOS WHERE NOME = 'NOVO'"), Lista{"41|NOVO"});
    EXPECT_EQ(t.Linhas("SELECT CD_CONVENIO, CD_PLANO FROM PLANOS ORDER BY CD_PLANO"), (Lista{"41|A", "41|B"}));
    c.conv.Locate("NOME", Variant("NOVO"));
    EXPECT_EQ(c.conv.FieldByName("CD_CONVENIO").AsInteger(), 41) << "the generated key goes back to the screen";
  }
  {
    SCOPED_TRACE("a typed insurer code reaches its plans; a plan of an existing insurer keeps its code");
    Convenios c(t);
    c.Convenio(77, "DIGITADO");
    c.Plano(0, "C");
    c.Plano(40, "D");
    ASSERT_EQ(c.Grava(), 0) << ::testing::PrintToString(t.mensagens);
    // Plan C was posted with 0 and takes the typed 77; plan D names insurer 40 and keeps it,
    // though a new insurer is in the same save.
    EXPECT_EQ(t.Linhas("SELECT CD_CONVENIO, CD_PLANO FROM PLANOS WHERE CD_PLANO IN ('C', 'D') ORDER BY CD_PLANO"),
              (Lista{"77|C", "40|D"}));
  }
  {
    SCOPED_TRACE("an admission with its realised and authorised procedures");
    TClientDataSet& interna = t.ovlu().cdsInterna;
    TClientDataSet& realizados = t.ovlu().cdsIntPRea;
    TClientDataSet autorizados("cdsIntPAut");
    t.Abre(interna, TInternacao::Classe(), 1);
    t.Abre(realizados, TInter_proced_realizado::Classe(), 1);
    t.Abre(autorizados, TInter_proced_autorizado::Classe(), 1);
    autorizados.ProviderName = "dmOvlu.dspIntPAut";
    // PK holds the last number used per table, so 500 here makes the new admission 501.
    t.Executa("INSERT INTO PK (TABELA, ID) VALUES ('INTERNACAO', 500)");
    interna.Append();
    interna.FieldByName("ID_INTERNACAO").SetAsInteger(0);
    interna.FieldByName("CD_UNIDADE").SetAsInteger(1);
    interna.FieldByName("CD_INTERNACAO").SetAsInteger(9);
    interna.Post();
    // The realised and the authorised procedures are separate child datasets, and the one new key
    // has to reach both: all four rows are posted with 0 and must end with 501.
    for (TClientDataSet* filhos : {&realizados, &autorizados}) {
      for (int item : {1, 2}) {
        filhos->Append();
        filhos->FieldByName("ID_INTERNACAO").SetAsInteger(0);
        filhos->FieldByName("ID_ITEM").SetAsInteger(item);
        filhos->Post();
      }
    }
    ASSERT_EQ(t.dm().GravaDados({&interna, &realizados, &autorizados}), 0) << ::testing::PrintToString(t.mensagens);
    EXPECT_EQ(t.Linhas("SELECT ID_INTERNACAO FROM INTERNACAO"), Lista{"501"});
    // UNION ALL is needed because both tables hold the same pairs; a plain UNION would merge the
    // four rows into two.
    EXPECT_EQ(t.Linhas("SELECT ID_INTERNACAO || '/' || ID_ITEM FROM INTER_PROCED_REALIZADO UNION ALL "
                       "SELECT ID_INTERNACAO || '/' || ID_ITEM FROM INTER_PROCED_AUTORIZADO"),
              (Lista{"501/1", "501/2", "501/1", "501/2"}));
  }
  {
    SCOPED_TRACE("an account with both kinds of launches");
    TClientDataSet& conta = t.ovlu().cdsConta;
    TClientDataSet lancamentos("cdsContaLan"), outros("cdsContaOut");
    t.Abre(conta, TContas::Classe(), 1);
    t.Abre(lancamentos, TContas_lanctos::Classe(), 1);
    t.Abre(outros, TContas_lanctos::Classe(), 1);
    lancamentos.ProviderName = "dmOvlu.dspContaLan";
    outros.ProviderName = "dmOvlu.dspContaOut";
    conta.Append();
    conta.FieldByName("CD_CONTA").SetAsInteger(0);
    conta.Post();
    int item = 0;
    // Both datasets write to CONTAS_LANCTOS under the same account, so the item number runs on
    // across them, 1 and 2, instead of starting again.
    for (TClientDataSet* l : {&lancamentos, &outros}) {
      l->Append();
      l->FieldByName("CD_CONTA").SetAsInteger(0);
      l->FieldByName("CD_ITEM").SetAsInteger(++item);
      l->Post();
    }
    ASSERT_EQ(t.dm().GravaDados({&conta, &lancamentos, &outros}), 0) << ::testing::PrintToString(t.mensagens);
    EXPECT_EQ(t.Linhas("SELECT CD_CONTA FROM CONTAS"), Lista{"1"});
    EXPECT_EQ(t.Linhas("SELECT CD_CONTA || '/' || CD_ITEM FROM CONTAS_LANCTOS ORDER BY CD_ITEM"),
              (Lista{"1/1", "1/2"}));
  }
  {
    SCOPED_TRACE("an SADT order with its procedures");
    TClientDataSet& sadt = t.ovlu().cdsSADT;
    TClientDataSet procedimentos("cdsProSADT");
    t.Abre(sadt, TSadt::Classe(), 14, {{"CD_UNIDADE", Variant(-1)}, {"NFICHA", Variant(-1)}});
    t.Abre(procedimentos, TProcedsadt::Classe(), 1);
    procedimentos.ProviderName = "dmOvlu.dspProSADT";
    // Orders are numbered per unit, and the counter's name carries the unit padded to seven
    // digits: unit 12 reads SADT-0000012, and 70 there makes the next order 71.
    t.Executa("INSERT INTO PK (TABELA, ID) VALUES ('SADT-0000012', 70)");
    sadt.Append();
    sadt.FieldByName("CD_UNIDADE").SetAsInteger(12);
    sadt.FieldByName("NFICHA").SetAsInteger(0);
    sadt.Post();
    for (const char* proc : {"0202010015", "0202010023"}) {
      procedimentos.Append();
      procedimentos.FieldByName("CD_UNIDADE").SetAsInteger(12);
      procedimentos.FieldByName("NFICHA").SetAsInteger(0);
      // Two keys are filled in for each procedure: NFICHA takes the order's 71, and CODIGO, also
      // 0, is numbered within the order as 1 and 2.
      procedimentos.FieldByName("CODIGO").SetAsInteger(0);
      procedimentos.FieldByName("CD_PROCED").SetAsString(proc);
      procedimentos.Post();
    }
    ASSERT_EQ(t.dm().GravaDados({&sadt, &procedimentos}), 0) << ::testing::PrintToString(t.mensagens);
    EXPECT_EQ(t.Linhas("SELECT CD_UNIDADE, NFICHA FROM SADT"), Lista{"12|71"});
    EXPECT_EQ(t.Linhas("SELECT NFICHA, CODIGO, CD_PROCED FROM PROCEDSADT ORDER BY CODIGO"),
              (Lista{"71|1|0202010015", "71|2|0202010023"}));
  }
  {
    SCOPED_TRACE("production numbers per unit");
    TClientDataSet& prod = t.ovlu().cdsProd;
    // Lines that carry only their keys: the posting rules (procedure, patient) are tested on their own.
    const TClientDataSet::Event regras = std::exchange(prod.BeforePost, nullptr);
    t.Abre(prod, TProducao::Classe(), 1);
    // Unit 12 comes twice with 13 between, to show that each unit counts for itself: 12 gets 1 and
    // 2, 13 gets 1.
    for (int unidade : {12, 13, 12, 12345678}) {
      prod.Append();
      prod.FieldByName("CD_UNIDADE").SetAsInteger(unidade);
      prod.FieldByName("NPRODUCAO").SetAsInteger(0);
      prod.Post();
    }
    ASSERT_EQ(t.dm().GravaDados({&prod}), 0) << ::testing::PrintToString(t.mensagens);
    EXPECT_EQ(t.Linhas("SELECT CD_UNIDADE, NPRODUCAO FROM PRODUCAO ORDER BY CD_UNIDADE, NPRODUCAO"),
              (Lista{"12|1", "12|2", "13|1", "12345678|1"}));
    // The save creates the missing counters itself. Padding goes up to seven digits and does not
    // cut: 12 becomes 0000012, while the eight digits of 12345678 stay whole.
    EXPECT_EQ(t.Linhas("SELECT TRIM(TABELA), ID FROM PK WHERE TABELA STARTING WITH 'PRODUCAO' ORDER BY TABELA"),
              (Lista{"PRODUCAO-0000012|2", "PRODUCAO-0000013|1", "PRODUCAO-12345678|1"}));
    // The dataset belongs to the module and outlives this block, so its own posting rule is put
    // back.
    prod.BeforePost = regras;
  }
  {
    SCOPED_TRACE("edits and deletions generate nothing");
    const Lista antes = t.Linhas("SELECT TABELA, ID FROM PK ORDER BY TABELA");
    TClientDataSet& conv = t.ovlu().cdsConv;
    TClientDataSet& conta = t.ovlu().cdsConta;
    t.Abre(conv, TConvenios::Classe(), 0);
    t.Abre(conta, TContas::Classe(), 0);
    ASSERT_TRUE(conv.Locate("CD_CONVENIO", Variant(41)));
    conv.Edit();
    // Zero asks for a key only on a new record. On this edit it is an ordinary value, stored as 0,
    // and PK stays as it was.
    conv.FieldByName("CD_CONVENIO").SetAsInteger(0);
    conv.FieldByName("NOME").SetAsString("ZERADO");
    conv.Post();
    conta.First();
    conta.Delete();
    ASSERT_EQ(t.dm().GravaDados({&conv, &conta}), 0) << ::testing::PrintToString(t.mensagens);
    EXPECT_EQ(t.Linhas("SELECT TABELA, ID FROM PK ORDER BY TABELA"), antes);
    EXPECT_EQ(t.Linhas("SELECT CD_CONVENIO FROM CONVENIOS WHERE NOME = 'ZERADO'"), Lista{"0"});
    EXPECT_TRUE(t.Linhas("SELECT CD_CONTA FROM CONTAS").empty());
  }
  {
    SCOPED_TRACE("the SIGTAP tables leave no LOG row, the others do");
    TClientDataSet& grupos = t.ovlu().cdsGru;
    TClientDataSet& pc = t.ovlu().cdsPC;
    t.Abre(grupos, TTu_grupo_proced::Classe(), 1);
    t.Abre(pc, TPc::Classe(), 1);
    grupos.Append();
    grupos.FieldByName("CD_GRUPO_PROCED").SetAsString("03");
    grupos.Post();
    pc.Append();
    pc.FieldByName("CD_PROCED").SetAsString("0301010072");
    pc.FieldByName("CD_CID").SetAsString("A00");
    pc.Post();
    ASSERT_EQ(t.dm().GravaDados({&grupos, &pc}), 0) << ::testing::PrintToString(t.mensagens);
    EXPECT_EQ(t.Linhas("SELECT CD_GRUPO_PROCED FROM TU_GRUPO_PROCED"), Lista{"03"});
    // The entries follow the order of the saves: one insurer and two plans, twice; the admission
    // with four procedures; the account with two launches; the order with two procedures; four
    // production lines; then the edited insurer and the deleted account. The group and the PC row
    // just saved add nothing, nor do rows inserted directly with Executa.
    EXPECT_EQ(t.TabelasDoLog(),
              (Lista{"CONVENIOS", "PLANOS", "PLANOS", "CONVENIOS", "PLANOS", "PLANOS", "INTERNACAO",
                     "INTER_PROCED_REALIZADO", "INTER_PROCED_REALIZADO", "INTER_PROCED_AUTORIZADO",
                     "INTER_PROCED_AUTORIZADO", "CONTAS", "CONTAS_LANCTOS", "CONTAS_LANCTOS", "SADT", "PROCEDSADT",
                     "PROCEDSADT", "PRODUCAO", "PRODUCAO", "PRODUCAO", "PRODUCAO", "CONVENIOS", "CONTAS"}));
  }
}

// Saves that would attach a child to a parent it does not belong to, and copies of launches, are
// refused whole.
void Recusas(OvluTeste& t) {
  t.Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (5, 'EXISTENTE')");
  {
    SCOPED_TRACE("a plan with key 0 saved alone after an insurer's save");
    Convenios c(t);
    c.Convenio(0, "PRIMEIRO");
    ASSERT_EQ(c.Grava(), 0);
    const Lista antes = t.Linhas("SELECT CD_CONVENIO, CD_PLANO FROM PLANOS");
    // A second Convenios opens the shared insurer dataset again and has a plan dataset of its own,
    // so nothing of the first save is pending when the plan goes out alone.
    Convenios sozinho(t);
    sozinho.Plano(0, "X");
    // Emptied before the save because Mostrou demands exactly one message; what earlier steps
    // showed must not count.
    t.mensagens.clear();
    EXPECT_EQ(sozinho.Grava(), 1);
    Mostrou(t, kSemChave);
    EXPECT_EQ(t.Linhas("SELECT CD_CONVENIO, CD_PLANO FROM PLANOS"), antes);
    EXPECT_EQ(sozinho.plan.ChangeCount(), 1) << "the screen keeps its change";
  }
  {
    SCOPED_TRACE("a child saved alone after a rolled-back save does not take its key");
    Convenios c(t);
    c.Convenio(0, "DESFEITO");
    c.Plano(0, "P");
    c.Plano(0, "P");  // the same plan twice: the save fails and rolls back
    EXPECT_EQ(c.Grava(), 1);
    // The insurer itself was acceptable, but it shares a transaction with the repeated plan and
    // must vanish with it.
    EXPECT_TRUE(t.Linhas("SELECT * FROM CONVENIOS WHERE NOME = 'DESFEITO'").empty());
    Convenios depois(t);
    // The key generated for the undone insurer must be forgotten along with the rollback;
    // otherwise plan Q would be stored under an insurer that does not exist.
    depois.Plano(0, "Q");
    t.mensagens.clear();
    EXPECT_EQ(depois.Grava(), 1);
    Mostrou(t, kSemChave);
    EXPECT_TRUE(t.Linhas("SELECT * FROM PLANOS WHERE CD_PLANO IN ('P', 'Q')").empty());
  }
  {
    SCOPED_TRACE("two new insurers and one plan with key 0");
    const Lista antes = t.Linhas("SELECT CD_CONVENIO FROM CONVENIOS ORDER BY 1");
    Convenios c(t);
    // With two new insurers, a plan holding 0 could belong to either one. The save does not
    // choose: it refuses everything, so neither insurer is stored.
    c.Convenio(0, "UM");
    c.Convenio(0, "DOIS");
    c.Plano(0, "Z");
    t.mensagens.clear();
    int falhas = 0;
    // This variant reports the number of failures through its last argument instead of its return
    // value, and must refuse in the same way.
    t.dm().GravaDadosRetorno({&c.conv, &c.plan}, false, falhas);
    EXPECT_EQ(falhas, 1);
    Mostrou(t, kDoisPais);
    EXPECT_EQ(t.Linhas("SELECT CD_CONVENIO FROM CONVENIOS ORDER BY 1"), antes);
    EXPECT_TRUE(t.Linhas("SELECT * FROM PLANOS WHERE CD_PLANO = 'Z'").empty());
  }
  {
    SCOPED_TRACE("copies of launches are never saved");
    TClientDataSet& aux = t.ovlu().cdsContaAux;
    t.Abre(aux, TContas_lanctos::Classe(), 1);
    aux.Append();
    aux.FieldByName("CD_CONTA").SetAsInteger(0);
    aux.FieldByName("CD_ITEM").SetAsInteger(1);
    aux.Post();
    // PK is compared as well as the accounts: the refusal must not use up a key number.
    const Lista contas = t.Linhas("SELECT CD_CONTA FROM CONTAS"), pk = t.Linhas("SELECT TABELA, ID FROM PK");
    t.mensagens.clear();
    EXPECT_EQ(t.dm().GravaDados({&aux}), 1);
    Mostrou(t, "Não foi possível gravar cdsContaAux");
    EXPECT_EQ(t.Linhas("SELECT CD_CONTA FROM CONTAS"), contas);
    EXPECT_EQ(t.Linhas("SELECT TABELA, ID FROM PK"), pk);
  }
}

TEST(DmOvluChaves, NewKeysOnEmbeddedDatabases) {
  auto t = OvluTeste::Cria(false);
  NovasChaves(*t);
}

TEST(DmOvluChaves, NewKeysOnTheServer) {
  auto t = OvluTeste::Cria(true);
  // Cria gives a null pointer when no server is configured, so the test has to leave before t is
  // dereferenced.
  if (!t) GTEST_SKIP() << "no Firebird server configured (ORVALUNE_FB_SERVER)";
  NovasChaves(*t);
}

TEST(DmOvluChaves, SavesThatWouldJoinAStrangersRecordAreRefused) {
  auto t = OvluTeste::Cria(false);
  Recusas(*t);
}

TEST(DmOvluChaves, SavesThatWouldJoinAStrangersRecordAreRefusedOnTheServer) {
  auto t = OvluTeste::Cria(true);
  if (!t) GTEST_SKIP() << "no Firebird server configured (ORVALUNE_FB_SERVER)";
  Recusas(*t);
}

// The module's datasets as forms find them: bound to their providers, ordered by their keys, and
// the working sets without a provider.
TEST(DmOvluChaves, DatasetsOfTheModule) {
  // Only the module's structure is looked at, so the embedded database is enough.
  auto t = OvluTeste::Cria(false);
  TdmOvlu& o = t->ovlu();
  struct Caso {
    TClientDataSet* cds;
    const char* provider;
    const char* indice;
  };
  const Caso casos[] = {{&o.cdsConv, "dspConv", ""},
                        {&o.cdsCbo, "dspCbo", "CD_CBO"},
                        {&o.cdsPSRV, "dspPSRV", "CD_PROCED;CD_SERVICO;CD_CLASS"},
                        {&o.cdsProcHor, "dspProchor", ""},
                        {&o.cdsProd, "dspProd", ""}};
  for (const Caso& c : casos) {
    EXPECT_EQ(c.cds->ProviderName, c.provider) << c.cds->Name;
    EXPECT_EQ(c.cds->IndexFieldNames(), c.indice) << c.cds->Name;
    EXPECT_EQ(o.FindDataSet(c.cds->Name), c.cds);
  }
  // These sets are members of the module, yet FindDataSet does not know them: they have no
  // provider and cannot be saved through it, as the refused save of cdsContaAux shows.
  for (TClientDataSet* sem : {&o.cdsAux, &o.cdsContaAux, &o.cdsCadUniServ, &o.cdsBPA_Salvar}) {
    EXPECT_TRUE(sem->ProviderName.empty()) << sem->Name;
    EXPECT_EQ(o.FindDataSet(sem->Name), nullptr) << sem->Name << " gets no hooks";
  }
  EXPECT_EQ(o.FindProvider("dspContaAux"), nullptr);
  // These providers serve datasets that the forms own, such as the plan dataset above, so each
  // must be found by name without a module dataset to lead to it.
  for (const char* dsp : {"dspPlan", "dspIntPAut", "dspContaLan", "dspContaOut", "dspProFic", "dspEnf", "dspProSADT"})
    EXPECT_NE(o.FindProvider(dsp), nullptr) << dsp;

  struct Campo {
    TClientDataSet* cds;
    const char* nome;
    data::FieldType tipo;
  };
  const Campo campos[] = {{&o.cdsBPA_Salvar, "CD_UNIDADE", data::FieldType::Integer},
                          {&o.cdsBPA_Salvar, "DTNASCTO", data::FieldType::Date},
                          {&o.cdsBPA_Salvar, "CPF_PACIENTE", data::FieldType::String},
                          {&o.cdsRAAS_Salvar, "ID_FATURA_RAAS", data::FieldType::Largeint},
                          {&o.cdsRAAS_Salvar, "NMATRICULA", data::FieldType::Integer},
                          {&o.cdsRAAS_Salvar, "FLG_DROGA", data::FieldType::String}};
  for (const Campo& c : campos) EXPECT_EQ(c.cds->FieldByName(c.nome).DataType, c.tipo) << c.nome;
  // Building the dataset from its field definitions alone must work without a query, since it has
  // no provider to bring its columns.
  o.cdsBPA_Salvar.CreateDataSet();
  o.cdsBPA_Salvar.Close();

  // The closing run orders its work set; closing it forgets the order.
  o.cdsBPA_TU.LoadFromColumns({{"CD_PROCED", data::FieldType::String, 10}}, {{Variant("B")}, {Variant("A")}});
  o.cdsBPA_TU.SetIndexFieldNames("CD_PROCED");
  o.cdsBPA_TU.Close();
  EXPECT_EQ(o.cdsBPA_TU.IndexFieldNames(), "");
}

}  // namespace
}  // namespace orv::test
