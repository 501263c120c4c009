// The money and unit fields of the billing datasets that the registers and the account form show: the
// display format each gets as it opens, the text a data-aware box shows while its record is only read,
// and the text to type over once the record is edited.
#include <gtest/gtest.h>

#include "model/u_classe_Cadproced.h"
#include "model/u_classe_Coeficientes.h"
#include "model/u_classe_Contas.h"
#include "model/u_classe_Convenios.h"
#include "model/u_classe_Proced_amb.h"
#include "model/u_classe_Proced_cbhpm.h"
#include "model/u_classe_Proced_sia.h"
#include "model/u_classe_Proced_sih.h"
#include "model/u_classe_Proced_tabunif.h"
#include "model/u_classe_Procedimento.h"
#include "model/u_classe_cadproced_caduni.h"
#include "platform/web/data_field.h"
#include "tests/billing/ovlu_teste.h"

namespace orv::test {
namespace {

using data::TClientDataSet;

// One field to check. The dataset is a pointer to member, so the table names it without an
// instance and the loop binds it to the module under test; the class is what the dataset is opened
// with.
struct Caso {
  TClientDataSet TdmOvlu::*cds;
  const TClasse_Base& classe;
  const char* campo;
  const char* formato;
  const char* mostrado;  // browsing
  const char* editado;   // editing
};

// Follows each field through opening, browsing, editing and cancelling. The amounts are picked to
// tell the formats apart: thousands, a zero, a negative and values with one decimal, which the
// two-decimal formats must pad.
TEST(FormatosExibicao, EachFieldShowsItsFormatWhileReadAndTheBareValueWhileEdited) {
  auto t = OvluTeste::Cria(false);
  for (const char* sql : {
           "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED, VALOR) VALUES (1, 'UNIFICADA', '0401010015', 64.8)",
           "INSERT INTO PROCED_TABUNIF (ID_PROCED, VLR_SA, VLR_SH, VLR_SP, VLR_SADT, VLR_TOTA, VLR_TOTH) "
           "VALUES (1, 1234.5, 123.7, 0, -2.5, 1234.5, 123.7)",
           "INSERT INTO CADPROCED (CD_PROCED, VALOR, VALOR_PAR, VLR_TOTA) VALUES ('0401010015', 64.8, 1500, 32.4)",
           "INSERT INTO CADPROCED_CADUNI (CD_UNIDADE, CD_PROCED, VALOR_UNI) VALUES (1, '0401010015', 7)",
           "INSERT INTO PROCED_SIA (ID_PROCED, VALOR_PAR) VALUES (1, 12.3)",
           "INSERT INTO PROCED_SIH (ID_PROCED, VAL11, VAL12, VAL13) VALUES (1, 1, 22.5, 1000000)",
           "INSERT INTO PROCED_AMB (ID_PROCED, CH, NROAUX, PORTEANEST, INCIDENCIA, FILME, CUSTOOPER) "
           "VALUES (1, 1234, 2, 3, 1, 0.5, 12)",
           "INSERT INTO PROCED_CBHPM (ID_PROCED, INCIDENCIA, FILME, CUSTOOPER) VALUES (1, 4, 12.25, 2.5)",
           "INSERT INTO COEFICIENTES (CD_COE, VALOR_COE) VALUES ('CHP', 0.62)",
           "INSERT INTO CONVENIOS (CD_CONVENIO, NOME, PERC_OPM) VALUES (2, 'VIDA', 12.5)",
           "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, TOTAL_PROCEDIMENTO, TOTAL_DIARIA, TOTAL_HONORARIO, TOTAL_GERAL) "
           "VALUES (1, 1, 140.5, 1260, 0, 1400.5)",
       })
    t->Executa(sql);
  // Two sections, the second for negative values: -2.5 becomes "-2,50", while zero falls under the
  // first and gives "0,00". The pattern is written with a comma for thousands and a point for
  // decimals, but the shown text swaps them, so 1234.5 reads "1.234,50".
  const char* moeda = "#,0.00;-#,0.00";
  const Caso casos[] = {
      {&TdmOvlu::cdsProc, TProcedimento::Classe(), "VALOR", moeda, "64,80", "64,8"},
      {&TdmOvlu::cdsProcUnif, TProced_tabunif::Classe(), "VLR_SH", moeda, "123,70", "123,7"},
      {&TdmOvlu::cdsProcUnif, TProced_tabunif::Classe(), "VLR_SA", moeda, "1.234,50", "1234,5"},
      {&TdmOvlu::cdsProcUnif, TProced_tabunif::Classe(), "VLR_SP", moeda, "0,00", "0"},
      {&TdmOvlu::cdsProcUnif, TProced_tabunif::Classe(), "VLR_SADT", moeda, "-2,50", "-2,5"},
      {&TdmOvlu::cdsProcUnif, TProced_tabunif::Classe(), "VLR_TOTA", moeda, "1.234,50", "1234,5"},
      {&TdmOvlu::cdsProcUnif, TProced_tabunif::Classe(), "VLR_TOTH", moeda, "123,70", "123,7"},
      {&TdmOvlu::cdsCadProced, TCadproced::Classe(), "VALOR", moeda, "64,80", "64,8"},
      {&TdmOvlu::cdsCadProced, TCadproced::Classe(), "VALOR_PAR", moeda, "1.500,00", "1500"},
      {&TdmOvlu::cdsCadProced, TCadproced::Classe(), "VLR_TOTA", moeda, "32,40", "32,4"},
      {&TdmOvlu::cdsProcUni, TCadproced_caduni::Classe(), "VALOR_UNI", moeda, "7,00", "7"},
      {&TdmOvlu::cdsProcSIA, TProced_sia::Classe(), "VALOR_PAR", moeda, "12,30", "12,3"},
      {&TdmOvlu::cdsProcSIH, TProced_sih::Classe(), "VAL11", moeda, "1,00", "1"},
      {&TdmOvlu::cdsProcSIH, TProced_sih::Classe(), "VAL12", moeda, "22,50", "22,5"},
      {&TdmOvlu::cdsProcSIH, TProced_sih::Classe(), "VAL13", moeda, "1.000.000,00", "1000000"},
      {&TdmOvlu::cdsProcAMB, TProced_amb::Classe(), "CH", "#,0", "1.234", "1234"},
      {&TdmOvlu::cdsProcAMB, TProced_amb::Classe(), "FILME", "#,0.00", "0,50", "0,5"},
      {&TdmOvlu::cdsProcAMB, TProced_amb::Classe(), "CUSTOOPER", "#,0", "12", "12"},
      {&TdmOvlu::cdsProcCBHPM, TProced_cbhpm::Classe(), "INCIDENCIA", "#,0", "4", "4"},
      {&TdmOvlu::cdsProcCBHPM, TProced_cbhpm::Classe(), "FILME", "#,0.00", "12,25", "12,25"},
      {&TdmOvlu::cdsProcCBHPM, TProced_cbhpm::Classe(), "CUSTOOPER", "#,0.####", "2,5", "2,5"},
      {&TdmOvlu::cdsCoeficiente, TCoeficientes::Classe(), "VALOR_COE", moeda, "0,62", "0,62"},
      {&TdmOvlu::cdsConv, TConvenios::Classe(), "PERC_OPM", "#,0.00", "12,50", "12,5"},
      {&TdmOvlu::cdsConta, TContas::Classe(), "TOTAL_PROCEDIMENTO", "#,0.00", "140,50", "140,5"},
      {&TdmOvlu::cdsConta, TContas::Classe(), "TOTAL_DIARIA", "#,0.00", "1.260,00", "1260"},
      {&TdmOvlu::cdsConta, TContas::Classe(), "TOTAL_HONORARIO", "#,0.00", "0,00", "0"},
      {&TdmOvlu::cdsConta, TContas::Classe(), "TOTAL_GERAL", "#,0.00", "1.400,50", "1400,5"},
  };
  for (const Caso& k : casos) {
    // The field name alone can be ambiguous, as FILME and CUSTOOPER occur in two datasets; the
    // record count check below adds the dataset's name.
    SCOPED_TRACE(k.campo);
    TClientDataSet& cds = t->ovlu().*k.cds;
    t->Abre(cds, k.classe, 0);
    // The fields are read from the current record, so the texts in the table hold only if the
    // inserted row is the one opened. A failure here ends the whole test, not just this case.
    ASSERT_EQ(cds.RecordCount(), 1) << cds.Name;
    // The test sets no format itself, so the value must come from opening the dataset with its
    // class.
    EXPECT_EQ(cds.FieldByName(k.campo).DisplayFormat, k.formato);
    auto campo = web::DataField(cds, k.campo);
    EXPECT_FALSE(campo->Editing());
    EXPECT_EQ(campo->DisplayText(), k.mostrado);
    // The same field object is used before and after, which shows that it follows the dataset's
    // state instead of keeping the one it was created with.
    cds.Edit();
    EXPECT_TRUE(campo->Editing());
    // The text to edit has no thousands separator and no padding: 1260 is shown as "1.260,00" but
    // edited as "1260".
    EXPECT_EQ(campo->Text(), k.editado);
    // A shown text typed back is read as the same value.
    campo->SetText(k.mostrado);
    // Typing "1.234,50" must come back as "1234,5": the points are dropped as thousands separators
    // and the comma is read as the decimal mark. Otherwise leaving a shown text in place could
    // change the amount.
    EXPECT_EQ(campo->Text(), k.editado);
    // Discards the typed text, so the stored row stays as inserted. Closing then makes the next
    // case open the dataset afresh, which matters for those listed several times, such as
    // cdsProcUnif with its six fields.
    cds.Cancel();
    cds.Close();
  }
}

}  // namespace
}  // namespace orv::test
