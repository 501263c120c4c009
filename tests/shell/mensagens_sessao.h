// What the test client saw of the session's messages and focus moves.
#pragma once

#include <string>
#include <vector>

#include "tests/platform/web/test_client.h"

namespace orv::test {

// The texts of the message boxes (or of the forms named `forma`: "MessageDlg" for the questions)
// shown so far (the label's HTML after its icon).
inline std::vector<std::string> Mensagens(web::test::TestClient& c, const std::string& forma = "MessageBox") {
  std::vector<std::string> out;
  for (const auto& op : c.Ops()) {
    if (op["op"] != "form" || op["w"]["p"].value("n", "") != forma) continue;
    for (const auto& filho : op["w"]["c"]) {
      if (filho["p"].value("n", "") != "lblMensagem") continue;
      std::string html = filho["p"].value("text", "");
      size_t fim = html.find("> ");
      out.push_back(fim == std::string::npos ? html : html.substr(fim + 2));
    }
  }
  return out;
}

// The last of those texts, empty when none was seen yet.
inline std::string UltimaMensagem(web::test::TestClient& c, const std::string& forma = "MessageBox") {
  const std::vector<std::string> m = Mensagens(c, forma);
  return m.empty() ? std::string() : m.back();
}

// The message boxes shown so far as their title (the kind: "Erro", "Informação"...) and text.
struct MensagemVista {
  std::string titulo, texto;
  bool operator==(const MensagemVista&) const = default;
};
inline std::vector<MensagemVista> MensagensComTitulo(web::test::TestClient& c) {
  std::vector<MensagemVista> out;
  for (const auto& op : c.Ops()) {
    if (op["op"] != "form" || op["w"]["p"].value("n", "") != "MessageBox") continue;
    for (const auto& filho : op["w"]["c"]) {
      if (filho["p"].value("n", "") != "lblMensagem") continue;
      std::string html = filho["p"].value("text", "");
      size_t fim = html.find("> ");
      out.push_back({op["w"]["p"].value("caption", ""), fim == std::string::npos ? html : html.substr(fim + 2)});
    }
  }
  return out;
}

// The browser ids the session asked to focus, in order.
inline std::vector<std::string> Focos(web::test::TestClient& c) {
  std::vector<std::string> out;
  for (const auto& op : c.Ops())
    if (op["op"] == "focus") out.push_back(op["id"]);
  return out;
}

}  // namespace orv::test
