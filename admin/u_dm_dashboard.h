// The start page's billing dashboard of a working unit: the figures of its four cards and of the BPA chart,
// each summed by the database on an attachment of its own, and the page that shows them.
#pragma once

#include <string>
#include <vector>

#include "platform/base/decimal.h"
#include "shell/u_painel.h"

namespace orv {

struct TmBPA {
  std::string UltimaFaturaBPA;
  Decimal ProcedimentosBPA;
  std::string UltimaFaturaRAAS;
  Decimal ProcedimentosRAAS;
  std::string UltimaFaturaAPAC;
  Decimal ProcedimentosAPAC;
};

struct TmSUS {
  std::string UltimaApresentacaoSUS;
  Decimal InternacoesSUS;
  Decimal ProcedimentosSUS;
};

struct TmConvenios {
  std::string UltimaApresentacaoCNV;
  Decimal ContasCNV;
  Decimal ProcedimentosCNV;
  Decimal InternacoesCNV;
  Decimal ConsultasCNV;
  Decimal ServicosCNV;
};

struct TmCIHA {
  std::string UltimaApresentacaoCIHA;
  Decimal IndividuaisCIHA;
  Decimal ConsolidadosCIHA;
};

struct TLinhaGrafico {
  std::string ANO;
  std::string MES;
  Decimal TOTAL;
};

class TdmDashBoard {
 public:
  explicit TdmDashBoard(pdmDashBoard params);

  // Computes the figures and returns the page's lines; a failure of any figure, or of the page, throws
  // after every loader has ended.
  std::vector<std::string> DashBoard(bool Animar);

  const pdmDashBoard& Params() const { return _Params; }
  int UltMesBPA() const { return _UltMesBPA; }

  // Filled by DashBoard.
  TmBPA mBPA;
  TmSUS mSUS;
  TmConvenios mConvenios;
  TmCIHA mCIHA;
  std::vector<std::string> mGAnos;    // billed years, ascending
  std::vector<TLinhaGrafico> mGrafico;  // twelve months of each billed year, in ANO;MES order

  // The page of the figures held (DashBoard computes them first).
  std::vector<std::string> Pagina(bool Animar) const;
  // The same figures with the same statements run one after another on a single attachment (the
  // benchmark's plain side).
  void CarregarSequencial();

 private:
  class Leitura;
  void Carregar();
  void CarregaUltMesBPA(Leitura& l);
  void CarregaAmbulatorial(Leitura& l);
  void CarregaHospitalar(Leitura& l);
  void CarregaConvenios(Leitura& l);
  void CarregaCIHA(Leitura& l);
  void CarregaGrafico(Leitura& l);

  pdmDashBoard _Params;
  int _UltMesBPA = 1;
};

// The loaders' pool: at most this many dashboard statements run at once in the process; more wait their turn.
constexpr int kCarregadoresSimultaneos = 8;

// The shortest form of a number with a decimal comma ("12", "4,5").
std::string NumeroPainel(const Decimal& valor);

}  // namespace orv
