// Checks of Brazilian taxpayer numbers: a person's CPF (11 digits) and a company's CNPJ (14).
// Masked numbers ("390.533.447-05", "16.727.230/0001-97") check like their digits.
#pragma once

#include <string>
#include <string_view>

namespace orv {

class TEvCheckCPF {
 public:
  // Digits and the mask characters blank, "-", ".", "/" and "_" only; eleven digits, not all equal.
  static bool IsValid(std::string_view cpf);

  const std::string& CPF() const { return cpf_; }
  void SetCPF(std::string_view cpf);
  // Result of the check of the last number set.
  bool Valid() const { return valid_; }

 private:
  std::string cpf_;
  bool valid_ = false;
};

class TEvCheckCNPJ {
 public:
  // Digits and the mask characters blank, "-", ".", "/" and "_" only; fourteen digits, not all equal.
  static bool IsValid(std::string_view cnpj);

  const std::string& CNPJ() const { return cnpj_; }
  void SetCNPJ(std::string_view cnpj);
  bool Valid() const { return valid_; }

 private:
  std::string cnpj_;
  bool valid_ = false;
};

}  // namespace orv
