// One TISS run over the chosen accounts of the batch form's list, for every version: the passes build
// each account's guides (the launches of the run's accounts read in one statement per text), an account
// whose guide lacks data is left out whole, the rest is cut into lots that no message overflows, and per
// lot its messages are validated once; a lot the schema refuses is validated account by account, its
// faulty accounts left out and the lot cut again. A valid lot takes its numbers (one lot number per
// message), every message is hashed and serialised, the files written, the accounts marked in one
// transaction and the files sent after it commits.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/base/decimal.h"
#include "tiss/u_lancamentos_tiss.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_versao_tiss.h"

namespace orv {

class Tdm;
namespace data {
class TClientDataSet;
}

// What a run takes from the batch form.
struct TContextoTiss {
  Tdm* dm = nullptr;
  std::function<std::string(const std::string&)> calcula_hash;  // TdmOvlu::CalcHASH
  data::TClientDataSet* contas = nullptr;      // cdsContas: rows marked IGNORAR 'N' are the lot
  // The rows of `contas` the run walks: from record number `primeira_linha`, `linhas` of them (the form's
  // lot); 0: the whole list.
  int primeira_linha = 0, linhas = 0;
  data::TClientDataSet* procr = nullptr;       // cdsProcR
  data::TClientDataSet* honorarios = nullptr;  // cdsHonorarios
  bool zipar = false;
  bool faturar_fa_servico = false;
  bool honorarios_em_guia = false;             // set by the run: its fees pass bills the fee launches
  std::filesystem::path pasta;                 // the session folder
  std::string municipio_unidade;               // CADUNI.CD_MUNICIPIO of the working unit
  std::function<void(const std::string&)> progresso;
  std::function<void(const std::filesystem::path&)> envia;
  TLancamentosTiss lancamentos;  // the launches of the run's accounts, set by the run
};

// What a guide routine gives back for one account: the 3.03.01 file-name total of its guides and the
// account's problems (any leaves the account out of the run).
struct TGuiasConta {
  Decimal total;
  std::vector<TProblemaTiss> problemas;
};

// Appends the guides of the list's current account to the message (NovaGuia, Escreve).
using TRotinaGuia = std::function<void(const TVersaoTiss&, TContextoTiss&, TMensagemTiss&, TGuiasConta&)>;

struct TRotinasGuia {
  TRotinaGuia internacao, sp_sadt, consulta, honorarios;
  const TRotinaGuia& Da(TTipoPasso tipo) const;
};

// The routines of the four guide kinds, filled by the guide units before the first session; a kind
// without one writes no guide.
TRotinasGuia& RotinasGuiaTiss();

struct TLoteTiss {
  std::vector<int> lotes;                       // one per message, in pass order
  std::vector<std::filesystem::path> arquivos;  // sent, in pass order
  std::vector<int> contas;                      // marked
  std::vector<int> lotes_contas;                // each account's mark: its first message's number
};

struct TResultadoTiss {
  std::vector<TLoteTiss> lotes;
  std::vector<TProblemaTiss> recusas;  // of the accounts left out, and of any lot refused
  std::vector<int> sem_guia;           // chosen accounts without a guide: not marked
  std::vector<std::string> avisos;
  std::string erro;                    // why the run stopped (a file or the marking); earlier lots stay
};

// The candidate rule of a pass for the list's current row.
bool CandidatoTiss(const TPassoTiss& passo, const data::TClientDataSet& contas, bool faturar_fa_servico);

// "TISS_" + CD_CONVENIO_TISS + CD_HOSP_CONVENIO + "_LOTE_" + lot + suffix (+ total in 3.03.01) + ".XML".
std::string NomeArquivoTiss(const TVersaoTiss& versao, const TPassoTiss& passo, const std::string& cd_convenio_tiss,
                            const std::string& cd_hosp_convenio, int lote, const Decimal& total);

// The lots of accounts with `guias[i][p]` guides in pass p, in list order, none taking a pass beyond
// `maximo`; an account beyond it alone is a lot by itself.
std::vector<std::vector<int>> CortaLotesTiss(const std::vector<std::vector<int>>& guias, int maximo);

TResultadoTiss GeraTiss(const TVersaoTiss& versao, TContextoTiss& ctx,
                        const TRotinasGuia& rotinas = RotinasGuiaTiss());

}  // namespace orv
