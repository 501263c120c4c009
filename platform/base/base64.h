// Base64 (RFC 4648, with '=' padding) for bytes carried in text files: layout pictures, data packet blobs.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orv {

std::string Base64Encode(std::string_view bytes);
// Line breaks, blanks and padding are skipped; nullopt when another character is not of the alphabet.
std::optional<std::string> Base64Decode(std::string_view text);
// The same, also reading the URL-safe alphabet ("-" and "_"), padded or not (web tokens).
std::optional<std::string> Base64DecodeAnyAlphabet(std::string_view text);

}  // namespace orv
