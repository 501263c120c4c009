// Appends to "chamadas.txt" of its working folder one block per start: its file name, its
// arguments, then a line "--". Started under a name beginning with "DOCPRN" it decodes its argument
// with ORV_FALSA_CHAVE (two hex digits per character: the requests of the tests keep to codes up to
// 255), writes the target named by ArqDestino when ORV_FALSA_RESPOSTA (default "  ok") begins with
// "ok", an "_images" folder beside an HTML target when ORV_FALSA_IMAGENS is set, and prints the
// answer.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  const std::string nome = fs::path(argv[0]).filename().string();
  {
    std::ofstream log("chamadas.txt", std::ios::app);
    log << nome << "\n";
    for (int i = 1; i < argc; ++i) log << argv[i] << "\n";
    log << "--\n";
  }
  if (nome.rfind("DOCPRN", 0) != 0 || argc < 2) return 0;
  const char* chave_env = std::getenv("ORV_FALSA_CHAVE");
  const std::string chave = chave_env ? chave_env : "";
  const char* resposta_env = std::getenv("ORV_FALSA_RESPOSTA");
  const std::string resposta = resposta_env ? resposta_env : "  ok";
  const std::string hex = argv[1];
  std::string texto;
  for (size_t i = 0; i + 1 < hex.size() && !chave.empty(); i += 2) {
    unsigned v = std::stoul(hex.substr(i, 2), nullptr, 16) ^ static_cast<unsigned char>(chave[(i / 2) % chave.size()]);
    // Back to UTF-8 from a code up to 255.
    if (v < 0x80) {
      texto += static_cast<char>(v);
    } else {
      texto += static_cast<char>(0xC0 | (v >> 6));
      texto += static_cast<char>(0x80 | (v & 0x3F));
    }
  }
  auto pedido = nlohmann::json::parse(texto)[0];
  std::string destino = pedido["ArqDestino"];
  for (size_t p = destino.find("\\\\"); p != std::string::npos; p = destino.find("\\\\", p + 1)) destino.erase(p, 1);
  std::string inicio = resposta.substr(resposta.find_first_not_of(' ') == std::string::npos ? 0 : resposta.find_first_not_of(' '));
  if (inicio.rfind("ok", 0) == 0 || inicio.rfind("OK", 0) == 0) {
    std::ofstream(destino) << "convertido " << pedido["Tipo"].get<std::string>();
    std::ofstream("conversoes.txt", std::ios::app) << fs::path(destino).filename().string() << "\n";
    if (std::getenv("ORV_FALSA_IMAGENS") && fs::path(destino).extension() == ".html") {
      fs::path imagens = fs::path(destino).parent_path() / (fs::path(destino).stem().string() + "_images");
      fs::create_directories(imagens);
      std::ofstream(imagens / "img.png") << "png";
    }
  }
  std::fputs(resposta.c_str(), stdout);
  return 0;
}
