// Built-in report designs laid out on the page the report service prints, with the longest value of the
// demo data in every field: each text stays inside the page's margins and inside its own box (nothing
// cut), and no two texts of a page touch. Failures are reported as GoogleTest failures of the caller.
#pragma once

#include <functional>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/report/value.h"

namespace orv::db {
class Attachment;
class Transaction;
}  // namespace orv::db

namespace orv::test {

// The demo data's longest value of every column: by column name, and by table and column
// ("TABELA.COLUNA").
struct ValoresDemo {
  std::map<std::string, report::Value> maiores;
  // Design file: the names its query gives columns, each with the table and column it reads
  // ("TABELA.COLUNA"); a field without one takes the longest value of any column of its name.
  std::map<std::string, std::multimap<std::string, std::string>> origens;
  // Every table's columns.
  std::map<std::string, std::set<std::string>> colunas;
};

// Reads `orvalune init`'s data (the base and the billing demo) into a fresh database; `origens`, when
// given, fills the designs' origins from it before the longest values are read.
ValoresDemo MaioresValoresDemo(
    const std::function<void(db::Attachment&, db::Transaction&, ValoresDemo&)>& origens = {});

// The origins of a design that prints rows of `tabelas` (a register's list and the tables it joins): every
// column of theirs under its own name.
void OrigensDasTabelas(ValoresDemo& demo, const std::string& desenho, std::initializer_list<const char*> tabelas);

// Checks every design of `arquivos` ({file name, text}).
void ConfereDesenhos(const std::vector<std::pair<std::string_view, std::string_view>>& arquivos,
                     const ValoresDemo& demo);

}  // namespace orv::test
