// The files of the SIGTAP package that the import reads: each one's fields with the start and width the
// package publishes for them in "<file>_layout.txt", the column each one goes to and its conversion.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "tables/u_arquivo_fixo.h"

namespace orv {

struct ArquivoSIGTAP {
  const char* Nome;  // "tb_grupo.txt"
  std::vector<CampoFixo> Campos;
};

const std::vector<ArquivoSIGTAP>& ArquivosSIGTAP();
// The file's table; std::out_of_range for a file the import does not read.
const ArquivoSIGTAP& ArquivoDoSIGTAP(std::string_view Nome);
// The field of `Coluna` ("VL_SH") in the file's table; std::out_of_range when it has none.
const CampoFixo& CampoDoSIGTAP(const ArquivoSIGTAP& arquivo, std::string_view Coluna);
// "tb_grupo.txt" -> "tb_grupo_layout.txt".
std::string NomeLayout(std::string_view Arquivo);

// CID codes and sexes of the CID file, as the tables store them.
std::optional<data::Variant> ComoCID(const std::string& texto);
std::optional<data::Variant> ComoSexoCID(const std::string& texto);

}  // namespace orv
