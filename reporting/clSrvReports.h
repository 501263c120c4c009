// TclRep: starts the suite's report tool and the maker's document conversion tool, each with its
// whole request as one scrambled hexadecimal argument, from a versioned copy of the tool.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace orv {

// The keys shared with the two tools ([chaves] relatorios and conversor); no defaults.
struct TChavesFerramentas {
  std::string relatorios;
  std::string conversor;
};

class TclRep {
 public:
  TclRep() = delete;

  // 0 DOC, 1 XLS, 2 TXT, 3 HTML, 4 PDF, 5 MERGE, 6 COMPRESS; any other number "".
  static std::string getTipo(int Tipo);

  // `Parametros` is a JSON object holding `caminho`, the tools' folder. Runs the report tool there;
  // with `Esperar`, returns when it has ended.
  static void getSrvReports(const std::string& Parametros, bool Esperar);
  static void getSrvReports(const TChavesFerramentas& Chaves, const std::string& Parametros, bool Esperar);

  // Runs the conversion tool from `Caminho` with the JSON object `Parametros`. Resultado: "OK" when
  // its trimmed answer begins with "ok" in any case, else the trimmed answer (empty when it wrote
  // nothing, could not start or was not waited for).
  static void getDOCPRN(const std::string& Caminho, const std::string& Parametros, std::string& Resultado,
                        bool Esperar);
  static void getDOCPRN(const TChavesFerramentas& Chaves, const std::string& Caminho, const std::string& Parametros,
                        std::string& Resultado, bool Esperar);

  // The keys of the current session's settings; empty outside a session.
  static TChavesFerramentas Chaves();

  // The conversion tool's scrambling: each UTF-16 unit XOR the key's unit at the same position
  // (modulo the key's length), as upper-case hexadecimal of at least two digits.
  static std::string CriptoHexConversor(std::string_view Texto, std::string_view Chave);
  // Tool name + the digits of its file version + ".exe" ("zavreports1234.exe" for 1.2.3.4),
  // copied beside the tool when missing; returns the copy's path.
  static std::filesystem::path CopiaVersionada(const std::filesystem::path& Pasta, const std::string& Ferramenta);
  // The folder named by a request: enclosing quotes, the long-path prefix and doubled backslashes
  // undone.
  static std::string PastaFerramentas(std::string Caminho);

 private:
  // Runs folder/copy with one argument; returns the output read as Windows-1252.
  static std::string Executa(const std::filesystem::path& Pasta, const std::string& Ferramenta,
                             const std::string& Argumento, bool Esperar);
};

}  // namespace orv
