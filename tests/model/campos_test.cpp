// Field presentation of the entity classes on datasets opened with their own texts.
#include <gtest/gtest.h>

#include <set>

#include "model/u_classe_cadmedico.h"
#include "model/u_classe_permissao.h"
#include "platform/base/text.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

const char* const kSujo = "?";

// Marks every field so that what the class leaves alone can be told apart.
void Suja(data::TClientDataSet& cds) {
  for (size_t i = 0; i < cds.FieldCount(); ++i) {
    data::TField& f = cds.Fields(i);
    f.DisplayLabel = f.EditMask = f.CustomConstraint = f.ConstraintErrorMessage = f.DefaultExpression = kSujo;
    f.Required = true;
  }
}

struct EsperadoCamposTest {
  const char* classe;
  const char* coluna;
  const char* rotulo;
  int tamanho = 0;  // 0: not a sized text
  const char* mascara = "";
  bool obrigatorio = false;
  const char* restricao = "";
  const char* mensagem = "";
  const char* padrao = "";
};

const char* const kData = "!99/99/9999;1;_";
const char* const kNaoNulo = "VALUE IS NOT NULL";

// One example of each presentation rule.
const EsperadoCamposTest kRegras[] = {
    // Required with a message: "VALUE IS NOT NULL" with it; a default.
    {"TPermissao", "CODIGO", "Cód.Usuário", 0, "", true, kNaoNulo, "O Código do Usuário é obrigatório!", "0"},
    // Required without a message: no constraint.
    {"TCadmedico", "CD_MEDICO", "Código", 7, "", true},
    // A constraint of its own with its message.
    {"TCadmedico", "FLG_TIPO", "Tipo", 1, "", false, "(FLG_TIPO = 'P') OR (FLG_TIPO = 'L') OR (FLG_TIPO = 'F')",
     "Tipo de Cadastro Inválido!"},
    {"TDadosMunicipios", "CEP", "CEP", 10, "99999\\-999;1;_"},
    {"TCaduni", "DATAPREENCHIMENTO", "DATAPREENCHIMENTO", 0, kData},
};

void ConfereCampo(const data::TField& f, const EsperadoCamposTest& e) {
  const std::string onde = std::string(e.classe) + "." + e.coluna;
  EXPECT_EQ(f.DisplayLabel, e.rotulo) << onde;
  EXPECT_EQ(f.EditMask, e.mascara) << onde;
  EXPECT_EQ(f.Required, e.obrigatorio) << onde;
  EXPECT_EQ(f.CustomConstraint, e.restricao) << onde;
  EXPECT_EQ(f.ConstraintErrorMessage, e.mensagem) << onde;
  EXPECT_EQ(f.DefaultExpression, e.padrao) << onde;
  if (e.tamanho > 0) {
    EXPECT_EQ(f.Size, e.tamanho) << onde;
  }
}

TEST(EntidadesCampos, PresentationRules) {
  for (const auto& e : kRegras) {
    data::TClientDataSet cds("cdsCampos");
    Abre(cds, Entidade(e.classe).classe.Get_SQL("FB", 1));
    Suja(cds);
    Entidade(e.classe).classe.SetFieldsProperties(cds);
    ConfereCampo(cds.FieldByName(e.coluna), e);
  }
}

// Every presentation row names a column of its table or of its base text (a joined column), and is
// applied to that column's field.
TEST(EntidadesCampos, EveryRowIsAColumnAndIsApplied) {
  for (const auto& e : Entidades()) {
    const DefinicaoClasse& d = e.definicao();
    ASSERT_FALSE(ColunasDaTabela(d.tabela, e.banco).empty()) << d.tabela;
    data::TClientDataSet base("cdsBase"), tabela("cdsTabela");
    Abre(base, e.classe.Get_SQL("FB", 0), {}, e.banco);
    Abre(tabela, "SELECT * FROM " + d.tabela + " WHERE 1 = 0", {}, e.banco);
    for (data::TClientDataSet* cds : {&base, &tabela}) {
      Suja(*cds);
      e.classe.SetFieldsProperties(*cds);
    }
    for (const CampoPropriedade& p : d.campos) {
      const data::TField* f = base.FindField(p.campo) ? base.FindField(p.campo) : tabela.FindField(p.campo);
      if (!f) {
        ADD_FAILURE() << p.campo << " is no column of " << d.tabela << " nor of its base text";
        continue;
      }
      // The row's own constraint, else "VALUE IS NOT NULL" for a required column with a message;
      // a row may leave the mask or the required flag and constraint as they were, and a class may
      // leave no field required.
      std::string restricao = *p.restricao ? p.restricao : (p.obrigatorio && *p.mensagem ? kNaoNulo : "");
      std::string mensagem = restricao.empty() ? "" : p.mensagem;
      bool obrigatorio = p.obrigatorio;
      if (p.deixa_obrigatorio) {
        restricao = mensagem = kSujo;
        obrigatorio = true;
      }
      if (d.nenhum_obrigatorio) obrigatorio = false;
      const bool texto = f->DataType == data::FieldType::String;
      ConfereCampo(*f, {e.nome, p.campo, p.rotulo, texto ? p.tamanho : 0, p.deixa_mascara ? kSujo : p.mascara,
                        obrigatorio, restricao.c_str(), mensagem.c_str(), p.padrao});
    }
  }
}

// A size is given to text columns; the field of a shorter column takes it.
TEST(EntidadesCampos, SizeOfTextColumns) {
  data::TClientDataSet cds("cdsTamanho");
  Abre(cds, "SELECT CAST('x' AS VARCHAR(5)) AS NOMEFANTASIA, CD_UNIDADE FROM CADUNI WHERE CD_UNIDADE = 1");
  Entidade("TCaduni").classe.SetFieldsProperties(cds);
  EXPECT_EQ(cds.FieldByName("NOMEFANTASIA").Size, 80);
}

// Columns without a presentation row keep the dataset's own presentation.
TEST(EntidadesCampos, ColumnsWithoutARowAreLeftAsTheyAre) {
  for (const auto& e : Entidades()) {
    std::set<std::string> linhas;
    for (const CampoPropriedade& p : e.definicao().campos) linhas.insert(p.campo);
    data::TClientDataSet cds("cdsCampos");
    Abre(cds, e.classe.Get_SQL("FB", 0), {}, e.banco);
    Suja(cds);
    e.classe.SetFieldsProperties(cds);
    for (size_t i = 0; i < cds.FieldCount(); ++i) {
      const data::TField& f = cds.Fields(i);
      const std::string onde = std::string(e.nome) + "." + f.FieldName;
      if (linhas.count(UpperAscii(f.FieldName))) {
        EXPECT_NE(f.DisplayLabel, kSujo) << onde;
        continue;
      }
      EXPECT_EQ(f.DisplayLabel, kSujo) << onde;
      EXPECT_EQ(f.EditMask, kSujo) << onde;
      EXPECT_EQ(f.Required, !e.definicao().nenhum_obrigatorio) << onde;
    }
  }
}

// Names are upper-cased before they are compared.
TEST(EntidadesCampos, LowerCaseFieldNames) {
  data::TClientDataSet cds("cdsMinusculas");
  Abre(cds, "SELECT CODIGO AS \"codigo\", OPCAO AS \"opcao\", MODULO AS \"Modulo\" FROM PERMISSAO");
  TPermissao::Classe().SetFieldsProperties(cds);
  EXPECT_EQ(cds.FieldByName("codigo").DisplayLabel, "Cód.Usuário");
  EXPECT_EQ(cds.FieldByName("opcao").DisplayLabel, "Opção");
  EXPECT_EQ(cds.FieldByName("Modulo").ConstraintErrorMessage, "O Módulo é obrigatório!");
}

// A field presented under another look-up name.
TEST(EntidadesCampos, FieldPresentedUnderAnotherName) {
  data::TClientDataSet cds("cdsApelido");
  Abre(cds, "SELECT CD_MEDICO AS CD_SOLICITANTE, FLG_TIPO AS TIPO_SOLICITANTE FROM CADMEDICO");
  TCadmedico::Classe().SetFieldProperty(cds, "CD_SOLICITANTE", "cd_medico");
  EXPECT_EQ(cds.FieldByName("CD_SOLICITANTE").DisplayLabel, "Código");
  EXPECT_TRUE(cds.FieldByName("CD_SOLICITANTE").Required);
  TCadmedico::Classe().SetFieldProperty(cds, "TIPO_SOLICITANTE", "NAO_EXISTE");
  EXPECT_EQ(cds.FieldByName("TIPO_SOLICITANTE").DisplayLabel, "");
}

TEST(EntidadesCampos, ProfessionalTypeAndActiveFlagAreChecked) {
  struct Caso {
    const char* tipo;
    const char* ativo;
    const char* erro;  // "" when the post is accepted
  };
  const Caso casos[] = {
      {"P", "T", ""},
      {"L", "F", ""},
      {"F", "T", ""},
      {"X", "T", "Tipo de Cadastro Inválido!"},
      {"p", "T", "Tipo de Cadastro Inválido!"},
      {"P", "S", "Tipo Inválido!"},
  };
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsMedico");
    Abre(cds, TCadmedico::Classe().Get_SQL("FB", 1));
    TCadmedico::Classe().SetFieldsProperties(cds);
    cds.Append();
    cds.FieldByName("CD_MEDICO").SetAsString("N1");
    cds.FieldByName("FLG_TIPO").SetAsString(c.tipo);
    cds.FieldByName("FLG_ATIVO").SetAsString(c.ativo);
    if (*c.erro == '\0') {
      EXPECT_NO_THROW(cds.Post()) << c.tipo << c.ativo;
      EXPECT_EQ(cds.RecordCount(), 1);
    } else {
      try {
        cds.Post();
        ADD_FAILURE() << "aceito: " << c.tipo << c.ativo;
      } catch (const data::EDatabaseError& e) {
        EXPECT_STREQ(e.what(), c.erro);
      }
      EXPECT_EQ(cds.State(), data::dsInsert) << "the record stays in insert";
    }
  }
}

TEST(EntidadesCampos, NewRightAndUnitRowsStartWithUserZero) {
  for (const char* classe : {"TPermissao", "TUsuario_Unidade"}) {
    data::TClientDataSet cds("cdsNovo");
    Abre(cds, Entidade(classe).classe.Get_SQL("FB", 1));
    Entidade(classe).classe.SetFieldsProperties(cds);
    cds.Append();
    EXPECT_EQ(cds.FieldByName("CODIGO").AsInteger(), 0) << classe;
    // A required column left empty refuses the post.
    EXPECT_THROW(cds.Post(), data::EDatabaseError) << classe;
  }
}

}  // namespace
}  // namespace orv::test
