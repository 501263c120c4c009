// The individual fees guide (guiaHonorarios), versions 3.03.03 to 4.01.00: one guide per procedure
// launch of a professional the account's insurer pays by fee, the version's differences as one settings
// row each.
#pragma once

#include <string>
#include <vector>

#include "tiss/u_gerador_tiss.h"

namespace orv {

// What one version writes differently.
struct TConfigHonorariosTiss {
  std::string versao;
  bool guia_operadora_da_conta;  // numeroGuiaOperadora from CD_CONTA, else from CD_GUIA_SOLICITACAO
  bool carteira_aparada;         // the card trimmed (4.01.00), else as stored
  bool nomes;                    // nomeBeneficiario and nomeContratadoExecutante
  bool sequencial;               // procedimentoRealizado/sequencialItem
};

const std::vector<TConfigHonorariosTiss>& ConfigsHonorariosTiss();
// The row of `versao`; nullptr when the version has no fees guide.
const TConfigHonorariosTiss* ConfigHonorariosTiss(const TVersaoTiss& versao);

// The fees pass's routine for the list's current account (its fee launches into ctx.honorarios).
void GuiaHonorariosTiss(const TVersaoTiss& versao, TContextoTiss& ctx, TMensagemTiss& mensagem, TGuiasConta& guias);

}  // namespace orv
