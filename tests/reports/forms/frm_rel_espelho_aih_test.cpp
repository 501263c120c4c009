// The AIH mirrors over the session protocol on a fresh database: one page per admission of the working
// unit, its procedures with their creditors, its values, its medicines and materials at either price,
// the plain mirror's filter priority, the date checks and the four admission messages, and the detailed
// mirror opened with a tag that prints at once and closes.
#include <gtest/gtest.h>

#include "platform/web/session.h"
#include "reports/forms/f_espelho_aih.h"
#include "reports/forms/f_rel_padrao.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"

namespace orv {
namespace {

// Admission 15 of unit 1 (03/2025) with two realised procedures, a drug launched twice (1 and 3 at
// 2,00, selling price 2,50) and a material (2 at 5,00, stock price 6,00); unit 2 has an admission 15 of
// the same month. Admission 16 (04/2025) has a patient without CPF or RG; 17 is still active; 18 has
// no AIH.
const char* const kFixtureFrmRelEspelhoAihTest[] = {
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, TIPO_CIH) VALUES (901, 'SUS', '0')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CPF, MAE) VALUES (9811, 'MARIA ESPELHO', '12345678901', 'ANA MAE')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (9812, 'SEM DOCUMENTO')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, RG) VALUES (9813, 'OUTRA UNIDADE', '7654321')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_CREDOR) VALUES ('0021', 'DR HOSPITAL', '11122233344', 'H')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, FLG_CREDOR) VALUES ('0022', 'DR PROPRIO', '55566677788', 'P')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9201, 'UNIFICADA', '0303010010', "
    "'TRATAMENTO CLINICO')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, DE_PROCED) VALUES (9202, 'UNIFICADA', '0301060010', "
    "'DIARIA DE ACOMPANHANTE')",
    "INSERT INTO TU_FORMA_ORGANIZACAO (CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO, "
    "DE_FORMA_ORGANIZACAO) "
    "VALUES ('03', '03', '01', 'FORMA CLINICA')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO) VALUES (9201, "
    "'03', '03', '01')",
    "INSERT INTO PROCED_TABUNIF (ID_PROCED, CD_GRUPO_PROCED, CD_SUBGRUPO_PROCED, CD_FORMA_ORGANIZACAO) VALUES (9202, "
    "'03', '03', '01')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH, CD_CONVENIO, NMATRICULA, "
    "DT_INTERNA, DT_SAIDA) VALUES (8101, 1, 15, '03/2025', '3525100000101', 901, 9811, '2025-03-01', '2025-03-05')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH, CD_CONVENIO, NMATRICULA, "
    "DT_INTERNA, DT_SAIDA) VALUES (8102, 2, 15, '03/2025', '3525100000102', 901, 9813, '2025-03-01', '2025-03-05')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH, CD_CONVENIO, NMATRICULA, "
    "DT_INTERNA, DT_SAIDA) VALUES (8103, 1, 16, '04/2025', '3525100000103', 901, 9812, '2025-04-01', '2025-04-10')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, APRESENTACAO, AIH, CD_CONVENIO, NMATRICULA, "
    "DT_INTERNA) VALUES (8104, 1, 17, '05/2025', '3525100000104', 901, 9812, '2025-05-01')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, CD_CONVENIO, NMATRICULA, DT_INTERNA, DT_SAIDA) "
    "VALUES (8105, 1, 18, 901, 9812, '2025-05-01', '2025-05-03')",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, CD_CBO, QTD_ATO, "
    "VAL_SH_DIRETO_PROPRIO) VALUES (8101, 1, 9201, '0021', '225125', 1, 100)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, CD_CBO, QTD_ATO, "
    "VAL_SP_DIRETO_PROPRIO) VALUES (8101, 2, 9202, '0022', '225125', 2, 50)",
    "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, QTD_ATO, VAL_SH_DIRETO_PROPRIO) "
    "VALUES (8102, 1, 9201, '0022', 1, 777)",
    "INSERT INTO CADEST (CADPRO, DISC1, UNID1, TIPOPRO) VALUES ('MED01', 'DIPIRONA 500MG', 'CP', 'P')",
    "INSERT INTO CADEST (CADPRO, DISC1, UNID1, TIPOPRO) VALUES ('MAT01', 'GAZE ESTERIL', 'PC', 'M')",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUN1, VAUNVEN) VALUES (1, 'MED01', 2.00, 2.50)",
    "INSERT INTO ESTOQUE (CD_UNIDADE, CADPRO, VAUN1) VALUES (1, 'MAT01', 6.00)",
    "INSERT INTO REQUISICAO (CD_UNIDADE, ANO, NUMERO, DATAS, ID_INTERNACAO) VALUES (1, '2025', '0000001', "
    "'2025-03-02', 8101)",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, VAUN2, VATO2, POSOLOGIA) "
    "VALUES (1, '2025', '0000001', 1, 'MED01', 1, 2.00, 2.00, 'LAB BOM')",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, VAUN2, VATO2, POSOLOGIA) "
    "VALUES (1, '2025', '0000001', 2, 'MED01', 3, 2.00, 6.00, 'LAB BOM')",
    "INSERT INTO ITENS (CD_UNIDADE, ANO, NUMERO, ITEM, CADPRO, QUAN2, VAUN2, VATO2) "
    "VALUES (1, '2025', '0000001', 3, 'MAT01', 2, 5.00, 10.00)",
};

// Shares the admissions above among the tests and adds helpers to leave a field, read a control
// and close the form. Both mirrors have the control edMes, so the same closing works for either.
// Admission 15 exists in units 1 and 2 with different ID_INTERNACAO values, which makes a mix of
// units visible in a printout.
class FormRelEspelhoAIH : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() { CriaBancos(kFixtureFrmRelEspelhoAihTest); }
  // Types into a field and then leaves it, since the admission number is checked and its patient's
  // name filled in on the exit.
  void Sai(const char* edit, const std::string& texto) {
    c_->Change(edit, texto);
    c_->Send(c_->Id(edit), "exit");
    ASSERT_TRUE(c_->WaitIdle());
  }
  // Reads the control itself inside the session instead of the client's view of it. The variable
  // is filled through a reference, so this relies on Run finishing before it returns.
  std::string Texto(const char* edit) {
    std::string t;
    c_->Run([&] { t = aberto_->Edit(edit)->Text(); });
    return t;
  }
  void Fecha() {
    c_->Click("btnCancelar");
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edMes"); }));
  }
};

// Prints the same admission once per price option; the procedures and their values stay the same
// and just the totals of medicines and materials differ.
TEST_F(FormRelEspelhoAIH, DetailedMirrorOfTheWorkingUnitsAdmissionAtEitherPrice) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // At the launched price the drug costs 1 x 2,00 + 3 x 2,00 = 8,00 and the material 2 x 5,00 =
  // 10,00. Recalculated, the four units of the drug take the selling price, 4 x 2,50 = 10,00. The
  // material has no selling price and takes the stock price, 2 x 6,00 = 12,00.
  const struct {
    const char* preco;
    const char* medicamento;
    const char* material;
  } casos[] = {{"Preço do Lançamento", "8,00", "10,00"}, {"Atualizar Preço (Recalcular)", "10,00", "12,00"}};
  for (const auto& c : casos) {
    Abre("TfrmRel_Hosp_Espelho_AIH_Detalhado", "edMes");
    // The competence is the one filter given, and units 1 and 2 both have an admission in it.
    c_->Change("edMes", "03/2025");
    c_->Change("cbTipoPreco", c.preco);
    ASSERT_TRUE(c_->WaitIdle());
    const std::string t = test::Espacos(Imprime());
    // The second professional has FLG_CREDOR 'P' and is the creditor under the own CPF. Both
    // procedures belong to form 03.03.01, so one line carries the 100 of the first and the 50 of
    // the second. That 50 is printed as stored although its QTD_ATO is 2.
    const std::vector<std::string> linhas = {
        "AIH: 3525100000101",
        "Paciente: MARIA ESPELHO",
        "Documento: CPF 12345678901",
        "CNES/Unidade: 9990011 HOSPITAL MUNICIPAL SÃO JOSÉ",
        "PROCEDIMENTOS REALIZADOS",
        // The first professional bills through the hospital: the unit's CNES is the creditor.
        "01 0303010010 11122233344 225125 9990011",
        "02 0301060010 55566677788 225125 55566677788",
        "03.03.01 FORMA CLINICA 100,00 50,00",
        "TOTAIS 100,00 0,00 50,00 0,00 0,00 0,00",
        "MEDICAMENTOS CONSUMIDOS",
        "Fabricante: LAB BOM",
        std::string("Total: ") + c.medicamento,
        "MATERIAIS CONSUMIDOS",
        std::string("Total: ") + c.material,
    };
    // Each text is searched on its own, so this checks presence and not the order on the page.
    for (const std::string& l : linhas) EXPECT_NE(t.find(l), std::string::npos) << c.preco << ": " << l << "\n" << t;
    EXPECT_NE(t.find(std::string("MED01 DIPIRONA 500MG CP")), std::string::npos) << t;
    // A lookup by CD_INTERNACAO without the unit would also bring in admission 8102, with its
    // other patient and its 777,00.
    EXPECT_EQ(t.find("3525100000102"), std::string::npos) << "another unit's admission 15";
    EXPECT_EQ(t.find("OUTRA UNIDADE"), std::string::npos);
    EXPECT_EQ(test::Paginas(t).size(), 1u);
    Fecha();
  }
}

// The plain mirror uses one filter at a time: the competence first, then the dates, then the
// admission number. The first two cases fill in a lower filter that points to another admission,
// so a wrong priority changes the AIH printed.
TEST_F(FormRelEspelhoAIH, PlainMirrorFiltersByPriority) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // In the first case the April dates would give admission 16, but 03/2025 wins and gives 15. In
  // the second, number 15 loses to the April dates, which give 16. With no filter, 17 is printed
  // although still active, while 18, which has no AIH, is left out.
  const struct {
    const char* nome;
    const char* mes;
    const char* de;
    const char* ate;
    const char* internacao;
    std::vector<const char*> aihs;
  } casos[] = {
      {"the competence over the dates", "03/2025", "01/04/2025", "30/04/2025", "", {"3525100000101"}},
      {"the dates over the admission", "", "01/04/2025", "30/04/2025", "15", {"3525100000103"}},
      {"the admission alone", "", "", "", "16", {"3525100000103"}},
      {"every admission of the unit", "", "", "", "", {"3525100000101", "3525100000103", "3525100000104"}},
  };
  for (const auto& c : casos) {
    Abre("TfrmRel_Hosp_Espelho_AIH", "edMes");
    c_->Change("edMes", c.mes);
    c_->Change("edData1", c.de);
    c_->Change("edData2", c.ate);
    c_->Change("edInternacao", c.internacao);
    ASSERT_TRUE(c_->WaitIdle());
    const std::string t = test::Espacos(Imprime());
    for (const char* aih : c.aihs) EXPECT_NE(t.find(std::string("Num. AIH: ") + aih), std::string::npos) << c.nome;
    // The page count catches an admission too many, which the search for the expected numbers
    // would miss.
    EXPECT_EQ(test::Paginas(t).size(), c.aihs.size()) << c.nome << "\n" << t;
    EXPECT_EQ(t.find("3525100000102"), std::string::npos) << c.nome;
    // Each page carries its own admission's procedures.
    if (c.aihs.size() == 3 && test::Paginas(t).size() == 3) {
      // Page 1 is admission 15, whose second procedure this is. The condition above keeps the
      // indexes in range when the page count is wrong.
      EXPECT_NE(test::Paginas(t)[0].find("DIARIA DE ACOMPANHANTE"), std::string::npos);
      // Admission 16 has no realised procedures, so a procedure on its page would have been
      // carried over from admission 15.
      EXPECT_EQ(test::Paginas(t)[1].find("TRATAMENTO CLINICO"), std::string::npos);
    }
    if (std::string(c.internacao) == "16") {
      // Without any document the type still reads CPF and the number after it stays blank.
      EXPECT_NE(t.find("Tipo doc.: CPF Doc.:"), std::string::npos) << "no CPF nor RG\n" << t;
    }
    Fecha();
  }
}

// All prints of this test are refused or find no data, so it does not need pdftotext.
TEST_F(FormRelEspelhoAIH, AdmissionChecksAndDateChecks) {
  Abre("TfrmRel_Hosp_Espelho_AIH_Detalhado", "edMes");
  // The number must be numeric, exist in the unit, have a discharge date and have an AIH, and each
  // case breaks one of these. Admission 18 has the same insurer as the others; it lacks the AIH
  // and the competence.
  const struct {
    const char* numero;
    const char* mensagem;
  } casos[] = {
      {"1a", "Número da internação inválido!"},
      {"999", "Número da internação não encontrado! Verifique..."},
      {"17", "Esta internação ainda está ativa! Não é possível lançar o orvalune antes de ser lançada a Alta do "
             "Paciente!"},
      {"18", "Esta internação não está conveniada ao SUS!"},
  };
  for (const auto& c : casos) {
    Sai("edInternacao", c.numero);
    EXPECT_EQ(Ultima(), c.mensagem) << c.numero;
    // A refused number must not leave a patient's name on the form.
    EXPECT_EQ(Texto("deInternacao"), "") << c.numero;
  }
  // Ultima would still return the message of the last refused number, so the count is what shows
  // that 15 was accepted without one.
  const size_t antes = NumMensagens();
  Sai("edInternacao", "15");
  EXPECT_EQ(NumMensagens(), antes);
  EXPECT_EQ(Texto("deInternacao"), "MARIA ESPELHO");
  // One date alone asks for the other, and an end before the start is refused. The competence is
  // empty at this point, and admission 15 stays typed throughout.
  const struct {
    const char* de;
    const char* ate;
    const char* mensagem;
  } datas[] = {{"", "30/04/2025", "Informe a data inicial!"},
               {"01/04/2025", "", "Informe a data final!"},
               {"30/04/2025", "01/04/2025", "A data final deve ser maior ou igual à inicial!"}};
  for (const auto& d : datas) {
    c_->Change("edData1", d.de);
    c_->Change("edData2", d.ate);
    ASSERT_TRUE(c_->WaitIdle());
    EXPECT_EQ(Imprime(), "");
    EXPECT_EQ(Ultima(), d.mensagem);
  }
  // The dates are cleared so that the search runs on the competence; left as they were, the
  // reversed pair would be refused again.
  c_->Change("edData1", "");
  c_->Change("edData2", "");
  c_->Change("edMes", "01/2020");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Não há dados para impressão");
  Fecha();
  Abre("TfrmRel_Hosp_Espelho_AIH", "edMes");
  c_->Change("edMes", "01/2020");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  // The wording is checked to the last character: the plain mirror ends this message with an
  // exclamation mark, while the detailed mirror and the chMatricial printout do not.
  EXPECT_EQ(Ultima(), "Não há dados para impressão!");
  c_->Change("chMatricial", "true");
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(Imprime(), "");
  EXPECT_EQ(Ultima(), "Não há dados para impressão");
  Fecha();
}

// Opened for one admission (tag 1), the mirror waits filled for "Imprimir" and closes after it, after the
// printout or the no-data message.
TEST_F(FormRelEspelhoAIH, OpenedWithTagOneWaitsForImprimirAndCloses) {
  // The first pass needs the text of a PDF. The second expects a message and no printout.
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  for (const char* internacao : {"15", "999"}) {
    SCOPED_TRACE(internacao);
    // The action runs later, on the click, so it takes the number by value; the pointer stays
    // valid because it refers to a string literal.
    c_->Run([&, internacao] {
      form_->Acao = [internacao] {
        TfrmRel_Padrao f(DefinicaoRelatorio("TfrmRel_Hosp_Espelho_AIH_Detalhado"));
        f.Edit("edMes")->SetText("03/2025");
        f.Edit("edInternacao")->SetText(internacao);
        // The fields and the tag are set before ShowModal, which returns when the form closes. The
        // action then ends without a further click.
        f.SetTag(1);
        f.ShowModal();
        return std::string("fechado");
      };
    });
    const size_t mensagens = NumMensagens();
    c_->Click("btnAcao");
    ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("edMes"); }));
    ASSERT_TRUE(c_->WaitIdle());
    // Finding no btnSair shows that opening the form with the tag did not start a printout by
    // itself.
    EXPECT_FALSE(c_->Has("btnSair")) << "no printout before Imprimir";
    EXPECT_EQ(c_->Text("edMes"), "03/2025");
    EXPECT_EQ(c_->Text("edInternacao"), internacao);
    if (std::string(internacao) == "15") {
      const std::string t = test::Espacos(Imprime());
      EXPECT_NE(t.find("AIH: 3525100000101"), std::string::npos) << t;
      // The file name shows which report was printed, the one with medicines, which the AIH in the
      // text alone would not tell.
      EXPECT_NE(UltimoPdf().filename().string().find("rpt_espelho_aih_com_medicamentos"), std::string::npos);
    } else {
      // The competence 03/2025 by itself would find admission 15. The empty result shows that the
      // detailed mirror also applies the number, unlike the plain one, where the competence
      // replaces it.
      EXPECT_EQ(Imprime(), "");
      EXPECT_EQ(Ultima(), "Não há dados para impressão");
      // Compares with the count taken before the opening, so that a message left from an earlier
      // step cannot satisfy the check.
      EXPECT_GT(NumMensagens(), mensagens);
    }
    // Nothing here clicks btnCancelar: the form must close by itself, after the printout and after
    // the message alike.
    ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("edMes"); })) << "closed after the print";
  }
}

// The arguments are the launched price, the selling price and the stock price; a null pointer
// stands for a price that is missing. This is the rule behind the recalculated totals of the
// detailed mirror.
TEST(PrecoAtualizado, RaisedToTheSellingThenTheStockPrice) {
  const Decimal dois = *Decimal::Parse("2.00"), venda = *Decimal::Parse("2.50"), estoque = *Decimal::Parse("6.00");
  // The selling price is taken even though the stock price of 6,00 is higher, so the result is not
  // the highest of the three.
  EXPECT_EQ(PrecoAtualizado(dois, &venda, &estoque).FormatBR(2, false), "2,50");
  // Without a selling price the stock price counts, as for the material above: 5,00 becomes 6,00.
  EXPECT_EQ(PrecoAtualizado(*Decimal::Parse("5.00"), nullptr, &estoque).FormatBR(2, false), "6,00");
  // A launched price above both others is kept, so an update can raise a price but not lower it.
  EXPECT_EQ(PrecoAtualizado(*Decimal::Parse("7.00"), &venda, &estoque).FormatBR(2, false), "7,00");
  // With neither price known the launched one comes back unchanged.
  EXPECT_EQ(PrecoAtualizado(dois, nullptr, nullptr).FormatBR(2, false), "2,00");
}

}  // namespace
}  // namespace orv
