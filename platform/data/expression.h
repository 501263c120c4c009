// The expression language of filters, field constraints, default expressions and aggregates:
// comparisons (=, <>, <, >, <=, >=), LIKE, IS [NOT] NULL, IN (...), AND, OR, NOT, parentheses,
// quoted strings, numbers, + - * /, UPPER/LOWER/TRIM and, for aggregates, SUM and COUNT.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/variant.h"

namespace orv::data {

namespace detail {
class Store;
}

class Expression {
 public:
  // Slot of the name VALUE in a field constraint: the value being checked.
  static constexpr int kValueSlot = -2;

  // `resolve` maps a name to a column of `store` (or kValueSlot), -1 when unknown, which fails
  // the parse with "Field 'NAME' not found". Throws EDatabaseError on a malformed text.
  static std::unique_ptr<Expression> Parse(std::string_view text, const detail::Store* store,
                                           const std::function<int(std::string_view)>& resolve);
  ~Expression();

  struct Context {
    const detail::Store* store = nullptr;
    uint32_t row = 0;
    const std::vector<Variant>* buffer = nullptr;  // the record being edited, when not stored yet
    const Variant* value = nullptr;                // VALUE of a constraint
    const std::vector<uint32_t>* rows = nullptr;   // rows an aggregate runs over
    bool case_insensitive = false;
    bool partial_compare = true;                   // 'AB*' matches texts that begin with AB
  };
  Variant Evaluate(const Context& ctx) const;
  bool Matches(const Context& ctx) const;

  struct Node;

 private:
  explicit Expression(std::unique_ptr<Node> root);
  std::unique_ptr<Node> root_;
};

}  // namespace orv::data
