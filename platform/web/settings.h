// The server's listen address as the settings file writes it.
#pragma once

#include <filesystem>
#include <string>

namespace orv::web {

// Where the server listens: "host:port"; a bare host takes port 8080.
struct ListenAddress {
  std::string host = "127.0.0.1";
  unsigned short port = 8080;
};
// Throws std::invalid_argument with a Portuguese message for an address that cannot be read.
ListenAddress ParseListenAddress(const std::string& text);

}  // namespace orv::web
