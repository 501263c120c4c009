// The billing datasets' posting rules and the statements after their saves, through the real datasets
// and saves on a fresh embedded database: each rule set a table of cases, the messages word for word.
#include <gtest/gtest.h>

#include "model/u_classe_Contas.h"
#include "model/u_classe_Inter_proced_realizado.h"
#include "model/u_classe_Internacao.h"
#include "model/u_classe_cadest.h"
#include "model/u_classe_fichaatendimento.h"
#include "model/u_classe_procedficha.h"
#include "model/u_classe_producao.h"
#include "model/u_classe_sadt.h"
#include "model/u_classe_vs_producao.h"
#include "shell/u_funcoes.h"
#include "tests/billing/ovlu_teste.h"

namespace orv::test {
namespace {

using data::TClientDataSet;
using data::Variant;
using Lista = std::vector<std::string>;

Variant I(int64_t v) { return Variant(v); }

// Posts `cds`; false when a rule refused (the silent abort).
bool Posta(TClientDataSet& cds) {
  // Catches EAbort alone: another exception, such as a database error, leaves the helper and fails
  // the test instead of passing for a refusal.
  try {
    cds.Post();
    return true;
  } catch (const data::EAbort&) {
    return false;
  }
}

// Starts each test with a new OvluTeste and three patients that the rules read through NMATRICULA.
// The tests open a dataset with Abre, change it, post it through Posta, and compare the collected
// messages and their types. Where statements after a save matter, GravaDados follows and the
// tables are read back with Linhas, whose rows join the columns with '|' and show null as nothing.
class OvluRegras : public ::testing::Test {
 protected:
  void SetUp() override {
    t = OvluTeste::Cria(false);
    // Patient 100 is a woman born in 1990, 101 a boy born in 2020, and 102 has neither sex nor
    // birth date, for the rules that must cope without them.
    for (const char* sql : {
             "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO) VALUES (100, 'ANA', 'F', '1990-05-01')",
             "INSERT INTO CADSOCIAL (NMATRICULA, NOME, SEXO, DATANASCIMENTO) VALUES (101, 'JOAO', 'M', '2020-01-01')",
             "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (102, 'SEM NASCIMENTO')",
         })
      t->Executa(sql);
  }
  std::unique_ptr<OvluTeste> t;
};

TEST_F(OvluRegras, AdmissionsDeliveriesAndAihNumbers) {
  // Key 1 and admission number 5 differ on purpose: the refusal message must quote 5, the number
  // users know. The second admission holds its AIH with a null flag, which must not count as a
  // holder.
  t->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, FLG_REAPRESENTACAO) "
             "VALUES (1, 1, 5, 100, '3526100000001', 'N')");
  t->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, AIH, FLG_REAPRESENTACAO) "
             "VALUES (2, 1, 6, '3526100000002', NULL)");
  // Sets the key counter to 10, so the first admission saved with key 0 becomes 11, as the rows
  // read after the save expect.
  t->Executa("INSERT INTO PK (TABELA, ID) VALUES ('INTERNACAO', 10)");
  TdmOvlu& o = t->ovlu();

  struct Parto {
    TClientDataSet* cds;
    const char* proced;
    const char* altas;  // typed NRO_ALTAS, "" empty
    const char* vivos_depois;
    const char* altas_depois;
  };
  // A delivery procedure sets NRO_VIVOS to 1 and fills an empty NRO_ALTAS with 1, but a typed 2
  // stays 2. The last procedure is not a delivery and leaves both empty.
  const Parto partos[] = {
      {&o.cdsInterna, "0310010039", "2", "1", "2"},
      {&o.cdsInterna, "0411010034", "", "1", "1"},
      {&o.cdsCIHInt, "0310010039", "", "1", "1"},
      {&o.cdsInterna, "0301010072", "", "", ""},
  };
  for (const Parto& p : partos) {
    SCOPED_TRACE(p.cds->Name + " " + p.proced);
    // Opening again discards the row posted in the round before, which is not saved. That keeps
    // the cases apart and the key counter at 10.
    t->Abre(*p.cds, TInternacao::Classe(), 1);
    p.cds->Append();
    p.cds->FieldByName("ID_INTERNACAO").SetAsInteger(0);
    p.cds->FieldByName("CD_UNIDADE").SetAsInteger(1);
    p.cds->FieldByName("CD_INTERNACAO").SetAsInteger(8);
    p.cds->FieldByName("CD_PROCED_REA").SetAsString(p.proced);
    if (*p.altas) p.cds->FieldByName("NRO_ALTAS").SetAsString(p.altas);
    ASSERT_TRUE(Posta(*p.cds));
    EXPECT_EQ(p.cds->FieldByName("NRO_VIVOS").AsString(), p.vivos_depois);
    EXPECT_EQ(p.cds->FieldByName("NRO_ALTAS").AsString(), p.altas_depois);
  }

  const std::string kEmUso = "Este número de AIH já está lançado para outra internação!\r\rInternação nº  5";
  struct Aih {
    const char* nome;
    const char* aih;
    const char* reapresentacao;  // "" null
    const char* mensagem;        // "" accepted
  };
  // The null-flag case expects the same refusal as 'N', so an absent flag on the new admission
  // does not skip the search. Only 'S' does, although the number is held in that case too.
  const Aih casos[] = {
      {"held by a saved 'N' admission", "3526100000001", "N", kEmUso.c_str()},
      {"a new admission without the flag is searched too", "3526100000001", "", kEmUso.c_str()},
      {"a holder without the flag holds nothing", "3526100000002", "N", ""},
      {"a re-presentation may reuse it", "3526100000001", "S", ""},
  };
  for (const Aih& c : casos) {
    SCOPED_TRACE(c.nome);
    t->mensagens.clear();
    t->tipos.clear();
    t->Abre(o.cdsInterna, TInternacao::Classe(), 1);
    o.cdsInterna.Append();
    o.cdsInterna.FieldByName("CD_UNIDADE").SetAsInteger(1);
    o.cdsInterna.FieldByName("CD_INTERNACAO").SetAsInteger(9);
    o.cdsInterna.FieldByName("AIH").SetAsString(c.aih);
    if (*c.reapresentacao) o.cdsInterna.FieldByName("FLG_REAPRESENTACAO").SetAsString(c.reapresentacao);
    const bool aceito = Posta(o.cdsInterna);
    // An empty expected message has '\0' as its first character, so !*c.mensagem reads as "should
    // be accepted".
    EXPECT_EQ(aceito, !*c.mensagem);
    EXPECT_EQ(t->mensagens, *c.mensagem ? Lista{c.mensagem} : Lista{});
    if (!aceito) {
      EXPECT_EQ(t->tipos, std::vector<TipoMensagem>{TipoMensagem::Alerta});
      // A refused post must leave the record being inserted, with what was typed, so the user can
      // correct the number. The test then cancels it itself before the next case.
      EXPECT_EQ(o.cdsInterna.State(), data::dsInsert);
      EXPECT_EQ(o.cdsInterna.FieldByName("AIH").AsString(), c.aih) << "the user's values stay";
      o.cdsInterna.Cancel();
    }
  }
  // The re-presentation is the last accepted row: saving it marks the older admission.
  ASSERT_EQ(t->dm().GravaDados({&o.cdsInterna}), 0) << ::testing::PrintToString(t->mensagens);
  // Admission 1 gets FLG_GLOSADA 'S', while the new admission 11 keeps null and prints as "11|".
  // Marking by AIH alone would have hit the new row too.
  EXPECT_EQ(t->Linhas("SELECT ID_INTERNACAO, FLG_GLOSADA FROM INTERNACAO WHERE AIH = '3526100000001' "
                      "ORDER BY ID_INTERNACAO"),
            (Lista{"1|S", "11|"}));

  // An admission edited with its own number; a death certificate reaches its patient.
  t->mensagens.clear();
  // Admission 1 holds its number with flag 'N', so a search that did not leave out the record
  // being edited would find it and refuse the post.
  t->Abre(o.cdsInterna, TInternacao::Classe(), 2, {{"ID_INTERNACAO", I(1)}});
  o.cdsInterna.Edit();
  // The apostrophe would end a quoted literal early if the number were pasted into the follow-up
  // statement unescaped. It must reach the patient unchanged.
  o.cdsInterna.FieldByName("NRO_DECL_OBITO").SetAsString("12'45");
  ASSERT_TRUE(Posta(o.cdsInterna)) << ::testing::PrintToString(t->mensagens);
  ASSERT_EQ(t->dm().GravaDados({&o.cdsInterna}), 0) << ::testing::PrintToString(t->mensagens);
  EXPECT_EQ(t->Linhas("SELECT OBITO, CERTOBITO FROM CADSOCIAL WHERE NMATRICULA = 100"), Lista{"T|12'45"});
  EXPECT_TRUE(t->mensagens.empty()) << ::testing::PrintToString(t->mensagens);
}

TEST_F(OvluRegras, RealisedProcedures) {
  for (const char* sql : {
           "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, ID_PROCED_REA, "
           "CD_CLINICA) VALUES (10, 1, 10, 100, '2026-03-10', 2, '03')",
           "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, ID_PROCED_REA, "
           "CD_CLINICA) VALUES (11, 1, 11, 101, '2026-03-10', 3, '03')",
           "INSERT INTO PROCED_TABUNIF (ID_PROCED, IDADE_MIN, IDADE_MAX) VALUES (6, 18, NULL)",
           "INSERT INTO PROCED_TABUNIF (ID_PROCED, SEXO) VALUES (7, 'M')",
           "INSERT INTO PROCED_TABUNIF (ID_PROCED, SEXO) VALUES (8, 'F')",
           "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0301010110', 10021)",
           "INSERT INTO PCBO (CD_PROCED, CD_CBO) VALUES ('0301010110', '225125')",
           "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0301010129', 10021)",
           "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0301010129', 10014)",
           "INSERT INTO POPM (CD_PROCED, CD_OPM) VALUES ('0301010072', '0702010028')",
           "INSERT INTO POPM (CD_PROCED, CD_OPM) VALUES ('0401010015', '0702010036')",
           "INSERT INTO PCL (CD_CLINICA, CD_PROCED) VALUES ('05', '0301010137')",
           "INSERT INTO PCL (CD_CLINICA, CD_PROCED) VALUES ('03', '0301010145')",
       })
    t->Executa(sql);
  // Realised items refer to a procedure by ID_PROCED, while TU_CHECK, PCBO, POPM and PCL use the
  // code. This table links the two. The age and sex limits in PROCED_TABUNIF go by the id.
  const std::pair<int, const char*> procedimentos[] = {
      {2, "0301010072"},  {3, "0415010012"},  {5, "0401010015"},  {6, "0301010081"},  {7, "0301010090"},
      {8, "0301010100"},  {9, "0301010110"},  {10, "0301010129"}, {11, "0702010010"}, {12, "0702010028"},
      {13, "0702010036"}, {14, "0301010137"}, {15, "0301010145"}};
  for (const auto& [id, codigo] : procedimentos)
    t->Executa("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (" + std::to_string(id) +
               ", 'UNIFICADA', '" + codigo + "')");

  // The patient is 35 on the admission date, as the birthday on 1 May has not come yet. The upper
  // limit is null and prints as nothing after "até". IdadeExtenso supplies the age wording, so the
  // test fixes the rest of the text.
  const std::string idade = "Idade do Paciente inválida para o Procedimento!\r\rIdade do Paciente: " +
                            IdadeExtenso("10/03/2026", "01/05/1990") +
                            "\r\rIdade Permitida: De 18 até \r\rExigirá liberação de crítica!";
  struct Caso {
    int internacao;
    int proced;
    const char* cbo;
    const char* equipe;
    std::string mensagem;  // "" none; an information when posted, else an alert
    bool posta;
  };
  // Order matters, because the items stay stored between cases. Material 13 is listed for
  // 0401010015, which admission 11 lacks at first, so it is refused; after procedure 5 with that
  // code is stored, the same material passes. For admission 10 the main procedure 0301010072 has
  // its own POPM list with 0702010028 on it, so material 12 passes and 11 does not. Admission 11's
  // main procedure has no such list, and there material 11 passes.
  const Caso casos[] = {
      {10, 6, "", "", idade, true},  // an empty upper limit counts 0: a warning, still posted
      {10, 7, "", "", "Sexo do Paciente inválido para o Procedimento!\r\rSexo do Paciente: F\r\rSexo Permitido: M",
       false},
      {11, 8, "", "", "Sexo do Paciente inválido para o Procedimento!\r\rSexo do Paciente: M\r\rSexo Permitido: F",
       false},
      {10, 8, "", "", "", true},
      {10, 9, "225125", "", "", true},
      {10, 9, "999999", "", "Procedimento incompatível com o CBO do Profissional!", false},
      {10, 9, "999999", "1", "Procedimento incompatível com o CBO do Profissional!", false},
      {10, 9, "999999", "2", "", true},
      {10, 10, "999999", "", "", true},  // check 10014 lifts the occupation rule
      {10, 11, "", "", "OPM incompatível com Procedimento Principal!", false},
      {10, 12, "", "", "", true},
      {11, 13, "", "", "OPM incompatível com os procedimentos informados!", false},
      {11, 11, "", "", "", true},  // a material without POPM rows
      {11, 5, "", "", "", true},
      {11, 13, "", "", "", true},  // now the admission has 0401010015
      {10, 14, "", "", "Procedimento incompatível com a Especialidade Clínica da Internação!", false},
      {10, 15, "", "", "", true},
  };
  TdmOvlu& o = t->ovlu();
  // Counts across both admissions, so ID_ITEM is unique in the test and Locate finds exactly the
  // row inserted in this round.
  int item = 0;
  for (const Caso& c : casos) {
    ++item;
    SCOPED_TRACE("admission " + std::to_string(c.internacao) + ", procedure " + std::to_string(c.proced));
    // The row goes in by SQL, past the posting rules, so even an incompatible item exists and can
    // be edited. The rules then run when the edit is posted.
    t->Executa("INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_CBO, CD_EQUIPE) VALUES (" +
               std::to_string(c.internacao) + ", " + std::to_string(item) + ", " + std::to_string(c.proced) + ", '" +
               c.cbo + "', '" + c.equipe + "')");
    const std::vector<data::TParam> adm = {{"ID_INTERNACAO", I(c.internacao)}};
    // Opened on the same admission as the items, since the expected outcomes depend on its
    // patient, date, clinic and main procedure.
    t->Abre(o.cdsInterna, TInternacao::Classe(), 2, adm);
    t->Abre(o.cdsIntPRea, TInter_proced_realizado::Classe(), 2, adm);
    ASSERT_TRUE(o.cdsIntPRea.Locate("ID_ITEM", I(item)));
    t->mensagens.clear();
    t->tipos.clear();
    o.cdsIntPRea.Edit();
    // Changes a column that none of the expected messages is about. After a refusal it must still
    // read 2, which shows that the edit survived.
    o.cdsIntPRea.FieldByName("QTD_ATO").SetAsInteger(2);
    EXPECT_EQ(Posta(o.cdsIntPRea), c.posta);
    EXPECT_EQ(t->mensagens, c.mensagem.empty() ? Lista{} : Lista{c.mensagem});
    if (!c.mensagem.empty()) {
      EXPECT_EQ(t->tipos, std::vector<TipoMensagem>{c.posta ? TipoMensagem::Informacao : TipoMensagem::Alerta});
    }
    if (!c.posta) {
      EXPECT_EQ(o.cdsIntPRea.State(), data::dsEdit);
      EXPECT_EQ(o.cdsIntPRea.FieldByName("QTD_ATO").AsInteger(), 2);
      o.cdsIntPRea.Cancel();
    }
  }
}

TEST_F(OvluRegras, AccountHeaderChecksAndDeathDeclaration) {
  TdmOvlu& o = t->ovlu();
  const char* const kTipo = "Tipo de Internação Inválido! Deve ser de 1 à 5";
  struct Caso {
    const char* campo;
    const char* valor;
    const char* mensagem;  // "" passes
  };
  // Codes with a range are tried at or just past a limit: 6 against 1 to 5, 7 against 1 to 6, 0
  // against 1 to 3. A single space passes like an empty value, so blanks do not count as a wrong
  // code.
  const Caso casos[] = {
      {"CD_TIPO_INTER", "3", ""},
      {"CD_TIPO_INTER", "6", kTipo},
      {"CD_CARATER_INTERNA_TISS", "E", ""},
      {"CD_CARATER_INTERNA_TISS", "X",
       "Caráter de Internação Inválido! Deve ser E - Eletiva ou U - Urgência/Emergência"},
      {"CD_REGIME_INTER", "4",
       "Regime de Internação Inválido! Deve ser 1 - Hospitalar  2 - Hospital Dia  3 - Domiciliar"},
      {"CD_TISS_TIPO_SAIDA", "6", ""},
      {"CD_TISS_TIPO_SAIDA", "7", "Tipo de Saída Inválido! Deve ser de 1 à 6"},
      {"CD_OBSTE_OBITO_MULHER", "2", ""},
      {"CD_OBSTE_OBITO_MULHER", "0",
       "Tipo de Óbito inválido! \r\rDeve ser: \r\r1 - Grávida \r2 - até 42 dias após término gestação\r3 - de 43 "
       "dias à 12 meses após término gestação"},
      {"CD_TISS_TIPO_CONSULTA", " ", ""},
      {"CD_TISS_TIPO_CONSULTA", "4", "Tipo de Consulta Inválido! Deve ser de 1 à 3"},
      {"CD_TIPO_INTER", "", ""},
  };
  // Opened once, before the loop, so the accepted accounts stay in the dataset and Last() below
  // has a row to edit.
  t->Abre(o.cdsConta, TContas::Classe(), 1);
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.campo) + " '" + c.valor + "'");
    t->mensagens.clear();
    t->tipos.clear();
    o.cdsConta.Append();
    if (*c.valor) o.cdsConta.FieldByName(c.campo).SetAsString(c.valor);
    const bool posta = Posta(o.cdsConta);
    EXPECT_EQ(posta, !*c.mensagem);
    EXPECT_EQ(t->mensagens, *c.mensagem ? Lista{c.mensagem} : Lista{});
    // Refusals here come as information messages, while a refused admission raises an alert.
    if (!posta) { EXPECT_EQ(t->tipos, std::vector<TipoMensagem>{TipoMensagem::Informacao}); }
    if (!posta) { EXPECT_EQ(o.cdsConta.State(), data::dsInsert); }
    if (!posta) o.cdsConta.Cancel();
  }

  // A copied launch checks the account it belongs to.
  o.cdsConta.Last();
  o.cdsConta.Edit();
  // The invalid 6 sits in an edit of cdsConta that is not posted. The auxiliary dataset has just
  // two columns and no CD_TIPO_INTER, so the message its post produces must come from the state of
  // cdsConta.
  o.cdsConta.FieldByName("CD_TIPO_INTER").SetAsString("6");
  t->mensagens.clear();
  o.cdsContaAux.AddField("CD_CONTA", data::FieldType::Integer);
  o.cdsContaAux.AddField("CD_ITEM", data::FieldType::Integer);
  o.cdsContaAux.CreateDataSet();
  o.cdsContaAux.Append();
  EXPECT_FALSE(Posta(o.cdsContaAux));
  EXPECT_EQ(t->mensagens, Lista{kTipo});
  EXPECT_EQ(o.cdsContaAux.State(), data::dsInsert);
  o.cdsContaAux.Cancel();
  o.cdsConta.Cancel();

  // The death declaration typed on an existing account reaches its admission and patient.
  t->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA) VALUES (10, 1, 10, 101)");
  // Links account 50 to both the admission and the patient, the two places where the declaration
  // number must arrive.
  t->Executa("INSERT INTO CONTAS (CD_CONTA, ID_INTERNACAO, NMATRICULA) VALUES (50, 10, 101)");
  struct Obito {
    const char* numero;  // "" clears it
    const char* internacao, *paciente;
  };
  // The second round clears the number on the account, yet 777 stays on the admission and the
  // patient: an emptied field does not erase what was passed on before.
  const Obito obitos[] = {{"777", "777", "T|777"}, {"", "777", "T|777"}};
  for (const Obito& c : obitos) {
    SCOPED_TRACE(std::string("number '") + c.numero + "'");
    t->Abre(o.cdsConta, TContas::Classe(), 2, {{"CD_CONTA", I(50)}});
    o.cdsConta.Edit();
    if (*c.numero) o.cdsConta.FieldByName("NR_DEC_OBTIO").SetAsString(c.numero);
    else o.cdsConta.FieldByName("NR_DEC_OBTIO").Clear();
    ASSERT_TRUE(Posta(o.cdsConta));
    ASSERT_EQ(t->dm().GravaDados({&o.cdsConta}), 0) << ::testing::PrintToString(t->mensagens);
    EXPECT_EQ(t->Linhas("SELECT NRO_DECL_OBITO FROM INTERNACAO WHERE ID_INTERNACAO = 10"), Lista{c.internacao});
    EXPECT_EQ(t->Linhas("SELECT OBITO, CERTOBITO FROM CADSOCIAL WHERE NMATRICULA = 101"), Lista{c.paciente});
  }
}

TEST_F(OvluRegras, StockPricesReachTheStockAndThePriceList) {
  // The 12-digit code splits into 3, 5 and 4 digits: 123456789012 becomes 123, 45678 and 9012, the
  // key of the first price row. Product 00002 has stock but no part in the edits, so its price
  // shows whether an update spreads too far.
  for (const char* sql : {
           "INSERT INTO CADEST (CADPRO, DISC1, BRASINDICE, VAUNVEN) VALUES ('00001', 'DIPIRONA', '123456789012', 5)",
           "INSERT INTO CADEST (CADPRO, DISC1) VALUES ('00003', 'SEM CODIGO')",
           "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, '00001', 5)",
           "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (2, '00001', 5)",
           "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUNVEN) VALUES (1, '00002', 5)",
           "INSERT INTO BRASINDICE (CD_LABO, CD_MEDI, CD_APRE, QTD_EMB, VALOR_UNT, VALOR) "
           "VALUES ('123', '45678', '9012', 3, 10, 30)",
           "INSERT INTO BRASINDICE (CD_LABO, CD_MEDI, CD_APRE, QTD_EMB, VALOR_UNT, VALOR) "
           "VALUES ('123', '45678', '9013', 2, 10, 20)",
       })
    t->Executa(sql);
  TdmOvlu& o = t->ovlu();
  struct Caso {
    const char* nome;
    const char* cadpro;
    const char* venda;       // new VAUNVEN, "" untouched
    const char* unitario;    // new VALOR_UNT, "" untouched
    const char* brasindice;  // new code, "" untouched
    Lista estoque, precos;
  };
  const Lista antes = {"9012|10.00|30.00", "9013|10.00|20.00"};
  // The cases build on each other, as nothing is reset between them. The list total is the unit
  // price times QTD_EMB: 12 x 3 = 36 for 9012 and 20 x 2 = 40 for 9013. A price of 0 or a product
  // without a code leaves the list as it was. In the last case code and price change in the same
  // edit, and the price goes to the new code's row while 9012 keeps 12.
  const Caso casos[] = {
      {"sale price", "00001", "7.50", "", "", {"1|00001|7.50", "1|00002|5.00", "2|00001|7.50"}, antes},
      {"unit price 10 to 12", "00001", "", "12", "", {}, {"9012|12.00|36.00", "9013|10.00|20.00"}},
      {"the same price", "00001", "", "12", "", {}, {"9012|12.00|36.00", "9013|10.00|20.00"}},
      {"price 0", "00001", "", "0", "", {}, {"9012|12.00|36.00", "9013|10.00|20.00"}},
      {"no code", "00003", "", "15", "", {}, {"9012|12.00|36.00", "9013|10.00|20.00"}},
      {"a new code takes the price", "00001", "", "20", "123456789013", {},
       {"9012|12.00|36.00", "9013|20.00|40.00"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    t->Abre(o.cdsCadEst, TCadest::Classe(), 2, {{"CADPRO", Variant(c.cadpro)}});
    o.cdsCadEst.Edit();
    if (*c.venda) o.cdsCadEst.FieldByName("VAUNVEN").SetAsDecimal(*Decimal::Parse(c.venda));
    if (*c.unitario) o.cdsCadEst.FieldByName("VALOR_UNT").SetAsDecimal(*Decimal::Parse(c.unitario));
    if (*c.brasindice) o.cdsCadEst.FieldByName("BRASINDICE").SetAsString(c.brasindice);
    // Posts directly instead of through Posta: no case here expects a refusal, so an abort should
    // end the test.
    o.cdsCadEst.Post();
    ASSERT_EQ(t->dm().GravaDados({&o.cdsCadEst}), 0) << ::testing::PrintToString(t->mensagens);
    // An empty list means the case says nothing about stock. The price list, by contrast, is
    // compared after every case to catch unwanted changes.
    if (!c.estoque.empty()) {
      EXPECT_EQ(t->Linhas("SELECT CD_UNIDADE, CADPRO, VAUNVEN FROM ESTOQUE ORDER BY CD_UNIDADE, CADPRO"), c.estoque);
    }
    EXPECT_EQ(t->Linhas("SELECT CD_APRE, VALOR_UNT, VALOR FROM BRASINDICE ORDER BY CD_APRE"), c.precos);
  }
  EXPECT_TRUE(t->mensagens.empty()) << ::testing::PrintToString(t->mensagens);
}

TEST_F(OvluRegras, OutpatientProduction) {
  // March 2026 counts as closed for unit 1 through its period in CBPA and its row in
  // FATURA_BPA_TU; April has neither. Procedure 0301080011 has a PR row, which ties it to
  // attendance sheets, while 0301010080 has a PM row instead. VS_TBPROC maps the surveillance
  // codes 1 and 2 to these two procedures.
  for (const char* sql : {
           "INSERT INTO CBPA (ANO, MES, DT_INI, DT_FIM) VALUES ('2026', '03', '2026-03-01', '2026-03-31')",
           "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, CD_UNIDADE, ANO, MES) VALUES (1, 1, '2026', '03')",
           "INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO) VALUES ('0301010080', 'LIVRE', 'S')",
           "INSERT INTO PM (CD_PROCED, CD_MODALIDADE) VALUES ('0301010080', '01')",
           "INSERT INTO CADPROCED (CD_PROCED, NOME, ATIVO) VALUES ('0301080011', 'PSICOSSOCIAL', 'S')",
           "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('0301080011', 'AA')",
           "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_PROCED, QTD) VALUES (1, 1, '2026-03-15', "
           "'0301010080', 1)",
           "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_PROCED, QTD) VALUES (1, 2, '2026-04-15', "
           "'0301080011', 1)",
           "INSERT INTO PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_PROCED, QTD) VALUES (1, 3, '2026-04-15', "
           "'0301010080', 1)",
           "INSERT INTO SADT (CD_UNIDADE, NFICHA, DATA) VALUES (1, 1, '2026-03-20')",
           "INSERT INTO VS_TBPROC (PR_CODIGO, CD_PROCED) VALUES (1, '0301010080')",
           "INSERT INTO VS_TBPROC (PR_CODIGO, CD_PROCED) VALUES (2, '0301080011')",
           "INSERT INTO VS_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_PROCEDIMENTO) VALUES (1, 1, '2026-03-20', 1)",
           "INSERT INTO VS_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_PROCEDIMENTO) VALUES (1, 2, '2026-04-20', 2)",
       })
    t->Executa(sql);
  TdmOvlu& o = t->ovlu();
  const char* const kFechada =
      "A competência a qual a data deste lançamento pertence já foi fechada anteriormente.\rVerifique a data!";
  const char* const kQuantidade = "A quantidade deve ser no mínimo 1!";
  struct Caso {
    const char* nome;
    TClientDataSet* cds;
    int numero;  // NPRODUCAO, or the order's NFICHA
    bool bloquear;
    const char* qtd;  // "" untouched, "-" emptied
    const char* mensagem;
    bool posta;
  };
  // The first case breaks two rules at once, quantity 0 in a closed month, and expects just the
  // month message, which fixes the order of the checks. Production 2 and surveillance 2 lie in
  // April with the switch off, so their refusal can come only from the procedure.
  const Caso casos[] = {
      {"closed month, switch on: refused before any other check", &o.cdsProd, 1, true, "0", kFechada, false},
      {"closed month, switch off", &o.cdsProd, 1, false, "", "", true},
      {"quantity 0", &o.cdsProd, 3, false, "0", kQuantidade, false},
      {"empty quantity", &o.cdsProd, 3, false, "-", kQuantidade, false},
      {"procedure of attendance sheets", &o.cdsProd, 2, false, "",
       "Este tipo de procedimento (PSI) só pode ser atribuído à uma Ficha de Atendimento (FA)!", false},
      {"open month, switch on", &o.cdsProd, 3, true, "", "", true},
      {"SADT order in a closed month", &o.cdsSADT, 1, true, "", kFechada, false},
      {"SADT order, switch off", &o.cdsSADT, 1, false, "", "", true},
      {"surveillance in a closed month", &o.cdsVisa, 1, true, "", kFechada, false},
      {"surveillance, switch off", &o.cdsVisa, 1, false, "", "", true},
      {"surveillance of a procedure of attendance sheets", &o.cdsVisa, 2, false, "",
       "Este tipo de procedimento (PSI) só pode ser atribuído à uma Ficha de Atendimento (FA)!", false},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    // Must be set before the post, since the same stored row is refused with the switch on and
    // accepted with it off.
    o.vBloquearCompFechada = c.bloquear;
    // Compares addresses to find which dataset the case uses, as class, index and key column
    // differ between them: orders go by NFICHA, the others by NPRODUCAO.
    if (c.cds == &o.cdsSADT)
      t->Abre(*c.cds, TSadt::Classe(), 2, {{"CD_UNIDADE", I(1)}, {"NFICHA", I(c.numero)}});
    else if (c.cds == &o.cdsVisa)
      t->Abre(*c.cds, TVs_producao::Classe(), 3, {{"CD_UNIDADE", I(1)}, {"NPRODUCAO", I(c.numero)}});
    else
      t->Abre(*c.cds, TProducao::Classe(), 3, {{"CD_UNIDADE", I(1)}, {"NPRODUCAO", I(c.numero)}});
    // A wrong index or key would open nothing, and the edit would then test a row that is not the
    // one named in the case.
    ASSERT_FALSE(c.cds->IsEmpty());
    t->mensagens.clear();
    t->tipos.clear();
    c.cds->Edit();
    // "-" has to be tested before the plain non-empty check, or it would be typed into the
    // quantity as text.
    if (*c.qtd == '-') c.cds->FieldByName("QTD").Clear();
    else if (*c.qtd) c.cds->FieldByName("QTD").SetAsString(c.qtd);
    EXPECT_EQ(Posta(*c.cds), c.posta);
    EXPECT_EQ(t->mensagens, *c.mensagem ? Lista{c.mensagem} : Lista{});
    if (*c.mensagem) {
      // string_view compares the characters. Comparing the two pointers would depend on where the
      // literals are stored.
      EXPECT_EQ(t->tipos, std::vector<TipoMensagem>{std::string_view(c.mensagem) == kFechada ? TipoMensagem::Erro
                                                                           : TipoMensagem::Informacao});
    }
    if (!c.posta) {
      EXPECT_EQ(c.cds->State(), data::dsEdit);
      if (*c.qtd) { EXPECT_EQ(c.cds->FieldByName("QTD").AsString(), *c.qtd == '-' ? "" : c.qtd); }
      c.cds->Cancel();
    } else {
      // Accepted lines are saved, because the age check after the loop reads the table and not the
      // dataset.
      ASSERT_EQ(t->dm().GravaDados({c.cds}), 0) << ::testing::PrintToString(t->mensagens);
    }
  }
  // The line checked with an empty age was saved with age 0.
  EXPECT_EQ(t->Linhas("SELECT NPRODUCAO, IDADE FROM PRODUCAO WHERE NPRODUCAO IN (1, 3) ORDER BY NPRODUCAO"),
            (Lista{"1|0", "3|0"}));

  // Attendance sheets: the age in whole years at the sheet's date, 0 without a birth date.
  t->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, HORA, NMATRICULA, CD_TIPOFICHA, CD_ESPEC, CD_MEDICO) VALUES (1, 1, '2026-03-10', '08:00', 100, '1', '001', '1')");
  // Patient 102 has no birth date, and the stored 40 must become 0: the rule replaces an age it
  // cannot confirm instead of keeping it.
  t->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, HORA, NMATRICULA, IDADE, CD_TIPOFICHA, CD_ESPEC, CD_MEDICO) "
             "VALUES (1, 2, '2026-03-10', '08:00', 102, 40, '1', '001', '1')");
  for (auto [ficha, idade] : {std::pair{1, "35"}, std::pair{2, "0"}}) {
    t->Abre(o.cdsPos, TFichaatendimento::Classe(), 2, {{"CD_UNIDADE", I(1)}, {"NFICHA", I(ficha)}});
    // No field is changed between Edit and Post, so a new IDADE in the table comes from the rule.
    // For patient 100, born on 1 May 1990, the sheet of 10 March 2026 gives 35 and not 36.
    o.cdsPos.Edit();
    ASSERT_TRUE(Posta(o.cdsPos)) << ::testing::PrintToString(t->mensagens);
    ASSERT_EQ(t->dm().GravaDados({&o.cdsPos}), 0) << ::testing::PrintToString(t->mensagens);
    EXPECT_EQ(t->Linhas("SELECT IDADE FROM FICHAATENDIMENTO WHERE NFICHA = " + std::to_string(ficha)), Lista{idade});
  }
}

TEST_F(OvluRegras, TheSheetsCidIndexFollowsItsProcedures) {
  // A local dataset, not a member of the data module. Its ProviderName, set after each open, links
  // its saves to dspProFic.
  TClientDataSet proc("cdsProFic");
  auto indice = [&] {
    return t->Linhas("SELECT CD_CID FROM CIDFICHA WHERE CD_UNIDADE = 1 AND NFICHA = 1 ORDER BY CD_CID");
  };
  struct Passo {
    const char* nome;
    char acao;         // 'I' insert, 'C' change CID, 'Q' change another column, 'D' delete
    int codigo;        // the procedure's CODIGO (inserts get the next number)
    const char* cid;   // "" none
    Lista depois;
  };
  // A code stays in the index while at least one procedure of the sheet has it, and appears once
  // however many share it. Deleting procedure 2 keeps A01, because 3 still has it; re-coding 3 to
  // B02 then removes A01. B02 survives the delete of 1 for the same reason and goes with 3. A
  // procedure without a CID adds no row.
  const Passo passos[] = {
      {"a procedure with A01", 'I', 1, "A01", {"A01"}},
      {"its CID A01 -> B02", 'C', 1, "B02", {"B02"}},
      {"its value", 'Q', 1, "", {"B02"}},
      {"a second with A01", 'I', 2, "A01", {"A01", "B02"}},
      {"a third sharing A01", 'I', 3, "A01", {"A01", "B02"}},
      {"one of the two with A01 deleted", 'D', 2, "", {"A01", "B02"}},
      {"the last with A01 re-coded", 'C', 3, "B02", {"B02"}},
      {"one of the two with B02 deleted", 'D', 1, "", {"B02"}},
      {"the last with B02 deleted", 'D', 3, "", {}},
      {"a procedure without CID", 'I', 4, "", {}},
  };
  for (const Passo& p : passos) {
    SCOPED_TRACE(p.nome);
    // Reads the sheet again for each step, so the numbers given by the last save are there for
    // Locate.
    t->Abre(proc, TProcedficha::Classe(), 0);
    proc.ProviderName = "dmOvlu.dspProFic";
    if (p.acao == 'I') {
      proc.Append();
      proc.FieldByName("CD_UNIDADE").SetAsInteger(1);
      proc.FieldByName("NFICHA").SetAsInteger(1);
      // 0 asks the save for a number. The later steps find the inserted procedures as 1, 2 and 3.
      proc.FieldByName("CODIGO").SetAsInteger(0);
      proc.FieldByName("CD_PROCED").SetAsString("0301010080");
      if (*p.cid) proc.FieldByName("CD_CID").SetAsString(p.cid);
      proc.Post();
    } else {
      ASSERT_TRUE(proc.Locate("CODIGO", I(p.codigo)));
      if (p.acao == 'D') {
        proc.Delete();
      } else {
        proc.Edit();
        if (p.acao == 'C') proc.FieldByName("CD_CID").SetAsString(p.cid);
        else proc.FieldByName("VALOR").SetAsInteger(3);
        proc.Post();
      }
    }
    ASSERT_EQ(t->dm().GravaDados({&proc}), 0) << ::testing::PrintToString(t->mensagens);
    EXPECT_EQ(indice(), p.depois);
  }
  EXPECT_TRUE(t->mensagens.empty()) << ::testing::PrintToString(t->mensagens);
}

TEST_F(OvluRegras, AFollowUpFailureIsReportedAfterTheCommit) {
  t->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA) VALUES (1, 1, 1, 100)");
  TdmOvlu& o = t->ovlu();
  t->Abre(o.cdsInterna, TInternacao::Classe(), 2, {{"ID_INTERNACAO", I(1)}});
  o.cdsInterna.Edit();
  // The admission belongs to patient 100, so saving this number leads to an update of that patient
  // after the admission itself.
  o.cdsInterna.FieldByName("NRO_DECL_OBITO").SetAsString("999");
  ASSERT_TRUE(Posta(o.cdsInterna));
  {
    // A second attachment holds the patient row past the save's lock time-out.
    auto att = t->principal().Open();
    auto tx = att->Start();
    // The update stays uncommitted and keeps the patient row locked. The admission row is free, so
    // the save succeeds and the statement on CADSOCIAL is what fails.
    att->Execute(*tx, "UPDATE CADSOCIAL SET NOME = 'OCUPADA' WHERE NMATRICULA = 100");
    EXPECT_EQ(t->dm().GravaDados({&o.cdsInterna}), 0) << "the save still commits";
    // Releases the lock and undoes the changed name before the tables are read.
    tx->Rollback();
  }
  // The two reads show the split result: the admission has the new number, while the patient is
  // untouched and OBITO still null.
  EXPECT_EQ(t->Linhas("SELECT NRO_DECL_OBITO FROM INTERNACAO WHERE ID_INTERNACAO = 1"), Lista{"999"});
  EXPECT_EQ(t->Linhas("SELECT OBITO FROM CADSOCIAL WHERE NMATRICULA = 100"), Lista{""});
  ASSERT_EQ(t->mensagens.size(), 1u) << ::testing::PrintToString(t->mensagens);
  EXPECT_EQ(t->tipos, std::vector<TipoMensagem>{TipoMensagem::Alerta});
  // Compares just the start, up to the table name, because the rest carries the error's own text.
  EXPECT_TRUE(t->mensagens[0].starts_with("Os dados foram gravados, mas não foi possível atualizar:\rCADSOCIAL: "))
      << t->mensagens[0];
  const Lista erros = t->LinhasDoLog("SELECT LOG FROM LOG WHERE ACAO = 'ERRO'");
  ASSERT_EQ(erros.size(), 1u);
  EXPECT_TRUE(erros[0].starts_with("Não foi possível atualizar CADSOCIAL: ")) << erros[0];
  // Besides the error, the log holds one entry, for the admission: the failed update of the
  // patient leaves no entry of its own as if it had happened.
  EXPECT_EQ(t->LinhasDoLog("SELECT TABELA FROM LOG WHERE ACAO <> 'ERRO'"), Lista{"INTERNACAO"});

  // A save that rolls back drops its follow-up failures with it.
  t->mensagens.clear();
  t->Abre(o.cdsInterna, TInternacao::Classe(), 2, {{"ID_INTERNACAO", I(1)}});
  o.cdsInterna.Edit();
  o.cdsInterna.FieldByName("NRO_DECL_OBITO").SetAsString("1000");
  ASSERT_TRUE(Posta(o.cdsInterna));
  t->Abre(o.cdsCIHInt, TInternacao::Classe(), 1);
  o.cdsCIHInt.Append();
  // An explicit key 1, where 0 would have been given a new number. It collides with the stored
  // admission, so the insert fails in the database and not in a posting rule; the post itself is
  // accepted.
  o.cdsCIHInt.FieldByName("ID_INTERNACAO").SetAsInteger(1);  // the key of the admission above
  o.cdsCIHInt.FieldByName("CD_UNIDADE").SetAsInteger(1);
  o.cdsCIHInt.FieldByName("CD_INTERNACAO").SetAsInteger(2);
  ASSERT_TRUE(Posta(o.cdsCIHInt));
  {
    auto att = t->principal().Open();
    auto tx = att->Start();
    att->Execute(*tx, "UPDATE CADSOCIAL SET NOME = 'OCUPADA' WHERE NMATRICULA = 100");
    // Both datasets go into one save, so the duplicate key also undoes the change to 1000, and the
    // number read below is still 999 from the first save.
    EXPECT_NE(t->dm().GravaDados({&o.cdsInterna, &o.cdsCIHInt}), 0);
    tx->Rollback();
  }
  EXPECT_EQ(t->Linhas("SELECT NRO_DECL_OBITO FROM INTERNACAO WHERE ID_INTERNACAO = 1"), Lista{"999"});
  ASSERT_EQ(t->mensagens.size(), 1u) << ::testing::PrintToString(t->mensagens);
  // The one message must be about the failed save. Telling the user that the data were stored but
  // a patient was not updated would be false after a rollback.
  EXPECT_FALSE(t->mensagens[0].starts_with("Os dados foram gravados")) << t->mensagens[0];
  // The count stays at the 1 left by the first save, so the second save logged no follow-up error.
  EXPECT_EQ(t->LinhasDoLog("SELECT COUNT(*) FROM LOG WHERE ACAO = 'ERRO'"), Lista{"1"});
}

}  // namespace
}  // namespace orv::test
