/*
 * Turns a procedure's table values into the points and six amounts of each realised row, in exact
 * decimals and with no state. A team is split in RateiaEquipe, where the points are summed first
 * because each share is divided by that sum.
 */
#include "hospital/u_valoracao_aih.h"

namespace orv::aih {

namespace {

constexpr int kEscala = 4;

// Zeros go through it too, so the amounts of a written row all have four decimals.
Decimal Fixa(const Decimal& v) { return v.Rescale(kEscala, Rounding::HalfEven); }

// The factor comes as text to be exact: 25 points at 0.3 are 7.5 and give 8.
int PontosAuxiliar(int p, const char* fator) {
  return static_cast<int>((Decimal::FromInt(p) * *Decimal::Parse(fator)).Rescale(0, Rounding::HalfAwayFromZero).Unscaled());
}

}  // namespace

std::array<ValorLinha, 7> RateiaEquipe(const ValoresTabela& tabela, PapeisEquipe papeis, bool parto) {
  if (parto) {
    // Dropped before the points are summed, so they do not lower the other shares.
    papeis.reset(4);
    papeis.reset(5);
  }
  std::array<ValorLinha, 7> linhas{};
  const int p = tabela.Pontos;
  int t = p;
  for (int papel = 2; papel <= 5; ++papel) {
    if (!papeis.test(papel)) continue;
    linhas[papel].Pontos = PontosAuxiliar(p, papel == 2 ? "0.3" : "0.2");
    t += linhas[papel].Pontos;
  }
  Decimal a = papeis.test(6) ? tabela.Sp * *Decimal::Parse("0.3") : Decimal();
  Decimal resto = tabela.Sp - a;
  auto parte = [&](int pontos) {
    // With P 100, SP 1000 and roles 1, 2 and 6, A is 300 and T is 130: the surgeon gets 538.4615
    // and the auxiliary 161.5385 of the remaining 700.
    return Fixa(t >= 1 ? (Decimal::FromInt(pontos) * resto).Divide(Decimal::FromInt(t), kEscala, Rounding::HalfEven)
                       : Decimal());
  };
  for (int papel = 1; papel <= 6; ++papel) {
    if (!papeis.test(papel)) continue;
    ValorLinha& l = linhas[papel];
    l.ShDiretoProprio = l.ShDiretoTerceiro = l.SpDiretoProprio = l.SpDiretoTerceiro = l.SpRateadoProprio =
        l.SpRateadoTerceiro = Fixa(Decimal());
    if (papel == 1) {
      l.Pontos = p;
      l.SpRateadoProprio = t >= 1 ? parte(p) : Fixa(resto);
      l.ShDiretoProprio = Fixa(tabela.Sh);
    } else if (papel == 6) {
      l.Pontos = 0;
      l.SpDiretoProprio = Fixa(a);
    } else {
      l.SpRateadoProprio = parte(l.Pontos);
    }
  }
  return linhas;
}

ValorLinha ValoraSemEquipe(const ValoresTabela& tabela, int quantidade) {
  ValorLinha l;
  l.ShDiretoTerceiro = l.SpDiretoProprio = l.SpDiretoTerceiro = l.SpRateadoProprio = l.SpRateadoTerceiro =
      Fixa(Decimal());
  l.Pontos = tabela.Pontos;
  Decimal q = Decimal::FromInt(quantidade);
  l.ShDiretoProprio = Fixa(q * tabela.Sh);
  if (tabela.Sh.Sign() > 0 && tabela.Sp.Sign() > 0)
    l.SpRateadoProprio = Fixa(q * tabela.Sp);
  else
    l.SpDiretoProprio = Fixa(q * tabela.Sp);
  return l;
}

ValorLinha ValoraPediatria(const ValoresTabela& tabela) {
  ValorLinha l;
  l.ShDiretoTerceiro = l.SpDiretoTerceiro = l.SpRateadoProprio = l.SpRateadoTerceiro = Fixa(Decimal());
  l.Pontos = tabela.Pontos;
  l.ShDiretoProprio = Fixa(tabela.Sh);
  l.SpDiretoProprio = Fixa(tabela.Sp);
  return l;
}

}  // namespace orv::aih
