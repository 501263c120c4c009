// The pure rules of the patient record: document validity, the certificate-number split, the telephone
// exit, the list's row marks and the found-list helpers.
#include <gtest/gtest.h>

#include "patients/f_paciente.h"
#include "patients/u_campos_paciente.h"
#include "patients/u_verifica_paciente.h"

namespace orv {
namespace {

// Each row carries the rule to call as a function pointer, so three rules share one loop. An empty
// field counts as valid, and so does a CPF mask with no digits. For 529.982.247-25 the first
// weighted sum is 295, remainder 9 by 11, giving check digit 2; the second is 347, remainder 6,
// giving 5. The CNS of fifteen zeros would satisfy the sum, 0 mod 11, yet must be refused.
TEST(VerificaPaciente, DocumentsAreValidByTheirCheckDigits) {
  struct Caso {
    bool (*regra)(const std::string&);
    const char* nome;
    std::string texto;
    bool valido;
  };
  const Caso casos[] = {
      {CPFValido, "CPF", "", true},
      {CPFValido, "CPF", ".   .   -", true},
      {CPFValido, "CPF", "529.982.247-25", true},
      {CPFValido, "CPF", "52998224725", true},
      {CPFValido, "CPF", "529.982.247-24", false},
      {CPFValido, "CPF", "111.111.111-11", false},
      {CPFValido, "CPF", "529.982.247", false},
      {CNSValido, "CNS", "", true},
      {CNSValido, "CNS", "700000000000005", true},
      {CNSValido, "CNS", "898000000000002", true},
      {CNSValido, "CNS", "700000000000004", false},
      {CNSValido, "CNS", "000000000000000", false},
      {CNSValido, "CNS", "70000000000000", false},
      {CNSValido, "CNS", "7000000000000A5", false},
      {PISValido, "PIS", "", true},
      {PISValido, "PIS", "120.56253.93-5", true},
      {PISValido, "PIS", "12056253934", false},
  };
  for (const Caso& k : casos) EXPECT_EQ(k.regra(k.texto), k.valido) << k.nome << " " << k.texto;
}

// The expected book is not the 00012 group alone: the 3 that ends 2013 and the 1 after it come
// first, giving 3100012. Page and term are the next two groups, with the closing 45 left out.
TEST(VerificaPaciente, ALongCertificateNumberGivesBookPageAndTerm) {
  const std::optional<TPartesCertidao> partes = DivideCertidao("123456.01.55.2013.1.00012.021.0000123-45");
  ASSERT_TRUE(partes);
  EXPECT_EQ(partes->Livro, "3100012");
  EXPECT_EQ(partes->Folha, "021");
  EXPECT_EQ(partes->Termo, "0000123");
  EXPECT_FALSE(DivideCertidao("123456015520131000120210000123"));
  EXPECT_FALSE(DivideCertidao("  1234  "));
}

// An empty telephone is not incomplete, seven digits are, and eight are enough.
TEST(VerificaPaciente, SmallHelpersOfTheChecks) {
  const std::pair<const char*, bool> fones[] = {{"", false}, {"1234567", true}, {"(11)", true}, {"1234-5678", false}};
  for (const auto& [f, incompleto] : fones) EXPECT_EQ(TelefoneIncompleto(f), incompleto) << f;
  EXPECT_EQ(PrimeiraPalavraNome("MARIA"), "MARIA");
  EXPECT_EQ(PrimeiraPalavraNome("MARIA DA SILVA"), "MARIA");
  EXPECT_EQ(MascaraCPF("52998224725"), "529.982.247-25");
  // Masking a number already masked must leave it unchanged.
  EXPECT_EQ(MascaraCPF("529.982.247-25"), "529.982.247-25");
  EXPECT_EQ(TextoItem(kItensSituacao, "O"), "Faleceu");
  EXPECT_EQ(TextoItem(kItensTipoCertidao, "5"), "Declaração de Nascido Vivo");
}

// Several conditions can hold for one patient and the first match wins: death outranks pregnancy,
// and inactive outranks a move, as the fourth row has both F and M.
TEST(VerificaPaciente, RowMarksAreTestedInOrder) {
  struct Caso {
    const char *obito, *gestante, *ativo, *situacao, *marca;
  };
  const Caso casos[] = {
      {"T", "T", "T", "S", "Falecido"},  // a deceased pregnant patient
      {"F", "T", "T", "S", "Gestante"},
      {"F", "F", "T", "M", "Mudou de Município"},
      {"F", "F", "F", "M", "Inativo"},
      {"F", "F", "T", "S", ""},
  };
  for (const Caso& k : casos) EXPECT_EQ(MarcaLinhaPaciente(k.obito, k.gestante, k.ativo, k.situacao), k.marca);
}

}  // namespace
}  // namespace orv
