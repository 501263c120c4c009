// What the entity-class tests share: the classes with the query indices each one lists, and one
// main database with a few rows that the queries' edge cases need.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "platform/data/dataset.h"
#include "platform/data/sql_connection.h"
#include "model/u_classe_base.h"

namespace orv::test {

struct ClasseEntidade {
  const char* nome;
  const TClasse_Base& classe;
  std::set<int> indices;  // the indices that give a text
  bool qualquer_sgbd;     // the same texts for every database kind
};

const std::vector<ClasseEntidade>& Entidades();
const ClasseEntidade& Entidade(const std::string& nome);

// The suite's database, created once with the rows below.
data::TSQLConnection& Conexao();

// Opens `cds` with `sql` read from the database, parameters bound by name.
void Abre(data::TClientDataSet& cds, const std::string& sql, const std::vector<data::TParam>& params = {});

// The rows of `sql`, each value as its text ("" for null).
std::vector<std::vector<std::string>> Linhas(const std::string& sql, const std::vector<data::TParam>& params = {});

}  // namespace orv::test
