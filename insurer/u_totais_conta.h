// An insurer account's group totals from its launches, as the account form and the guides count them.
#pragma once

#include "insurer/u_valoracao.h"

namespace orv {

class Tdm;
namespace data {
class TClientDataSet;
}

// The current launch of a launch dataset as the group totals see it; `procedimento` for the procedure grid.
valoracao::LinhaTotal LinhaTotalDe(const data::TClientDataSet& lancamentos, bool procedimento);

// The group totals of account `cd_conta` from the launches the account form loads (through dm.cdsGet_Data).
valoracao::Totais TotaisDaConta(Tdm& dm, int cd_conta);
// The group totals of the rows of text 46 (or 49, the same lines one by one with their account) in `somas`.
valoracao::Totais TotaisDasSomas(data::TClientDataSet& somas);

// For the current row of `conta` (CD_CONTA and the TOTAL_ columns, an account not yet sent): the group totals
// and TOTAL_GERAL recomputed from its launches; those that differ are written to CONTAS, in their own
// transaction, and into the row. An account with LOTE_ENVIO_TISS is left alone. True when a total changed.
bool RecalculaTotaisConta(Tdm& dm, data::TClientDataSet& conta);
// The same with the account's group totals already worked out from its launches (TotaisDasSomas).
bool RecalculaTotaisConta(Tdm& dm, data::TClientDataSet& conta, const valoracao::Totais& totais);

// As RecalculaTotaisConta, for a printout: the recomputed totals of the account, sent or not, go into the
// row only, nothing is written. True when a total changed. `lidos`: the totals already worked out from its
// launches (TotaisDasSomas), else read here.
bool MostraTotaisRecalculados(Tdm& dm, data::TClientDataSet& conta, const valoracao::Totais* lidos = nullptr);

// The totals an account's guides bill, into the current row of `conta`: recomputed from its launches, and
// written to CONTAS only while the account is unsent (a sent account keeps what it was stored with).
bool TotaisParaGuias(Tdm& dm, data::TClientDataSet& conta);
// The same with the account's group totals already worked out from its launches (TotaisDasSomas).
bool TotaisParaGuias(Tdm& dm, data::TClientDataSet& conta, const valoracao::Totais& totais);

}  // namespace orv
