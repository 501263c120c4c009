// Patient documents and their contents saved through the main data module: the document in the main
// database, its bytes in the photo database, both in one save; and the continuous-use item rule.
#include <gtest/gtest.h>

#include "model/u_classe_anexos.h"
#include "model/u_classe_cadsocial_continuo.h"
#include "model/u_classe_documento_anexo.h"
#include "tests/shell/dm_teste.h"

namespace orv {
namespace {

using data::TClientDataSet;
using test::Tabela;

// While a type named "RECUSA" exists, a transaction that wrote a document cannot commit.
const char* const kRecusa[] = {
    "CREATE EXCEPTION E_RECUSA_ANEXO 'commit recusado'",
    "CREATE TRIGGER DOCUMENTO_ANEXO_MARCA FOR DOCUMENTO_ANEXO AFTER INSERT OR DELETE AS "
    "DECLARE X INTEGER; BEGIN X = RDB$SET_CONTEXT('USER_TRANSACTION', 'ANEXO', '1'); END",
    "CREATE TRIGGER RECUSA_ANEXO ON TRANSACTION COMMIT AS BEGIN "
    "IF (RDB$GET_CONTEXT('USER_TRANSACTION', 'ANEXO') = '1' AND "
    "EXISTS (SELECT 1 FROM TIPO_ANEXO WHERE DE_TIPO_ANEXO = 'RECUSA')) THEN EXCEPTION E_RECUSA_ANEXO; END",
};

const char* const kLimpaAnexosTest[] = {"DELETE FROM DOCUMENTO_ANEXO", "DELETE FROM TIPO_ANEXO", "DELETE FROM PK"};
const char* const kCargaAnexosTest[] = {
    "INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO) VALUES (1, 'RG')",
    "INSERT INTO PK (TABELA, ID) VALUES ('DOCUMENTO_ANEXO', 40)",
    "INSERT INTO DOCUMENTO_ANEXO (ID_ANEXO, NMATRICULA, ID_TIPO_ANEXO) VALUES (7, 100, 1)",
};

class DmAnexosTest : public test::DmTeste {
 protected:
  static void SetUpTestSuite() {
    DmTeste::SetUpTestSuite();
    auto att = main_->Open();
    for (const char* ddl : kRecusa) {
      auto tx = att->Start();
      att->ExecuteImmediate(*tx, ddl);
      tx->Commit();
    }
  }
  void SetUp() override {
    Prepara({std::begin(kLimpaAnexosTest), std::end(kLimpaAnexosTest)},
            {std::begin(kCargaAnexosTest), std::end(kCargaAnexosTest)});
    Executa("DELETE FROM ANEXOS", foto_);
    Executa("INSERT INTO ANEXOS (ID_ANEXO, ANEXO) VALUES (7, 'sete')", foto_);
  }
  void AbreFoto(TClientDataSet& cds, const std::string& sql, std::vector<data::TParam> params = {}) {
    dm_->cdsGet_Foto.CommandText = sql;
    dm_->cdsGet_Foto.Params = std::move(params);
    dm_->OpenSetDataTo(dm_->cdsGet_Foto, cds);
    dm_->cdsGet_Foto.Params.clear();
  }
  // A new document of patient 100 with its bytes.
  void NovoDocumento() {
    Abre(dm_->cdsAnexo, TDocumento_anexo::Classe().Get_SQL(kSGBD, 1));
    AbreFoto(dm_->cdsImagem, TAnexos::Classe().Get_SQL(kSGBD, 1));
    Novo(dm_->cdsAnexo, [](TClientDataSet& d) {
      d.FieldByName("NMATRICULA").SetAsInteger(100);
      d.FieldByName("ID_TIPO_ANEXO").SetAsInteger(1);
    });
    Novo(dm_->cdsImagem, [](TClientDataSet& d) { d.FieldByName("ANEXO").SetAsString("bytes"); });
  }
};

TEST_F(DmAnexosTest, ADocumentAndItsContentTakeOneNewKey) {
  NovoDocumento();
  EXPECT_EQ(dm_->cdsAnexo.FieldByName("ID_ANEXO").AsInteger(), 0) << "a provisional key";
  EXPECT_EQ(dm_->cdsImagem.FieldByName("ID_ANEXO").AsInteger(), 0) << "the document's";
  ASSERT_EQ(dm_->GravaDados({&dm_->cdsAnexo, &dm_->cdsImagem}), 0) << UltimaMensagem();
  EXPECT_EQ(Linhas("SELECT ID_ANEXO, NMATRICULA FROM DOCUMENTO_ANEXO WHERE ID_ANEXO <> 7"), (Tabela{{"41", "100"}}));
  EXPECT_EQ(Linhas("SELECT ID_ANEXO FROM ANEXOS WHERE ID_ANEXO <> 7", foto_), (Tabela{{"41"}}));

  // A content saved alone with a provisional key has no document to take one from.
  AbreFoto(dm_->cdsImagem, TAnexos::Classe().Get_SQL(kSGBD, 1));
  Novo(dm_->cdsImagem, [](TClientDataSet& d) { d.FieldByName("ID_ANEXO").SetAsInteger(0); });
  EXPECT_GT(dm_->GravaDados({&dm_->cdsImagem}), 0);
  EXPECT_EQ(Linhas("SELECT COUNT(*) FROM ANEXOS", foto_), (Tabela{{"2"}}));
}

// A main commit refused leaves the photo database as it was: no orphan content under a key the
// counter hands out again, no content lost for a document that stays.
TEST_F(DmAnexosTest, ARefusedMainCommitLeavesTheContentsAsTheyWere) {
  Executa("INSERT INTO TIPO_ANEXO (ID_TIPO_ANEXO, DE_TIPO_ANEXO) VALUES (2, 'RECUSA')");
  NovoDocumento();
  EXPECT_GT(dm_->GravaDados({&dm_->cdsAnexo, &dm_->cdsImagem}), 0);
  EXPECT_NE(UltimaMensagem().find("commit recusado"), std::string::npos) << UltimaMensagem();
  EXPECT_EQ(Linhas("SELECT ID_ANEXO FROM ANEXOS", foto_), (Tabela{{"7"}}));
  EXPECT_EQ(Linhas("SELECT ID FROM PK WHERE TABELA = 'DOCUMENTO_ANEXO'"), (Tabela{{"40"}}));
  EXPECT_EQ(dm_->cdsAnexo.ChangeCount(), 1) << "the screen keeps its changes";
  EXPECT_EQ(dm_->cdsImagem.ChangeCount(), 1);

  Abre(dm_->cdsAnexo, TDocumento_anexo::Classe().Get_SQL(kSGBD, 2), {{"ID_ANEXO", 7}});
  AbreFoto(dm_->cdsImagem, TAnexos::Classe().Get_SQL(kSGBD, 2), {{"ID_ANEXO", 7}});
  dm_->cdsAnexo.Delete();
  dm_->cdsImagem.Delete();
  EXPECT_GT(dm_->GravaDados({&dm_->cdsAnexo, &dm_->cdsImagem}), 0);
  EXPECT_EQ(Linhas("SELECT ID_ANEXO FROM DOCUMENTO_ANEXO"), (Tabela{{"7"}}));
  EXPECT_EQ(Linhas("SELECT ID_ANEXO FROM ANEXOS", foto_), (Tabela{{"7"}}));
  EXPECT_EQ(dm_->cdsImagem.ChangeCount(), 1);
}

TEST_F(DmAnexosTest, ContinuousUseItemNumberFromItsCodes) {
  Abre(dm_->cdsPacUso, TCadsocial_continuo::Classe().Get_SQL(kSGBD, 1));
  dm_->cdsPacUso.Append();
  dm_->cdsPacUso.FieldByName("NMATRICULA").SetAsInteger(100);
  EXPECT_THROW(dm_->cdsPacUso.Post(), data::EAbort) << "neither a product nor a medicine";
  dm_->cdsPacUso.FieldByName("CADPRO").SetAsString("P-12");
  dm_->cdsPacUso.FieldByName("CD_MEDICAMENTO").SetAsString("3");
  dm_->cdsPacUso.Post();
  EXPECT_EQ(dm_->cdsPacUso.FieldByName("CD_ITEM").AsInteger(), 123);
}

}  // namespace
}  // namespace orv
