/*
 * Turns a JSON array of objects into a data packet of text columns. The first object fixes the
 * columns, then each element is matched to them by trimmed key and appended as one row.
 */
#include <nlohmann/json.hpp>

#include "platform/base/text.h"

#include "platform/data/packet.h"

namespace orv::data {
namespace {

// Values lose the spaces they are padded with, nothing else: a scrambled code may begin or end with
// control characters that belong to it.
std::string TrimPadding(std::string_view s) {
  // For "  AB " the first non-space is at 2 and the last at 3, so 2 characters are kept.
  const size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

std::string ValueTextPacketJson(const nlohmann::ordered_json& v) {
  // A string is taken bare, because dump would add quotes and escapes; numbers, booleans and
  // nested values keep their JSON form, such as true.
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  return v.dump();
}

}  // namespace

TDataPacket PacketFromJsonArray(std::string_view json, int text_size) {
  // The ordered type keeps the keys as the document lists them, which sets the column order.
  nlohmann::ordered_json doc;
  try {
    doc = nlohmann::ordered_json::parse(json);
  } catch (const nlohmann::json::exception& e) {
    throw EDatabaseError(std::string("Invalid JSON: ") + e.what());
  }
  // The empty test must come before front, which needs at least one element.
  if (!doc.is_array() || doc.empty()) throw EDatabaseError("JSON array of objects expected");
  if (!doc.front().is_object()) throw EDatabaseError("JSON array of objects expected");
  std::vector<ColumnDef> defs;
  for (auto it = doc.front().begin(); it != doc.front().end(); ++it)
    defs.push_back(ColumnDef{Trim(it.key()), FieldType::String, text_size, 0, "", false});
  TDataPacket packet = TDataPacket::FromColumns(defs);
  const auto& cols = packet.Columns();
  for (const auto& element : doc) {
    std::vector<Variant> row(cols.size(), Variant::Null());
    // An element that is no object still adds a row, with every column null.
    if (element.is_object()) {
      for (auto it = element.begin(); it != element.end(); ++it) {
        const std::string key = Trim(it.key());
        for (size_t c = 0; c < cols.size(); ++c) {
          if (cols[c].name != key) continue;
          const std::string value = TrimPadding(ValueTextPacketJson(it.value()));
          // When two keys of an element trim to the same name, the later non-blank value wins and
          // a blank one leaves the earlier value.
          if (!value.empty()) row[c] = Variant(value);
        }
      }
    }
    packet.AppendRow(row);
  }
  return packet;
}

}  // namespace orv::data
