// The copy of a national health card answer row into a patient record: the card preference, the
// telephones through the record's text rule, the address and its neighbourhood label, the parents,
// the card list and the checks after.
#include <gtest/gtest.h>

#include <map>

#include "patients/u_cadsus.h"
#include "patients/u_cadsus_certificado.h"
#include "patients/u_importa_cns.h"
#include "tests/patients/paciente_teste_cns.h"

namespace orv {
namespace {

using Campos = std::map<std::string, std::string>;

// A saved patient with every column the import may touch filled.
const Campos kPaciente = {{"NOME", "NOME ANTIGO"},       {"SEXO", "F"},          {"CPF", "111.111.111-11"},
                          {"NCARTAO", "100000000000001"}, {"EMAIL", "a@b.c"},     {"CELULAR", "(11)90000-0000"},
                          {"FONE", "(11) 3000-1000"},     {"FONE2", "(11) 3000-2000"}, {"ENDERECO", "RUA VELHA"},
                          {"NUMERO", "1"},               {"CD_BAIRRO", "00001"}, {"CEP", "01000-000"},
                          {"CD_MUNICIPIO", "3550308"},   {"MAE", "MAE ANTIGA"},  {"PAI", "PAI ANTIGO"},
                          {"USOMUN", "USO ANTIGO"}};

// An answer with a name, a card and an address.
const Campos kResposta = {{"NOME", "JOSE DA SILVA"},   {"SEXO", "M"},          {"CPF", "123.456.789-01"},
                          {"CNS1", "898001160660001"}, {"EMAIL", "jose@x.br"}, {"ENDERECO", "DAS FLORES"},
                          {"NUMERO", "100"},           {"CD_BAIRRO", "00002"}, {"BAIRRO", "CENTRO"},
                          {"CEP", "12300-000"},        {"CD_MUNICIPIO", "3304557"}, {"FILIACAO1", "MARIA DA SILVA"},
                          {"FILIACAO2", "PEDRO DA SILVA"}};

// One row of the copy table. resposta is laid over kResposta and esperado over kPaciente, so a row
// states only its differences. A column of kPaciente that esperado does not name must come out
// unchanged, which catches a copy that touches too much.
struct CasoImportaCnsTest {
  const char* nome;
  Campos resposta;  // over kResposta; "" clears the column
  bool endereco;
  Campos esperado;  // the record's columns that differ from kPaciente afterwards
  std::string rotulo = "";
};

// Takes base by value, so the shared constants stay as they are. An entry of mudancas replaces or
// adds a column; an empty text is kept as an entry, not erased.
Campos Com(Campos base, const Campos& mudancas) {
  for (const auto& [k, v] : mudancas) base[k] = v;
  return base;
}

TEST(ImportaDadosCNS, CopiesTheAnswerRowIntoThePatient) {
  // What changes with or without the address. The trailing blanks of USOMUN count: one card is
  // followed by four, two cards by three, three by two, as five places parted by single blanks
  // would give.
  const Campos comuns = {{"NOME", "JOSE DA SILVA"},   {"SEXO", "M"},   {"CPF", "123.456.789-01"},
                         {"NCARTAO", "898001160660001"}, {"EMAIL", "jose@x.br"}, {"MAE", "MARIA DA SILVA"},
                         {"PAI", "PEDRO DA SILVA"},    {"USOMUN", "OUTROS CNS: 898001160660001    "}};
  // Expected only when the address is asked for; otherwise the old street, number, neighbourhood,
  // CEP and city must survive.
  const Campos endereco = {{"ENDERECO", "DAS FLORES"}, {"NUMERO", "100"}, {"CD_BAIRRO", "00002"},
                           {"CEP", "12300-000"}, {"CD_MUNICIPIO", "3304557"}};
  // The card rows pin the preference. 898... then 700... gives the second, and so does 898... then
  // 200...; with 200..., 898..., 700... the third wins, so a later 7 beats an earlier 2. With
  // neither, the first card stays. USOMUN lists the cards in the answer's order whichever was
  // chosen. Blank columns differ: blank parents and a blank card empty the record's, while blank
  // telephones keep the old numbers.
  const CasoImportaCnsTest casos[] = {
      {"without the address", {}, false, comuns},
      {"with the address", {}, true, Com(comuns, endereco)},
      {"neighbourhood not registered",
       {{"CD_BAIRRO", ""}},
       true,
       Com(Com(comuns, endereco), {{"CD_BAIRRO", ""}}),
       "CENTRO"},
      {"card 8 then 7",
       {{"CNS1", "898000000000001"}, {"CNS2", "700000000000002"}},
       false,
       Com(comuns, {{"NCARTAO", "700000000000002"}, {"USOMUN", "OUTROS CNS: 898000000000001 700000000000002   "}})},
      {"card 8 then 2",
       {{"CNS1", "898000000000001"}, {"CNS2", "200000000000002"}},
       false,
       Com(comuns, {{"NCARTAO", "200000000000002"}, {"USOMUN", "OUTROS CNS: 898000000000001 200000000000002   "}})},
      {"card 2 then 7 third",
       {{"CNS1", "200000000000001"}, {"CNS2", "898000000000002"}, {"CNS3", "700000000000003"}},
       false,
       Com(comuns, {{"NCARTAO", "700000000000003"},
                    {"USOMUN", "OUTROS CNS: 200000000000001 898000000000002 700000000000003  "}})},
      {"no card with 7 or 2",
       {{"CNS1", "898000000000001"}, {"CNS2", "900000000000002"}},
       false,
       Com(comuns, {{"NCARTAO", "898000000000001"}, {"USOMUN", "OUTROS CNS: 898000000000001 900000000000002   "}})},
      {"no card at all keeps the use note",
       {{"CNS1", ""}},
       false,
       Com(comuns, {{"NCARTAO", ""}, {"USOMUN", "USO ANTIGO"}})},
      {"blank parents clear them",
       {{"FILIACAO1", ""}, {"FILIACAO2", ""}},
       false,
       Com(comuns, {{"MAE", ""}, {"PAI", ""}})},
      {"phones with and without separator",
       {{"CELULAR", "11-987654321"}, {"FONE", "1132221111"}, {"FONE2", "11-32221111"}},
       false,
       Com(comuns, {{"CELULAR", "(11)98765-4321"}, {"FONE", "(11) 3222-1111"}, {"FONE2", "(11) 3222-1111"}})},
      {"nine digits without separator, blank phones kept",
       {{"CELULAR", "11987654321"}, {"FONE", " "}, {"FONE2", ""}},
       false,
       Com(comuns, {{"CELULAR", "(11)98765-4321"}})},
  };
  for (const CasoImportaCnsTest& k : casos) {
    SCOPED_TRACE(k.nome);
    data::TClientDataSet paciente{"cdsPaciente"}, lista{"cdsLista"};
    // This also attaches the telephone rule to CELULAR, FONE and FONE2, so text set there is
    // reformatted: 1132221111 is expected back as (11) 3222-1111, and 11987654321 as
    // (11)98765-4321.
    test::CriaPacienteCNS(paciente);
    paciente.Append();
    for (const auto& [campo, valor] : kPaciente) paciente.FieldByName(campo).SetAsString(valor);
    // Posted before the import, so the edit state found afterwards is the import's own doing.
    paciente.Post();
    CriaListaCADSUS(lista);
    lista.Append();
    // Set apart from the text columns because it is a date. The text is day first, 10 May 1980,
    // and kPaciente has no birth date, so the check below can only see the imported one.
    lista.FieldByName("NASCIMENTO").SetAsDate(*Date::ParseBR("10/05/1980"));
    // An emptied column is left unassigned instead of being given an empty text. The single blank
    // of one FONE case is not empty, so it does get written.
    for (const auto& [campo, valor] : Com(kResposta, k.resposta))
      if (!valor.empty()) lista.FieldByName(campo).SetAsString(valor);
    lista.Post();

    const ResultadoImportacaoCNS r = ImportaDadosCNS(paciente, lista, k.endereco);
    // The import leaves the record open for editing; saving or cancelling is up to the caller.
    EXPECT_EQ(paciente.State(), data::dsEdit) << "nothing is saved";
    EXPECT_EQ(r.endereco, k.endereco);
    // The label is expected only where the address is copied but CD_BAIRRO is empty: then BAIRRO's
    // CENTRO comes back as text. With code 00002 it stays empty.
    EXPECT_EQ(r.RotuloBairro, k.rotulo);
    EXPECT_EQ(paciente.FieldByName("DATANASCIMENTO").AsString(), "10/05/1980");
    for (const auto& [campo, valor] : Com(kPaciente, k.esperado))
      EXPECT_EQ(paciente.FieldByName(campo).AsString(), valor) << campo;
  }
}

// The checks are passed in as callbacks that note their calls, so one list proves which ran, in
// what order and with what values. The name then tells whether the copy survived.
TEST(ImportaDadosCNS, TheChecksRunAfterTheCopyAndADuplicateCPFDropsIt) {
  struct CasoVerificacao {
    const char* nome;
    std::string cpf;
    bool duplicado;                  // the CPF check cancels the edit
    std::vector<std::string> ordem;  // the checks run
  };
  const CasoVerificacao casos[] = {
      {"CPF and card checked in order", "123.456.789-01", false, {"CPF 123.456.789-01", "CNS 898001160660001"}},
      {"no CPF: the card alone", "", false, {"CNS 898001160660001"}},
      {"a CPF of another patient cancels the edit", "123.456.789-01", true, {"CPF 123.456.789-01"}},
  };
  for (const CasoVerificacao& k : casos) {
    SCOPED_TRACE(k.nome);
    data::TClientDataSet paciente{"cdsPaciente"}, lista{"cdsLista"};
    test::CriaPacienteCNS(paciente);
    paciente.Append();
    paciente.FieldByName("NOME").SetAsString("NOME ANTIGO");
    paciente.Post();
    CriaListaCADSUS(lista);
    lista.Append();
    lista.FieldByName("NOME").SetAsString("JOSE DA SILVA");
    if (!k.cpf.empty()) lista.FieldByName("CPF").SetAsString(k.cpf);
    lista.FieldByName("CNS1").SetAsString("898001160660001");
    lista.Post();
    std::vector<std::string> ordem;
    VerificacoesImportacaoCNS v;
    // Reads the record at the moment of the call, so the noted CPF shows that the copy came first.
    // On a duplicate, Cancel drops the whole edit, and the card check must then not run: the
    // expected list ends at the CPF.
    v.SaidaCPF = [&] {
      ordem.push_back("CPF " + paciente.FieldByName("CPF").AsString());
      if (k.duplicado) paciente.Cancel();
    };
    v.SaidaCartao = [&] { ordem.push_back("CNS " + paciente.FieldByName("NCARTAO").AsString()); };
    ImportaDadosCNS(paciente, lista, true, v);
    EXPECT_EQ(ordem, k.ordem);
    EXPECT_EQ(paciente.FieldByName("NOME").AsString(), k.duplicado ? "NOME ANTIGO" : "JOSE DA SILVA");
  }
}

// In these cases the certificate form needs a settings row, a certificate file and a barramento
// other than D; an empty barramento counts like S. Lacking one of them gives the user and password
// form.
TEST(ImportaDadosCNS, TheSettingsRowChoosesTheLookupForm) {
  struct CasoForm {
    bool encontrado, arquivo;
    std::string barramento;
    FormularioCNS esperado;
  };
  const CasoForm casos[] = {
      {true, true, "S", FormularioCNS::Certificado},   {true, true, "", FormularioCNS::Certificado},
      {true, true, "D", FormularioCNS::UsuarioSenha},  {true, false, "S", FormularioCNS::UsuarioSenha},
      {false, false, "S", FormularioCNS::UsuarioSenha},
  };
  for (const CasoForm& k : casos) {
    CertificadoInstituicao c;
    c.encontrado = k.encontrado;
    // The first and fourth cases differ only in this: without it arquivo stays empty and the
    // choice falls to user and password.
    if (k.arquivo) c.arquivo = std::string("\x30\x82", 2);
    c.barramento = k.barramento;
    EXPECT_EQ(EscolheFormularioCNS(c), k.esperado) << k.encontrado << k.arquivo << k.barramento;
  }
}

}  // namespace
}  // namespace orv
