// The account mirror over the session protocol on a fresh database: the account filter panel's checks,
// the accounts a filter selects, the five sections cut per account with cents rounded before they add
// up, the totals region, the drug code and manufacturer lines, and the automatic print of Tag 1.
#include <gtest/gtest.h>

#include <set>

#include "model/u_classe_contas_lanctos.h"
#include "platform/base/text.h"
#include "platform/report/report.h"
#include "reports/forms/u_registro_relatorios.h"
#include "reports/forms/u_relatorios_convenio.h"
#include "shell/u_registro_formularios.h"
#include "reports/forms/u_relatorios_forms.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// Unit 1 (CNES 9990011), insurer 70, 03/2025. Account 7001: a procedure by the professional whose CPF is
// the unit's CNES 100,00; by a credentialed outside professional 110,0055; by one not credentialed 72,00;
// without professional 10,005; by a professional without CPF 33,33; a drug 2,675 of "LAB AURORA"; a daily
// rate 150,00. Account 7002: a daily rate 10,25 and a drug 0,50 with its TISS code and no manufacturer.
// Account 7003 is of 04/2025 and insurer 71.
const char* const kFixtureFrmRelEspelhoContaTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (70, 'CONVENIO AURORA')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (71, 'OUTRO CONVENIO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, NCARTAO) VALUES (7100, 'ANA PACIENTE', '700000000000001')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR) VALUES ('M701', 'HOSPITAL PROPRIO', '9990011', "
    "'CRM', '1001')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR) VALUES ('M702', 'DRA CREDENCIADA', "
    "'11122233344', 'CRM', '1002')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR) VALUES ('M703', 'DR NAO CREDENCIADO', "
    "'55566677788', 'CRM', '1003')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, NUMEROCR) VALUES ('M704', 'DR SEM CPF', 'CRM', '1004')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M702', 70, 'S')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('M703', 70, 'N')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (7201, '10101012', 'CONSULTA EM CONSULTORIO')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (7202, '60000775', 'DIARIA DE APARTAMENTO')",
    "INSERT INTO CADEST (CADPRO, DISC1, UNID1) VALUES ('00000000701', 'DIPIRONA 500MG', 'CP')",
    "INSERT INTO CADEST (CADPRO, DISC1, UNID1, CD_CADEST_TISS) VALUES ('00000000702', 'SORO FISIOLOGICO', 'FR', "
    "'90000702')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO, CD_GUIA_SOLICITACAO) "
    "VALUES (7001, 1, 7100, 70, '2025-03-10', '03/2025', 'G7001')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO) "
    "VALUES (7002, 1, 7100, 70, '2025-03-11', '03/2025')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, NMATRICULA, CD_CONVENIO, DT_CONTA, APRESENTACAO) "
    "VALUES (7003, 1, 7100, 71, '2025-04-02', '04/2025')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (7001, 10001, 7201, 'M701', 1, 100, 100, '2025-03-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (7001, 10002, 7201, 'M702', 1, 110.0055, 110.0055, '2025-03-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (7001, 10003, 7201, 'M703', 1, 72, 72, '2025-03-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (7001, 10004, 7201, 1, 10.005, 10.005, '2025-03-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_MEDICO, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (7001, 10005, 7201, 'M704', 1, 33.33, 33.33, '2025-03-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA, "
    "FABRICANTE) VALUES (7001, 20001, '00000000701', 2, 5, 0.535, 2.675, '2025-03-10', 'LAB AURORA')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, "
    "DATA) "
    "VALUES (7001, 20002, 7202, 5, 1, 150, 150, '2025-03-10')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, "
    "DATA) "
    "VALUES (7002, 20001, 7202, 5, 1, 10.25, 10.25, '2025-03-11')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, DATA) "
    "VALUES (7002, 20002, '00000000702', 2, 1, 0.5, 0.5, '2025-03-11')",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, "
    "DATA) "
    "VALUES (7003, 20001, 7202, 5, 1, 5, 5, '2025-04-02')",
};

// SetUpTestSuite runs once, before the first test of the suite, so the tests here share one set of
// rows. None of them writes to the tables; a test that did would have to put the rows back,
// because the amounts and account numbers expected below are exact.
class FormRelEspelhoConta : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelEspelhoContaTest); }
  void AbreEspelho() { Abre("TfrmRel_Conv_Espelho_Conta", "edContaDe"); }
  // Sends the text and then the exit event, because the account and insurer checks answer to the
  // exit and a Change alone does not run them. The ASSERT ends this helper and not the calling
  // test, so a timeout here is recorded as a failure while the test goes on.
  void Sai(const std::string& edit, const std::string& texto) {
    c_->Change(edit, texto);
    c_->Send(c_->Id(edit), "exit");
    ASSERT_TRUE(c_->WaitIdle());
  }
  // The text between a section's title and its "Total:" line.
  static std::string Secao(const std::string& t, const std::string& titulo) {
    // The newline is part of the search because the totals region repeats the titles followed by a
    // colon, as in "MEDICAMENTOS CONSUMIDOS: 2,68". With it the match is the section's own
    // heading. A section that was not printed gives an empty string.
    const size_t a = t.find(titulo + "\n");
    if (a == std::string::npos) return "";
    const size_t b = t.find("Total:", a);
    // The cut ends 30 bytes after the start of "Total:", which takes in the amount ("Total:
    // 215,34" is 13 bytes) and perhaps a little of what follows. The search is case sensitive, so
    // "TOTAL DO HOSPITAL:" does not end a section.
    return t.substr(a, b == std::string::npos ? std::string::npos : b - a + 30);
  }
};

TEST_F(FormRelEspelhoConta, OneAccountItsSectionsAndTotals) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  AbreEspelho();
  // The same number at both ends narrows the print to one account. Both exits must pass without a
  // message, which is checked before printing so that a later failure is not blamed on the report.
  Sai("edContaDe", "7001");
  Sai("edContaAte", "7001");
  EXPECT_EQ(NumMensagens(), 0u) << Ultima();
  const std::string t = test::Espacos(Imprime());
  ASSERT_FALSE(t.empty()) << Ultima();
  for (const char* s : {"ESPELHO DA CONTA", "Nº Conta: 7001", "Emissão: 10/03/2025", "Guia: G7001",
                        "Convênio: CONVENIO AURORA", "Paciente: ANA PACIENTE", "CNS: 700000000000001"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  const std::string diarias = Secao(t, "SERVIÇOS HOSPITALARES (DIÁRIAS E TAXAS)");
  EXPECT_NE(diarias.find("60000775 DIARIA DE APARTAMENTO"), std::string::npos) << diarias;
  EXPECT_NE(diarias.find("Total: 150,00"), std::string::npos) << diarias;
  const std::string sadt = Secao(t, "SERVIÇOS HOSPITALARES (SADT)");
  // Four of the five procedures of 7001 belong here: the unit's own professional, the one whose
  // FLG_HONORARIO is 'N', the launch without a professional and the one without CPF. The third
  // text begins at the quantity, since that line has no name to print.
  for (const char* s : {"HOSPITAL PROPRIO 1 100,00 100,00", "DR NAO CREDENCIADO 1 72,00 72,00", "1 10,01 10,01",
                        "DR SEM CPF 1 33,33 33,33", "Total: 215,34"})
    EXPECT_NE(sadt.find(s), std::string::npos) << s << "\n" << sadt;
  // The feminine ending matters: "DR NAO CREDENCIADO" is rightly in this section and does not
  // contain "CREDENCIADA".
  EXPECT_EQ(sadt.find("CREDENCIADA"), std::string::npos) << "a fee launch is no SADT line";
  // The pattern takes the last amount of each line that begins with the procedure code: 100,00 +
  // 72,00 + 10,01 + 33,33 = 215,34. It compares what a reader of the page would add up with the
  // printed total.
  EXPECT_EQ(test::SomaColuna(sadt, R"(^10101012 .* (\d[\d.]*,\d\d)$)"), "215,34") << "the lines add up to the total";
  const std::string honorarios = Secao(t, "HONORÁRIOS MÉDICOS E LABORATÓRIOS");
  // M702 has FLG_HONORARIO 'S' for insurer 70, which sends the launch to the fees. Its 110,0055 is
  // printed as 110,01 and is the section's whole total.
  EXPECT_NE(honorarios.find("DRA CREDENCIADA 1 110,01 110,01"), std::string::npos) << honorarios;
  EXPECT_NE(honorarios.find("Total: 110,01"), std::string::npos) << honorarios;
  const std::string medicamentos = Secao(t, "MEDICAMENTOS CONSUMIDOS");
  EXPECT_NE(medicamentos.find("00000000701 DIPIRONA 500MG"), std::string::npos) << "CADPRO without TISS code\n" << medicamentos;
  EXPECT_NE(medicamentos.find("Fabricante: LAB AURORA"), std::string::npos) << medicamentos;
  // The unit price keeps its three decimals while the line total is rounded to cents: 5 x 0,535 =
  // 2,675, printed as 2,68.
  EXPECT_NE(medicamentos.find("0,535 2,68"), std::string::npos) << medicamentos;
  EXPECT_NE(medicamentos.find("Total: 2,68"), std::string::npos) << medicamentos;
  // The newline again tells the heading from the totals region, where the materials line is still
  // printed with 0,00.
  EXPECT_EQ(t.find("MATERIAIS CONSUMIDOS\n"), std::string::npos) << "no materials section";
  // These totals show that cents are rounded before adding. The hospital's is 150,00 + 215,34 +
  // 2,68 = 368,02, where the raw values would give 368,01. With the fees it is 368,02 + 110,01 =
  // 478,03, where the raw values would give 478,02.
  for (const char* s : {"SERVIÇOS HOSPITALARES (DIÁRIAS E TAXAS): 150,00", "SERVIÇOS HOSPITALARES (SADT): 215,34",
                        "MEDICAMENTOS CONSUMIDOS: 2,68", "MATERIAIS CONSUMIDOS: 0,00",
                        "HONORÁRIOS MÉDICOS E LABORATÓRIOS 110,01", "TOTAL DO HOSPITAL: 368,02",
                        "TOTAL GERAL (C/ HONORÁRIOS): 478,03"})
    EXPECT_NE(t.find(s), std::string::npos) << s << "\n" << t;
  EXPECT_EQ(t.find("7002"), std::string::npos) << "another account's launches";
  // The footer's date is day first.
  EXPECT_NE(t.find("Impresso em: " + Date::Today().FormatBR() + " às "), std::string::npos) << t;
}

TEST_F(FormRelEspelhoConta, FiltersSelectTheAccountsEachWithItsOwnLaunches) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  AbreEspelho();
  // "Até" alone adds no account condition: the competence's two accounts print.
  c_->Change("edMes", "03/2025");
  Sai("edContaAte", "7001");
  std::string t = test::Espacos(Imprime());
  ASSERT_FALSE(t.empty()) << Ultima();
  const size_t segunda = t.find("Nº Conta: 7002");
  ASSERT_NE(t.find("Nº Conta: 7001"), std::string::npos) << t;
  ASSERT_NE(segunda, std::string::npos) << t;
  EXPECT_EQ(t.find("Nº Conta: 7003"), std::string::npos) << "another competence";
  // From the second account's heading to the end of the text everything must belong to 7002, so
  // the checks on this part depend on 7001 being printed first.
  const std::string conta2 = t.substr(segunda);
  EXPECT_NE(conta2.find("90000702 SORO FISIOLOGICO"), std::string::npos) << "the TISS code\n" << conta2;
  EXPECT_EQ(conta2.find("Fabricante:"), std::string::npos) << "no manufacturer, no line";
  EXPECT_EQ(conta2.find("SERVIÇOS HOSPITALARES (SADT)\n"), std::string::npos) << conta2;
  // 10,25 of the daily rate and 0,50 of the drug make 10,75. The account has no fees, so the
  // general total below is the same amount.
  EXPECT_NE(conta2.find("TOTAL DO HOSPITAL: 10,75"), std::string::npos) << conta2;
  EXPECT_NE(conta2.find("TOTAL GERAL (C/ HONORÁRIOS): 10,75"), std::string::npos) << conta2;
  EXPECT_EQ(conta2.find("150,00"), std::string::npos) << "the first account's launches stay with it";
  // The insurer: its name, and an unknown code cleared.
  Sai("edConvenio", "71");
  EXPECT_EQ(c_->Text("deConvenio"), "OUTRO CONVENIO");
  // Leaving the field with an unknown code gives the message and empties the edit, so no insurer
  // is left in the filter for the prints that follow.
  Sai("edConvenio", "999");
  EXPECT_EQ(Ultima(), "Convenio não encontrado!");
  EXPECT_EQ(c_->Text("edConvenio"), "");
  // "De" above "Até": nothing.
  c_->Change("edMes", "");
  // The competence was emptied first because 03/2025 would by itself leave out 7003, an account of
  // 04/2025. Both numbers exist, so neither exit complains about a missing account and the empty
  // result comes from the inverted range.
  Sai("edContaDe", "7003");
  Sai("edContaAte", "7001");
  // Counted after the two exits, so the one message expected next can only come from the print.
  size_t antes = NumMensagens();
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(NumMensagens(), antes + 1);
  EXPECT_EQ(Ultima(), "Não há dados para impressão!");
  // "De" alone: that account.
  Sai("edContaAte", "");
  t = test::Espacos(Imprime());
  EXPECT_NE(t.find("Nº Conta: 7003"), std::string::npos) << t;
  EXPECT_EQ(t.find("Nº Conta: 7001"), std::string::npos) << t;
}

// No pdftotext check is needed here: the only print in this test is refused and leaves no PDF to
// read.
TEST_F(FormRelEspelhoConta, AccountEditsAreCheckedWhenLeftAndBeforeReading) {
  AbreEspelho();
  struct Caso {
    const char* edit;
    const char* texto;
    const char* mensagem;
  };
  // The cases cover a letter, a decimal, a number of eleven digits that does not fit in 32 bits,
  // and a number that is well formed but has no account. The oversized one is told as invalid and
  // not as missing. The invalid message differs between the two edits: the one of "Até" ends
  // without "Verifique...".
  for (const Caso& c : std::vector<Caso>{{"edContaDe", "12a", "Número da conta inválido! Verifique..."},
                                         {"edContaAte", "7,5", "Número da conta inválido!"},
                                         {"edContaDe", "99999999999", "Número da conta inválido! Verifique..."},
                                         {"edContaDe", "99999", "Número da conta não encontrado! Verifique..."},
                                         {"edContaAte", "99999", "Número da conta não encontrado! Verifique..."}}) {
    const size_t antes = NumMensagens();
    Sai(c.edit, c.texto);
    EXPECT_EQ(NumMensagens(), antes + 1) << c.edit << " " << c.texto;
    EXPECT_EQ(Ultima(), c.mensagem) << c.edit << " " << c.texto;
    // Emptied by a Change without an exit, so the next case starts from a blank field and no
    // further check runs in between.
    c_->Change(c.edit, "");
  }
  // A blank field is left alone.
  const size_t antes = NumMensagens();
  Sai("edContaDe", "  ");
  EXPECT_EQ(NumMensagens(), antes);
  // Printing with a text that is no number reads nothing and says why.
  c_->Change("edContaDe", "abc");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Número da conta inválido! Verifique...");
  bool fechado = true;
  // The dataset belongs to the form living in the session, so it is looked at inside Run. Still
  // closed, it shows that the refusal came before any query was opened.
  c_->Run([&] { fechado = !aberto_->cdsRel.Active(); });
  EXPECT_TRUE(fechado);
}

TEST_F(FormRelEspelhoConta, TagOnePrintsAtOnceAndAMissingAccountClosesWithoutAMessage) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // Opens the form as calling code would: created in the session, both edits filled and Tag set
  // before ShowModal. The action runs later, when btnAcao is clicked, so it holds its own copy of
  // the account number and not a reference to the parameter.
  auto abre = [&](const std::string& conta) {
    c_->Run([&, conta] {
      form_->Acao = [conta] {
        TfrmRel_Padrao f(DefinicaoRelatorio("TfrmRel_Conv_Espelho_Conta"));
        f.Edit("edContaDe")->SetText(conta);
        f.Edit("edContaAte")->SetText(conta);
        f.Tag = 1;
        return std::to_string(f.ShowModal());
      };
    });
    c_->Click("btnAcao");
  };
  const size_t antes = NumMensagens();
  // The same number typed by a user gives "Número da conta não encontrado!" in the test above.
  // With Tag 1 the form must close without a word, which the unchanged message count confirms.
  abre("99999");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_FALSE(c_->Has("edContaDe")) << "closed by itself";
  EXPECT_EQ(NumMensagens(), antes);
  // Through the form registry, as the account form and the attendance summary open it.
  c_->Run([&] {
    auto registro = std::make_shared<TRegistroFormularios>();
    RegistraRelatorios(*registro);
    // The session keeps a share of the registry, which must outlive this block because the action
    // looks up "F_Espelho_Conta" only when the button is clicked.
    SessaoAtual().formularios = registro;
    form_->Acao = [] {
      return std::to_string(AbreFormularioRegistrado(
          "F_Espelho_Conta", {.textos = {{"edContaDe", "7002"}, {"edContaAte", "7002"}}, .tag = 1}));
    };
  });
  c_->Click("btnAcao");
  // btnSair belongs to the preview of the printed report. Once it is left, the filter form must go
  // too, without anyone closing it, which the last check of the test looks at.
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("btnSair"); }));
  const std::string t = test::Espacos(report::test::PdfText(UltimoPdf()));
  EXPECT_NE(t.find("Nº Conta: 7002"), std::string::npos) << t;
  c_->Click("btnSair");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("btnSair"); }));
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_FALSE(c_->Has("edContaDe"));
}

// The five launch texts with the account conditions prepare, and every field the sections print is one
// of their columns.
TEST(EspelhoConta, LaunchTextsWithTheAccountConditionsPrepareAndHoldTheSectionsFields) {
  test::TestDatabase banco;
  auto att = banco.Open();
  auto tx = att->Start();
  report::Report rep;
  rep.LoadLayout(LayoutRelatoriosForms("ESPCONX.json"));
  // Pairs the number of each launch statement with the subreport that prints its rows. The order
  // has no meaning, but a wrong pair would fail in the field check below.
  const std::vector<std::pair<int, const char*>> secoes = {
      {36, "srDiaria"}, {32, "srSADT"}, {34, "srMedicamento"}, {35, "srMaterial"}, {33, "srHonorario"}};
  for (const auto& [consulta, sub] : secoes) {
    TDefinicaoRelatorio d;
    // The marker stands where MontaConsulta puts the conditions. They are written for the alias
    // CT, so each statement must have a table of that name or it will not prepare.
    const std::string sql = TContas_lanctos::Classe().Get_SQL("FB", consulta) + "{FILTRO}";
    d.fontes = {{sql.c_str()}};
    d.condicoes = CondicoesContas("CT");
    // Stands in for the panel's edits: competence 03/2025, "Até" 2 and 1 for whatever else is
    // asked. With both account ends filled the condition takes its BETWEEN form, which is checked
    // below.
    const TConsultaMontada m = MontaConsulta(
        d,
        [](const std::string& c) {
          return c == "edMes" ? std::string("03/2025") : c == "edContaAte" ? std::string("2") : std::string("1");
        },
        nullptr);
    ASSERT_TRUE(m.invalido.empty());
    EXPECT_NE(m.sql.find("CT.CD_CONTA BETWEEN"), std::string::npos) << m.sql;
    std::set<std::string> colunas;
    // Preparing is enough: the columns are known without running the statement, so no rows are
    // needed. The aliases are put in upper case to compare with the field names in the layout.
    auto st = att->PrepareOnce(*tx, m.sql);
    for (const auto& col : st->Columns()) colunas.insert(UpperAscii(col.alias));
    report::Component* c = rep.FindComponent(sub);
    ASSERT_NE(c, nullptr) << sub;
    ASSERT_EQ(c->subreport.size(), 1u);
    for (const report::Band& b : c->subreport[0].bands)
      for (const report::Component& k : b.components)
        if (!k.field.empty()) {
          EXPECT_TRUE(colunas.count(k.field)) << sub << ": " << k.field;
        }
    // Required in all five statements even where no component prints them: one is the key of the
    // account, the other the amount of the launch.
    for (const char* campo : {"CD_CONTA", "VALOR_TOTAL"}) EXPECT_TRUE(colunas.count(campo)) << sub;
  }
}

}  // namespace
}  // namespace orv
