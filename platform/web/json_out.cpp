/*
 * Builds JSON text by appending to one string, while a stack of flags, one per open object or
 * array, remembers whether its next element is the first. Openers, keys and values first pass
 * through Separate, which writes the comma when one is due. The caller must pair each Obj or Arr
 * with its own End call and follow each Key with one value.
 */
#include "platform/web/json_out.h"

#include "platform/base/charset.h"

namespace orv::web {

namespace {

void AppendEscaped(std::string& out, std::string_view s) {
  out.push_back('"');
  size_t pos = 0;
  while (pos < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[pos]);
    if (c < 0x80) {
      ++pos;
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20) {
            static const char kHex[] = "0123456789abcdef";
            out += "\\u00";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
          } else {
            out.push_back(static_cast<char>(c));
          }
      }
    } else {
      // NextCodePoint has to move pos past the sequence, as nothing else advances it on this
      // branch.
      AppendUtf8(out, NextCodePoint(s, pos));
    }
  }
  out.push_back('"');
}

}  // namespace

void JsonOut::Separate() {
  // The comma was settled when the key was written, so the value after it only clears the flag.
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (!first_.empty()) {
    if (!first_.back()) out_.push_back(',');
    first_.back() = false;
  }
}

JsonOut& JsonOut::Obj() {
  Separate();
  out_.push_back('{');
  first_.push_back(true);
  return *this;
}

JsonOut& JsonOut::EndObj() {
  out_.push_back('}');
  // Needs an open level, since pop_back on an empty vector is undefined.
  first_.pop_back();
  return *this;
}

JsonOut& JsonOut::Arr() {
  Separate();
  out_.push_back('[');
  first_.push_back(true);
  return *this;
}

JsonOut& JsonOut::EndArr() {
  out_.push_back(']');
  first_.pop_back();
  return *this;
}

JsonOut& JsonOut::Key(std::string_view key) {
  Separate();
  AppendEscaped(out_, key);
  out_.push_back(':');
  after_key_ = true;
  return *this;
}

JsonOut& JsonOut::Str(std::string_view value) {
  Separate();
  AppendEscaped(out_, value);
  return *this;
}

JsonOut& JsonOut::Int(int64_t value) {
  Separate();
  out_ += std::to_string(value);
  return *this;
}

JsonOut& JsonOut::Bool(bool value) {
  Separate();
  out_ += value ? "true" : "false";
  return *this;
}

JsonOut& JsonOut::Null() {
  Separate();
  out_ += "null";
  return *this;
}

JsonOut& JsonOut::Raw(std::string_view json) {
  Separate();
  out_ += json;
  return *this;
}

JsonOut& JsonOut::Field(std::string_view key, const std::vector<std::string>& values) {
  Key(key).Arr();
  for (const auto& v : values) Str(v);
  return EndArr();
}

std::string JsonQuote(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

}  // namespace orv::web
