// The suite's database with the rows the queries' edge cases need.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "model/u_classe_pk.h"
#include "platform/base/text.h"
#include "tests/model/entidades.h"
#include "tests/support/test_database.h"

namespace orv::test {
namespace {

// Units 4 and 9 share the value 9 (a CNES and a code); unit 2 has no flag, unit 3 is inactive.
// Professionals: M1 active, M2 without the flag, M3 inactive, M4 without lotations. Unit 1 has one
// family-health area (0001), unit 2 none. User 11 has profile 10, user 12 none.
const char* const kLinhasBanco[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (1, 1234567, 'ALFA', 'S')",
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (2, NULL, 'BETA', NULL)",
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (3, 7654321, 'GAMA', 'N')",
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (4, 9, 'DELTA', 'S')",
    "INSERT INTO CADUNI (CD_UNIDADE, CNES, NOMEFANTASIA, FLG_ATIVO) VALUES (9, NULL, 'EPSILON', 'S')",
    "INSERT INTO CADUNI_PSF (CD_UNIDADE, SEGMENTO, AREA) VALUES (1, '01', '0001')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('001', 'CLINICA', '225125')",
    "INSERT INTO ESPECIALIDADES (CD_ESPEC, ESPECIFICACAO, CD_CBO) VALUES ('002', 'PEDIATRIA', '225124')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO) VALUES ('M1', 'ANA', 'T')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO) VALUES ('M2', 'BRUNO', NULL)",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO) VALUES ('M3', 'CARLA', 'F')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_ATIVO) VALUES ('M4', 'DAVI', 'T')",
    "INSERT INTO UNIDADE_PROF (CD_UNIDADE, CD_MEDICO) VALUES (1, 'M1')",
    "INSERT INTO UNIDADE_PROF (CD_UNIDADE, CD_MEDICO) VALUES (1, 'M2')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, AREA, MICROAREA) "
    "VALUES (1, 'M1', '001', '0000000001', '0001', '01')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, AREA, MICROAREA) "
    "VALUES (1, 'M1', '002', '0000000005', '0009', '02')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, AREA, MICROAREA) "
    "VALUES (1, 'M2', '001', NULL, NULL, NULL)",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, AREA, MICROAREA) "
    "VALUES (1, 'M3', '001', NULL, '0009', '02')",
    "INSERT INTO UNIDADE_PROF_ESPEC (CD_UNIDADE, CD_MEDICO, CD_ESPEC, INE, AREA, MICROAREA) "
    "VALUES (2, 'M2', '002', NULL, '0003', '01')",
    "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA) VALUES (1, 'ADMIN', 'Administrador', 'x')",
    "INSERT INTO USUARIOS (CODIGO, NOME, FLG_PERFIL, COR_GRID) VALUES (10, 'PERFIL X', 'S', 'clRed')",
    "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA, CD_PERFIL) VALUES (11, 'ana', 'Ana Lima', 'a', 10)",
    "INSERT INTO USUARIOS (CODIGO, NOME, NOMECOMPLETO, SENHA) VALUES (12, 'bia', 'Bia Souza', 'b')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, EXC) VALUES (10, 'F_Tiss', 'OVLU', 'S')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, EXC) VALUES (10, 'F_Bpa', 'OVLU', 'N')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (10, 'F_Geral', NULL)",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO, EXC) VALUES (11, 'F_TISS', 'OVLU', 'N')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (12, 'F_Conta', 'OVLU')",
    "INSERT INTO PERMISSAO (CODIGO, OPCAO, MODULO) VALUES (12, 'F_Outro', 'OUTRO')",
    "INSERT INTO USUARIO_UNIDADE (CODIGO, CD_UNIDADE) VALUES (11, 1)",
    "INSERT INTO USUARIO_UNIDADE (CODIGO, CD_UNIDADE) VALUES (11, 3)",
    "INSERT INTO DADOSMUNICIPIOS (CONT, CLIENTE, CD_UNIDADE_ESTOQUE) VALUES (1, 'PREFEITURA', 1)",
};

// GoogleTest calls SetUp once before the first test and TearDown after the last, so the tests
// share one pair of databases and a row that one test commits stays there for the next. The
// handles are static because the free functions below have no Banco object to ask.
class Banco : public ::testing::Environment {
 public:
  void SetUp() override {
    db_ = std::make_unique<TestDatabase>(schema::DatabaseKind::Main);
    auto att = db_->Open();
    // One transaction covers the whole seed, and the statements run in array order, so a row that
    // relies on another has to come later in kLinhasBanco.
    auto tx = att->Start();
    for (const char* sql : kLinhasBanco) att->Execute(*tx, sql);
    // The commit comes before conexao_ is set up, since another connection's transactions cannot
    // see uncommitted rows.
    tx->Commit();
    conexao_ = std::make_unique<data::TSQLConnection>("conBanco");
    conexao_->Params = db_->options();
    // The photo database gets no rows from kLinhasBanco; a test that needs some has to insert them
    // itself.
    fotos_db_ = std::make_unique<TestDatabase>(DatabaseKind::Photo);
    fotos_ = std::make_unique<data::TSQLConnection>("conFotos");
    fotos_->Params = fotos_db_->options();
  }
  // Each connection is released before the database it points to. Resetting an empty unique_ptr
  // does nothing, so this also works when SetUp stopped halfway.
  void TearDown() override {
    fotos_.reset();
    fotos_db_.reset();
    conexao_.reset();
    db_.reset();
  }
  static data::TSQLConnection& Conexao(DatabaseKind banco) {
    // Every kind other than Photo picks the main connection at this point; the check that follows
    // narrows that down.
    data::TSQLConnection* c = banco == DatabaseKind::Photo ? fotos_.get() : conexao_.get();
    // The pointer is null before SetUp and after TearDown, for instance when a static initializer
    // runs a query. The comparison with both kinds stops a third value from being answered by the
    // main database.
    if (!c || (banco != DatabaseKind::Main && banco != DatabaseKind::Photo))
      throw std::logic_error("banco de teste não criado");
    return *c;
  }

 private:
  // The databases are declared before the connections because statics are destroyed in reverse
  // order: if TearDown never ran, the connections would still go first at exit.
  static inline std::unique_ptr<TestDatabase> db_, fotos_db_;
  static inline std::unique_ptr<data::TSQLConnection> conexao_, fotos_;
};

// GoogleTest takes ownership of the pointer, so nothing here may delete it. Registration happens
// during static initialization, and the variable exists only to trigger it.
[[maybe_unused]] ::testing::Environment* const kBanco = ::testing::AddGlobalTestEnvironment(new Banco);

}  // namespace

data::TSQLConnection& Conexao(DatabaseKind banco) { return Banco::Conexao(banco); }

void Abre(data::TClientDataSet& cds, const std::string& sql, const std::vector<data::TParam>& params,
          DatabaseKind banco) {
  cds.SetData(Conexao(banco).Query(sql, params));
}

// Returns one inner vector per row, with the fields as text in column order; a query without rows
// gives an empty outer vector.
std::vector<std::vector<std::string>> Linhas(const std::string& sql, const std::vector<data::TParam>& params,
                                             DatabaseKind banco) {
  data::TClientDataSet cds("cdsLinhas");
  Abre(cds, sql, params, banco);
  std::vector<std::vector<std::string>> linhas;
  for (cds.First(); !cds.Eof(); cds.Next()) {
    std::vector<std::string> linha;
    for (size_t i = 0; i < cds.FieldCount(); ++i) linha.push_back(cds.Fields(i).AsString());
    linhas.push_back(linha);
  }
  return linhas;
}

// Firebird stores unquoted identifiers in upper case, so the name must be passed as 'CADUNI', not
// 'caduni'. An unknown table yields an empty set, not an error.
std::set<std::string> ColunasDaTabela(const std::string& tabela, DatabaseKind banco) {
  std::set<std::string> r;
  // System table names are blank-padded, so without Trim a lookup of "CNES" in the set would miss.
  for (const auto& l : Linhas("SELECT RDB$FIELD_NAME FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME = :TABELA",
                              {{"TABELA", tabela}}, banco))
    r.insert(Trim(l[0]));
  return r;
}

// The query text comes from TRdbdatabase, and this code relies on it taking a TABELA parameter and
// returning the column name first. The set loses the column order of a composite key.
std::set<std::string> ChavePrimaria(const std::string& tabela, DatabaseKind banco) {
  std::set<std::string> r;
  for (const auto& l : Linhas(TRdbdatabase::Get_SQL("FB", 12), {{"TABELA", tabela}}, banco)) r.insert(Trim(l[0]));
  return r;
}

}  // namespace orv::test
