// The other expenses of an account (drugs, materials, gases, daily rates, fees and rentals) as the
// outrasDespesas block of a hospitalisation or SP/SADT guide, in every TISS version.
#pragma once

#include <string>
#include <vector>

#include "platform/base/decimal.h"
#include "tiss/u_versao_tiss.h"

namespace pugi {
class xml_node;
}

namespace orv {

class Tdm;
class TLancamentosTiss;
class TMensagemTiss;
namespace data {
class TClientDataSet;
}

// What the block wrote: its rows and the exact sum of their VALOR_TOTAL (the 3.03.01 file name's part).
struct TOutrasDespesas {
  int linhas = 0;
  Decimal total;
};

// The columns whose first filled value is an expense's item code, after the insurer-named column.
struct TCodigoDespesaTiss {
  bool coluna_convenio;                 // CAMPO_CD_CADEST_MED / _MAT name the column of drugs / materials
  std::vector<std::string> colunas;     // then CADPRO (ten digits), then CD_PROCED
};

// The item code chain of `tipo_guia` (Internacao or SpSadt) in `versao`; 3.02.01 with a SIMPRO price
// table for the expense's kind (`tabela_simpro`) starts with CD_CADEST_SIMPRO in the hospitalisation guide.
TCodigoDespesaTiss CadeiaCodigoDespesa(const TVersaoTiss& versao, TTipoPasso tipo_guia, bool tabela_simpro);

// Opens `destino` with the account's other-expense launches in CD_ITEM order.
void LeOutrasDespesas(Tdm& dm, int cd_conta, data::TClientDataSet& destino);
// The same launches in the shared reader dm.cdsGet_Data, which it returns, from the lot's reading in
// `lancamentos`; the caller closes it (FechaLeitor).
data::TClientDataSet& AbreOutrasDespesas(Tdm& dm, int cd_conta, TLancamentosTiss& lancamentos);

// Appends outrasDespesas to `guia` with one despesa per row of `despesas` (when it has rows), from the
// account row `conta` (its insurer's settings); 4.01.00 numbers the items on from
// `procedimentos_escritos`. Missing data is listed against the guide.
TOutrasDespesas EscreveOutrasDespesas(TMensagemTiss& mensagem, pugi::xml_node guia, data::TClientDataSet& despesas,
                                      const data::TClientDataSet& conta, TTipoPasso tipo_guia,
                                      int procedimentos_escritos);

}  // namespace orv
