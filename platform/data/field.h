// A field of a client dataset: its definition, presentation, rules, events and typed access to
// the value in the dataset's current record.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/data/variant.h"

namespace orv::data {

class TClientDataSet;
class Expression;

enum class FieldKind : uint8_t { Data, Calculated, Aggregate };

// Which columns a provider writes and uses to find the row.
enum TProviderFlag : uint8_t { pfInUpdate = 1, pfInWhere = 2, pfInKey = 4, pfHidden = 8 };
using TProviderFlags = uint8_t;

enum class TAlignment : uint8_t { Left, Right, Center };

class TField {
 public:
  TField(const TField&) = delete;
  TField& operator=(const TField&) = delete;
  ~TField();

  // Identity.
  std::string FieldName;
  std::string Name;  // component name, such as "cdsInternaUTI_TOTAL"
  FieldType DataType;
  FieldKind Kind = FieldKind::Data;
  int Size = 0;       // characters of a string, decimals of a decimal
  int Precision = 0;  // digits of a float or decimal

  // Presentation.
  std::string DisplayLabel;
  int DisplayWidth = 0;
  std::string EditMask;
  std::string DisplayFormat;
  std::string EditFormat;
  bool Currency = false;
  bool Visible = true;
  TAlignment Alignment = TAlignment::Left;

  // Rules.
  bool Required = false;
  bool ReadOnly = false;
  std::string CustomConstraint;        // "VALUE IS NOT NULL", checked when the record is posted
  std::string ConstraintErrorMessage;
  std::string DefaultExpression;       // "0", "'S'": the value of a new record
  std::string Origin;                  // "TABLE.COLUMN", or "form.grid" for grid-edited fields
  TProviderFlags ProviderFlags = pfInUpdate | pfInWhere;
  int Tag = 0;

  // Aggregate fields: "SUM(VALOR)", "COUNT(*)"; computed over the rows in view while Active.
  std::string Expression;
  bool Active = false;

  // Events. OnChange runs after every assignment, also of the same value.
  std::function<void(TField&)> OnChange;
  std::function<void(TField&)> OnValidate;
  std::function<void(TField&, const std::string& text)> OnSetText;
  std::function<void(TField&, std::string& text, bool display_text)> OnGetText;

  TClientDataSet& DataSet() const { return *dataset_; }
  int Index() const;  // place among the dataset's fields
  std::string DisplayName() const { return DisplayLabel.empty() ? FieldName : DisplayLabel; }
  // Made by the dataset on open for a column (no persistent field of the form's).
  bool AutoCreated() const { return default_; }
  bool IsCalculated() const { return Kind == FieldKind::Calculated; }

  // Reading the current record.
  Variant Value() const;
  bool IsNull() const { return Value().IsNull(); }
  std::string AsString() const;
  int AsInteger() const;
  int64_t AsLargeInt() const;
  double AsFloat() const;
  orv::Decimal AsCurrency() const { return AsDecimal(); }
  orv::Decimal AsDecimal() const;
  bool AsBoolean() const;
  orv::Date AsDate() const;
  orv::Time AsTime() const;
  orv::DateTime AsDateTime() const;
  // Value as edited (no display format) and as shown (display format, currency, OnGetText).
  std::string Text() const;
  std::string DisplayText() const;
  // Value before the record's pending change; null for an inserted record.
  Variant OldValue() const;

  // Writing the current record (edit or insert state; calculated fields while computing).
  void SetValue(Variant value);
  void SetAsString(std::string_view value) { SetValue(Variant(value)); }
  void SetAsInteger(int64_t value) { SetValue(Variant(value)); }
  void SetAsFloat(double value) { SetValue(Variant(value)); }
  void SetAsCurrency(const orv::Decimal& value) { SetValue(Variant(value)); }
  void SetAsDecimal(const orv::Decimal& value) { SetValue(Variant(value)); }
  void SetAsBoolean(bool value) { SetValue(Variant(value)); }
  void SetAsDate(const orv::Date& value) { SetValue(Variant(value)); }
  void SetAsDateTime(const orv::DateTime& value) { SetValue(Variant(value)); }
  // Typed text: runs OnSetText when attached, otherwise converts the text.
  void SetText(std::string_view text);
  void Clear() { SetValue(Variant::Null()); }

 private:
  friend class TClientDataSet;
  TField(TClientDataSet* dataset, std::string name, FieldType type, int size, FieldKind kind);
  TClientDataSet* dataset_;
  bool default_ = false;  // created on open for a column, dropped on close
  bool convert_ = false;  // the column holds another type of the same family
  int column_ = -1;     // data fields: column of the row store
  int calc_slot_ = -1;  // calculated fields: slot of the calculated values
  std::unique_ptr<orv::data::Expression> constraint_;
  std::unique_ptr<orv::data::Expression> aggregate_;
  std::unique_ptr<orv::data::Expression> default_value_;
  std::string parsed_constraint_, parsed_aggregate_, parsed_default_value_;
};

}  // namespace orv::data
