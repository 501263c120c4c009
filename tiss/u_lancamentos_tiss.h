// The launches a lot's guides read. A text of one account (its account bound to :CD_CONTA in the
// condition "(CL.CD_CONTA = :CD_CONTA)", its rows carrying CD_CONTA, ordered by CL.CD_ITEM or grouped by
// the account) is read once for every account of the lot, in the transaction the lot reads in, and each
// account's rows are handed out from there; outside a lot, or for a text of another form, each account is
// read by a query of its own.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace orv {

class Tdm;

class TLancamentosTiss {
 public:
  TLancamentosTiss() = default;
  ~TLancamentosTiss();
  TLancamentosTiss(TLancamentosTiss&&) = default;
  TLancamentosTiss& operator=(TLancamentosTiss&&) = default;

  // Starts the lot of `contas`; none: each account is read alone. The datasets the last lot filled are
  // closed and left without their filter.
  void Lote(std::vector<int> contas);
  // Opens `destino` on the rows of `sql` for `cd_conta`, as dm.AbreConsulta would (the shared reader
  // dm.cdsGet_Data as dm.AbreLeitor opens it). A dataset of the lot's own holds the lot's rows, filtered
  // to the account's. `sozinha`: the text that reads an account alone better, when there is one.
  void Abre(Tdm& dm, data::TClientDataSet& destino, const std::string& sql, int cd_conta,
            const std::string* sozinha = nullptr);

 private:
  struct Lidos {
    std::vector<data::TDataPacket> partes;  // one per statement
    std::map<int, size_t> parte_da_conta;
    std::map<int, data::TDataPacket> por_conta;  // for the shared reader, which keeps no filter
  };
  struct Aberto {
    const Lidos* lidos = nullptr;
    size_t parte = 0;
  };
  Lidos* LeLote(Tdm& dm, const std::string& sql);
  void Encerra();

  std::vector<int> contas_;
  std::set<int> no_lote_;
  std::map<std::string, Lidos> lidos_;
  std::set<std::string> outras_formas_;
  std::map<data::TClientDataSet*, Aberto> abertos_;
};

}  // namespace orv
