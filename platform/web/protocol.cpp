/*
 * Turns what the browser sends into plain values: event messages into ClientEvent and query
 * strings into a map, with percent coding in both directions. An event passes a nesting check on
 * the raw text, then the JSON parser, then AsText for its fields, and yields nullopt when its
 * structure is refused. Query parsing is lenient instead and keeps malformed escapes as they
 * stand.
 */
#include "platform/web/protocol.h"

#include <cctype>

#include <nlohmann/json.hpp>

namespace orv::web {

namespace {

// Plain values only: a field of an event never holds an array or object.
struct NotAValue {};

// Gives a string unchanged, a boolean as "true" or "false", and null as empty text; a fraction
// such as 1.5 takes its JSON spelling. Arrays and objects throw, which makes ParseClientEvent
// refuse the whole message.
std::string AsText(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "true" : "false";
  if (v.is_number_integer()) return std::to_string(v.get<int64_t>());
  if (v.is_null()) return {};
  if (v.is_structured()) throw NotAValue{};
  return v.dump();
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Counts open brackets without building anything, so it can run ahead of the parser. Brackets
// inside strings do not count: {"v":"[["} has depth 1.
bool NestingWithin(std::string_view json, int limit) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < json.size(); ++i) {
    char c = json[i];
    if (in_string) {
      // Skips the escaped character, so that \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return false;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return true;
}

std::optional<ClientEvent> ParseClientEvent(std::string_view json) {
  if (!NestingWithin(json, kMaxNesting)) return std::nullopt;
  // With exceptions turned off, bad JSON comes back as a discarded value, tested next.
  auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  ClientEvent ev;
  // The key's presence is enough, whatever its value, and the other fields are then ignored.
  if (doc.contains("bye")) {
    ev.bye = true;
    return ev;
  }
  try {
    if (auto it = doc.find("seq"); it != doc.end() && it->is_number_integer()) ev.seq = it->get<int64_t>();
    if (auto it = doc.find("id"); it != doc.end()) ev.target = AsText(*it);
    if (auto it = doc.find("ev"); it != doc.end()) ev.name = AsText(*it);
    if (auto it = doc.find("v"); it != doc.end()) ev.value = AsText(*it);
    if (auto it = doc.find("sync"); it != doc.end() && it->is_array()) {
      for (const auto& pair : *it) {
        // Entries that are not pairs are skipped, but a pair holding an array or object fails the
        // whole message.
        if (pair.is_array() && pair.size() == 2) ev.sync.emplace_back(AsText(pair[0]), AsText(pair[1]));
      }
    }
    if (auto it = doc.find("p"); it != doc.end() && it->is_object()) {
      for (const auto& [k, v] : it->items()) ev.params[k] = AsText(v);
    }
  } catch (const nlohmann::json::exception&) {
    return std::nullopt;
  } catch (const NotAValue&) {
    return std::nullopt;
  }
  return ev;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string UrlEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep isalnum within its valid range and the table index below 16. A space
  // becomes "%20", not "+", and UrlDecode reads both.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

// Splits at "&" and "=" before decoding, so an encoded "%26" or "%3D" stays part of its value. For
// "?a=1&&b" the result is a = "1" and b = "", the empty part being skipped.
QueryParams ParseQuery(std::string_view query) {
  QueryParams params;
  if (!query.empty() && query.front() == '?') query.remove_prefix(1);
  while (!query.empty()) {
    size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    if (part.empty()) continue;
    size_t eq = part.find('=');
    std::string key = UrlDecode(part.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string{} : UrlDecode(part.substr(eq + 1));
    params.emplace(std::move(key), std::move(value));  // the first of repeated keys wins
  }
  return params;
}

}  // namespace orv::web
