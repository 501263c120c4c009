/*
 * Converts data packets to and from XML, including the log of pending changes, and gives the
 * client dataset its save and load methods on top of that. PacketToXml writes the column list and
 * then the rows, with a modified row as a pair: original values first, assigned values next.
 * PacketFromXml rebuilds the columns, adds the rows to a new store and logs their changes again
 * from RowState. Both directions share the attribute naming, the type names and the null list, so
 * a change to one side must be matched on the other.
 */
#include <cctype>
#include <cstdio>
#include <fstream>
#include <sstream>

#include <pugixml.hpp>

#include "platform/base/base64.h"
#include "platform/base/charset.h"
#include "platform/base/collate.h"
#include "platform/data/packet.h"

namespace orv::data {

// Row states of pending changes in the packet.
namespace {
// Reading compares these by equality, not as bit flags; a row without RowState reads as 0 and is
// an unchanged row.
constexpr int kRowDeleted = 1;
constexpr int kRowInserted = 2;
constexpr int kRowOriginal = 4;  // original values of a modified row, followed by its changes
constexpr int kRowChanges = 8;   // the assigned values of the modified row before it
// Attribute with the columns that were assigned null. A missing attribute alone cannot say this,
// since in a row of changes it means the column was not touched.
constexpr const char* kNullFields = "NullFields";

// Sets subtype to null except for memo and blob, which share bin.hex and can be told apart on
// reading only by SUBTYPE.
const char* TypeAttr(FieldType t, const char** subtype) {
  *subtype = nullptr;
  switch (t) {
    case FieldType::String: return "string";
    case FieldType::Smallint: return "i2";
    case FieldType::Integer: return "i4";
    case FieldType::Largeint: return "i8";
    case FieldType::Boolean: return "boolean";
    case FieldType::Float: return "r8";
    case FieldType::Decimal: return "fixedFMT";
    case FieldType::Date: return "date";
    case FieldType::Time: return "time";
    case FieldType::DateTime: return "SQLdateTime";
    case FieldType::Memo: *subtype = "Text"; return "bin.hex";
    case FieldType::Blob: *subtype = "Binary"; return "bin.hex";
  }
  return "string";
}

// Ignores case and accepts more names than TypeAttr writes, such as ui4 or r4. A bin.hex column
// without a known text subtype becomes a blob, so its values are then decoded as Base64.
FieldType TypeFromAttr(const std::string& type, const std::string& subtype) {
  const std::string t = UpperCase(type);
  if (t == "STRING" || t == "STRING.UNI") return FieldType::String;
  if (t == "I1" || t == "UI1" || t == "I2" || t == "UI2") return FieldType::Smallint;
  if (t == "I4" || t == "UI4") return FieldType::Integer;
  if (t == "I8" || t == "UI8") return FieldType::Largeint;
  if (t == "BOOLEAN") return FieldType::Boolean;
  if (t == "R4" || t == "R8") return FieldType::Float;
  if (t == "FIXED" || t == "FIXEDFMT") return FieldType::Decimal;
  if (t == "DATE") return FieldType::Date;
  if (t == "TIME") return FieldType::Time;
  if (t == "DATETIME" || t == "SQLDATETIME") return FieldType::DateTime;
  if (t == "BIN.HEX") {
    const std::string s = UpperCase(subtype);
    return s == "TEXT" || s == "WIDETEXT" || s == "FORMATTED" ? FieldType::Memo : FieldType::Blob;
  }
  throw EDatabaseError("Unsupported field type in data packet: " + type);
}

std::string TimeText(const orv::Time& t) {
  char buf[16];
  // Milliseconds follow the seconds without a separator: 12:30:05 and 250 ms give "12:30:05250".
  // The zero padding matters, as ParseTimeText splits the parts by width.
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d%03d", t.Hour(), t.Minute(), t.Second(), t.Millisecond());
  return buf;
}

std::string DateText(const orv::Date& d) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", d.Year(), d.Month(), d.Day());
  return buf;
}

// Expects a value that is not null; write_values filters nulls out before the call. ParseValue
// must be able to read each form written here.
std::string ValueTextPacketXml(const Variant& v, FieldType type) {
  switch (type) {
    case FieldType::Boolean: return v.AsBool() ? "TRUE" : "FALSE";
    case FieldType::Float: {
      char buf[40];
      // Fifteen significant digits keep 0.1 as "0.1" instead of showing its binary rounding.
      std::snprintf(buf, sizeof buf, "%.15g", v.AsDouble());
      return buf;
    }
    case FieldType::Decimal: return v.AsDecimal().ToString();
    case FieldType::Date: return DateText(v.AsDate());
    case FieldType::Time: return TimeText(v.AsTime());
    case FieldType::DateTime: {
      const orv::DateTime t = v.AsDateTime();
      // 5 March 2024 at 12:30:05.250 becomes "20240305T12:30:05250".
      return DateText(t.date) + "T" + TimeText(t.time);
    }
    // The bytes are written as Base64, although the field type says bin.hex.
    case FieldType::Blob: return orv::Base64Encode(v.StringRef());
    case FieldType::String:
    case FieldType::Memo: return v.StringRef();
    // The integer types end up here.
    default: return std::to_string(v.AsInt64());
  }
}

orv::Time ParseTimeText(std::string_view s) {
  // "hh:mm:ssmmm"
  int h = 0, m = 0, sec = 0, ms = 0;
  // The widths cut "12:30:05250" into 12, 30, 5 and 250; parts the text lacks stay 0.
  std::sscanf(std::string(s).c_str(), "%2d:%2d:%2d%3d", &h, &m, &sec, &ms);
  return orv::Time::FromHMS(h, m, sec, ms * 10);
}

orv::Date ParseDateText(std::string_view s) {
  int y = 0, mo = 0, d = 0;
  // Takes both "2024-03-05" and "20240305"; a dash anywhere selects the first form. Parts that
  // cannot be read stay 0 and go to the validity test below.
  if (s.find('-') != std::string_view::npos) std::sscanf(std::string(s).c_str(), "%4d-%2d-%2d", &y, &mo, &d);
  else std::sscanf(std::string(s).c_str(), "%4d%2d%2d", &y, &mo, &d);
  if (!orv::Date::IsValid(y, mo, d)) throw EDatabaseError("Invalid date in data packet: " + std::string(s));
  return orv::Date::FromYMD(y, mo, d);
}

Variant ParseValue(std::string_view text, const ColumnDef& def) {
  switch (def.type) {
    // Strings go through the field conversion with the column's size, while a memo is taken as it
    // stands.
    case FieldType::String: return ConvertToFieldType(Variant(text), def.type, def.size);
    case FieldType::Memo: return Variant(text);
    case FieldType::Blob: {
      auto bytes = orv::Base64Decode(text);
      if (!bytes) throw EDatabaseError("Invalid binary value in data packet");
      return Variant(std::move(*bytes));
    }
    case FieldType::Boolean: {
      const std::string u = UpperCase(text);
      return Variant(u == "TRUE" || u == "1" || u == "T");
    }
    case FieldType::Float: {
      auto d = orv::Decimal::Parse(text);
      if (d) return Variant(d->ToDouble());
      // Takes over for texts the decimal parser rejects; strtod gives 0 when there is no number at
      // all, so a float never fails the load.
      return Variant(std::strtod(std::string(text).c_str(), nullptr));
    }
    case FieldType::Decimal: {
      auto d = orv::Decimal::Parse(text);
      if (!d) throw EDatabaseError("Invalid number in data packet: " + std::string(text));
      // Brings the number to the column's declared decimals, whatever scale the text had.
      return Variant(d->Rescale(def.size));
    }
    case FieldType::Date: return Variant(ParseDateText(text));
    case FieldType::Time: return Variant(ParseTimeText(text));
    case FieldType::DateTime: {
      // Without a T the whole text is the date and the time keeps its default.
      const size_t t = text.find('T');
      orv::DateTime dt{ParseDateText(text.substr(0, t)), orv::Time()};
      if (t != std::string_view::npos) dt.time = ParseTimeText(text.substr(t + 1));
      return Variant(dt);
    }
    // Reads the leading digits and gives 0 when there are none; no error is raised.
    default: return Variant(static_cast<int64_t>(std::strtoll(std::string(text).c_str(), nullptr, 10)));
  }
}

// Column names such as RDB$FIELD_NAME are no valid attribute names: characters outside a name
// are written as _xHHHH_ (the column keeps its real name in the field list).
std::string AttrName(std::string_view name) {
  // RDB$FIELD_NAME becomes RDB_x0024_FIELD_NAME, and 2ND becomes _x0032_ND because a digit may not
  // come first. Nothing decodes these names: the reader encodes each column name the same way and
  // looks that attribute up.
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    // The unsigned type is required, since isalpha and isdigit are undefined for negative values;
    // bytes from 0x80 up are kept, so UTF-8 letters stay whole.
    const auto c = static_cast<unsigned char>(name[i]);
    const bool letter = std::isalpha(c) || c == '_' || c >= 0x80;
    const bool later = std::isdigit(c) || c == '-' || c == '.';
    if (letter || (i > 0 && later)) {
      out.push_back(static_cast<char>(c));
    } else {
      char buf[12];
      std::snprintf(buf, sizeof buf, "_x%04X_", c);
      out += buf;
    }
  }
  return out.empty() ? "_" : out;
}

// Joins the real column names, not their attribute forms, because the reader looks them up with
// ColumnIndex.
std::string NullList(const std::vector<std::string>& names) {
  std::string out;
  for (const auto& n : names) out += (out.empty() ? "" : ";") + n;
  return out;
}

}  // namespace

std::string PacketToXml(const TDataPacket& packet) {
  // Has to come before the store is dereferenced below.
  if (packet.Empty()) throw EDatabaseError("Missing data provider or data packet");
  const detail::Store& store = *packet.store_;
  pugi::xml_document doc;
  auto decl = doc.append_child(pugi::node_declaration);
  decl.append_attribute("version") = "1.0";
  decl.append_attribute("encoding") = "UTF-8";
  decl.append_attribute("standalone") = "yes";
  auto root = doc.append_child("DATAPACKET");
  root.append_attribute("Version") = "2.0";
  auto fields = root.append_child("METADATA").append_child("FIELDS");
  for (const ColumnDef& d : store.defs()) {
    auto f = fields.append_child("FIELD");
    const char* subtype;
    f.append_attribute("attrname") = d.name.c_str();
    f.append_attribute("fieldtype") = TypeAttr(d.type, &subtype);
    if (subtype) f.append_attribute("SUBTYPE") = subtype;
    if (d.type == FieldType::String) f.append_attribute("WIDTH") = d.size;
    if (d.type == FieldType::Decimal) {
      f.append_attribute("DECIMALS") = d.size;
      // For a decimal WIDTH carries the precision, with 18 standing in when none is set; reading
      // such a packet back therefore gives a precision of 18.
      f.append_attribute("WIDTH") = d.precision > 0 ? d.precision : 18;
    }
    if (d.required) f.append_attribute("required") = "true";
    if (!d.origin.empty()) f.append_attribute("ORIGIN") = d.origin.c_str();
  }
  root.child("METADATA").append_child("PARAMS");
  auto rows = root.append_child("ROWDATA");
  const auto& defs = store.defs();
  // With only null, writes every value that is not null and leaves nulls out. With a change,
  // writes just the columns that change assigned and collects their nulls by name, so that setting
  // a column to null survives the round trip.
  auto write_values = [&](pugi::xml_node row, const std::vector<Variant>& values, const detail::Change* only) {
    std::vector<std::string> nulls;
    for (size_t c = 0; c < defs.size(); ++c) {
      if (only && !store.Assigned(*only, c)) continue;
      if (values[c].IsNull()) {
        if (only) nulls.push_back(defs[c].name);
        continue;
      }
      // pugixml copies the name and value, so passing pointers into temporary strings is fine.
      row.append_attribute(AttrName(defs[c].name).c_str()) = ValueTextPacketXml(values[c], defs[c].type).c_str();
    }
    if (!nulls.empty()) row.append_attribute(kNullFields) = NullList(nulls).c_str();
  };
  for (uint32_t r : store.natural()) {
    const detail::Change* ch = store.ChangeOf(r);
    // A deleted row without a logged change has nothing left to apply and is dropped; one with a
    // change is still written, so the deletion can be applied later.
    if (store.IsDeleted(r) && !ch) continue;
    if (!ch) {
      write_values(rows.append_child("ROW"), store.RowValues(r), nullptr);
      continue;
    }
    if (ch->kind == UpdateKind::Insert) {
      auto row = rows.append_child("ROW");
      row.append_attribute("RowState") = kRowInserted;
      write_values(row, store.RowValues(r), ch);
    } else if (ch->kind == UpdateKind::Delete) {
      auto row = rows.append_child("ROW");
      row.append_attribute("RowState") = kRowDeleted;
      // A deleted row carries its original values, not the current ones.
      write_values(row, store.Original(*ch), nullptr);
    } else {
      // The original row must come directly before its changes, because the reader pairs them by
      // order.
      auto original = rows.append_child("ROW");
      original.append_attribute("RowState") = kRowOriginal;
      write_values(original, store.Original(*ch), nullptr);
      auto changes = rows.append_child("ROW");
      changes.append_attribute("RowState") = kRowChanges;
      write_values(changes, store.RowValues(r), ch);
    }
  }
  std::ostringstream out;
  // Raw format adds no indentation or line breaks between the rows.
  doc.save(out, "", pugi::format_raw);
  return out.str();
}

TDataPacket PacketFromXml(std::string_view xml) {
  std::string text(xml);
  // Files written by other tools may come in Windows-1252.
  const size_t head_end = text.find("?>");
  // Only the XML declaration is searched; without "?>" the head is empty and the text counts as
  // undeclared.
  const std::string head = UpperCase(text.substr(0, head_end == std::string::npos ? 0 : head_end));
  const bool declared_utf8 = head.find("UTF-8") != std::string::npos;
  // Converts only when UTF-8 is not declared and the bytes are not valid UTF-8, so an undeclared
  // UTF-8 text is not encoded twice.
  if (!declared_utf8 && !orv::IsValidUtf8(text)) text = orv::Win1252ToUtf8(text);
  pugi::xml_document doc;
  // The encoding is forced because the text may have been converted above, whatever its
  // declaration still says.
  const auto parsed = doc.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8);
  if (!parsed) throw EDatabaseError(std::string("Invalid XML data packet: ") + parsed.description());
  const auto root = doc.child("DATAPACKET");
  if (!root) throw EDatabaseError("Invalid XML data packet: DATAPACKET expected");
  std::vector<ColumnDef> defs;
  for (auto f : root.child("METADATA").child("FIELDS").children("FIELD")) {
    ColumnDef d;
    d.name = f.attribute("attrname").as_string();
    d.type = TypeFromAttr(f.attribute("fieldtype").as_string(), f.attribute("SUBTYPE").as_string());
    if (d.type == FieldType::String) d.size = f.attribute("WIDTH").as_int();
    if (d.type == FieldType::Decimal) {
      d.size = f.attribute("DECIMALS").as_int();
      d.precision = f.attribute("WIDTH").as_int();
    }
    d.required = UpperCase(f.attribute("required").as_string()) == "TRUE";
    d.origin = f.attribute("ORIGIN").as_string();
    defs.push_back(std::move(d));
  }
  if (defs.empty()) throw EDatabaseError("Invalid XML data packet: no fields");
  TDataPacket packet = TDataPacket::FromColumns(defs);
  detail::Store& store = *packet.store_;
  const auto& cols = store.defs();
  // Overwrites only the columns whose attribute is present; others keep what the caller put in
  // values, which is null for a full row and the original for a row of changes. When assigned is
  // given, it also marks the columns read and applies the null list.
  auto read_values = [&](pugi::xml_node row, std::vector<Variant>& values, std::vector<bool>* assigned) {
    for (size_t c = 0; c < cols.size(); ++c) {
      auto a = row.attribute(AttrName(cols[c].name).c_str());
      if (!a) continue;
      values[c] = ParseValue(a.value(), cols[c]);
      if (assigned) (*assigned)[c] = true;
    }
    if (assigned) {
      const std::string nulls = row.attribute(kNullFields).as_string();
      size_t start = 0;
      while (start < nulls.size()) {
        size_t end = nulls.find(';', start);
        if (end == std::string::npos) end = nulls.size();
        // Names that are no column of this packet give a negative index and are skipped.
        const int c = store.ColumnIndex(nulls.substr(start, end - start));
        if (c >= 0) {
          values[c] = Variant::Null();
          (*assigned)[c] = true;
        }
        start = end + 1;
      }
    }
  };
  // Row id of an original still waiting for its changes, or -1. The signed 64-bit type keeps -1
  // apart from every 32-bit row id.
  int64_t modified_row = -1;
  std::vector<Variant> original;
  for (auto row : root.child("ROWDATA").children("ROW")) {
    const int state = row.attribute("RowState").as_int();
    std::vector<Variant> values(cols.size(), Variant::Null());
    std::vector<bool> assigned(cols.size(), false);
    if (state == kRowChanges && modified_row >= 0) {
      // Starts from the original, so columns the changes do not mention keep their values.
      values = original;
      read_values(row, values, &assigned);
      // The row was added with its original values when the previous half of the pair was read;
      // now it gets the new ones, and the log receives the originals with the assigned columns.
      store.WriteRow(static_cast<uint32_t>(modified_row), values);
      store.LogModify(static_cast<uint32_t>(modified_row), original, assigned);
      // Each original takes one row of changes; a further one without its own original is added
      // below as a plain row.
      modified_row = -1;
      continue;
    }
    // Assigned columns are tracked here only for inserts, the one state below whose log entry
    // needs them.
    read_values(row, values, state == kRowInserted ? &assigned : nullptr);
    const uint32_t id = store.AddRow(values);
    if (state == kRowInserted) store.LogInsert(id, assigned);
    else if (state == kRowDeleted) store.LogDelete(id);
    else if (state == kRowOriginal) {
      // The row stands with its original values until its changes arrive; if none follow, it stays
      // unmodified and nothing is logged.
      modified_row = id;
      original = values;
    }
  }
  return packet;
}

std::string TClientDataSet::SaveToXml() const {
  CheckActive();
  return PacketToXml(Data());
}

void TClientDataSet::LoadFromXml(std::string_view xml) { SetData(PacketFromXml(xml)); }

void TClientDataSet::SaveToFile(const std::string& path) const {
  // The XML is built before the file is opened, so a closed dataset or a failed conversion leaves
  // an existing file untouched.
  const std::string xml = SaveToXml();
  std::ofstream out(path, std::ios::binary);
  if (!out) Error("Cannot create file \"" + path + "\"");
  out << xml;
  if (!out) Error("Cannot write file \"" + path + "\"");
}

void TClientDataSet::LoadFromFile(const std::string& path) {
  // Binary mode passes the bytes on unchanged, which the encoding check in PacketFromXml depends
  // on.
  std::ifstream in(path, std::ios::binary);
  if (!in) Error("Cannot open file \"" + path + "\"");
  std::ostringstream buf;
  buf << in.rdbuf();
  LoadFromXml(buf.str());
}

}  // namespace orv::data
