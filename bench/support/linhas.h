// The plain side of the report benchmarks: a statement's rows held in memory as report values, grouped
// by a key column, and served to a layout as the pipeline of the group chosen last.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/decimal.h"
#include "platform/base/text.h"
#include "platform/db/firebird.h"
#include "platform/report/value.h"

namespace orv::bench {

inline report::Value Converte(const db::Value& v) {
  using K = db::Value::Kind;
  switch (v.kind()) {
    case K::Null: return {};
    case K::Bool: return report::Value(v.AsBool());
    case K::Int: return report::Value(v.AsInt());
    case K::Double: return report::Value(Decimal::FromDouble(v.AsDouble(), 4));
    case K::Decimal: return report::Value(v.AsDecimal());
    case K::Text: return report::Value(v.AsText());
    case K::Bytes: return report::Value::FromBytes(v.AsBytes().data);
    case K::Date: return report::Value(v.AsDate());
    case K::Time: return report::Value(v.AsTime());
    case K::Timestamp: return report::Value(v.AsTimestamp());
  }
  return {};
}

// Rows grouped by a key; the pipeline runs over the group chosen last.
class Linhas : public report::DataPipeline {
 public:
  using Linha = std::vector<report::Value>;

  // Reads the open statement; without `chave` all rows are one group, the one served.
  void Le(db::Statement& st, const std::string& chave) {
    for (size_t i = 0; i < st.ColumnCount(); ++i) {
      nomes_.push_back(st.Column(i).alias);
      indice_.emplace(UpperAscii(st.Column(i).alias), i);
    }
    const size_t k = chave.empty() ? 0 : indice_.at(chave);
    while (st.Fetch()) {
      Linha linha(st.ColumnCount());
      for (size_t i = 0; i < linha.size(); ++i) linha[i] = Converte(st.Get(i));
      const int64_t id = chave.empty() ? 0 : linha[k].AsDecimal().Truncated();
      grupos_[id].push_back(std::move(linha));
    }
    atual_ = chave.empty() ? &grupos_[0] : &vazio_;
  }
  void Seleciona(int64_t id) {
    auto it = grupos_.find(id);
    atual_ = it == grupos_.end() ? &vazio_ : &it->second;
    pos_ = 0;
  }
  std::vector<Linha>& Grupo() { return *atual_; }
  std::map<int64_t, std::vector<Linha>>& Grupos() { return grupos_; }
  size_t Coluna(const std::string& nome) const { return indice_.at(nome); }
  size_t Posicao() const { return pos_; }
  void First() override { pos_ = 0; }
  void Next() override { ++pos_; }
  bool Eof() const override { return pos_ >= atual_->size(); }
  std::vector<std::string> FieldNames() const override { return nomes_; }
  report::Value FieldValue(std::string_view campo) const override {
    if (pos_ >= atual_->size()) return {};
    const auto it = indice_.find(UpperAscii(std::string(campo)));
    return it == indice_.end() ? report::Value() : (*atual_)[pos_][it->second];
  }

 private:
  std::vector<std::string> nomes_;
  std::unordered_map<std::string, size_t> indice_;
  std::map<int64_t, std::vector<Linha>> grupos_;
  std::vector<Linha> vazio_;
  std::vector<Linha>* atual_ = &vazio_;
  size_t pos_ = 0;
};

// Runs `sql` with its named parameters and holds its rows, grouped by `chave`.
inline std::unique_ptr<Linhas> Consulta(db::Attachment& att, db::Transaction& tx, const std::string& sql,
                                        const std::string& chave,
                                        const std::vector<std::pair<std::string, db::Value>>& params = {}) {
  auto st = att.Prepare(tx, sql);
  for (const auto& [nome, valor] : params) st->Bind(nome, valor);
  st->Open(tx);
  auto linhas = std::make_unique<Linhas>();
  linhas->Le(*st, chave);
  st->Close();
  return linhas;
}

}  // namespace orv::bench
