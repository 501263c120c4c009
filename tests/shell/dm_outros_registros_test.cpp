// The registers of nationalities, insurer codes of professionals, suppliers, prescription models,
// questionnaires and custom fields saved through their providers on a real database; the columns of
// custom fields; the field rules every register dataset gets when it opens; the key a photo's change
// log entry names and the entries of the floating patients' register.
#include <gtest/gtest.h>

#include "model/u_classe_cadmedico.h"
#include "model/u_classe_cadsocial.h"
#include "model/u_classe_cadsocial_continuo.h"
#include "model/u_classe_caduni.h"
#include "model/u_classe_campo_customizado.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_desenho_campo_customizado.h"
#include "model/u_classe_desfor.h"
#include "model/u_classe_domicilio.h"
#include "model/u_classe_fotos.h"
#include "model/u_classe_medico_convenio.h"
#include "model/u_classe_nacionalidade.h"
#include "model/u_classe_prescricao_modelo.h"
#include "model/u_classe_prescricao_modelo_item.h"
#include "model/u_classe_questionario.h"
#include "model/u_classe_regiao.h"
#include "model/u_classe_ruas.h"
#include "model/u_classe_telefones_uteis.h"
#include "model/u_classe_Unidade_prof.h"
#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_usuarios.h"
#include "shell/u_change_principal.h"
#include "tests/shell/dm_teste.h"
#include "tests/shell/regras_busca_teste.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::Tabela;

// Each PK row holds the last key given for its table, so the next keys are 21 for DESFOR, 6 for
// PRESCRICAO_MODELO, 71 for QUESTIONARIO and 301 for CAMPO_CUSTOMIZADO. The tests expect exactly
// these numbers. M1 and insurer 4 are the rows that the professional's insurer code refers to.
const char* const kFixtureOutrosRegistrosTest[] = {
    "INSERT INTO PK (TABELA, ID) VALUES ('DESFOR', 20)",
    "INSERT INTO PK (TABELA, ID) VALUES ('PRESCRICAO_MODELO', 5)",
    "INSERT INTO PK (TABELA, ID) VALUES ('QUESTIONARIO', 70)",
    "INSERT INTO PK (TABELA, ID) VALUES ('CAMPO_CUSTOMIZADO', 300)",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME) VALUES ('M1', 'ANA')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (4, 'QUATRO')",
};

// Rows that name others go first: MEDICO_CONVENIO before CONVENIOS and CADMEDICO, and the model's
// items before the models.
const char* const kLimpaOutrosRegistrosTest[] = {
    "DELETE FROM NACIONALIDADE",
    "DELETE FROM MEDICO_CONVENIO",
    "DELETE FROM DESFOR",
    "DELETE FROM PRESCRICAO_MODELO_ITEM",
    "DELETE FROM PRESCRICAO_MODELO",
    "DELETE FROM QUESTIONARIO",
    "DELETE FROM CAMPO_CUSTOMIZADO",
    "DELETE FROM DESENHO_CAMPO_CUSTOMIZADO",
    "DELETE FROM CONVENIOS",
    "DELETE FROM CADSOCIAL",
    "DELETE FROM CADMEDICO",
    "DELETE FROM PK",
};

// Each test starts from the same rows and counters, and reads back through SQL what the providers
// really wrote.
class DmOutrosRegistrosTest : public test::DmTeste {
 protected:
  // These statements remove rows, not columns. A test that adds a column to NACIONALIDADE has to
  // drop it again, since another test counts the columns of that table.
  void SetUp() override {
    Prepara({std::begin(kLimpaOutrosRegistrosTest), std::end(kLimpaOutrosRegistrosTest)},
            {std::begin(kFixtureOutrosRegistrosTest), std::end(kFixtureOutrosRegistrosTest)});
    mm_.US_CODIGO = "3";
  }

  // The type of column `campo` of `tabela` ("" when there is none): its field type and length.
  Tabela Coluna(const std::string& tabela, const std::string& campo) {
    // Firebird keeps a column's type under the domain named in RDB$FIELD_SOURCE, hence the join.
    // The system tables hold unquoted names in upper case, so both arguments must be given in
    // upper case.
    return Linhas("SELECT F.RDB$FIELD_TYPE, F.RDB$CHARACTER_LENGTH FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F ON "
                  "F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE WHERE R.RDB$RELATION_NAME = '" +
                  tabela + "' AND R.RDB$FIELD_NAME = '" + campo + "'");
  }
};

// Four registers go through one GravaDados call, which returns 0 when everything was saved. They
// differ in where the key comes from: typed in for the nationality, taken from the counter for a
// supplier, and made of several columns for the others.
TEST_F(DmOutrosRegistrosTest, EachRegisterSavesWithItsKeys) {
  Abre(dm_->cdsPais, TNacionalidade::Classe().Get_SQL(kSGBD, 1));
  Novo(dm_->cdsPais, [](TClientDataSet& d) {
    d.FieldByName("CD_NACIONALIDADE").SetAsInteger(10);
    d.FieldByName("DESCRICAO").SetAsString("BRASILEIRA");
  });
  Abre(dm_->cdsFornecedor, TDesfor::Classe().Get_SQL(kSGBD, 1));
  // Codes -1 and 0 both ask for a generated key, while 55 is a key the user chose and must be
  // kept.
  for (int codigo : {-1, 0, 55})
    Novo(dm_->cdsFornecedor, [&](TClientDataSet& d) {
      // A new supplier starts with the provisional code 0, so leaving the field alone also leads
      // to a generated key.
      EXPECT_EQ(d.FieldByName("CODIF").AsInteger(), 0);
      d.FieldByName("CODIF").SetAsInteger(codigo);
      d.FieldByName("NOME").SetAsString("F" + std::to_string(codigo));
    });
  // This dataset is created by the test, so it has to be added to the data module and given its
  // provider's name before it can be opened and saved like the others.
  TClientDataSet prof_conv("cdsProfConv");
  dm_->AddDataSet(prof_conv);
  prof_conv.ProviderName = "dspProfConv";
  Abre(prof_conv, TMedico_convenio::Classe().Get_SQL(kSGBD, 1));
  Novo(prof_conv, [](TClientDataSet& d) {
    d.FieldByName("CD_MEDICO").SetAsString("M1");
    d.FieldByName("CD_CONVENIO").SetAsInteger(4);
    d.FieldByName("CD_PROF_CONVENIO").SetAsString("77.001");
  });
  Abre(dm_->cdsDesenho, TDesenho_campo_customizado::Classe().Get_SQL(kSGBD, 1));
  Novo(dm_->cdsDesenho, [](TClientDataSet& d) {
    d.FieldByName("ORIGEM").SetAsString("CADSOCIAL");
    d.FieldByName("CAMPO").SetAsString("PESO_EXTRA");
    d.FieldByName("TAB_ORDER").SetAsInteger(3);
  });
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsPais, &dm_->cdsFornecedor, &prof_conv, &dm_->cdsDesenho}), 0)
      << UltimaMensagem();
  EXPECT_EQ(Linhas("SELECT CD_NACIONALIDADE, DESCRICAO FROM NACIONALIDADE"), (Tabela{{"10", "BRASILEIRA"}}));
  // The counter stood at 20, so -1 becomes 21 and 0 becomes 22, in the order the rows were added.
  // The typed 55 is written as it is.
  EXPECT_EQ(Linhas("SELECT CODIF, NOME FROM DESFOR ORDER BY NOME"),
            (Tabela{{"21", "F-1"}, {"22", "F0"}, {"55", "F55"}}));
  EXPECT_EQ(Linhas("SELECT CD_MEDICO, CD_CONVENIO, CD_PROF_CONVENIO FROM MEDICO_CONVENIO"),
            (Tabela{{"M1", "4", "77.001"}}));
  EXPECT_EQ(Linhas("SELECT ORIGEM, CAMPO, TAB_ORDER FROM DESENHO_CAMPO_CUSTOMIZADO"),
            (Tabela{{"CADSOCIAL", "PESO_EXTRA", "3"}}));
  // There is one entry for each row written, not for each save, so the three suppliers give three
  // entries.
  EXPECT_EQ(Linhas("SELECT TABELA, COUNT(*) FROM LOG GROUP BY TABELA ORDER BY 1", log_),
            (Tabela{{"DESENHO_CAMPO_CUSTOMIZADO", "1"}, {"DESFOR", "3"}, {"MEDICO_CONVENIO", "1"},
                    {"NACIONALIDADE", "1"}}));
  // Only the start of the entry is checked: the key comes first and the rest of the text is left
  // open.
  EXPECT_EQ(Linhas("SELECT LOG FROM LOG WHERE TABELA = 'NACIONALIDADE'", log_)[0][0].rfind(
                " -> New PK: CD_NACIONALIDADE=10", 0),
            0u);
}

// The model's new key reaches its items in the same save; the items are numbered from the highest.
TEST_F(DmOutrosRegistrosTest, PrescriptionModelGivesItsKeyToItsItems) {
  // Both datasets are opened empty and filled before anything is saved, so the items have to be
  // numbered and tied to the model while the model still has no real key.
  Abre(dm_->cdsMPre, TPrescricao_modelo::Classe().Get_SQL(kSGBD, 1));
  Abre(dm_->cdsItMPre, TPrescricao_modelo_item::Classe().Get_SQL(kSGBD, 1));
  Novo(dm_->cdsMPre, [](TClientDataSet& d) { d.FieldByName("DE_PRESCRICAO_MODELO").SetAsString("GRIPE"); });
  for (const char* produto : {"P1", "P2", "P3"})
    Novo(dm_->cdsItMPre, [&](TClientDataSet& d) { d.FieldByName("UNIDADE").SetAsString(produto); });
  // Cancelling the last new item frees its number.
  dm_->cdsItMPre.Append();
  // Three items are posted, so the appended one is offered number 4. It is then cancelled and must
  // not leave a gap or a row behind.
  EXPECT_EQ(dm_->cdsItMPre.FieldByName("CD_PRESCRICAO_ITEM").AsInteger(), 4);
  dm_->cdsItMPre.Cancel();
  // The model stands before its items in the list because its key is generated as it is saved and
  // the items need it.
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsMPre, &dm_->cdsItMPre}), 0) << UltimaMensagem();
  // The counter stood at 5, so the model gets 6, and the items below must carry the same 6.
  EXPECT_EQ(Linhas("SELECT CD_PRESCRICAO_MODELO FROM PRESCRICAO_MODELO"), (Tabela{{"6"}}));
  EXPECT_EQ(Linhas("SELECT CD_PRESCRICAO_MODELO, CD_PRESCRICAO_ITEM, UNIDADE FROM PRESCRICAO_MODELO_ITEM ORDER BY 2"),
            (Tabela{{"6", "1", "P1"}, {"6", "2", "P2"}, {"6", "3", "P3"}}));

  // Reopened: the next item follows the highest; deleting an earlier one frees nothing.
  Abre(dm_->cdsItMPre, TPrescricao_modelo_item::Classe().Get_SQL(kSGBD, 2), {{"CD_PRESCRICAO_MODELO", 6}});
  // Tag holds the highest item number in use, worked out again when the dataset opens: items 1 to
  // 3 give 3.
  EXPECT_EQ(dm_->cdsItMPre.Tag, 3);
  dm_->cdsItMPre.First();
  dm_->cdsItMPre.Delete();
  // Item 1 was deleted but item 3 is still there, so the next number must still be 4.
  EXPECT_EQ(dm_->cdsItMPre.Tag, 3);
  dm_->cdsItMPre.Last();
  dm_->cdsItMPre.Delete();
  // Now the highest item itself is gone and only item 2 remains, so the next one may take 3 again.
  EXPECT_EQ(dm_->cdsItMPre.Tag, 2);

  // Items alone, with no model saved before them, are refused and nothing is written.
  dm_->cdsMPre.Close();
  Abre(dm_->cdsItMPre, TPrescricao_modelo_item::Classe().Get_SQL(kSGBD, 1));
  // Key 0 is the provisional one. With no model in the same save there is nothing to replace it
  // with, so the save has to fail.
  Novo(dm_->cdsItMPre, [](TClientDataSet& d) {
    d.FieldByName("CD_PRESCRICAO_MODELO").SetAsInteger(0);
    d.FieldByName("UNIDADE").SetAsString("P9");
  });
  EXPECT_NE(dm_->GravaDados({&dm_->cdsItMPre}), 0);
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM PRESCRICAO_MODELO_ITEM WHERE UNIDADE = 'P9'"), (Tabela{{"0"}}));
}

// A Tag of 99 on the dataset tells the data module that the form supplies the key; otherwise a new
// row starts at 0 and takes its key from the counter.
TEST_F(DmOutrosRegistrosTest, QuestionnaireKeysUnlessTheFormGivesThem) {
  Abre(dm_->cdsQuest, TQuestionario::Classe().Get_SQL(kSGBD, 1));
  Novo(dm_->cdsQuest, [](TClientDataSet& d) {
    EXPECT_EQ(d.FieldByName("CD_QUESTIONARIO").AsInteger(), 0);
    d.FieldByName("DE_QUESTIONARIO").SetAsString("GERADO");
  });
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsQuest}), 0) << UltimaMensagem();
  // Set before the open on purpose: opening clears other tags, and this one has to survive to
  // affect the rows added afterwards.
  dm_->cdsQuest.Tag = 99;
  Abre(dm_->cdsQuest, TQuestionario::Classe().Get_SQL(kSGBD, 1));
  EXPECT_EQ(dm_->cdsQuest.Tag, 99) << "tag 99 outlives the open";
  Novo(dm_->cdsQuest, [](TClientDataSet& d) {
    // Null instead of the provisional 0 shows that no generated key will be asked for.
    EXPECT_TRUE(d.FieldByName("CD_QUESTIONARIO").IsNull());
    d.FieldByName("CD_QUESTIONARIO").SetAsInteger(500);
    d.FieldByName("DE_QUESTIONARIO").SetAsString("DO FORM");
  });
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsQuest}), 0) << UltimaMensagem();
  // The first row took 71 from the counter, which stood at 70; the second kept the 500 typed by
  // the form.
  EXPECT_EQ(Linhas("SELECT CD_QUESTIONARIO, DE_QUESTIONARIO FROM QUESTIONARIO ORDER BY 1"),
            (Tabela{{"71", "GERADO"}, {"500", "DO FORM"}}));
  // The counterpart of 99: a tag without that meaning must not be carried into the next use of the
  // dataset.
  dm_->cdsQuest.Tag = 5;
  Abre(dm_->cdsQuest, TQuestionario::Classe().Get_SQL(kSGBD, 1));
  EXPECT_EQ(dm_->cdsQuest.Tag, 0) << "any other tag is cleared on open";
}

// A custom field's column follows its row: added, changed, dropped; a caption alone changes nothing.
TEST_F(DmOutrosRegistrosTest, CustomFieldColumnFollowsItsRow) {
  TClientDataSet& cds = dm_->cdsCampo;
  // The ORIGEM parameter is the table whose custom fields are listed, and the same name is the
  // table that will gain the column.
  Abre(cds, TCampo_customizado::Classe().Get_SQL(kSGBD, 1), {{"ORIGEM", "NACIONALIDADE"}});
  Novo(cds, [](TClientDataSet& d) {
    EXPECT_EQ(d.FieldByName("ID_CAMPO").AsInteger(), 0);
    d.FieldByName("ORIGEM").SetAsString("NACIONALIDADE");
    // Written in lower case on purpose: the row keeps "apelido" as typed, while the column is
    // created and looked up as APELIDO.
    d.FieldByName("CAMPO").SetAsString("apelido");
    d.FieldByName("ROTULO").SetAsString("Apelido");
    d.FieldByName("FLAG_TIPO").SetAsString("S");
    d.FieldByName("TAMANHO").SetAsInteger(15);
    d.FieldByName("FLAG_APRESENTACAO").SetAsString("E");
  });
  Novo(cds, [](TClientDataSet& d) {
    d.FieldByName("ORIGEM").SetAsString("NACIONALIDADE");
    d.FieldByName("CAMPO").SetAsString("SO_ROTULO");
    d.FieldByName("FLAG_TIPO").SetAsString("I");
    // Presentation "L" makes this field a label. It has a type like the other field, yet no column
    // may be created for it.
    d.FieldByName("FLAG_APRESENTACAO").SetAsString("L");
  });
  ASSERT_EQ(dm_->GravaDados({&cds}), 0) << UltimaMensagem();
  EXPECT_EQ(Linhas("SELECT ID_CAMPO, CAMPO FROM CAMPO_CUSTOMIZADO ORDER BY 1"),
            (Tabela{{"301", "apelido"}, {"302", "SO_ROTULO"}}));
  // In Firebird's system tables type 37 is VARCHAR, and the second value is its length in
  // characters, taken from TAMANHO.
  EXPECT_EQ(Coluna("NACIONALIDADE", "APELIDO"), (Tabela{{"37", "15"}})) << "VARCHAR(15)";
  EXPECT_TRUE(Coluna("NACIONALIDADE", "SO_ROTULO").empty()) << "a label has no column";
  // A stored value makes a needless rebuild visible: if the caption change dropped and recreated
  // the column, this text would be gone.
  Executa("INSERT INTO NACIONALIDADE (CD_NACIONALIDADE, APELIDO) VALUES (1, 'BR')");

  // Reopened by key with statement 2, so that the edits below start from the saved row and its
  // real key 301.
  Abre(cds, TCampo_customizado::Classe().Get_SQL(kSGBD, 2), {{"ORIGEM", "NACIONALIDADE"}, {"ID_CAMPO", 301}});
  cds.Edit();
  cds.FieldByName("ROTULO").SetAsString("Nome curto");
  cds.Post();
  ASSERT_EQ(dm_->GravaDados({&cds}), 0) << UltimaMensagem();
  EXPECT_EQ(Linhas("SELECT APELIDO FROM NACIONALIDADE"), (Tabela{{"BR"}})) << "a caption keeps the column";

  cds.Edit();
  // Changing the type from text to date must change the column itself, not only the row that
  // describes it.
  cds.FieldByName("FLAG_TIPO").SetAsString("D");
  cds.Post();
  ASSERT_EQ(dm_->GravaDados({&cds}), 0) << UltimaMensagem();
  // Type 12 is DATE, which has no length in characters, so the second value is null.
  EXPECT_EQ(Coluna("NACIONALIDADE", "APELIDO"), (Tabela{{"12", "<null>"}})) << "DATE";

  cds.Delete();
  ASSERT_EQ(dm_->GravaDados({&cds}), 0) << UltimaMensagem();
  EXPECT_TRUE(Coluna("NACIONALIDADE", "APELIDO").empty());
  // Two fields added, two edits and one deletion make five entries; the label counts too, although
  // it has no column.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM LOG WHERE TABELA = 'CAMPO_CUSTOMIZADO'", log_), (Tabela{{"5"}}));
}

// The register alters or drops only a column it made: an existing column is refused, a row written by
// hand over one leaves it when deleted, a text grows or is renamed with its data and never shrinks.
TEST_F(DmOutrosRegistrosTest, CustomFieldsNeverDestroyAColumnTheRegisterDidNotMake) {
  // One dataset is taken through the refusals and the permitted changes in turn, and each part
  // starts from the columns and data the one before it left.
  TClientDataSet& cds = dm_->cdsCampo;
  Abre(cds, TCampo_customizado::Classe().Get_SQL(kSGBD, 1), {{"ORIGEM", "CADSOCIAL"}});
  Novo(cds, [](TClientDataSet& d) {
    d.FieldByName("ORIGEM").SetAsString("CADSOCIAL");
    // NOME is a column the patients' table already has, so the register must not adopt it as a
    // custom field.
    d.FieldByName("CAMPO").SetAsString("NOME");
    d.FieldByName("FLAG_TIPO").SetAsString("S");
    d.FieldByName("TAMANHO").SetAsInteger(10);
    d.FieldByName("FLAG_APRESENTACAO").SetAsString("E");
  });
  EXPECT_NE(dm_->GravaDados({&cds}), 0);
  EXPECT_NE(UltimaMensagem().find("O campo NOME já existe na tabela CADSOCIAL."), std::string::npos) << UltimaMensagem();
  // The refusal must also undo the field's own row; left behind, it would describe a column the
  // register never made.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM CAMPO_CUSTOMIZADO"), (Tabela{{"0"}}));

  // The column's type and length are kept here to be compared after the deletion; the check below
  // makes sure that the column was found at all.
  const Tabela nome = Coluna("CADSOCIAL", "NOME");
  ASSERT_FALSE(nome.empty());
  // Inserted by plain SQL, past the register's checks, to get the row that the save above refused
  // to create.
  Executa("INSERT INTO CAMPO_CUSTOMIZADO (ID_CAMPO, ORIGEM, CAMPO, FLAG_TIPO, TAMANHO, FLAG_APRESENTACAO) VALUES "
          "(900, 'CADSOCIAL', 'NOME', 'S', 10, 'E')");
  Abre(cds, TCampo_customizado::Classe().Get_SQL(kSGBD, 2), {{"ORIGEM", "CADSOCIAL"}, {"ID_CAMPO", 900}});
  // Without a row to delete, the column would stay for the wrong reason and the test would prove
  // nothing.
  ASSERT_FALSE(cds.IsEmpty());
  cds.Delete();
  ASSERT_EQ(dm_->GravaDados({&cds}), 0) << UltimaMensagem();
  EXPECT_EQ(Coluna("CADSOCIAL", "NOME"), nome) << "the patient's name stays";

  Abre(cds, TCampo_customizado::Classe().Get_SQL(kSGBD, 1), {{"ORIGEM", "NACIONALIDADE"}});
  Novo(cds, [](TClientDataSet& d) {
    d.FieldByName("ORIGEM").SetAsString("NACIONALIDADE");
    d.FieldByName("CAMPO").SetAsString("OBS");
    d.FieldByName("FLAG_TIPO").SetAsString("S");
    d.FieldByName("TAMANHO").SetAsInteger(10);
    d.FieldByName("FLAG_APRESENTACAO").SetAsString("E");
  });
  ASSERT_EQ(dm_->GravaDados({&cds}), 0) << UltimaMensagem();
  // Data placed in the new column, followed from here through the lengthening and the renaming.
  Executa("INSERT INTO NACIONALIDADE (CD_NACIONALIDADE, OBS) VALUES (1, 'guardado')");
  cds.Edit();
  // Growing from 10 to 40 cannot cut any text, so the column is altered where it stands and its
  // data has to survive.
  cds.FieldByName("TAMANHO").SetAsInteger(40);
  cds.Post();
  ASSERT_EQ(dm_->GravaDados({&cds}), 0) << UltimaMensagem();
  EXPECT_EQ(Coluna("NACIONALIDADE", "OBS"), (Tabela{{"37", "40"}}));
  EXPECT_EQ(Linhas("SELECT OBS FROM NACIONALIDADE"), (Tabela{{"guardado"}})) << "lengthened in place";

  cds.Edit();
  // Going back from 40 to 10 could cut stored text. The save is refused even though "guardado",
  // with 8 letters, would fit: the size decides, not the contents.
  cds.FieldByName("TAMANHO").SetAsInteger(10);
  cds.Post();
  EXPECT_NE(dm_->GravaDados({&cds}), 0);
  EXPECT_NE(UltimaMensagem().find("O tamanho do campo OBS não pode ser reduzido de 40 para 10."), std::string::npos)
      << UltimaMensagem();
  EXPECT_EQ(Coluna("NACIONALIDADE", "OBS"), (Tabela{{"37", "40"}}));
  // The refused size is still pending in the dataset; without this it would be sent again with the
  // renaming and make that save fail too.
  cds.CancelUpdates();

  cds.Edit();
  // Only the name changes here. The old column must disappear and the new one must hold the same
  // text, which rules out dropping and adding.
  cds.FieldByName("CAMPO").SetAsString("OBSERVACAO");
  cds.Post();
  ASSERT_EQ(dm_->GravaDados({&cds}), 0) << UltimaMensagem();
  EXPECT_TRUE(Coluna("NACIONALIDADE", "OBS").empty());
  EXPECT_EQ(Linhas("SELECT OBSERVACAO FROM NACIONALIDADE"), (Tabela{{"guardado"}})) << "renamed in place";

  cds.Delete();
  ASSERT_EQ(dm_->GravaDados({&cds}), 0) << UltimaMensagem();
  EXPECT_TRUE(Coluna("NACIONALIDADE", "OBSERVACAO").empty()) << "the register's own column goes with its field";
}

// A name, table or size that could change what the statement does is refused before any statement.
TEST_F(DmOutrosRegistrosTest, CustomFieldThatIsNotAllowedIsRefused) {
  // Each case breaks one rule. The size matters only for type "S", so the integer cases can pass 0
  // and still be refused for their name or table.
  struct Caso {
    const char* origem;
    const char* campo;
    const char* tipo;
    int tamanho;
    // Part of the expected message, looked for anywhere in the last one shown.
    const char* mensagem;
  };
  // The first name would declare a second column if it were pasted into the statement, and the
  // first bad table name would end the statement and start another. The long name has 38
  // characters against a limit of 31. RDB$RELATIONS does exist in Firebird, but is reported as
  // missing because it is a system table. Sizes 0 and 40000 lie on either side of the range from 1
  // to 32765.
  const Caso casos[] = {
      {"NACIONALIDADE", "X INTEGER, Y", "I", 0, "O nome do campo \"X INTEGER, Y\" não é permitido"},
      {"NACIONALIDADE", "1CAMPO", "I", 0, "O nome do campo \"1CAMPO\" não é permitido"},
      {"NACIONALIDADE", "UM_NOME_DE_CAMPO_COM_MAIS_DE_31_LETRAS", "I", 0, "não é permitido"},
      {"NACIONALIDADE; DROP TABLE PK", "CAMPO", "I", 0, "A tabela \"NACIONALIDADE; DROP TABLE PK\""},
      {"RDB$RELATIONS", "CAMPO", "I", 0, "A tabela \"RDB$RELATIONS\" do campo CAMPO não existe."},
      {"NAO_EXISTE", "CAMPO", "I", 0, "A tabela \"NAO_EXISTE\" do campo CAMPO não existe."},
      {"NACIONALIDADE", "CAMPO", "S", 0, "O tamanho do campo CAMPO deve ser um número de 1 a 32765."},
      {"NACIONALIDADE", "CAMPO", "S", 40000, "O tamanho do campo CAMPO deve ser um número de 1 a 32765."},
  };
  for (const Caso& c : casos) {
    // Emptied for each case, so that a message left by the one before cannot satisfy the check.
    mensagens_.clear();
    Abre(dm_->cdsCampo, TCampo_customizado::Classe().Get_SQL(kSGBD, 1), {{"ORIGEM", c.origem}});
    Novo(dm_->cdsCampo, [&](TClientDataSet& d) {
      d.FieldByName("ORIGEM").SetAsString(c.origem);
      d.FieldByName("CAMPO").SetAsString(c.campo);
      d.FieldByName("FLAG_TIPO").SetAsString(c.tipo);
      d.FieldByName("TAMANHO").SetAsInteger(c.tamanho);
      d.FieldByName("FLAG_APRESENTACAO").SetAsString("E");
    });
    EXPECT_NE(dm_->GravaDados({&dm_->cdsCampo}), 0) << c.campo;
    EXPECT_NE(UltimaMensagem().find(c.mensagem), std::string::npos) << c.campo << ": " << UltimaMensagem();
  }
  // These checks come after all the cases: no field row was kept, no column was added to the
  // table, and PK still has the four counters of the fixture.
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM CAMPO_CUSTOMIZADO"), (Tabela{{"0"}}));
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = 'NACIONALIDADE'"),
            (Tabela{{"3"}}));
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM PK"), (Tabela{{"4"}}));
}

// The field rules every register dataset gets when it opens, as the registers' rules list them.
TEST(RegrasDeCampo, EveryFieldRuleIsAttachedWhenItsDatasetOpens) {
  // Declared before the session, and so destroyed after it, because the session works on these
  // databases until it ends.
  test::BancosRegras b;
  test::SessaoRegras s(b.Config());
  // Everything runs inside the session because dm() is the data module of the session being
  // served.
  s.c.Run([&] {
  Tdm& d = dm();
  using Alteracao = void (*)(data::TField&);
  using Texto = void (*)(data::TField&, const std::string&);
  using C = TChange_principal;
  // Pairs a dataset with the class that supplies its SELECT, which is all that is needed to open
  // it.
  struct Abertura {
    TClientDataSet* cds;
    const TClasse_Base* classe;
  };
  // Keyed by name so that the rules below can refer to a dataset as text. The patients' class is
  // listed twice: cdsPaciente and cdsFlutuante open with the same SQL but get different rules, for
  // instance for CD_CONVENIO.
  const std::map<std::string, Abertura> aberturas = {
      {"cdsProfEspec", {&d.cdsProfEspec, &TUnidade_prof_espec::Classe()}},
      {"cdsProfissional", {&d.cdsProfissional, &TCadmedico::Classe()}},
      {"cdsProfUni", {&d.cdsProfUni, &TUnidade_prof::Classe()}},
      {"cdsBairro", {&d.cdsBairro, &TRegiao::Classe()}},
      {"cdsEntidade", {&d.cdsEntidade, &TTelefones_uteis::Classe()}},
      {"cdsLogradouro", {&d.cdsLogradouro, &TRuas::Classe()}},
      {"cdsInstituicao", {&d.cdsInstituicao, &TDadosMunicipios::Classe()}},
      {"cdsItMPre", {&d.cdsItMPre, &TPrescricao_modelo_item::Classe()}},
      {"cdsUnidade", {&d.cdsUnidade, &TCaduni::Classe()}},
      {"cdsUsuario", {&d.cdsUsuario, &TUsuario::Classe()}},
      {"cdsPaciente", {&d.cdsPaciente, &TCadsocial::Classe()}},
      {"cdsFlutuante", {&d.cdsFlutuante, &TCadsocial::Classe()}},
      {"cdsPacUso", {&d.cdsPacUso, &TCadsocial_continuo::Classe()}},
      {"cdsFamilia", {&d.cdsFamilia, &TDomicilio::Classe()}},
  };
  // Exactly one of the two handlers is set in each row, and the null one tells the loop below
  // which event to look at.
  struct Regra {
    const char* dataset;
    const char* campo;
    Alteracao alteracao;
    Texto texto;
  };
  // A rule for a dataset that is not in the map above also needs an entry there, or the lookup by
  // name throws. Several datasets share one handler: CD_MUNICIPIO_OnChange, for example, serves
  // six of them.
  const Regra regras[] = {
      {"cdsProfEspec", "CD_UNIDADE", &C::CD_UNIDADE_OnChange, nullptr},
      {"cdsProfEspec", "CD_ESPEC", &C::CD_ESPEC_OnChange, nullptr},
      {"cdsProfissional", "CARGO", &C::CARGO_OnChange, nullptr},
      {"cdsProfUni", "CD_UNIDADE", &C::CD_UNIDADE_OnChange, nullptr},
      {"cdsBairro", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange, nullptr},
      {"cdsEntidade", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange, nullptr},
      {"cdsEntidade", "CD_UNIDADE", &C::CD_UNIDADE_OnChange, nullptr},
      {"cdsLogradouro", "CD_BAIRRO", &C::CD_BAIRRO_OnChange, nullptr},
      {"cdsLogradouro", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange, nullptr},
      {"cdsInstituicao", "CD_UNIDADE_ESTOQUE", &C::CD_UNIDADE_ESTOQUE_OnChange, nullptr},
      {"cdsInstituicao", "CD_UNIDADE_INTERNA", &C::CD_UNIDADE_INTERNA_OnChange, nullptr},
      {"cdsInstituicao", "ID_ENCA_STATUS", &C::ID_ENCA_STATUS_OnChange, nullptr},
      {"cdsInstituicao", "ID_ENCA_STATUS_RESULTADO", &C::ID_STATUS_GUIA_RESULTADO_OnChange, nullptr},
      {"cdsInstituicao", "ID_STATUS_GUIA_AGENDADA", &C::ID_STATUS_GUIA_AGENDADA_OnChange, nullptr},
      {"cdsInstituicao", "ID_STATUS_GUIA_AGEND_EXC", &C::ID_STATUS_GUIA_AGEND_EXC_OnChange, nullptr},
      {"cdsInstituicao", "ID_ENCA_STATUS_INICIAL", &C::ID_ENCA_STATUS_INICIAL_OnChange, nullptr},
      {"cdsInstituicao", "CD_MEDICO_OVL_SADT", &C::CD_MEDICO_SADT_OnChange, nullptr},
      {"cdsItMPre", "CADPRO", &C::CADPRO_MOnChange, nullptr},
      {"cdsItMPre", "CD_SERVICO", &C::CD_SERVICO_MOnChange, nullptr},
      {"cdsItMPre", "CD_APLICACAO", &C::CD_APLICACAO_MOnChange, nullptr},
      {"cdsUnidade", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange, nullptr},
      {"cdsUnidade", "CD_TIPOPREST", &C::CD_TIPOPREST_OnChange, nullptr},
      {"cdsUnidade", "CD_TIPOUNI", &C::CD_TIPOUNI_OnChange, nullptr},
      {"cdsUnidade", "CD_TURNO", &C::CD_TURNO_OnChange, nullptr},
      {"cdsUnidade", "CD_UNIDADE_CADASTRO", &C::CD_UNIDADE_CADASTRO_OnChange, nullptr},
      {"cdsUnidade", "CD_AUDITOR", &C::CD_AUDITOR_OnChange, nullptr},
      {"cdsUsuario", "CD_MEDICO", &C::CD_MEDICO_OnChange, nullptr},
      {"cdsUsuario", "CD_PROF", &C::CD_PROF_OnChange, nullptr},
      {"cdsUsuario", "CD_RX_PROF", &C::CD_PROF_RX_OnChange, nullptr},
      {"cdsPaciente", "CEP", &C::CEP_OnChange, nullptr},
      {"cdsPaciente", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange, nullptr},
      {"cdsPaciente", "CD_BAIRRO", &C::CD_BAIRRO_OnChange, nullptr},
      {"cdsPaciente", "CD_NACIONALIDADE", &C::CD_NACIONALIDADE_OnChange, nullptr},
      {"cdsPaciente", "MUNNASCTO", &C::MUNNASCTO_OnChange, nullptr},
      {"cdsPaciente", "CD_CONVENIO", &C::CD_CONVENIO_PAC_OnChange, nullptr},
      {"cdsPaciente", "CD_PLANO", &C::CD_PLANO_OnChange, nullptr},
      {"cdsPaciente", "CD_ETNIA", &C::CD_ETNIA_OnChange, nullptr},
      {"cdsPaciente", "ESUS_CD_COMUNIT", &C::CD_COMUNIT_OnChange, nullptr},
      {"cdsPaciente", "CD_UNIDADE_ORIGEM", &C::CD_UNIDADE_OnChange, nullptr},
      {"cdsPaciente", "CD_CBO_PROFISSAO", &C::CD_CBO_PROFISSAO_OnChange, nullptr},
      {"cdsPaciente", "FONE", nullptr, &C::CorrigeTELEFONE},
      {"cdsPaciente", "FONE2", nullptr, &C::CorrigeTELEFONE},
      {"cdsPaciente", "CELULAR", nullptr, &C::CorrigeTELEFONE},
      {"cdsFlutuante", "CD_LOGRADOURO", &C::CD_LOGRADOURO_OnChange, nullptr},
      {"cdsFlutuante", "CD_BAIRRO", &C::CD_BAIRRO_OnChange, nullptr},
      {"cdsFlutuante", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange, nullptr},
      {"cdsFlutuante", "CD_ETNIA", &C::CD_ETNIA_OnChange, nullptr},
      {"cdsFlutuante", "CD_CONVENIO", &C::CD_CONVENIO_OnChange, nullptr},
      {"cdsFlutuante", "CD_PLANO", &C::CD_PLANO_OnChange, nullptr},
      {"cdsFlutuante", "FONE", nullptr, &C::CorrigeTELEFONE},
      {"cdsFlutuante", "FONE2", nullptr, &C::CorrigeTELEFONE},
      {"cdsFlutuante", "CELULAR", nullptr, &C::CorrigeTELEFONE},
      {"cdsPacUso", "CADPRO", &C::CADPRO_PACUSO_OnChange, nullptr},
      {"cdsPacUso", "CD_MEDICAMENTO", &C::CD_MEDICAMENTO_PACUSO_OnChange, nullptr},
      {"cdsFamilia", "CD_MUNICIPIO", &C::CD_MUNICIPIO_OnChange, nullptr},
      {"cdsFamilia", "CD_BAIRRO", &C::CD_BAIRRO_OnChange, nullptr},
      {"cdsFamilia", "FONE", nullptr, &C::CorrigeTELEFONE},
      {"cdsFamilia", "FONE2", nullptr, &C::CorrigeTELEFONE},
  };
  // All the datasets are opened before the first check, since it is the opening that creates the
  // fields and attaches the rules. The parameters are left empty because only the columns matter
  // here.
  for (const auto& [nome, a] : aberturas) d.AbreConsulta(*a.cds, a.classe->Get_SQL(kSGBD, 1), {});
  for (const Regra& r : regras) {
    TClientDataSet& cds = *aberturas.at(r.dataset).cds;
    data::TField* f = cds.FindField(r.campo);
    // Stops at a missing field, because the pointer is used straight after. Inside the lambda it
    // leaves only the lambda, not the test function.
    ASSERT_NE(f, nullptr) << r.dataset << "." << r.campo;
    if (r.alteracao) {
      // std::function::target gives a pointer only when the stored callable has exactly this type.
      // A handler attached through a lambda would fail here even if it called the right member, so
      // the rules have to be attached as plain function pointers.
      const Alteracao* h = f->OnChange.target<Alteracao>();
      EXPECT_TRUE(h && *h == r.alteracao) << r.dataset << "." << r.campo << " change";
    } else {
      // The same comparison for text handlers, whose signature also takes the typed string.
      const Texto* h = f->OnSetText.target<Texto>();
      EXPECT_TRUE(h && *h == r.texto) << r.dataset << "." << r.campo << " set text";
    }
  }
  });
}

// A photo's entry names its key as the photo database has it; a floating patient's save is logged.
TEST_F(DmOutrosRegistrosTest, PhotoAndFloatingPatientSavesAreLoggedWithTheirKeys) {
  // Inserted by plain SQL, so the patient exists for the photo but leaves no entry in the log that
  // is counted further down.
  Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME) VALUES (41, 'ANA')");
  // Photos are read through the data module's cdsGet_Foto: it is given the statement, and
  // OpenSetDataTo opens it and passes the result on to the dataset being edited.
  dm_->cdsGet_Foto.CommandText = TFotos::Classe().Get_SQL(kSGBD, 1);
  dm_->OpenSetDataTo(dm_->cdsGet_Foto, dm_->cdsPacFot);
  Novo(dm_->cdsPacFot, [](TClientDataSet& d) {
    d.FieldByName("NMATRICULA").SetAsInteger(41);
    d.FieldByName("AJUSTAR1").SetAsString("S");
  });
  // The photo has its own save method, apart from the GravaDados used for the registers in the
  // main database.
  ASSERT_EQ(dm_->GravaDadosFoto({&dm_->cdsPacFot}), 0) << UltimaMensagem();
  Tabela log = Linhas("SELECT ACAO, LOG FROM LOG WHERE TABELA = 'FOTOS'", log_);
  // Has to stop the test on failure, because the first row is read next.
  ASSERT_EQ(log.size(), 1u);
  // The line break belongs to the prefix, so a longer number that merely begins with 41 would not
  // match.
  EXPECT_EQ(log[0][1].rfind(" -> New PK: NMATRICULA=41\r\n", 0), 0u) << log[0][1];

  Abre(dm_->cdsFlutuante, TCadsocial::Classe().Get_SQL(kSGBD, 1));
  // Only the name is given, so the patient's number has to be produced during the save.
  Novo(dm_->cdsFlutuante, [](TClientDataSet& d) { d.FieldByName("NOME").SetAsString("LUIZ"); });
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsFlutuante}), 0) << UltimaMensagem();
  log = Linhas("SELECT ACAO, LOG FROM LOG WHERE TABELA = 'CADSOCIAL'", log_);
  // One entry only, that of the floating patient.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0][0], "INCLUIU");
  // The entry names the final key, not a provisional one. It is 1000001 and not 42, so the number
  // does not simply follow the highest one in the table, which is 41.
  EXPECT_EQ(log[0][1].rfind(" -> New PK: NMATRICULA=1000001\r\n", 0), 0u) << log[0][1];
}

}  // namespace
}  // namespace orv
