// The consultation guide (guiaConsulta) of an attendance-sheet account, versions 3.03.02 to 4.01.00:
// one guide from the first consultation launch, the version's differences as one settings row each.
#pragma once

#include <string>
#include <vector>

#include "tiss/u_gerador_tiss.h"

namespace orv {

// Said after a sheet's account is refused for holding more than one procedure: the way on. The switch lives
// in the institution's settings, not on the insurer register: it turns every sheet into an SP/SADT guide.
inline constexpr const char* kFichasComoSadt =
    "Para enviá-la, deixe na conta uma só consulta, ou ligue o parâmetro da instituição que fatura as fichas "
    "de atendimento como SP/SADT (DADOSMUNICIPIOS.FLG_FA_TISS = 'S').";

// What one version writes differently.
struct TConfigConsultaTiss {
  std::string versao;
  bool carteira_digitos;        // the card's digits (3.x) or the card trimmed (4.01.00)
  bool nome_e_cns;              // nomeBeneficiario and numeroCNS after atendimentoRN
  bool tipo_ident;              // tipoIdent "03"
  bool nome_contratado;         // contratadoExecutante/nomeContratado
  bool regime_atendimento;      // dadosAtendimento/regimeAtendimento
  std::string observacao;       // the guide's last element, when not empty
};

// The rows of the versions that have the consultation pass.
const std::vector<TConfigConsultaTiss>& ConfigsConsultaTiss();
// The row of `versao`; nullptr when the version has no consultation guide.
const TConfigConsultaTiss* ConfigConsultaTiss(const TVersaoTiss& versao);

// The consultation pass's routine for the list's current account (text 41 into ctx.procr).
void GuiaConsultaTiss(const TVersaoTiss& versao, TContextoTiss& ctx, TMensagemTiss& mensagem, TGuiasConta& guias);

}  // namespace orv
