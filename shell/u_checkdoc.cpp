/*
 * Checks CPF and CNPJ numbers by recomputing their two check digits. Both classes drop the mask
 * through Digits, refuse a wrong length or one repeated digit, and compare weighted sums modulo 11
 * with the last two digits. The setters store the text as given with its result and recheck only
 * when the text differs.
 */
#include "shell/u_checkdoc.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace orv {

namespace {

// The digits of a number text, or nullopt when it holds anything but digits and mask characters.
std::optional<std::vector<int>> Digits(std::string_view text) {
  std::vector<int> digits;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digits.push_back(c - '0');
    else if (c != ' ' && c != '-' && c != '.' && c != '/' && c != '_')
      return std::nullopt;
  }
  return digits;
}

// Repeated digits pass the arithmetic, so they are refused apart: eleven 1s give 45 % 11 = 1
// twice.
bool AllEqual(const std::vector<int>& d) {
  return std::all_of(d.begin(), d.end(), [&](int x) { return x == d.front(); });
}

}  // namespace

bool TEvCheckCPF::IsValid(std::string_view cpf) {
  auto d = Digits(cpf);
  if (!d || d->size() != 11 || AllEqual(*d)) return false;
  const auto& n = *d;
  int s1 = 0;
  for (int i = 1; i <= 9; ++i) s1 += i * n[i - 1];
  // A remainder of 10 counts as 0: 390.533.447-05 sums to 197, 197 % 11 = 10, digit 0.
  const int d1 = s1 % 11 % 10;
  int s2 = 9 * d1;
  for (int i = 1; i <= 8; ++i) s2 += i * n[i];
  const int d2 = s2 % 11 % 10;
  return d1 == n[9] && d2 == n[10];
}

void TEvCheckCPF::SetCPF(std::string_view cpf) {
  if (cpf == cpf_) return;
  cpf_ = cpf;
  valid_ = IsValid(cpf_);
}

bool TEvCheckCNPJ::IsValid(std::string_view cnpj) {
  static constexpr int kW1[12] = {6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
  static constexpr int kW2[13] = {5, 6, 7, 8, 9, 2, 3, 4, 5, 6, 7, 8, 9};
  auto d = Digits(cnpj);
  if (!d || d->size() != 14 || AllEqual(*d)) return false;
  const auto& n = *d;
  int s1 = 0, s2 = 0;
  for (int i = 0; i < 12; ++i) s1 += n[i] * kW1[i];
  for (int i = 0; i < 13; ++i) s2 += n[i] * kW2[i];
  return s1 % 11 % 10 == n[12] && s2 % 11 % 10 == n[13];
}

void TEvCheckCNPJ::SetCNPJ(std::string_view cnpj) {
  if (cnpj == cnpj_) return;
  cnpj_ = cnpj;
  valid_ = IsValid(cnpj_);
}

}  // namespace orv
