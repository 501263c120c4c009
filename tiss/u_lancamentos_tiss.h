// The launches a lot's guides read. A text of one account (its account bound to :CD_CONTA, in the
// condition "(CL.CD_CONTA = :CD_CONTA)", its rows ordered by CL.CD_ITEM) is read once for every account of
// the lot, in the transaction the lot reads in, and each account's rows are handed out from there;
// outside a lot, or for a text of another form, each account is read by a query of its own.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/data/dataset.h"

namespace orv {

class Tdm;

class TLancamentosTiss {
 public:
  // The accounts of the lot; none: each account is read alone.
  void Lote(std::vector<int> contas);
  // Opens `destino` on the rows of `sql` for `cd_conta`, as dm.AbreConsulta would (the shared reader
  // dm.cdsGet_Data as dm.AbreLeitor opens it).
  void Abre(Tdm& dm, data::TClientDataSet& destino, const std::string& sql, int cd_conta);

 private:
  struct Lidos {
    std::map<int, data::TDataPacket> por_conta;
    data::TDataPacket vazio;
  };
  const Lidos* LeLote(Tdm& dm, const std::string& sql);

  std::vector<int> contas_;
  std::map<int, bool> no_lote_;
  std::map<std::string, Lidos> lidos_;
};

}  // namespace orv
