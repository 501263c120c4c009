/*
 * Works out coefficients, unit prices, line totals and group totals from plain values, with no
 * database access and no state kept between calls. A unit value comes from ValorUnitario, or from
 * a base price and its factor; TotalLancamento turns it into a line total, and TotaisDosGrupos
 * sums such lines. Products go through Vezes, which caps their decimals, and rounding to cents
 * waits until the group totals.
 */
#include "insurer/u_valoracao.h"

#include "billing/u_fator_acres_desc.h"

namespace orv::valoracao {
namespace {

// Products keep 10 decimals at most: a line of R$ 100.000.000,00 then still fits in 18 digits.
constexpr int kEscala = 10;

Decimal Vezes(const Decimal& a, const Decimal& b) {
  Decimal r = a * b;
  return r.Scale() > kEscala ? r.Rescale(kEscala) : r;
}

Decimal OuZero(const Valor& v) { return v ? *v : Decimal(); }

bool Positivo(const Valor& v) { return v && v->Sign() > 0; }

// The number formed by the first `n` characters of the code; nullopt when they are no number.
std::optional<int> Prefixo(std::string_view codigo, size_t n) {
  // A shorter code gives the number it has: "40" with n = 3 is 40, outside the ranges from 400 to
  // 415. One non-digit among these characters rejects the prefix.
  codigo = codigo.substr(0, n);
  if (codigo.empty()) return std::nullopt;
  int r = 0;
  for (char c : codigo) {
    if (c < '0' || c > '9') return std::nullopt;
    r = r * 10 + (c - '0');
  }
  return r;
}

bool Entre(const std::optional<int>& v, int de, int ate) { return v && *v >= de && *v <= ate; }

}  // namespace

const Valor& ValoresConvenio::Do(Coeficiente c) const {
  // Static because the function returns a reference, which would dangle on a local.
  static const Valor kVazio;
  switch (c) {
    case Coeficiente::P: return p;
    case Coeficiente::X: return x;
    case Coeficiente::S: return s;
    case Coeficiente::H: return h;
    case Coeficiente::Nenhum: break;
  }
  return kVazio;
}

Coeficiente CoeficienteDoGrupo(std::string_view tab_prof, std::string_view cd_proced) {
  const bool cbhpm_tuss = tab_prof == "CBHPM" || tab_prof == "TUSS";
  const std::optional<int> g3 = Prefixo(cd_proced, 3), g2 = Prefixo(cd_proced, 2);
  // The three-digit ranges must come first, as the two-digit ones would swallow them: "40301" is S
  // under TUSS, but H under another table, where only 40 is looked at. A TUSS code starting 416
  // matches none here and falls through to H as well.
  if (cbhpm_tuss) {
    if (Entre(g3, 400, 402)) return Coeficiente::X;
    if (Entre(g3, 403, 407)) return Coeficiente::S;
    if (Entre(g3, 408, 415)) return Coeficiente::X;
  }
  if (Entre(g2, 0, 18)) return Coeficiente::P;
  if (Entre(g2, 20, 20)) return Coeficiente::X;
  if (Entre(g2, 21, 30)) return Coeficiente::S;
  if (Entre(g2, 31, 36)) return Coeficiente::X;
  if (Entre(g2, 39, 59)) return Coeficiente::H;
  // Reached by prefixes 19, 37, 38, 60 and above, and by codes that do not start with a number.
  return cbhpm_tuss ? Coeficiente::P : Coeficiente::Nenhum;
}

// A positive size class wins over everything else; without one, a positive operating cost decides
// between the last two formulas. Film is added in each formula except those for the grades "01" to
// "04" and "06".
Mudanca ValorUnitario(const Procedimento& l, const Valor& coe_f, const Plano& plano) {
  if (!l.tem_procedimento) return std::nullopt;
  const Decimal filme = Vezes(OuZero(l.filme), OuZero(coe_f));
  if (Positivo(l.porte)) {
    // An empty porte_anest still counts as a change and clears the unit value, unlike nullopt.
    if (l.grau == "06") return l.porte_anest;
    // These grades get 0.3 of the size class: 500 gives 150.
    if (l.grau == "01" || l.grau == "02" || l.grau == "03" || l.grau == "04")
      return Valor(Vezes(*l.porte, Decimal::FromUnscaled(3, 1)));
    Decimal v = *l.porte;
    if (l.uco && l.custooper) v += Vezes(*l.uco, *l.custooper);
    return Valor(v + filme);
  }
  if (!Positivo(l.custooper)) {
    if (!l.valor_ch || !l.qtd_ch) return std::nullopt;
    Decimal v = Vezes(*l.qtd_ch, *l.valor_ch) + filme;
    // The multiplier covers the film too: 100 CH at 0.50 plus film 10 is 60, and 1.2 makes it 72.
    // A code outside the three ranges, or a multiplier that is empty, zero or negative, leaves the
    // value as it is.
    if (plano.linha) {
      const std::optional<int> g2 = Prefixo(l.cd_proced, 2);
      Valor mult;
      if (Entre(g2, 0, 18))
        mult = !l.credenciado.empty() && Positivo(plano.mult_prof) ? plano.mult_prof : plano.mult_sadt;
      else if (Entre(g2, 19, 36))
        mult = plano.mult_sadt;
      else if (Entre(g2, 39, 59))
        mult = plano.mult_hosp;
      if (Positivo(mult)) v = Vezes(v, *mult);
    }
    return Valor(v);
  }
  const Decimal ch = OuZero(l.valor_ch);
  // Operating cost is itself counted in CH: cost 20, quantity 100, CH 0.50 and film 5 give 10 + 50
  // + 5 = 65. An empty CH value counts as 0, leaving the film alone.
  return Valor(Vezes(*l.custooper, ch) + Vezes(OuZero(l.qtd_ch), ch) + filme);
}

Decimal PrecoBrasindice(const Valor& valor_unt, const Valor& valor, const Valor& qtd_emb) {
  if (valor_unt) return *valor_unt;
  // The package quantity loses its fraction before the test, so 2.9 divides by 2, while 0.5
  // becomes 0 and skips the division.
  if (valor && qtd_emb && qtd_emb->Truncated() > 0)
    return valor->Divide(Decimal::FromInt(qtd_emb->Truncated()), 6, Rounding::HalfAwayFromZero);
  return Decimal();
}

PrecoBase PrecoPorTipo(std::string_view tipo, const PrecosProduto& p) {
  // A zero sale price counts as missing. "V" then takes the register price, which may be empty,
  // while the second and third prices fall back to an explicit 0.
  auto naoZero = [](const Valor& v) { return v && !v->IsZero(); };
  if (tipo == "C") return {p.vaun1};
  if (tipo == "M") return {p.vato4};
  if (tipo == "B") return {Valor(p.brasindice), false};
  if (tipo == "V") return {naoZero(p.vaunven) ? p.vaunven : p.vaunven_cadest};
  if (tipo == "2") return {naoZero(p.vaunven2) ? p.vaunven2 : Valor(Decimal())};
  return {naoZero(p.vaunven3) ? p.vaunven3 : Valor(Decimal())};
}

Decimal FatorMedMat(bool plano_legivel, const Valor& mult_plano, const Valor& perc_convenio) {
  // A plan multiplier of 0 is used as given and makes the price 0; only the insurer's 0 is read as
  // 1.
  if (plano_legivel && mult_plano) return *mult_plano;
  if (!perc_convenio || perc_convenio->IsZero()) return Decimal::FromInt(1);
  return *perc_convenio;
}

Valor AplicaFator(const Valor& valor_unit, const Decimal& fator) {
  if (!valor_unit) return std::nullopt;
  return Vezes(*valor_unit, fator);
}

Mudanca TotalLancamento(const Valor& valor_unit, const Valor& qtd_real, const Valor& acres_desc) {
  // Returns a filled 0, not nullopt, so an old total is overwritten.
  if (!valor_unit || !qtd_real) return Valor(Decimal());
  Decimal total = Vezes(*valor_unit, *qtd_real);
  if (acres_desc) {
    // By the factor as the TISS file writes it, at two decimals.
    total = Vezes(total, FatorAcresDesc(acres_desc));
  }
  return Valor(total);
}

Decimal Totais::Geral() const {
  return honorario + procedimento + gases + medicamento + material + taxas + diaria + aluguel;
}

bool Honorario(bool procedimento, bool tem_medico, std::string_view flg_honorario) {
  return procedimento && tem_medico && flg_honorario == "S";
}

Totais TotaisDosGrupos(const std::vector<LinhaTotal>& linhas) {
  Totais t;
  for (const LinhaTotal& l : linhas) {
    // Rounded before adding: two lines of 0.005 give 0.02, not 0.01.
    const Decimal v = OuZero(l.valor_total).Rescale(2, Rounding::HalfAwayFromZero);
    if (l.procedimento) {
      (Honorario(l.procedimento, l.tem_medico, l.flg_honorario) ? t.honorario : t.procedimento) += v;
      continue;
    }
    // A type outside "1" to "6" joins no group, so its value is missing from Geral() too.
    Decimal* grupo = l.tipo_despesa == "1"   ? &t.gases
                     : l.tipo_despesa == "2" ? &t.medicamento
                     : l.tipo_despesa == "3" ? &t.material
                     : l.tipo_despesa == "4" ? &t.taxas
                     : l.tipo_despesa == "5" ? &t.diaria
                     : l.tipo_despesa == "6" ? &t.aluguel
                                             : nullptr;
    if (grupo) *grupo += v;
  }
  return t;
}

Decimal ChDaEquipe(const Valor& qtd_ch, int percentual) {
  // 33 CH at 30 percent is 990, then 9.9, and the result is 9; an empty CH gives 0.
  const Decimal parte = Vezes(OuZero(qtd_ch), Decimal::FromInt(percentual));
  return Decimal::FromInt(parte.Divide(Decimal::FromInt(100), kEscala, Rounding::TowardZero).Truncated());
}

int QuantidadeDiarias(std::string_view tipo_diaria, Date entrada, std::optional<Time> hora_entrada, Date saida,
                      std::optional<Time> hora_saida) {
  int64_t n;
  if (tipo_diaria == "D") {
    n = saida.Days() - entrada.Days();
  } else {
    constexpr int64_t kDia = 24LL * 3600 * Time::kTicksPerSecond, kHora = 3600LL * Time::kTicksPerSecond;
    // Both moments become ticks on one scale, so 10:00 to 12:30 the next day is 26.5 hours and
    // counts 26. The "D" branch ignores the times.
    const int64_t de = entrada.Days() * kDia + (hora_entrada ? hora_entrada->Ticks() : 0);
    const int64_t ate = saida.Days() * kDia + (hora_saida ? hora_saida->Ticks() : 0);
    n = (ate - de) / kHora;
  }
  // Admission and discharge on the same day, or in reverse order, still give 1.
  return n < 1 ? 1 : static_cast<int>(n);
}

}  // namespace orv::valoracao
