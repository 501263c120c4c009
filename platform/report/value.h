// A field value as a report reads it, and the data pipeline a report pulls its rows through.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/base/datetime.h"
#include "platform/base/decimal.h"

namespace orv::report {

// Binary contents (pictures) kept apart from text so a blob is never shown as characters.
struct Blob {
  std::shared_ptr<const std::string> bytes;
  bool operator==(const Blob& o) const;
};

class Value {
 public:
  enum class Kind { Null, Text, Integer, Decimal, Date, Time, DateTime, Boolean, Blob };

  Value() = default;
  Value(std::string text) : v_(std::move(text)) {}
  Value(const char* text) : v_(std::string(text)) {}
  Value(int64_t n) : v_(n) {}
  Value(int n) : v_(int64_t{n}) {}
  Value(orv::Decimal d) : v_(d) {}
  Value(orv::Date d) : v_(d) {}
  Value(orv::Time t) : v_(t) {}
  Value(orv::DateTime t) : v_(t) {}
  Value(bool b) : v_(b) {}
  Value(Blob b) : v_(std::move(b)) {}
  static Value FromBytes(std::string bytes) { return Value(Blob{std::make_shared<const std::string>(std::move(bytes))}); }

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool IsNull() const { return kind() == Kind::Null; }
  bool IsNumber() const { return kind() == Kind::Integer || kind() == Kind::Decimal; }

  // Plain text form: numbers "1234,56" (decimal comma, no grouping), dates "dd/mm/yyyy".
  std::string AsString() const;
  // Numbers as they are, texts parsed ("1234.56" or "1.234,56"); 0 for anything else.
  orv::Decimal AsDecimal() const;
  // Dates, the date part of stamps, or texts "dd/mm/yyyy"; nullopt otherwise.
  std::optional<orv::Date> AsDate() const;
  // The bytes of a blob (or of a text); empty for other kinds.
  std::string_view AsBytes() const;

  const std::string* text() const { return std::get_if<std::string>(&v_); }
  const orv::Decimal* decimal() const { return std::get_if<orv::Decimal>(&v_); }
  const int64_t* integer() const { return std::get_if<int64_t>(&v_); }
  const orv::Date* date() const { return std::get_if<orv::Date>(&v_); }
  const orv::Time* time() const { return std::get_if<orv::Time>(&v_); }
  const orv::DateTime* datetime() const { return std::get_if<orv::DateTime>(&v_); }
  const bool* boolean() const { return std::get_if<bool>(&v_); }
  const Blob* blob() const { return std::get_if<Blob>(&v_); }

  // Equality for group breaks: same kind and same value (1.50 equals 1.5).
  bool operator==(const Value& o) const;

 private:
  std::variant<std::monostate, std::string, int64_t, orv::Decimal, orv::Date, orv::Time, orv::DateTime, bool,
               Blob>
      v_;
};

// The rows a report reads, in order. The engine reads a pipeline from First() to Eof() once per
// generation; a field the pipeline lacks reads as null.
class DataPipeline {
 public:
  virtual ~DataPipeline() = default;
  virtual void First() = 0;
  virtual void Next() = 0;
  virtual bool Eof() const = 0;
  virtual std::vector<std::string> FieldNames() const = 0;
  virtual Value FieldValue(std::string_view field) const = 0;
  // The display format the data gives a field ("#,0.00"), used where the layout sets none.
  virtual std::string DisplayFormat(std::string_view field) const { return {}; }
};

// Rows held in memory: the engine's tests and benchmarks, and forms that build their rows by hand.
class MemoryPipeline : public DataPipeline {
 public:
  explicit MemoryPipeline(std::vector<std::string> fields);
  void AddRow(std::vector<Value> row);  // values in field order; missing trailing values are null
  size_t RowCount() const { return rows_.size(); }

  void First() override { pos_ = 0; }
  void Next() override {
    if (pos_ < rows_.size()) ++pos_;
  }
  bool Eof() const override { return pos_ >= rows_.size(); }
  std::vector<std::string> FieldNames() const override { return fields_; }
  Value FieldValue(std::string_view field) const override;

 private:
  std::vector<std::string> fields_;
  std::vector<std::vector<Value>> rows_;
  size_t pos_ = 0;
};

}  // namespace orv::report
