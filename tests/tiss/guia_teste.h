// A minimal consultation guide, written through the frame's writer, codes and value forms, for the
// frame's tests until the guide routines come.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "tiss/u_gerador_tiss.h"
#include "tiss/u_lista_contas_tiss.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv::test {

struct GuiaTeste {
  int conta = 1;
  std::string nome = "MARIA DA SILVA";
  std::string cbo = "225125";
  std::string conselho = "CRM";
  std::string uf = "MG";
  std::string valor = "85.5";
  std::string observacao;
};

// The consultation pass, for the versions whose table has none.
const TPassoTiss& PassoConsultaTeste();

void EscreveGuiaConsultaTeste(TMensagemTiss& m, const GuiaTeste& g);

// The folder of the published schemas for xmllint --nonet: the fixtures' own, or for 3.02.x a copy with
// the older signature schema beside them; nullopt without fixtures.
std::optional<std::filesystem::path> PastaEsquemasTeste(const TVersaoTiss& v);
// xmllint --nonet of the message file against its version's schema; its output in `saida`. False without
// fixtures, `saida` naming ORVALUNE_FIXTURES.
bool ValidaXmllintTeste(const TVersaoTiss& v, const std::filesystem::path& arquivo, std::string& saida);

// The run of `v` over the accounts `filtro` lists, as the batch form makes it: in the session of the caller
// (inside a client's Run), with the four guide routines, its files in `pasta`, `municipio` the working
// unit's town; the sheets in an SP/SADT guide where `faturar_fa_servico`. `contas`, when given, gets how many
// accounts the list held.
TResultadoTiss GeraTissTeste(const TVersaoTiss& v, const TFiltroContasTiss& filtro, const std::filesystem::path& pasta,
                             const std::string& municipio, bool faturar_fa_servico = false, int* contas = nullptr);

}  // namespace orv::test
