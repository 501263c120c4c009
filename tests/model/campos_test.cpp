// Field presentation of the entity classes on datasets opened with their own texts.
#include <gtest/gtest.h>

#include <set>

#include "model/u_classe_cadmedico.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_usuario_unidade.h"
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

struct Esperado {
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

const Esperado kEsperados[] = {
    {"TDadosMunicipios", "CONT", "CONT", 0, "", true},
    {"TDadosMunicipios", "CLIENTE", "CLIENTE", 70},
    {"TDadosMunicipios", "NOVO_SERVIDOR", "NOVO_SERVIDOR", 50},
    {"TDadosMunicipios", "CEP", "CEP", 10, "99999\\-999;1;_"},
    {"TDadosMunicipios", "FAX", "FAX", 15, "!\\(999\\)9999-9999;1;_"},
    {"TDadosMunicipios", "CGC", "CGC", 18, "!99.999.999/9999-99;1;_"},
    {"TDadosMunicipios", "WS_DATA", "WS_DATA", 0, kData},
    {"TDadosMunicipios", "BACKUP_HORA", "BACKUP_HORA", 0, "!99:99;1;_"},
    {"TDadosMunicipios", "SENHA_LIBERAR_AGENDA", "SENHA_LIBERAR_AGENDA", 15},
    {"TDadosMunicipios", "WS_LOCATION", "WS_LOCATION", 200},
    {"TDadosMunicipios", "CNS_SENHA", "CNS_SENHA", 100},
    {"TDadosMunicipios", "FLG_MOSTRAR_SITE10", "FLG_MOSTRAR_SITE10", 1},
    {"TDadosMunicipios", "CD_MEDICO_AUTO", "CD_MEDICO_AUTO", 1},
    {"TDadosMunicipios", "FLAG_ATU_HORA_FA", "FLAG_ATU_HORA_FA"},
    {"TDadosMunicipios", "AGT_CD_VEICULO", "AGT_CD_VEICULO"},
    {"TUsuario", "CODIGO", "CODIGO", 0, "", true},
    {"TUsuario", "NOMECOMPLETO", "NOMECOMPLETO", 60},
    {"TUsuario", "DE_CARGO", "DE_CARGO", 50},
    {"TUsuario", "CD_PERFIL", "CD_PERFIL"},
    {"TPermissao", "CODIGO", "Cód.Usuário", 0, "", true, kNaoNulo, "O Código do Usuário é obrigatório!", "0"},
    {"TPermissao", "OPCAO", "Opção", 0, "", true, kNaoNulo, "O Opção é obrigatória!"},
    {"TPermissao", "MODULO", "Módulo", 0, "", true, kNaoNulo, "O Módulo é obrigatório!"},
    {"TPermissao", "INC", "Inclusão"},
    {"TPermissao", "ALT", "Alteração"},
    {"TPermissao", "EXC", "Exclusão"},
    {"TUsuario_Unidade", "CODIGO", "Cód.Usuário", 0, "", true, kNaoNulo, "O Código do Usuário é obrigatório!",
     "0"},
    {"TUsuario_Unidade", "CD_UNIDADE", "Cód.Unidade", 0, "", true, kNaoNulo, "O Código da Unidade é obrigatório!"},
    {"TUsuario_certificado", "CR_ID", "CR_ID", 50, "", true},
    {"TUsuario_certificado", "CR_NOME_RAZAO", "CR_NOME_RAZAO", 256},
    {"TUsuario_certificado", "CR_ARQUIVO", "CR_ARQUIVO"},
    {"TUsuario_preferencia", "TELA", "TELA", 30, "", true},
    {"TUsuario_preferencia", "VALOR", "VALOR", 200},
    {"TCaduni", "CD_UNIDADE", "CD_UNIDADE"},
    {"TCaduni", "NOMEFANTASIA", "NOMEFANTASIA", 80},
    {"TCaduni", "CGC_MANTENEDORA", "CGC_MANTENEDORA", 18},
    {"TCaduni", "UF", "UF", 2},
    {"TCaduni", "FLG_ATENDE_CONVENIO", "FLG_ATENDE_CONVENIO", 1},
    {"TCaduni", "DATAPREENCHIMENTO", "DATAPREENCHIMENTO", 0, kData},
    {"TCaduni_habilitacao", "CD_HABILITACAO", "CD_HABILITACAO", 4, "", true},
    {"TCaduni_ine", "INE", "INE", 10, "", true},
    {"TCaduni_ine", "AREA", "AREA", 4},
    {"TCadmedico", "CD_MEDICO", "Código", 7, "", true},
    {"TCadmedico", "NOME", "Nome do Profissional", 60},
    {"TCadmedico", "FONE", "Telefone", 14, "!\\(99\\)#9999-9999;1;_"},
    {"TCadmedico", "NUMEROCR", "Nº Conselho", 15},
    {"TCadmedico", "UFCR", "Nº Conselho", 2},
    {"TCadmedico", "CD_TIPO_VINCULO", "Tipo Vínculo", 2},
    {"TCadmedico", "DT_DEMISSAO", "Data Demissão", 0, kData},
    {"TCadmedico", "FLG_TIPO", "Tipo", 1, "", false, "(FLG_TIPO = 'P') OR (FLG_TIPO = 'L') OR (FLG_TIPO = 'F')",
     "Tipo de Cadastro Inválido!"},
    {"TCadmedico", "FLG_ATIVO", "Ativo", 1, "", false, "(FLG_ATIVO = 'T') OR (FLG_ATIVO = 'F')", "Tipo Inválido!"},
    {"TUnidade_prof", "CD_UNIDADE", "Cód.Unidade", 0, "", true},
    {"TUnidade_prof", "CD_MEDICO", "Cód.Profissional", 7, "", true},
    {"TUnidade_prof_espec", "CD_ESPEC", "Cód.Especialidade", 3, "", true},
    {"TMedico_proced", "CD_PROCED", "Cód.Procedimento", 11, "", true},
    {"TMedico_proced_convenio", "CD_CONVENIO", "CD_CONVENIO", 0, "", true},
    {"TMedico_proced_convenio", "ID_PROCED", "ID_PROCED", 0, "", true},
};

TEST(EntidadesCampos, PresentationOfKnownColumns) {
  for (const auto& e : kEsperados) {
    data::TClientDataSet cds("cdsCampos");
    Abre(cds, Entidade(e.classe).classe.Get_SQL("FB", 1));
    Suja(cds);
    Entidade(e.classe).classe.SetFieldsProperties(cds);
    const data::TField& f = cds.FieldByName(e.coluna);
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
}

// A size is given to text columns; the field of a shorter column takes it.
TEST(EntidadesCampos, SizeOfTextColumns) {
  data::TClientDataSet cds("cdsTamanho");
  Abre(cds, "SELECT CAST('x' AS VARCHAR(5)) AS NOMEFANTASIA, CD_UNIDADE FROM CADUNI WHERE CD_UNIDADE = 1");
  Entidade("TCaduni").classe.SetFieldsProperties(cds);
  EXPECT_EQ(cds.FieldByName("NOMEFANTASIA").Size, 80);
}

// Columns a class does not know keep the dataset's own presentation.
TEST(EntidadesCampos, UnknownColumnsAreLeftAsTheyAre) {
  struct Caso {
    const char* classe;
    std::set<std::string> intocados;
  };
  const Caso casos[] = {
      {"TDadosMunicipios",
       {"CR_ID", "CR_CPF_CNPJ", "CR_VENCIMENTO", "CR_ARQUIVO", "CR_SENHA", "FLG_CNS_BARRAMENTO",
        "ID_STATUS_GUIA_AGEND_EXC", "ESTOQUE", "INTERNA", "DE_ENCA_STATUS", "DE_ENCA_STATUS_RESULTADO",
        "DE_STATUS_GUIA_AGENDADA", "DE_STATUS_INICIAL_GUIA", "DE_STATUS_AGENDA_EXCLUIDA", "MEDICO_OVL_SADT"}},
      {"TUsuario",
       {"CD_RX_PROF", "FLG_VERIFICAR_SENHA", "PERMITE_PUBLICAR_REL", "MEDICO", "FLG_GENERICO", "PROFISSIONAL",
        "PROFISSIONAL_RX", "PERFIL", "COR_PERFIL", "FLG_TIPO", "CORAUX"}},
      {"TPermissao", {"OPCAO_UPPER"}},
      {"TUsuario_Unidade", {"NOMEFANTASIA"}},
      {"TUsuario_certificado", {}},
      {"TUsuario_preferencia", {}},
      {"TCaduni",
       {"MUNICIPIO", "ESTADO", "FLUXO", "PRESTADOR", "TIPO", "TURNO", "AUDITOR", "DE_LEITO_SITU_APOS_INTER",
        "DE_LEITO_SITU_APOS_ALTA", "DE_UNIDADE_CADASTRO"}},
      {"TCaduni_habilitacao", {"DE_HABILITACAO"}},
      {"TCaduni_ine", {}},
      {"TCadmedico", {"FLG_GENERICO", "FLG_ESCOLHER_PROC_PAD", "DE_CBO", "ESPECIFICACAO", "DE_TIPO_VINCULO",
                      "DE_TIPO_ATO"}},
      {"TUnidade_prof", {"NOMEFANTASIA"}},
      {"TUnidade_prof_espec",
       {"INE", "AREA", "MICROAREA", "NOMEFANTASIA", "NOME", "ESPECIFICACAO", "CD_CBO", "DE_CBO", "AREA_UP"}},
      {"TMedico_proced", {"CD_SERVICO", "CD_CLASS", "NOMEFANTASIA", "ESPECIFICACAO", "CD_CBO", "NOME", "DE_CLASS"}},
      {"TMedico_proced_convenio", {"NOMEFANTASIA", "ESPECIFICACAO", "CD_CBO", "DE_PROCED", "CONVENIO", "CD_TAB_PROF"}},
  };
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsCampos");
    Abre(cds, Entidade(c.classe).classe.Get_SQL("FB", 0));
    Suja(cds);
    Entidade(c.classe).classe.SetFieldsProperties(cds);
    std::set<std::string> intocados;
    for (size_t i = 0; i < cds.FieldCount(); ++i) {
      const data::TField& f = cds.Fields(i);
      if (f.DisplayLabel != kSujo) continue;
      EXPECT_EQ(f.EditMask, kSujo) << c.classe << "." << f.FieldName;
      EXPECT_TRUE(f.Required) << c.classe << "." << f.FieldName;
      intocados.insert(f.FieldName);
    }
    EXPECT_EQ(intocados, c.intocados) << c.classe;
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
