// Every query text of the entity classes: which indices and database kinds give one, that each
// prepares against the schema, and what the texts with edge cases return.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <regex>

#include "model/u_classe_Unidade_prof.h"
#include "model/u_classe_Unidade_prof_espec.h"
#include "model/u_classe_cadmedico.h"
#include "model/u_classe_caduni.h"
#include "model/u_classe_caduni_ine.h"
#include "model/u_classe_dadosmunicipios.h"
#include "model/u_classe_permissao.h"
#include "model/u_classe_pk.h"
#include "model/u_classe_usuario_unidade.h"
#include "model/u_classe_usuarios.h"
#include "platform/base/datetime.h"
#include "platform/base/text.h"
#include "tests/model/entidades.h"
#include "tests/support/test_database.h"

namespace orv::test {
namespace {

using Linha = std::vector<std::string>;
using Tabela = std::vector<Linha>;

// Column `coluna` of every row.
std::vector<std::string> ColunaConsultasTest(const Tabela& linhas, size_t coluna) {
  // Throws std::out_of_range when a row has no such column, so a shortened select list fails the
  // calling test instead of reading past the row. No rows give an empty vector.
  std::vector<std::string> r;
  for (const auto& l : linhas) r.push_back(l.at(coluna));
  return r;
}

// Every entity class of model/ (u_classe_<table>.h) is in the registry the tests read.
TEST(EntidadesConsultas, EveryClassOfTheModelIsRegistered) {
  // The variable must name the source root, the directory that holds model/. The assertion comes
  // first because a path cannot be built from a null pointer.
  const char* fonte = std::getenv("ORVALUNE_SOURCE");
  ASSERT_NE(fonte, nullptr);
  // Sets make the comparison independent of directory order and let classes over the same table
  // count once.
  std::set<std::string> arquivos, registradas;
  for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(fonte) / "model")) {
    // The table name is what stands between the prefix and the extension: "u_classe_caduni.h" has
    // 17 characters, so substr(9, 6) gives "caduni", compared as CADUNI. The 11 taken off is 9 for
    // "u_classe_" plus 2 for ".h".
    const std::string nome = f.path().filename().string();
    // The AIH billing class is a query over INTERNACAO, named after what it serves.
    if (nome == "u_classe_logica_fatura_aih.h")
      arquivos.insert("INTERNACAO");
    else if (nome.rfind("u_classe_", 0) == 0 && f.path().extension() == ".h" && nome != "u_classe_base.h")
      arquivos.insert(UpperAscii(nome.substr(9, nome.size() - 11)));
  }
  for (const auto& e : Entidades()) registradas.insert(e.definicao().tabela);
  // Equality checks both directions: a header whose class was never registered fails, and so does
  // a registered table without a header.
  EXPECT_EQ(arquivos, registradas);
}

// Texts come for exactly the indices of the definition, for the kinds its rule serves.
TEST(EntidadesConsultas, IndicesAndDatabaseKinds) {
  for (const auto& e : Entidades()) {
    const std::set<int> indices = Indices(e.definicao());
    // Scans past both ends of the usual range, so an index that is not in the definition must give
    // an empty text, and -1 must not be taken for a valid one. An index defined above 120 is not
    // compared here.
    for (int i = -1; i <= 120; ++i)
      EXPECT_EQ(!e.classe.Get_SQL("FB", i).empty(), indices.count(i) > 0) << e.nome << " índice " << i;
    const Sgbds regra = e.definicao().sgbds;
    // The kind is compared with its case: "fb" is not "FB". Under FbMssql only "MSSQL" shares the
    // "FB" texts and the other three kinds get "", while under Qualquer all four get the same text
    // as "FB".
    for (const char* sgbd : {"MSSQL", "", "ORACLE", "fb"}) {
      const bool atende = regra == Sgbds::Qualquer || (regra == Sgbds::FbMssql && std::string(sgbd) == "MSSQL");
      for (int i : indices) {
        if (atende)
          EXPECT_EQ(e.classe.Get_SQL(sgbd, i), e.classe.Get_SQL("FB", i)) << e.nome << " " << sgbd << " " << i;
        else
          EXPECT_EQ(e.classe.Get_SQL(sgbd, i), "") << e.nome << " " << sgbd << " " << i;
      }
    }
  }
  EXPECT_EQ(TUsuario::Classe().Get_SQL("FB", 12), "");
  // TRdbdatabase is queried through its static Get_SQL and not through the registry loop, so its
  // refusal of another kind is checked by itself.
  EXPECT_EQ(TRdbdatabase::Get_SQL("MSSQL", 9), "");
}

// Prepares every text of every class on `att`.
void PreparaTodos(db::Attachment& att, DatabaseKind banco = DatabaseKind::Main) {
  // One transaction serves all the texts. They are only prepared, never executed, so no parameter
  // values are needed and no data changes.
  auto tx = att.Start();
  // Catches per text and records a non-fatal failure with the SQL, so one broken text does not
  // hide the others after it.
  auto prepara = [&](const std::string& onde, const std::string& sql) {
    try {
      att.PrepareOnce(*tx, sql);
    } catch (const std::exception& ex) {
      ADD_FAILURE() << onde << ": " << ex.what() << "\n" << sql;
    }
  };
  // A class is prepared only on the database it belongs to, since its tables need not exist in the
  // other. The texts come straight from the definition, keyed by index, and pass through
  // ParaPreparar first.
  for (const auto& e : Entidades())
    if (e.banco == banco)
      for (const auto& [indice, sql] : e.definicao().sql)
        prepara(std::string(e.nome) + " índice " + std::to_string(indice), ParaPreparar(e.nome, indice, sql));
  // There is no definition to walk here, so the indices are probed and the empty answers skipped.
  // This loop does not look at `banco`: these texts must prepare on whichever database is passed
  // in.
  for (int i = 0; i <= 120; ++i)
    if (std::string sql = TRdbdatabase::Get_SQL("FB", i); !sql.empty())
      prepara("TRdbdatabase índice " + std::to_string(i), sql);
  tx->Rollback();
}

TEST(EntidadesConsultas, EveryTextPreparesAgainstTheSchema) {
  // Both databases have to be visited, because PreparaTodos skips the classes of the other one and
  // would pass without having looked at them.
  for (DatabaseKind banco : {DatabaseKind::Main, DatabaseKind::Photo}) PreparaTodos(Conexao(banco).Attachment(), banco);
}

// The multi-user engine takes the same texts.
TEST(EntidadesConsultas, EveryTextPreparesOnTheServer) {
  auto banco = TestDatabase::OnServer(schema::DatabaseKind::Main);
  // Without a configured server the test is reported as skipped, not failed. Only the main
  // database is opened, and PreparaTodos defaults to Main, so the classes of the photo database
  // are not prepared on the server.
  if (!banco) GTEST_SKIP() << "sem servidor Firebird configurado (ORVALUNE_FB_SERVER)";
  PreparaTodos(*banco->Open());
}

TEST(EntidadesConsultas, EmptyTextsOpenWithTheTableStructure) {
  struct Caso {
    const char* classe;
    int indice;
    const char* coluna;
    int linhas;
  };
  // The named column must exist even when no row comes back, since screens and code that open an
  // empty text still look up its fields. A row count of 0 alone would not show a column dropped
  // from the select list.
  const Caso casos[] = {{"TCaduni", 1, "DE_UNIDADE_CADASTRO", 0},
                        {"TCaduni_ine", 1, "SG_EQUIPE", 0},
                        {"TUsuario", 1, "CORAUX", 0},
                        {"TPermissao", 1, "OPCAO_UPPER", 0},
                        {"TCadmedico", 1, "DE_TIPO_ATO", 0},
                        {"TUnidade_prof_espec", 1, "AREA_UP", 0},
                        {"TUsuario_Unidade", 1, "NOMEFANTASIA", 0},
                        {"TMedico_proced", 1, "DE_CLASS", 0},
                        {"TPermissao", 8, "MENU", 1}};  // the rights grid: one row of nulls
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsVazio");
    Abre(cds, Entidade(c.classe).classe.Get_SQL("FB", c.indice));
    EXPECT_EQ(cds.RecordCount(), c.linhas) << c.classe;
    // FindField returns null for a column it cannot find, so a missing column is reported with its
    // class and the loop goes on to the next case.
    EXPECT_NE(cds.FindField(c.coluna), nullptr) << c.classe << " " << c.coluna;
  }
}

TEST(EntidadesConsultas, InstitutionRow) {
  const auto& d = TDadosMunicipios::Classe();
  auto linhas = Linhas(d.Get_SQL("FB", 1));
  ASSERT_EQ(linhas.size(), 1u);
  data::TClientDataSet cds("cdsDados");
  Abre(cds, d.Get_SQL("FB", 2));
  EXPECT_EQ(cds.FieldByName("CLIENTE").AsString(), "PREFEITURA");
  EXPECT_EQ(cds.FieldByName("ESTOQUE").AsString(), "ALFA") << "the stock unit's name";
  // The two patterns show that the name really filters: "AL%" matches one row and "BE%" none.
  EXPECT_EQ(Linhas(d.Get_SQL("FB", 5), {{"NOMEFANTASIA", "AL%"}}).size(), 1u);
  EXPECT_EQ(Linhas(d.Get_SQL("FB", 5), {{"NOMEFANTASIA", "BE%"}}).size(), 0u);
  // Pins the width of the select list: a column added to or removed from index 4 changes the 9.
  EXPECT_EQ(Linhas(d.Get_SQL("FB", 4))[0].size(), 9u);
}

// The certificate is offered only while its expiry, kept as text, lies after today.
TEST(EntidadesConsultas, InstitutionCertificateOnlyBeforeItsExpiry) {
  // Read once, so that yesterday, today and tomorrow in the cases are all counted from the same
  // day.
  const Date hoje = Date::Today();
  struct Caso {
    std::string vencimento;
    size_t linhas;
  };
  // Expiring today already counts as expired. The text is day first and does not sort as a date:
  // "01/02/2024" is below "31/01/2024" as a string. A query that compared strings would lose
  // tomorrow's certificate on the last day of a month.
  const Caso casos[] = {
      {hoje.AddDays(1).FormatBR(), 1}, {hoje.FormatBR(), 0}, {hoje.AddDays(-1).FormatBR(), 0}, {"31/12/2999", 1}};
  auto& con = Conexao();
  for (const auto& c : casos) {
    // Each case overwrites the same row, so the cases need no clean-up between them.
    con.ExecuteDirect("UPDATE DADOSMUNICIPIOS SET CR_ID = 'ABC', CR_VENCIMENTO = :CR_VENCIMENTO WHERE CONT = 1",
                      {{"CR_VENCIMENTO", c.vencimento}});
    auto linhas = Linhas(TDadosMunicipios::Classe().Get_SQL("FB", 6));
    EXPECT_EQ(linhas.size(), c.linhas) << c.vencimento;
    // EXPECT_EQ does not stop the test, so a wrong count can leave the result empty, and row 0
    // must not be read then.
    if (!linhas.empty()) {
      EXPECT_EQ(linhas[0][0], "ABC");
    }
  }
  // Clears the certificate set by the last case and at the same time sets up the last check: a
  // null expiry must give no row rather than count as unlimited.
  con.ExecuteDirect("UPDATE DADOSMUNICIPIOS SET CR_ID = NULL, CR_VENCIMENTO = NULL WHERE CONT = 1");
  EXPECT_TRUE(Linhas(TDadosMunicipios::Classe().Get_SQL("FB", 6)).empty()) << "no certificate";
}

TEST(EntidadesConsultas, UsersProfilesAndRights) {
  const auto& u = TUsuario::Classe();
  struct Caso {
    int indice;
    std::vector<data::TParam> params;
    std::vector<std::string> codigos;
  };
  // Spelling matters in the option cases: "F_Tiss" finds profile 10 through indices 15 and 17,
  // while "F_TISS" finds user 11 through index 11. Changing the case of a parameter changes who is
  // found.
  const Caso casos[] = {
      {2, {{"CODIGO", 11}}, {"11"}},
      {3, {{"NOME", "%a"}}, {"11", "12"}},
      {6, {}, {"10"}},
      {8, {}, {"1", "11", "12"}},  // active users by full name; the profile has no password
      {13, {{"NOME", "PERFIL X"}}, {"10"}},
      {14, {{"NOME", "%"}}, {"10"}},
      {15, {{"OPCAO", "F_Tiss"}}, {"10"}},
      {16, {{"OPCAO", "F_Conta"}, {"NOME", "%"}}, {"12"}},
      {17, {{"OPCAO", "F_Tiss"}, {"NOME", "%"}}, {"10"}},
      {11, {{"OPCAO", "F_TISS"}, {"NOME", "%"}}, {"11"}},
  };
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsUsuario");
    Abre(cds, u.Get_SQL("FB", c.indice), c.params);
    std::vector<std::string> codigos;
    for (cds.First(); !cds.Eof(); cds.Next()) codigos.push_back(cds.FieldByName("CODIGO").AsString());
    // Codes are sorted as text, so the expected lists must be too: "10" would come before "2".
    // Sorting also means that the order of the rows, such as by name for index 8, is not checked
    // here.
    std::sort(codigos.begin(), codigos.end());
    EXPECT_EQ(codigos, c.codigos) << "índice " << c.indice;
  }

  data::TClientDataSet cds("cdsUsuario");
  Abre(cds, u.Get_SQL("FB", 2), {{"CODIGO", 11}});
  EXPECT_EQ(cds.FieldByName("PERFIL").AsString(), "PERFIL X");
  EXPECT_EQ(cds.FieldByName("COR_PERFIL").AsString(), "clRed") << "a user takes its profile's colour";
  EXPECT_EQ(cds.FieldByName("FLG_TIPO").AsString(), "U");
  EXPECT_TRUE(cds.FieldByName("CORAUX").IsNull());

  // Another row with the same login; the look-up by lower-case login.
  EXPECT_EQ(Linhas(u.Get_SQL("FB", 18), {{"NOME", "ana"}, {"CODIGO", 11}}).size(), 0u);
  // The login "ana" belongs to user 11. Passing 11 leaves that row out and finds nothing, so a
  // user never clashes with itself; passing 12 finds it as another user's login.
  EXPECT_EQ(Linhas(u.Get_SQL("FB", 18), {{"NOME", "ana"}, {"CODIGO", 12}}).size(), 1u);
  EXPECT_EQ(ColunaConsultasTest(Linhas(u.Get_SQL("FB", 19), {{"NOME", "bia"}}), 0), std::vector<std::string>{"12"});
  EXPECT_EQ(ColunaConsultasTest(Linhas(u.Get_SQL("FB", 21)), 0), std::vector<std::string>{"N"});
}

TEST(EntidadesConsultas, UserOneWithTheServersDateAndTime) {
  data::TClientDataSet cds("cdsSessao");
  Abre(cds, TUsuario::Classe().Get_SQL("FB", 9));
  ASSERT_EQ(cds.RecordCount(), 1);
  EXPECT_EQ(cds.FieldByName("NOME").AsString(), "ADMIN");
  const std::string sessao = cds.FieldByName("SESSAO").AsString();
  // regex_match has to match the whole text, so a one-digit hour or a trailing fraction of a
  // second fails.
  EXPECT_TRUE(std::regex_match(sessao, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"))) << sessao;
  // Compares the database's date with the test process's date, so both must be on the same day
  // when the two are read.
  EXPECT_EQ(sessao.substr(0, 10), Date::Today().FormatBR());
}

// Every part two digits wide (the year four), seconds below ten included.
TEST(EntidadesConsultas, SessionTextOfAFixedMoment) {
  struct Caso {
    const char* data;
    const char* hora;
    const char* esperado;
  };
  // The cases hold the values that lose digits without padding: second 7, hour 9, minute 5 and the
  // year 999, which must come out as "0999".
  const Caso casos[] = {{"2024-03-05", "10:20:07", "05/03/2024 10:20:07"},
                        {"2024-12-31", "09:05:00", "31/12/2024 09:05:00"},
                        {"0999-01-01", "23:59:59", "01/01/0999 23:59:59"}};
  for (const auto& c : casos) {
    std::string sql = TUsuario::Classe().Get_SQL("FB", 9);
    sql = std::regex_replace(sql, std::regex("CURRENT_DATE"), std::string("CAST('") + c.data + "' AS DATE)");
    // Replaces the text wherever it occurs, including inside a longer word: a query changed to use
    // CURRENT_TIMESTAMP would be garbled here. The text must keep the date and the time as two
    // separate functions for this test to fix the moment.
    sql = std::regex_replace(sql, std::regex("CURRENT_TIME"), std::string("CAST('") + c.hora + "' AS TIME)");
    data::TClientDataSet cds("cdsSessao");
    Abre(cds, sql);
    EXPECT_EQ(cds.FieldByName("SESSAO").AsString(), c.esperado) << sql;
  }
}

// The holder of a user's rights is its profile when it has one.
TEST(EntidadesConsultas, RightsHolderAndItsRowCount) {
  struct Caso {
    int usuario;
    const char* modulo;
    Linha esperado;
  };
  // The expected columns are the user, the rights holder and the holder's row count for the
  // module. User 11 resolves to profile 10, which has 2 rows for "OVLU"; its row without a module
  // is not counted here, although index 4 of TPermissao does return it. With no rows at all the
  // query still returns a line, with count 0.
  const Caso casos[] = {{12, "OVLU", {"12", "12", "1"}},
                        {11, "OVLU", {"11", "10", "2"}},
                        {12, "OUTRO", {"12", "12", "1"}},
                        {10, "NADA", {"10", "10", "0"}}};
  for (const auto& c : casos) {
    auto linhas = Linhas(TUsuario::Classe().Get_SQL("FB", 22), {{"MODULO", c.modulo}, {"CODIGO", c.usuario}});
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0], c.esperado) << c.usuario << " " << c.modulo;
  }
}

TEST(EntidadesConsultas, UserListOfTheRightsRegister) {
  data::TClientDataSet cds("cdsLista");
  Abre(cds, TUsuario::Classe().Get_SQL("FB", 24));
  ASSERT_EQ(cds.RecordCount(), 4);
  struct Caso {
    int codigo;
    const char* ativo;
    const char* unidades;
  };
  for (const Caso& c : {Caso{1, "S", "0"}, Caso{10, "P", "0"}, Caso{11, "S", "2"}, Caso{12, "S", "0"}}) {
    // Locate moves the cursor, and the reads below use the row it stops on. Without the assertion
    // a failed search would compare the fields of some other row.
    ASSERT_TRUE(cds.Locate("CODIGO", c.codigo)) << c.codigo;
    // Profile 10 is listed beside the users and told apart by "P". User 11's 2 units include one
    // that the chooser's list, index 8 of TCaduni, leaves out.
    EXPECT_EQ(cds.FieldByName("ATIVO").AsString(), c.ativo) << c.codigo;
    EXPECT_EQ(cds.FieldByName("QTD_UNIDADES").AsString(), c.unidades) << c.codigo;
  }
  // Users and profiles whose rights holder has a row for the option.
  auto linhas = Linhas(TUsuario::Classe().Get_SQL("FB", 23), {{"MODULO", "OVLU"}, {"OPCAO", "F_Tiss"}});
  std::vector<std::string> codigos = ColunaConsultasTest(linhas, 0);
  std::sort(codigos.begin(), codigos.end());
  EXPECT_EQ(codigos, (std::vector<std::string>{"10", "11"}));
}

TEST(EntidadesConsultas, PermissionRows) {
  const auto& p = TPermissao::Classe();
  struct Caso {
    int indice;
    std::vector<data::TParam> params;
    std::vector<std::string> opcoes;  // OPCAO_UPPER, or OPCAO for the texts over every column
  };
  // Indices 3 and 4 differ in the row without a module: for profile 10 and "OVLU", index 3 omits
  // F_GERAL and index 4 adds it. For user 11, index 5 returns two rows and index 6 only the one
  // spelled "F_Tiss".
  const Caso casos[] = {
      {2, {{"CODIGO", 10}}, {"F_BPA", "F_GERAL", "F_TISS"}},
      {3, {{"CODIGO", 10}, {"MODULO", "OVLU"}}, {"F_BPA", "F_TISS"}},
      // A row without a module counts for every module.
      {4, {{"CODIGO", 10}, {"MODULO", "OVLU"}}, {"F_BPA", "F_GERAL", "F_TISS"}},
      {4, {{"CODIGO", 10}, {"MODULO", "QUALQUER"}}, {"F_GERAL"}},
      // The user's own row and its profile's, the action compared in upper case.
      {5, {{"OPCAO", "f_tiss"}, {"CODIGO", 11}}, {"F_TISS", "F_Tiss"}},
      {6, {{"OPCAO", "f_tiss"}, {"CODIGO", 11}}, {"F_Tiss"}},
      {7, {{"OPCAO", "F_CONTA"}, {"CODIGO", 12}}, {"F_Conta"}},
  };
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsPermissao");
    Abre(cds, p.Get_SQL("FB", c.indice), c.params);
    // Prefers the upper-cased column when the text has one. Index 5 has only OPCAO, which keeps
    // the stored spelling, so its two rows appear as "F_TISS" and "F_Tiss", in that order because
    // capitals sort first.
    const char* coluna = cds.FindField("OPCAO_UPPER") ? "OPCAO_UPPER" : "OPCAO";
    std::vector<std::string> opcoes;
    for (cds.First(); !cds.Eof(); cds.Next()) opcoes.push_back(cds.FieldByName(coluna).AsString());
    std::sort(opcoes.begin(), opcoes.end());
    EXPECT_EQ(opcoes, c.opcoes) << "índice " << c.indice;
  }
}

// After a save of users, a user with a profile keeps none of its own rows.
TEST(EntidadesConsultas, OwnRightsOfUsersWithAProfileAreRemoved) {
  auto& att = Conexao().Attachment();
  auto tx = att.Start();
  // The count is the number of deleted rows: the single row that user 11 owns besides those of its
  // profile.
  EXPECT_EQ(att.Execute(*tx, TPermissao::Classe().Get_SQL("FB", 9)), 1);
  // Must run in the same transaction as the delete, which is not committed. User 11 has no group
  // left, so it is absent from the result instead of showing a count of 0.
  auto st = att.PrepareOnce(*tx, "SELECT CODIGO, COUNT(*) FROM PERMISSAO GROUP BY CODIGO ORDER BY CODIGO");
  st->Open(*tx);
  std::vector<std::string> restam;
  while (st->Fetch()) restam.push_back(st->GetText(0) + ":" + st->GetText(1));
  EXPECT_EQ(restam, (std::vector<std::string>{"10:3", "12:2"}));
  // Puts the deleted row back; other tests in this file expect user 11 to own it.
  tx->Rollback();
}

TEST(EntidadesConsultas, UnitsOfAUser) {
  auto nomes = ColunaConsultasTest(Linhas(TUsuario_Unidade::Classe().Get_SQL("FB", 2), {{"CODIGO", 11}}), 2);
  std::sort(nomes.begin(), nomes.end());
  EXPECT_EQ(nomes, (std::vector<std::string>{"ALFA", "GAMA"}));
  // The unit grid of the user register: active units and units without the flag.
  auto grade = Linhas(TUsuario_Unidade::Classe().Get_SQL("FB", 3));
  // Unit 3 is missing because its flag is "N"; unit 2, which has no flag, stays in.
  std::vector<std::string> unidades = ColunaConsultasTest(grade, 0);
  std::sort(unidades.begin(), unidades.end());
  EXPECT_EQ(unidades, (std::vector<std::string>{"1", "2", "4", "9"}));
  EXPECT_EQ(grade[0][2], "N");
  // The chooser's list: the user's units marked active only.
  EXPECT_EQ(ColunaConsultasTest(Linhas(TCaduni::Classe().Get_SQL("FB", 8), {{"CODIGO", 11}}), 0),
            std::vector<std::string>{"1"});
}

TEST(EntidadesConsultas, UnitsByCodeOrCnes) {
  const auto& u = TCaduni::Classe();
  // 9 is one unit's code and another unit's CNES: both, the higher code first.
  EXPECT_EQ(ColunaConsultasTest(Linhas(u.Get_SQL("FB", 3), {{"CNES", 9}}), 0), (std::vector<std::string>{"9", "4"}));
  // Index 4 reads 9 only as a CNES, so the unit whose code is 9 drops out and unit 4 remains.
  EXPECT_EQ(ColunaConsultasTest(Linhas(u.Get_SQL("FB", 4), {{"CNES", 9}}), 0), std::vector<std::string>{"4"});
  EXPECT_EQ(ColunaConsultasTest(Linhas(u.Get_SQL("FB", 2), {{"CD_UNIDADE", 3}}), 0), std::vector<std::string>{"3"});
}

TEST(EntidadesConsultas, UnitsByActiveFlag) {
  const auto& u = TCaduni::Classe();
  struct Caso {
    const char* flag;
    std::vector<std::string> unidades;
  };
  const Caso casos[] = {
      {"T", {"1", "2", "3", "4", "9"}},  // every unit, inactive ones too
      {"S", {"1", "2", "4", "9"}},       // a unit without the flag counts as active
      {"N", {"3"}},
  };
  for (const auto& c : casos) {
    // Both indices apply the flag in the same way. Index 10 also filters by name and needs its
    // parameter, for which "%" matches any name that is not null.
    for (int indice : {10, 11}) {
      std::vector<data::TParam> params = {{"FLG_ATIVO", c.flag}};
      if (indice == 10) params.push_back({"NOMEFANTASIA", "%"});
      auto unidades = ColunaConsultasTest(Linhas(u.Get_SQL("FB", indice), params), 0);
      std::sort(unidades.begin(), unidades.end());
      EXPECT_EQ(unidades, c.unidades) << "índice " << indice << " " << c.flag;
    }
  }
  EXPECT_EQ(Linhas(u.Get_SQL("FB", 10), {{"FLG_ATIVO", "T"}, {"NOMEFANTASIA", "GA%"}}).size(), 1u);
  // Units with a CNES above 9999: active or unmarked for index 5, all for index 12.
  auto cnes = [&](int indice) {
    // Sorted as text because only membership matters to these three checks, not the order of the
    // query.
    auto r = ColunaConsultasTest(Linhas(u.Get_SQL("FB", indice)), 0);
    std::sort(r.begin(), r.end());
    return r;
  };
  EXPECT_EQ(cnes(5), std::vector<std::string>{"1"});
  EXPECT_EQ(cnes(12), (std::vector<std::string>{"1", "3"}));
  // Index 6 shares the helper but has no CNES limit: unit 4 is returned although its CNES is 9.
  // Unit 2 is absent because a missing flag does not count as "S" here, unlike in indices 10 and
  // 11.
  EXPECT_EQ(cnes(6), (std::vector<std::string>{"1", "4", "9"})) << "only units marked 'S'";
}

TEST(EntidadesConsultas, ProfessionalList) {
  const auto& m = TCadmedico::Classe();
  data::TClientDataSet cds("cdsLista");
  Abre(cds, m.Get_SQL("FB", 99));
  ASSERT_TRUE(cds.Locate("CODIGO", "M4"));
  EXPECT_EQ(cds.FieldByName("NOME").AsString(), "DAVI");
  // A professional without lotations must stay in the list with an empty text; joining the
  // lotations strictly would drop the row.
  EXPECT_EQ(cds.FieldByName("ESPECIALIDADES").AsString(), "") << "no lotations";
  ASSERT_TRUE(cds.Locate("CODIGO", "M1"));
  const std::string espec = cds.FieldByName("ESPECIALIDADES").AsString();
  // Either order is accepted because the order of the joined names is not part of what is checked.
  EXPECT_TRUE(espec == "CLINICA,PEDIATRIA" || espec == "PEDIATRIA,CLINICA") << espec;
  // One row per lotation, both ends of the range included.
  EXPECT_EQ(ColunaConsultasTest(Linhas(m.Get_SQL("FB", 7), {{"CD_MEDICO1", "M1"}, {"CD_MEDICO2", "M2"}}), 0),
            (std::vector<std::string>{"M1", "M1", "M2", "M2"}));
}

TEST(EntidadesConsultas, HighestTeamOfAProfessionalInAUnit) {
  auto linhas = Linhas(TUnidade_prof::Classe().Get_SQL("FB", 4), {{"CD_MEDICO", "M1"}, {"CD_UNIDADE", 1}});
  ASSERT_EQ(linhas.size(), 1u);
  // The team is read as the last column, so adding a column after it breaks this check. The code
  // is text padded with zeros to ten characters.
  EXPECT_EQ(linhas[0].back(), "0000000005");
  EXPECT_EQ(ColunaConsultasTest(
                Linhas(TUnidade_prof::Classe().Get_SQL("FB", 5), {{"CD_UNIDADE", 1}, {"CD_MEDICO", "M1"}}), 1),
            std::vector<std::string>{"M2"});
}

// Inactive professionals ('F') are left out of the lists; an empty flag counts as active.
TEST(EntidadesConsultas, LotationListsLeaveOutInactiveProfessionals) {
  const auto& l = TUnidade_prof_espec::Classe();
  struct Caso {
    int indice;
    std::vector<data::TParam> params;
    const char* coluna;
    std::vector<std::string> esperado;
  };
  // M1 is passed to indices 11 and 13 as the one to leave out, so only BRUNO remains. M3 is absent
  // from the list of index 90 but found by index 91, which asks for her by code. Index 92 repeats
  // "M1 - ANA" because it gives one row per lotation, not per person.
  const Caso casos[] = {
      {11, {{"CD_UNIDADE", 1}, {"CD_MEDICO", "M1"}}, "NOME", {"BRUNO - CLINICA"}},
      {13, {{"CD_UNIDADE", 1}, {"CD_MEDICO", "M1"}}, "NOME", {"BRUNO - CLINICA"}},
      {90,
       {{"CD_UNIDADE", 1}},
       "ROTULO",
       {"M1-001 - ANA - CLINICA", "M1-002 - ANA - PEDIATRIA", "M2-001 - BRUNO - CLINICA"}},
      {91, {{"CD_UNIDADE", 1}, {"CD_MEDICO", "M3"}}, "ROTULO", {"M3-001 - CARLA - CLINICA"}},
      {92, {{"CD_UNIDADE", 1}}, "ROTULO", {"M1 - ANA", "M1 - ANA", "M2 - BRUNO"}},
  };
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsLotacao");
    Abre(cds, l.Get_SQL("FB", c.indice), c.params);
    std::vector<std::string> r;
    for (cds.First(); !cds.Eof(); cds.Next()) r.push_back(cds.FieldByName(c.coluna).AsString());
    // The rows are compared unsorted, so the order of each text is part of what is expected here.
    EXPECT_EQ(r, c.esperado) << "índice " << c.indice;
  }
  auto lotacao = Linhas(l.Get_SQL("FB", 90), {{"CD_UNIDADE", 1}});
  ASSERT_FALSE(lotacao.empty());
  // Read by position: CD_LOTACAO must stay the ninth column. It joins the professional's code and
  // the speciality's with a hyphen.
  EXPECT_EQ(lotacao[0][8], "M1-001") << "CD_LOTACAO";
}

// A lotation counts only when it has an area and its unit has family-health areas.
TEST(EntidadesConsultas, LotationsOutsideTheUnitsAreas) {
  for (int indice : {10, 12}) {
    data::TClientDataSet cds("cdsArea");
    Abre(cds, TUnidade_prof_espec::Classe().Get_SQL("FB", indice));
    std::vector<std::string> r;
    for (cds.First(); !cds.Eof(); cds.Next())
      r.push_back(cds.FieldByName("CD_MEDICO").AsString() + "-" + cds.FieldByName("CD_ESPEC").AsString() + "/" +
                  cds.FieldByName("AREA_UP").AsString());
    std::sort(r.begin(), r.end());
    // "M1-002/0001" is professional M1, speciality 002, area 0001; M1's other lotation, with
    // speciality 001, is left out. M3 appears although the lists above omit her, so these two
    // texts do not filter out inactive professionals.
    EXPECT_EQ(r, (std::vector<std::string>{"M1-002/0001", "M3-001/0001"})) << "índice " << indice;
  }
  // Another professional serves the same area and micro-area.
  auto linhas = Linhas(TUnidade_prof_espec::Classe().Get_SQL("FB", 8));
  EXPECT_EQ(linhas.size(), 2u);
  auto unidades = ColunaConsultasTest(Linhas(TUnidade_prof_espec::Classe().Get_SQL("FB", 7), {{"CD_MEDICO", "M2"}}), 0);
  std::sort(unidades.begin(), unidades.end());
  // M2 has lotations in two units, and both must be returned.
  EXPECT_EQ(unidades, (std::vector<std::string>{"1", "2"}));
}

}  // namespace
}  // namespace orv::test
