// What each TISS version writes differently in the hospitalisation summary and SP/SADT guides: one
// settings row per version and guide kind. The element order is the schema's, in the builders.
#pragma once

#include <string>
#include <vector>

namespace orv {

struct TVersaoTiss;

// The beneficiary, provider and numbering forms both guides share.
struct TFormaGuiaTiss {
  bool guia_operadora_da_conta;  // numeroGuiaOperadora is CD_CONTA, else CD_GUIA_SOLICITACAO
  bool carteira_aparada;         // numeroCarteira trimmed (4.01.00), else its digits
  bool nomes;                    // nomeBeneficiario, numeroCNS and the providers' nomeContratado (3.x)
  bool tipo_ident;               // dadosBeneficiario/tipoIdent "03" (4.01.00)
  bool sequencial;               // sequencialItem of procedures and expenses (from 3.04.00)
  std::string observacao;        // the guide's observacao, none when empty
};

struct TConfigInternacaoTiss {
  std::string versao;
  TFormaGuiaTiss forma;
};

// cabecalhoGuia/guiaPrincipal of the SP/SADT guide.
enum class TGuiaPrincipalTiss {
  Nenhuma,
  Conta,             // CD_CONTA (3.02.01)
  ZeroSemTipoAtend,  // "0" when CD_TISS_TIPO_ATEND is blank, 07 or 11 (3.03.01)
};

struct TConfigSpSadtTiss {
  std::string versao;
  TFormaGuiaTiss forma;
  TGuiaPrincipalTiss guia_principal;
  bool solicitante_separado;    // dadosSolicitante/nomeContratadoSolicitante, no executant name (4.01.00)
  bool requisicoes;             // a SADT order's requester from its laboratory or X-ray requisition first
  bool solicitacao_ficha_data;  // a sheet's dataSolicitacao is its DATA
  bool carater_ficha_numerico;  // a sheet's caraterAtendimento from CD_CARATER_ATEND as a number
  bool carater_02;              // other accounts: CD_CARATER_ATEND "02" is urgent too
  bool indicacao_ficha;         // indicacaoClinica also for sheets
  bool indicacao_em_branco;     // a blank indicacaoClinica of other accounts is "EM BRANCO"
  bool consulta_regime;         // dadosAtendimento/tipoConsulta and regimeAtendimento (4.01.00)
  bool equipe_ficha;            // every procedure of a sheet has its equipeSadt (grauPart "12" when blank)
  bool hora_zero;               // a null procedure time is "00:00:00", else left out
};

const std::vector<TConfigInternacaoTiss>& ConfigsInternacaoTiss();
const std::vector<TConfigSpSadtTiss>& ConfigsSpSadtTiss();
// The rows of `versao`; nullptr when the version has none.
const TConfigInternacaoTiss* ConfigInternacaoTiss(const TVersaoTiss& versao);
const TConfigSpSadtTiss* ConfigSpSadtTiss(const TVersaoTiss& versao);

}  // namespace orv
