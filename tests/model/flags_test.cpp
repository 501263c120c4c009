// Provider flags of the entity classes on the changed rows a provider applies, and a save
// through the SQL provider with them.
#include <gtest/gtest.h>

#include "model/u_classe_caduni.h"
#include "model/u_classe_usuario_unidade.h"
#include "model/u_classe_usuarios.h"
#include "platform/data/sql_provider.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

using data::pfInKey;
using data::pfInUpdate;
using data::pfInWhere;

constexpr data::TProviderFlags kChave = pfInUpdate | pfInWhere | pfInKey;

// The changed row of a dataset opened with `sql`, as a provider sees it: one field per column,
// with flags the class must replace.
data::TDeltaRecord Delta(const std::string& sql, DatabaseKind banco = DatabaseKind::Main) {
  data::TClientDataSet cds("cdsDelta");
  Abre(cds, sql, {}, banco);
  std::vector<data::TDeltaField> campos;
  for (const auto& def : cds.FieldDefs) {
    data::TDeltaField f;
    f.FieldName = def.Name;
    f.DataType = def.DataType;
    f.ProviderFlags = pfInWhere | data::pfHidden;
    campos.push_back(f);
  }
  return data::TDeltaRecord("cdsDelta", data::UpdateKind::Modify, campos);
}

data::TProviderFlags EsperadoFlagsTest(const DefinicaoClasse& d, const std::string& campo) {
  for (const auto& k : d.chaves)
    if (k == campo) return kChave;
  for (const auto& n : d.nao_gravados)
    if (n == campo) return 0;
  return pfInUpdate;
}

// The texts that hold every column a class's flags name: an order's base text lacks the
// professional's FLG_GENERICO, which its launch text adds.
std::pair<int, int> TextosDosFlags(const std::string& classe) {
  if (classe == "TSadt") return {14, 14};
  return {0, 1};
}

// Own columns a class keeps from its writes: the stock on hand and the values of the exits, kept by the
// stock movements.
bool ColunaPropriaNaoGravada(const std::string& classe, const std::string& coluna) {
  return classe == "TEstoque" && (coluna == "QUAN3" || coluna == "VATO2" || coluna == "VATO3");
}

TEST(EntidadesFlags, KeysColumnsNotWrittenAndTheRest) {
  for (const auto& e : Entidades()) {
    const TClasse_Base& classe = e.classe;
    const auto [completo, vazio] = TextosDosFlags(e.nome);
    data::TDeltaRecord delta = Delta(classe.Get_SQL("FB", completo), e.banco);
    classe.SetProviderFlags(delta);
    for (size_t i = 0; i < delta.FieldCount(); ++i) {
      const auto& f = delta.Fields(i);
      EXPECT_EQ(f.ProviderFlags, EsperadoFlagsTest(e.definicao(), f.FieldName)) << e.nome << "." << f.FieldName;
    }
    // The same on a dataset's own fields.
    data::TClientDataSet cds("cdsFlags");
    Abre(cds, classe.Get_SQL("FB", vazio), {}, e.banco);
    classe.SetProviderFlags(cds);
    for (size_t i = 0; i < cds.FieldCount(); ++i) {
      const auto& f = cds.Fields(i);
      EXPECT_EQ(f.ProviderFlags, EsperadoFlagsTest(e.definicao(), f.FieldName)) << e.nome << "." << f.FieldName;
    }
  }
}

// The key is the table's primary key; the columns not written are joined ones, not the table's own.
TEST(EntidadesFlags, KeysAndColumnsNotWrittenAgainstTheSchema) {
  for (const auto& e : Entidades()) {
    const DefinicaoClasse& d = e.definicao();
    EXPECT_EQ(std::set<std::string>(d.chaves.begin(), d.chaves.end()), ChavePrimaria(d.tabela, e.banco)) << e.nome;
    const std::set<std::string> colunas = ColunasDaTabela(d.tabela, e.banco);
    for (const auto& n : d.nao_gravados)
      if (!ColunaPropriaNaoGravada(e.nome, n)) { EXPECT_EQ(colunas.count(n), 0u) << e.nome << "." << n; }
  }
}

// Every column the class names must be in the delta.
TEST(EntidadesFlags, DeltaWithoutANamedColumnFails) {
  data::TDeltaRecord delta = Delta(TUsuario::Classe().Get_SQL("FB", 24));  // no FLG_GENERICO
  EXPECT_THROW(TUsuario::Classe().SetProviderFlags(delta), data::EDatabaseError);
  data::TDeltaRecord sem_chave = Delta("SELECT NOMEFANTASIA FROM CADUNI");
  EXPECT_THROW(TCaduni::Classe().SetProviderFlags(sem_chave), data::EDatabaseError);
}

// A provider that takes the class's flags writes the table's own columns and finds the row by its key.
TEST(EntidadesFlags, SaveThroughTheProvider) {
  auto& con = Conexao();
  data::TSQLProvider dsp("dspCaduni", &con);
  dsp.BeforeUpdateRecord = [](data::TSQLProvider&, data::TDeltaRecord& d, data::UpdateKind, bool&) {
    TCaduni::Classe().SetProviderFlags(d);
  };
  data::TClientDataSet cds("cdsCaduni");
  cds.Provider = &dsp;
  Abre(cds, TCaduni::Classe().Get_SQL("FB", 2), {{"CD_UNIDADE", 9}});
  cds.Edit();
  cds.FieldByName("TEL").SetAsString("(31)3333-4444");
  cds.FieldByName("DE_UNIDADE_CADASTRO").SetAsString("não é gravado");
  cds.Post();
  EXPECT_EQ(cds.ApplyUpdates(0), 0);
  EXPECT_EQ(Linhas("SELECT TEL, NOMEFANTASIA FROM CADUNI WHERE CD_UNIDADE = 9"),
            (std::vector<std::vector<std::string>>{{"(31)3333-4444", "EPSILON"}}));

  data::TDeltaRecord delta = Delta(TCaduni::Classe().Get_SQL("FB", 0));
  TCaduni::Classe().SetProviderFlags(delta);
  delta.FieldByName("CD_UNIDADE").OldValue = data::Variant(9);
  delta.FieldByName("TEL").OldValue = data::Variant("(31)3333-4444");
  delta.FieldByName("TEL").NewValue = data::Variant::Null();
  delta.FieldByName("DE_UNIDADE_CADASTRO").NewValue = data::Variant("x");
  auto cmd = dsp.BuildCommand(delta, "CADUNI");
  EXPECT_EQ(cmd.sql, "UPDATE CADUNI SET TEL = ? WHERE CD_UNIDADE = ?");
  con.ExecuteDirect(cmd.sql, {{"TEL", data::Variant::Null()}, {"CD_UNIDADE", 9}});

  // A new unit of a user: only the two columns of the table are written.
  data::TSQLProvider dspUU("dspUsuario_Unidade", &con);
  dspUU.BeforeUpdateRecord = [](data::TSQLProvider&, data::TDeltaRecord& d, data::UpdateKind, bool&) {
    TUsuario_Unidade::Classe().SetProviderFlags(d);
  };
  data::TClientDataSet uu("cdsUsuario_Unidade");
  uu.Provider = &dspUU;
  dspUU.OnGetTableName = [](data::TSQLProvider&, data::TDeltaRecord&, std::string& t) { t = "USUARIO_UNIDADE"; };
  Abre(uu, TUsuario_Unidade::Classe().Get_SQL("FB", 1));
  TUsuario_Unidade::Classe().SetFieldsProperties(uu);
  uu.Append();
  uu.FieldByName("CODIGO").SetAsInteger(12);
  uu.FieldByName("CD_UNIDADE").SetAsInteger(4);
  uu.FieldByName("NOMEFANTASIA").SetAsString("DELTA");
  uu.Post();
  EXPECT_EQ(uu.ApplyUpdates(0), 0);
  EXPECT_EQ(Linhas(TUsuario_Unidade::Classe().Get_SQL("FB", 4), {{"CODIGO", 12}, {"CD_UNIDADE", 4}}),
            (std::vector<std::vector<std::string>>{{"12", "4", "DELTA"}}));
  con.ExecuteDirect("DELETE FROM USUARIO_UNIDADE WHERE CODIGO = 12");
}

}  // namespace
}  // namespace orv::test
