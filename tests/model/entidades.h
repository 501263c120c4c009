// What the entity-class tests share: every class of model/ by name, and one main database with a few
// rows that the queries' edge cases need (banco.cpp).
#pragma once

#include <set>
#include <string>
#include <vector>

#include "model/u_classe_base.h"
#include "platform/data/dataset.h"
#include "platform/data/sql_connection.h"

namespace orv::test {

struct ClasseEntidade {
  const char* nome;
  const TClasseDefinida& classe;
  const DefinicaoClasse& definicao() const { return classe.Definicao(); }
};

const std::vector<ClasseEntidade>& Entidades();
const ClasseEntidade& Entidade(const std::string& nome);

// The query indices a definition gives a text for.
std::set<int> Indices(const DefinicaoClasse& d);

// The text of a class as it is prepared: a text that ends in a condition its caller appends gets one.
std::string ParaPreparar(const std::string& classe, int indice, const std::string& sql);

// The suite's database, created once with the rows below.
data::TSQLConnection& Conexao();

// Opens `cds` with `sql` read from the database, parameters bound by name.
void Abre(data::TClientDataSet& cds, const std::string& sql, const std::vector<data::TParam>& params = {});

// The rows of `sql`, each value as its text ("" for null).
std::vector<std::vector<std::string>> Linhas(const std::string& sql, const std::vector<data::TParam>& params = {});

// The columns of a table and its primary key, read from the schema.
std::set<std::string> ColunasDaTabela(const std::string& tabela);
std::set<std::string> ChavePrimaria(const std::string& tabela);

}  // namespace orv::test
