/*
 * Turns a filter or aggregate text into a tree and evaluates it against a store row, a buffer of
 * values or a set of rows. Parser reads one token ahead and builds the nodes by recursive descent,
 * while Prepare converts constants compared with columns, so this is not repeated for each row.
 * Eval walks the tree and carries null through as "unknown"; Matches counts unknown as false,
 * while Evaluate returns the value as it is. Syntax errors surface while parsing, but division by
 * zero or a misplaced aggregate only during evaluation.
 */
#include "platform/data/expression.h"

#include <cctype>

#include "platform/base/collate.h"
#include "platform/data/errors.h"
#include "platform/data/store.h"
#include "platform/base/text.h"

namespace orv::data {

// There is no operator for NOT LIKE or NOT IN: the parser wraps Like or In in a Not node. CountAll
// is separate from Count because it has no argument and also counts rows with nulls.
enum class Op {
  Literal, Column, Not, Neg, And, Or, Eq, Ne, Lt, Gt, Le, Ge, Like, IsNull, IsNotNull, In,
  Add, Sub, Mul, Div, Upper, Lower, Trim, Sum, Count, CountAll,
};

// The operator decides what args holds: one operand for Not or IsNull, two for a comparison, and
// for In the tested value followed by the candidates.
struct Expression::Node {
  Op op;
  Variant literal;
  int column = -1;
  std::vector<std::unique_ptr<Node>> args;
  // A comparison of a stored column with a constant, converted once to the column's type.
  bool fast = false;
  // The constant ended in '*', and fast_value holds it without the star. Whether it really matches
  // by prefix is decided for each evaluation by the context's partial_compare.
  bool fast_partial = false;
  Variant fast_value;
};

namespace {

using Node = Expression::Node;
using NodePtr = std::unique_ptr<Node>;

enum class Tok { End, Name, String, Number, Symbol };
struct Token {
  Tok kind;
  std::string text;
};

// Parsing errors use EDatabaseError, the type CompileFilter catches to report them through the
// dataset.
[[noreturn]] void Fail(const std::string& what) { throw EDatabaseError(what); }

// Each Parse method starts with cur_ on its first token and leaves it on the first token it does
// not own. Precedence comes from the order of calls, loosest first: OR, AND, NOT, comparison, +
// and -, * and /, sign, primary.
class Parser {
 public:
  // Text and resolver are referred to, not copied, so both must outlive the parser. Reading the
  // first token here means the constructor itself can throw.
  Parser(std::string_view text, const detail::Store* store, const std::function<int(std::string_view)>& resolve)
      : text_(text), store_(store), resolve_(resolve) {
    Advance();
  }

  NodePtr ParseAll() {
    if (cur_.kind == Tok::End) Fail("Filter expression incorrectly terminated");
    NodePtr n = ParseOr();
    // A complete expression followed by something else is refused, so "A = 1 B" fails instead of
    // silently ignoring B.
    if (cur_.kind != Tok::End) Fail("Filter expression incorrectly terminated: '" + cur_.text + "'");
    return n;
  }

 private:
  void Advance() {
    while (pos_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[pos_]))) ++pos_;
    if (pos_ >= text_.size()) {
      cur_ = {Tok::End, ""};
      return;
    }
    const char c = text_[pos_];
    if (c == '\'') {
      std::string s;
      ++pos_;
      for (;;) {
        if (pos_ >= text_.size()) Fail("Unterminated string constant");
        if (text_[pos_] == '\'') {
          // Two quotes in a row stand for one inside the text, so 'D''Or' reads as D'Or. Only a
          // single quote ends the constant.
          if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
            s.push_back('\'');
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        s.push_back(text_[pos_++]);
      }
      cur_ = {Tok::String, s};
      return;
    }
    // Delimited names may hold spaces and signs that would otherwise end a name; the delimiters
    // are not kept.
    if (c == '[' || c == '"') {
      const char close = c == '[' ? ']' : '"';
      const size_t end = text_.find(close, pos_ + 1);
      if (end == std::string_view::npos) Fail("Unterminated field name");
      cur_ = {Tok::Name, std::string(text_.substr(pos_ + 1, end - pos_ - 1))};
      pos_ = end + 1;
      return;
    }
    // Digits and dots are taken greedily, leaving ParsePrimary to judge whether they form a
    // number. A sign is not part of the token: ParseUnary handles it.
    if (std::isdigit(static_cast<unsigned char>(c)) ||
        (c == '.' && pos_ + 1 < text_.size() && std::isdigit(static_cast<unsigned char>(text_[pos_ + 1])))) {
      size_t start = pos_;
      while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '.'))
        ++pos_;
      cur_ = {Tok::Number, std::string(text_.substr(start, pos_ - start))};
      return;
    }
    // Bytes from 0x80 up are accepted so that names may have non-ASCII letters. Digits, '$' and
    // '.' are allowed only after the first character.
    if (std::isalpha(static_cast<unsigned char>(c)) || c == '_' || static_cast<unsigned char>(c) >= 0x80) {
      size_t start = pos_;
      while (pos_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) || text_[pos_] == '_' || text_[pos_] == '$' ||
              text_[pos_] == '.' || static_cast<unsigned char>(text_[pos_]) >= 0x80))
        ++pos_;
      cur_ = {Tok::Name, std::string(text_.substr(start, pos_ - start))};
      return;
    }
    // Tried before the single characters; otherwise "<=" would be read as '<' followed by '='.
    static const char* const kTwo[] = {"<>", "<=", ">=", "!="};
    for (const char* two : kTwo) {
      if (text_.substr(pos_, 2) == two) {
        cur_ = {Tok::Symbol, two};
        pos_ += 2;
        return;
      }
    }
    if (std::string_view("=<>()+-*/,").find(c) != std::string_view::npos) {
      cur_ = {Tok::Symbol, std::string(1, c)};
      ++pos_;
      return;
    }
    Fail(std::string("Invalid character in filter expression: '") + c + "'");
  }

  // Only the token is put in capitals, so word must be given in capitals. A quoted 'and' is a
  // String token and never taken for a keyword.
  bool IsKeyword(const char* word) const { return cur_.kind == Tok::Name && UpperCase(cur_.text) == word; }
  bool IsSymbol(const char* s) const { return cur_.kind == Tok::Symbol && cur_.text == s; }
  void Expect(const char* s) {
    if (!IsSymbol(s)) Fail(std::string("'") + s + "' expected in filter expression");
    Advance();
  }

  // Null operands are not added, so args.size() is the real number of operands.
  static NodePtr Make(Op op, NodePtr a = nullptr, NodePtr b = nullptr) {
    auto n = std::make_unique<Node>();
    n->op = op;
    if (a) n->args.push_back(std::move(a));
    if (b) n->args.push_back(std::move(b));
    return n;
  }

  // The loop groups from the left: "a OR b OR c" becomes (a OR b) OR c. AND is parsed one level
  // down and so binds tighter.
  NodePtr ParseOr() {
    NodePtr left = ParseAnd();
    while (IsKeyword("OR")) {
      Advance();
      left = Make(Op::Or, std::move(left), ParseAnd());
    }
    return left;
  }
  NodePtr ParseAnd() {
    NodePtr left = ParseNot();
    while (IsKeyword("AND")) {
      Advance();
      left = Make(Op::And, std::move(left), ParseNot());
    }
    return left;
  }
  // NOT covers the whole comparison after it: "NOT A = 1" means NOT (A = 1). Calling itself allows
  // repeated NOTs.
  NodePtr ParseNot() {
    if (IsKeyword("NOT")) {
      Advance();
      return Make(Op::Not, ParseNot());
    }
    return ParseComparison();
  }
  // Takes at most one comparison, so in "A = B = C" the second '=' is left over and refused by
  // ParseAll. Without an operator the operand is returned as it is, which lets a plain sum or
  // aggregate be a full expression.
  NodePtr ParseComparison() {
    NodePtr left = ParseAdditive();
    if (IsKeyword("IS")) {
      Advance();
      bool negated = false;
      if (IsKeyword("NOT")) {
        negated = true;
        Advance();
      }
      if (!IsKeyword("NULL")) Fail("NULL expected after IS");
      Advance();
      return Make(negated ? Op::IsNotNull : Op::IsNull, std::move(left));
    }
    bool negated = false;
    if (IsKeyword("NOT")) {
      negated = true;
      Advance();
      if (!IsKeyword("LIKE") && !IsKeyword("IN")) Fail("LIKE or IN expected after NOT");
    }
    if (IsKeyword("LIKE")) {
      Advance();
      NodePtr n = Make(Op::Like, std::move(left), ParseAdditive());
      return negated ? Make(Op::Not, std::move(n)) : std::move(n);
    }
    if (IsKeyword("IN")) {
      Advance();
      Expect("(");
      NodePtr n = Make(Op::In, std::move(left));
      // At least one candidate is required: for "IN ()" ParseAdditive meets ')' and fails.
      for (;;) {
        n->args.push_back(ParseAdditive());
        if (IsSymbol(",")) {
          Advance();
          continue;
        }
        break;
      }
      Expect(")");
      return negated ? Make(Op::Not, std::move(n)) : std::move(n);
    }
    static const std::pair<const char*, Op> kOps[] = {{"=", Op::Eq},  {"<>", Op::Ne}, {"!=", Op::Ne},
                                                      {"<", Op::Lt},  {">", Op::Gt},  {"<=", Op::Le},
                                                      {">=", Op::Ge}};
    for (const auto& [sym, op] : kOps) {
      if (IsSymbol(sym)) {
        Advance();
        NodePtr n = Make(op, std::move(left), ParseAdditive());
        Prepare(*n);
        return n;
      }
    }
    return left;
  }
  // Grouping from the left matters for subtraction: 10 - 3 - 2 gives 5, not 9.
  NodePtr ParseAdditive() {
    NodePtr left = ParseMultiplicative();
    while (IsSymbol("+") || IsSymbol("-")) {
      const Op op = IsSymbol("+") ? Op::Add : Op::Sub;
      Advance();
      left = Make(op, std::move(left), ParseMultiplicative());
    }
    return left;
  }
  NodePtr ParseMultiplicative() {
    NodePtr left = ParseUnary();
    while (IsSymbol("*") || IsSymbol("/")) {
      const Op op = IsSymbol("*") ? Op::Mul : Op::Div;
      Advance();
      left = Make(op, std::move(left), ParseUnary());
    }
    return left;
  }
  NodePtr ParseUnary() {
    if (IsSymbol("-")) {
      Advance();
      return Make(Op::Neg, ParseUnary());
    }
    if (IsSymbol("+")) {
      Advance();
      return ParseUnary();
    }
    return ParsePrimary();
  }
  NodePtr ParsePrimary() {
    if (IsSymbol("(")) {
      Advance();
      NodePtr n = ParseOr();
      Expect(")");
      return n;
    }
    if (cur_.kind == Tok::String) {
      NodePtr n = Make(Op::Literal);
      n->literal = Variant(cur_.text);
      Advance();
      return n;
    }
    if (cur_.kind == Tok::Number) {
      NodePtr n = Make(Op::Literal);
      // Without a point the constant is a 64-bit integer; with one it is a decimal, so 0.1 stays
      // exact rather than becoming a binary fraction.
      if (cur_.text.find('.') == std::string::npos) {
        n->literal = Variant(static_cast<int64_t>(std::stoll(cur_.text)));
      } else {
        auto d = orv::Decimal::Parse(cur_.text);
        if (!d) Fail("Invalid number in filter expression: " + cur_.text);
        n->literal = Variant(*d);
      }
      Advance();
      return n;
    }
    if (cur_.kind == Tok::Name) {
      // Copied before Advance, which overwrites cur_; the following token is needed to tell a call
      // from a column.
      const std::string name = cur_.text;
      const std::string upper = UpperCase(name);
      Advance();
      if (upper == "NULL") {
        NodePtr n = Make(Op::Literal);
        n->literal = Variant::Null();
        return n;
      }
      if (upper == "TRUE" || upper == "FALSE") {
        NodePtr n = Make(Op::Literal);
        n->literal = Variant(upper == "TRUE");
        return n;
      }
      // Only a following '(' makes a name a function, so a column called Count can still be used
      // by its bare name.
      if (IsSymbol("(")) return ParseCall(upper);
      const int col = resolve_(name);
      // Only -1 means unknown. Another negative number can be a special slot, which ColumnValue
      // recognises.
      if (col == -1) Fail("Field '" + name + "' not found");
      NodePtr n = Make(Op::Column);
      n->column = col;
      return n;
    }
    Fail("Filter expression incorrectly terminated");
  }
  NodePtr ParseCall(const std::string& fn) {
    Advance();  // (
    Op op;
    if (fn == "UPPER") op = Op::Upper;
    else if (fn == "LOWER") op = Op::Lower;
    else if (fn == "TRIM") op = Op::Trim;
    else if (fn == "SUM") op = Op::Sum;
    else if (fn == "COUNT") op = Op::Count;
    else Fail("Function not supported in expression: " + fn);
    // The star is checked before the argument is parsed, since no expression can start with '*'.
    if (op == Op::Count && IsSymbol("*")) {
      Advance();
      Expect(")");
      return Make(Op::CountAll);
    }
    // The argument is a full expression, so SUM(A * B) works out the product for each row before
    // adding.
    NodePtr n = Make(op, ParseOr());
    Expect(")");
    return n;
  }

  // Column against constant: convert the constant once, so rows compare without conversions.
  void Prepare(Node& n) {
    Node* a = n.args[0].get();
    Node* b = n.args[1].get();
    bool swapped = false;
    if (a->op == Op::Literal && b->op == Op::Column) {
      std::swap(a, b);
      swapped = true;
    }
    // Each early return leaves fast false, and Eval then works out both sides for every row. This
    // applies to two columns, a special slot, a missing store or a null constant.
    if (a->op != Op::Column || b->op != Op::Literal || a->column < 0 || !store_ || b->literal.IsNull()) return;
    if (swapped) {
      // Puts the column first so Eval need handle only one layout. The operator turns with the
      // operands, making 5 < A into A > 5; equality and inequality read the same both ways.
      std::swap(n.args[0], n.args[1]);
      switch (n.op) {
        case Op::Lt: n.op = Op::Gt; break;
        case Op::Gt: n.op = Op::Lt; break;
        case Op::Le: n.op = Op::Ge; break;
        case Op::Ge: n.op = Op::Le; break;
        default: break;
      }
    }
    const ColumnDef& def = store_->defs()[a->column];
    Variant lit = b->literal;
    // A fraction against an integer column is compared as a number, not rounded to a key.
    if (IsIntegerType(def.type) && (lit.kind() == Variant::Kind::Decimal || lit.kind() == Variant::Kind::Float) &&
        lit.AsDecimal() != orv::Decimal::FromInt(lit.AsDecimal().Truncated()))
      return;
    // For = and <> on a text column, 'AB*' asks for texts beginning with AB. With other operators
    // the star remains an ordinary character.
    if (IsTextType(def.type) && lit.kind() == Variant::Kind::String && !lit.StringRef().empty() &&
        lit.StringRef().back() == '*' && (n.op == Op::Eq || n.op == Op::Ne)) {
      n.fast_partial = true;
      lit = Variant(lit.StringRef().substr(0, lit.StringRef().size() - 1));
    }
    try {
      n.fast_value = IsTextType(def.type) ? Variant(lit.AsString()) : ConvertToFieldType(lit, def.type, def.size);
      // For a decimal column the constant's own value replaces the converted one. The conversion
      // above has still run, so a constant it rejects is still reported.
      if (def.type == FieldType::Decimal) n.fast_value = Variant(lit.AsDecimal());
    } catch (const EConvertError& e) {
      Fail(e.what());
    }
    n.fast = !n.fast_value.IsNull();
  }

  std::string_view text_;
  size_t pos_ = 0;
  Token cur_{Tok::End, ""};
  const detail::Store* store_;
  const std::function<int(std::string_view)>& resolve_;
};

// Null on either side gives null. The kinds are tested in order: text, date, float, integer, then
// decimal for the rest, so an earlier rule wins for mixed operands.
Variant Arith(Op op, const Variant& a, const Variant& b) {
  if (a.IsNull() || b.IsNull()) return Variant::Null();
  using K = Variant::Kind;
  // '+' joins when either side is text, but a date on the left is left to the rules below.
  if (op == Op::Add && (a.kind() == K::String || b.kind() == K::String) &&
      !(a.kind() == K::Date || a.kind() == K::DateTime))
    return Variant(a.AsString() + b.AsString());
  // The right side counts days: a date - 7 adds -7 days.
  if (a.kind() == K::Date && op != Op::Mul && op != Op::Div)
    return Variant(a.AsDate().AddDays(static_cast<int>(op == Op::Add ? b.AsInt64() : -b.AsInt64())));
  if (a.kind() == K::Float || b.kind() == K::Float) {
    const double x = a.AsDouble(), y = b.AsDouble();
    switch (op) {
      case Op::Add: return Variant(x + y);
      case Op::Sub: return Variant(x - y);
      case Op::Mul: return Variant(x * y);
      default:
        // Tested explicitly because dividing doubles by zero gives infinity or NaN rather than an
        // error.
        if (y == 0) throw EDatabaseError("Division by zero");
        return Variant(x / y);
    }
  }
  // Division is kept out of the integer branch, so 7 / 2 is worked out in decimals as 3.5 instead
  // of being cut to 3.
  if ((a.kind() == K::Int || a.kind() == K::Bool) && (b.kind() == K::Int || b.kind() == K::Bool) && op != Op::Div) {
    const int64_t x = a.AsInt64(), y = b.AsInt64();
    return Variant(op == Op::Add ? x + y : (op == Op::Sub ? x - y : x * y));
  }
  const orv::Decimal x = a.AsDecimal(), y = b.AsDecimal();
  switch (op) {
    case Op::Add: return Variant(x + y);
    case Op::Sub: return Variant(x - y);
    case Op::Mul: return Variant(x * y);
    default:
      if (y.IsZero()) throw EDatabaseError("Division by zero");
      return Variant(x.Divide(y, 8));
  }
}

Variant Eval(const Node& n, const Expression::Context& ctx);

bool Truth(const Node& n, const Expression::Context& ctx) {
  const Variant v = Eval(n, ctx);
  return !v.IsNull() && v.AsBool();
}

// The special slot is checked first because it is no index into the buffer or the store. A buffer,
// when given, takes the place of the stored row.
Variant ColumnValue(int col, const Expression::Context& ctx) {
  if (col == Expression::kValueSlot) return ctx.value ? *ctx.value : Variant::Null();
  if (ctx.buffer) return (*ctx.buffer)[col];
  return ctx.store->Value(ctx.row, static_cast<size_t>(col));
}

// c is negative, zero or positive, as from a text comparison. Callers pass only the six comparison
// operators, so the default stands for >=.
bool CompareResult(Op op, int c) {
  switch (op) {
    case Op::Eq: return c == 0;
    case Op::Ne: return c != 0;
    case Op::Lt: return c < 0;
    case Op::Gt: return c > 0;
    case Op::Le: return c <= 0;
    default: return c >= 0;
  }
}

Variant Eval(const Node& n, const Expression::Context& ctx) {
  switch (n.op) {
    case Op::Literal: return n.literal;
    case Op::Column: return ColumnValue(n.column, ctx);
    case Op::Not: {
      const Variant v = Eval(*n.args[0], ctx);
      // Unknown stays unknown when negated: a row with null in A matches neither A = 1 nor NOT (A
      // = 1).
      if (v.IsNull()) return Variant::Null();
      return Variant(!v.AsBool());
    }
    case Op::Neg: {
      const Variant v = Eval(*n.args[0], ctx);
      if (v.IsNull()) return v;
      return Arith(Op::Sub, Variant(int64_t{0}), v);
    }
    // Three-valued logic, as in SQL: a comparison with null is unknown, and so is NOT unknown.
    case Op::And: {
      const Variant a = Eval(*n.args[0], ctx);
      // A false left side settles the result and the right side is not evaluated. With B at 0, "B
      // <> 0 AND A / B > 1" is false without dividing. Null AND false is false as well; null AND
      // true stays null.
      if (!a.IsNull() && !a.AsBool()) return Variant(false);
      const Variant b = Eval(*n.args[1], ctx);
      if (!b.IsNull() && !b.AsBool()) return Variant(false);
      return a.IsNull() || b.IsNull() ? Variant::Null() : Variant(true);
    }
    case Op::Or: {
      const Variant a = Eval(*n.args[0], ctx);
      // The mirror of And: one true side is enough even if the other is null, and a true left side
      // skips the right one.
      if (!a.IsNull() && a.AsBool()) return Variant(true);
      const Variant b = Eval(*n.args[1], ctx);
      if (!b.IsNull() && b.AsBool()) return Variant(true);
      return a.IsNull() || b.IsNull() ? Variant::Null() : Variant(false);
    }
    case Op::Eq:
    case Op::Ne:
    case Op::Lt:
    case Op::Gt:
    case Op::Le:
    case Op::Ge: {
      // The prepared comparison reads the column in the store directly, so it cannot serve a
      // context whose values come from a buffer.
      if (n.fast && !ctx.buffer) {
        const int col = n.args[0]->column;
        // Null is checked apart, because CompareValue returns an order and an order cannot express
        // unknown.
        if (ctx.store->column(col).IsNull(ctx.row)) return Variant::Null();
        return Variant(CompareResult(
            n.op, ctx.store->column(col).CompareValue(ctx.row, n.fast_value, ctx.case_insensitive,
                                                      n.fast_partial && ctx.partial_compare)));
      }
      const Variant a = Eval(*n.args[0], ctx), b = Eval(*n.args[1], ctx);
      // Null compares with nothing: such rows fall out of any comparison.
      if (a.IsNull() || b.IsNull()) return Variant::Null();
      if (n.fast_partial && ctx.partial_compare && a.kind() == Variant::Kind::String) {
        const std::string& s = a.StringRef();
        const std::string& p = n.fast_value.StringRef();
        // Cuts the value to the prefix's length: "ABCD" against "AB" compares "AB" with "AB" and
        // is equal. A shorter value is taken whole, so "A" sorts before "AB".
        const std::string_view head = std::string_view(s).substr(0, p.size());
        const int c = ctx.case_insensitive ? CompareTextCaseInsensitive(head, p) : CompareText(head, p);
        return Variant(CompareResult(n.op, c));
      }
      return Variant(CompareResult(n.op, CompareVariants(a, b, ctx.case_insensitive)));
    }
    case Op::Like: {
      const Variant a = Eval(*n.args[0], ctx), b = Eval(*n.args[1], ctx);
      if (a.IsNull() || b.IsNull()) return Variant::Null();
      return Variant(MatchLike(a.AsString(), b.AsString(), ctx.case_insensitive));
    }
    // Unlike the comparisons, these two tests give true or false even for null.
    case Op::IsNull: return Variant(Eval(*n.args[0], ctx).IsNull());
    case Op::IsNotNull: return Variant(!Eval(*n.args[0], ctx).IsNull());
    case Op::In: {
      const Variant a = Eval(*n.args[0], ctx);
      if (a.IsNull()) return Variant::Null();
      for (size_t i = 1; i < n.args.size(); ++i) {
        const Variant b = Eval(*n.args[i], ctx);
        // Null candidates are skipped, so a value not found gives false even when the list has a
        // null: with A at 2, "A NOT IN (1, NULL)" is true.
        if (!b.IsNull() && CompareVariants(a, b, ctx.case_insensitive) == 0) return Variant(true);
      }
      return Variant(false);
    }
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div: return Arith(n.op, Eval(*n.args[0], ctx), Eval(*n.args[1], ctx));
    case Op::Upper:
    case Op::Lower:
    case Op::Trim: {
      const Variant v = Eval(*n.args[0], ctx);
      if (v.IsNull()) return v;
      std::string s = v.AsString();
      if (n.op == Op::Upper) return Variant(UpperCase(s));
      if (n.op == Op::Lower) {
        for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return Variant(s);
      }
      return Variant(Trim(s));
    }
    case Op::Sum:
    case Op::Count:
    case Op::CountAll: {
      // Aggregates parse anywhere, so it is here that one used without a set of rows is stopped.
      if (!ctx.rows) throw EDatabaseError("Aggregate outside an aggregate field");
      if (n.op == Op::CountAll) return Variant(static_cast<int64_t>(ctx.rows->size()));
      Expression::Context row_ctx = ctx;
      // Without rows, an aggregate nested in the argument raises the error above. The buffer is
      // dropped because it would give the same values for each row.
      row_ctx.rows = nullptr;
      row_ctx.buffer = nullptr;
      int64_t count = 0;
      // Starts as null, not 0, so a sum without any non-null value is null. For 2, null, 3 the
      // count is 2 and the sum 5. The first value is taken as it is and sets the kind the
      // additions start from.
      Variant total = Variant::Null();
      for (uint32_t r : *ctx.rows) {
        row_ctx.row = r;
        const Variant v = Eval(*n.args[0], row_ctx);
        if (v.IsNull()) continue;
        ++count;
        if (n.op == Op::Sum) total = total.IsNull() ? v : Arith(Op::Add, total, v);
      }
      return n.op == Op::Count ? Variant(count) : total;
    }
  }
  return Variant::Null();
}

}  // namespace

Expression::Expression(std::unique_ptr<Node> root) : root_(std::move(root)) {}
// Defined here because destroying the unique_ptr needs the full Node, which is known only in this
// source.
Expression::~Expression() = default;

// The tree keeps no reference to the text, store or resolver. It does keep column numbers and
// constants converted for this store's types, so it must be evaluated against a store with the
// same columns.
std::unique_ptr<Expression> Expression::Parse(std::string_view text, const detail::Store* store,
                                              const std::function<int(std::string_view)>& resolve) {
  Parser p(text, store, resolve);
  return std::unique_ptr<Expression>(new Expression(p.ParseAll()));
}

Variant Expression::Evaluate(const Context& ctx) const { return Eval(*root_, ctx); }

bool Expression::Matches(const Context& ctx) const { return Truth(*root_, ctx); }

}  // namespace orv::data
