// A small JSON text builder for the frames sent to the browser (no parser, no DOM).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace orv::web {

class JsonOut {
 public:
  JsonOut& Obj();
  JsonOut& EndObj();
  JsonOut& Arr();
  JsonOut& EndArr();
  JsonOut& Key(std::string_view key);
  // Invalid UTF-8 is replaced by U+FFFD: the browser drops a socket that carries it.
  JsonOut& Str(std::string_view value);
  JsonOut& Int(int64_t value);
  JsonOut& Bool(bool value);
  JsonOut& Null();
  // An already formed JSON value.
  JsonOut& Raw(std::string_view json);

  JsonOut& Field(std::string_view key, std::string_view value) { return Key(key).Str(value); }
  JsonOut& Field(std::string_view key, const char* value) { return Key(key).Str(value); }
  JsonOut& Field(std::string_view key, const std::string& value) { return Key(key).Str(value); }
  JsonOut& Field(std::string_view key, int64_t value) { return Key(key).Int(value); }
  JsonOut& Field(std::string_view key, int value) { return Key(key).Int(value); }
  JsonOut& Field(std::string_view key, bool value) { return Key(key).Bool(value); }
  JsonOut& Field(std::string_view key, const std::vector<std::string>& values);

  const std::string& Text() const { return out_; }
  std::string Take() { return std::move(out_); }
  bool Empty() const { return out_.empty(); }

 private:
  void Separate();
  std::string out_;
  std::vector<bool> first_;
  bool after_key_ = false;
};

// `text` as a quoted JSON string.
std::string JsonQuote(std::string_view text);

}  // namespace orv::web
