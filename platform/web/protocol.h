// What the browser sends over the tab's socket, decoded.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orv::web {

// One browser event: the values typed since the last event (`sync`, applied first, in order),
// then the event itself aimed at a control.
struct ClientEvent {
  int64_t seq = 0;
  std::string target;  // control id ("c12")
  std::string name;    // "click", "change", "exit", "select", "tabchange", "tabclose", "close", "ajax"
  std::string value;
  std::vector<std::pair<std::string, std::string>> sync;
  std::map<std::string, std::string> params;
  bool bye = false;  // the tab is going away
};

// Arrays and objects may nest this deep in a message; a deeper one is refused before it is parsed.
inline constexpr int kMaxNesting = 64;

// nullopt for a malformed message: not JSON, nested deeper than kMaxNesting, or a field holding an
// array or object where a plain value belongs.
std::optional<ClientEvent> ParseClientEvent(std::string_view json);

// Whether the brackets of `json`, counted outside strings, nest at most `limit` deep. One pass, no
// recursion; it does not check the rest of the syntax.
bool NestingWithin(std::string_view json, int limit);

// Query parameters of the request that opened the session, decoded.
using QueryParams = std::map<std::string, std::string>;
QueryParams ParseQuery(std::string_view query);
std::string UrlDecode(std::string_view text);
std::string UrlEncode(std::string_view text);

}  // namespace orv::web
