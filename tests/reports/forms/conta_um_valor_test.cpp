// One account, one amount: for every shape of insurer account the test reads what leaves the door (the
// stored totals, the account form's panels on opening, the mirror, the conference summary, each paper
// guide and the TISS files of 3.02.00, 3.03.03 and 4.01.00, schema-checked) and holds two rules: each
// printout's total is the sum of the lines it lists, and the account's TOTAL_GERAL is billed once across
// its guides, on paper and in the files.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "billing/u_dm_ovlu.h"
#include "insurer/f_fatura_convenio.h"
#include "insurer/u_guia_conta.h"
#include "schema/schema.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"
#include "tests/support/linhas_banco.h"
#include "tests/support/temp_dir.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_lista_contas_tiss.h"

namespace orv {
namespace {
// The folder's files share a translation unit: this file's helpers keep a namespace of their own.
namespace um_valor {

// On the billing demo, insurer 3 (SERRA SAÚDE), competence 03/2025. Every account holds the five launches
// of one admission: 650,00 by a professional with no insurer row (1002), 150,00 by one flagged 'N' (1003),
// 40,00 by one with an empty flag (1004), 200,00 by one flagged 'S' (1001, the fee) and 160,00 with no
// professional: 1.000,00 of procedures and 200,00 of fees. Some are stored the old way, with the 'N' launch
// among the fees (850,00 / 350,00).
const char* const kFixtureContaUmValorTest[] = {
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, CD_PROF_CONVENIO, FLG_HONORARIO) VALUES ('1001', 3, '45123', "
    "'S')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, CD_PROF_CONVENIO, FLG_HONORARIO) VALUES ('1003', 3, '51237', "
    "'N')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, CD_PROF_CONVENIO, FLG_HONORARIO) VALUES ('1004', 3, '40404', "
    "NULL)",
    // Flags a clerk may leave: lower case and blank, neither of them a fee.
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, CD_PROF_CONVENIO, FLG_HONORARIO) VALUES ('1005', 3, '50505', "
    "'s')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, CD_PROF_CONVENIO, FLG_HONORARIO) VALUES ('1006', 3, '60606', "
    "' ')",
    // A drug and a material of the stock register.
    "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, CD_CADEST_TISS) VALUES ('0000901', '0000901', "
    "'DIPIRONA 500MG', 'CP', 'M', '90000001')",
    "INSERT INTO CADEST (CADPRO, ID, DISC1, UNID1, TIPOPRO, CD_CADEST_TISS) VALUES ('0000902', '0000902', "
    "'SERINGA 5ML', 'UN', 'T', '90000002')",
    // The second unit prints a CNES with leading zeros.
    "UPDATE CADUNI SET CNES = 990022 WHERE CD_UNIDADE = 2",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, IDADE, CD_TIPO_ATEND, CD_CARATER_ATEND, "
    "CD_ESPEC, CD_MEDICO, CD_CONVENIO) VALUES (1, 92, 2, '2025-03-11', '08:30', 67, '02', '01', '001', '1002', 3)",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, IDADE, CD_CARATER_ATEND, CD_MEDICO, CD_ESPEC, "
    "CD_CONVENIO) VALUES (1, 93, 2, '2025-03-12', '07:45', 67, '01', '1002', '002', 3)",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, IDADE, CD_CARATER_ATEND, CD_MEDICO, CD_ESPEC, "
    "CD_CONVENIO) VALUES (1, 95, 2, '2025-03-12', '07:45', 67, '01', '1002', '002', 3)",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, IDADE, CD_CARATER_ATEND, CD_MEDICO, CD_ESPEC, "
    "CD_CONVENIO) VALUES (2, 97, 2, '2025-03-12', '07:45', 67, '01', '1002', '002', 3)",
    "INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, IDADE, CD_CARATER_ATEND, CD_MEDICO, CD_ESPEC, "
    "CD_CONVENIO) VALUES (1, 100, 2, '2025-03-12', '07:45', 67, '01', '1002', '002', 3)",
    "INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, NMATRICULA, DATA, HORA, IDADE, CD_TIPO_ATEND, CD_CARATER_ATEND, "
    "CD_ESPEC, CD_MEDICO, CD_CONVENIO) VALUES (1, 112, 2, '2025-03-11', '08:30', 67, '02', '01', '001', '1002', 3)",
};

// The account rows: number, unit, attendance column and its key, stored totals (procedures, fees, general),
// sent lot (0 none). 9104 was sent with the old split and holds an other-expense row with neither procedure
// nor product, its 30,00 among the stored charges; 9105 two launches of 10,05 at +13 % whose grouped line
// rounds a cent lower than its launches; 9106 and 9107 belong to the second unit; 9108 holds the fee alone;
// 9109 and 9110 more of a clerk's day, other expenses among them; 9112 a consultation.
// The launches of an account: the five above; the fee alone; the five with more of a clerk's day (launches of
// the 's' and blank flags, of a cent, of quantity zero and at -12,5 %, and other expenses); a consultation of
// 100,00 at -12,5 %, its sheet billed in a consultation guide.
enum class Forma { Cinco, SoHonorario, Mais, Consulta };
struct Conta {
  int numero, unidade;
  const char* atendimento;
  int chave;
  const char *procedimento, *honorario, *geral;
  int lote;
  Forma forma = Forma::Cinco;
};
const Conta kContas[] = {
    {9101, 1, "ID_INTERNACAO", 91, "850", "350", "1200", 0},
    {9102, 1, "NFICHA", 92, "1000", "200", "1200", 0},
    {9103, 1, "NSADT", 93, "1000", "200", "1200", 0},
    {9104, 1, "ID_INTERNACAO", 94, "850", "350", "1230", 5},
    {9105, 1, "NSADT", 95, "1000", "200", "1200", 0},
    {9106, 2, "ID_INTERNACAO", 96, "1000", "200", "1200", 0},
    {9107, 2, "NSADT", 97, "1000", "200", "1200", 0},
    {9108, 1, "ID_INTERNACAO", 98, "0", "200", "200", 0, Forma::SoHonorario},
    {9109, 1, "ID_INTERNACAO", 99, "1000", "200", "1200", 0, Forma::Mais},
    {9110, 1, "NSADT", 100, "1000", "200", "1200", 0, Forma::Mais},
    {9112, 1, "NFICHA", 112, "87.5", "0", "87.5", 0, Forma::Consulta},
};

void CriaContas(auto& att, auto& tx) {
  for (const Conta& c : kContas) {
    const std::string n = std::to_string(c.numero);
    // An admission's account: its admission of 10/03 to 13/03/2025, alike for every account.
    if (std::string_view(c.atendimento) == "ID_INTERNACAO")
      att.Execute(tx,
                  "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, APRESENTACAO, "
                  "DT_INTERNA, HR_INTERNA, DT_SAIDA, HR_SAIDA, CD_CARATER_INTERNA, CD_CLINICA, CD_CONVENIO, CD_PLANO, "
                  "ID_PROCED, ID_PROCED_REA, CD_CID_PRINC, CD_MEDICO_SOLIC, CD_MEDICO_RESPONSAVEL, CD_MEDICO_ALTA, "
                  "FLG_REAPRESENTACAO) VALUES (?, ?, ?, 2, NULL, '2025-03-10', '14:20', '2025-03-13', '09:00', '02', "
                  "'03', 3, 'APARTAMENTO', 8, 8, 'J18.9', '1002', '1002', '1002', 'N')",
                  {c.chave, c.unidade, c.chave});
    att.Execute(tx, "INSERT INTO CONTAS (CD_CONTA, APRESENTACAO, DT_CONTA, " + std::string(c.atendimento) +
                        ", CD_UNIDADE, NMATRICULA, CD_CONVENIO, CD_PLANO, CD_GUIA_SOLICITACAO, DT_AUTORIZACAO, "
                        "SENHA_AUTORIZACAO, CD_CARATER_INTERNA_TISS, CD_TIPO_INTER, CD_REGIME_INTER, "
                        "CD_TISS_MOTIVO_SAIDA, CD_TISS_TIPO_SAIDA, CD_TISS_TIPO_ATEND, CD_INDICA_ACIDENTE, CD_CID1, "
                        "TOTAL_PROCEDIMENTO, TOTAL_HONORARIO, TOTAL_DIARIA, TOTAL_TAXAS, TOTAL_MATERIAL, "
                        "TOTAL_MEDICAMENTO, TOTAL_GASES, TOTAL_ALUGUEL, TOTAL_GERAL) VALUES (" +
                        n + ", '03/2025', '2025-03-13', " + std::to_string(c.chave) + ", " + std::to_string(c.unidade) +
                        ", 2, 3, 'APARTAMENTO', 'G" + n + "', '2025-03-09', 'S" + n +
                        "', 'U', '1', '1', '12', '5', '05', '9', 'J18.9', " + c.procedimento + ", " + c.honorario +
                        ", 0, 0, 0, 0, 0, 0, " + c.geral + ")");
    // A sent account's stored charges count the other-expense row, as they did then.
    if (c.lote)
      att.Execute(tx, "UPDATE CONTAS SET LOTE_ENVIO_TISS = " + std::to_string(c.lote) +
                          ", TOTAL_TAXAS = 30 WHERE CD_CONTA = " + n);
    const std::string lanc =
        "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, HR_INI, HR_FIM, CD_TISS_TABELA, ID_PROCED, QTD_SOLIC, "
        "QTD_REAL, VALOR_UNIT, VALOR_TOTAL, CD_MEDICO, CD_GRAU_PARTICIPACAO, CD_VIA, CD_TECNICA) VALUES (" +
        n + ", ";
    if (c.forma == Forma::Consulta) {
      att.Execute(tx,
                  "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, HR_INI, HR_FIM, CD_TISS_TABELA, ID_PROCED, "
                  "QTD_SOLIC, QTD_REAL, VALOR_UNIT, VALOR_ACRES_DESC, VALOR_TOTAL, CD_MEDICO) VALUES (" +
                      n + ", 101, '2025-03-11', '08:30', '08:50', '22', 101, 1, 1, 100, -12.5, 87.5, '1002')");
      continue;
    }
    if (c.forma != Forma::SoHonorario) {
      att.Execute(tx, lanc + "101, '2025-03-11', '10:00', '10:30', '00', 202, 1, 1, 650, 650, '1002', NULL, '1', '1')");
      att.Execute(tx, lanc + "102, '2025-03-11', '10:00', '10:30', '00', 203, 1, 1, 150, 150, '1003', NULL, '1', '1')");
      att.Execute(tx, lanc + "103, '2025-03-11', '11:00', '11:30', '00', 203, 1, 1, 40, 40, '1004', NULL, '1', '1')");
    }
    att.Execute(tx, lanc + "104, '2025-03-11', '12:00', '12:30', '00', 202, 1, 1, 200, 200, '1001', '00', '1', '1')");
    if (c.forma != Forma::SoHonorario)
      att.Execute(tx, lanc + "105, '2025-03-11', '13:00', '13:30', '00', 202, 1, 1, 160, 160, NULL, NULL, '1', '1')");
    if (c.forma == Forma::Mais) {
      att.Execute(tx, lanc + "108, '2025-03-11', '14:00', '14:30', '00', 203, 1, 1, 50, 50, '1005', NULL, '1', '1')");
      att.Execute(tx, lanc + "109, '2025-03-11', '15:00', '15:30', '00', 203, 1, 1, 25, 25, '1006', NULL, '1', '1')");
      att.Execute(tx,
                  lanc + "110, '2025-03-11', '16:00', '16:30', '00', 204, 1, 1, 0.01, 0.01, '1002', NULL, '1', '1')");
      att.Execute(tx, lanc + "111, '2025-03-11', '17:00', '17:30', '00', 204, 1, 0, 10, 0, '1002', NULL, '1', '1')");
      att.Execute(tx,
                  "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, HR_INI, HR_FIM, CD_TISS_TABELA, ID_PROCED, "
                  "QTD_SOLIC, QTD_REAL, VALOR_UNIT, VALOR_ACRES_DESC, VALOR_TOTAL, CD_MEDICO, CD_VIA, CD_TECNICA) "
                  "VALUES (" +
                      n +
                      ", 112, '2025-03-11', '18:00', '18:30', '00', 202, 1, 1, 100, -12.5, 87.5, '1002', "
                      "'1', '1')");
      // Other expenses: two daily rates, a rental at +10 %, two charges of half a cent over 15,00, a drug and a
      // material.
      const std::string outra =
          "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, CD_TIPO_DESPESA, CD_TISS_TABELA, ID_PROCED, QTD_SOLIC, "
          "QTD_REAL, VALOR_UNIT, VALOR_ACRES_DESC, VALOR_TOTAL) VALUES (" +
          n + ", ";
      att.Execute(tx, outra + "201, '2025-03-11', 5, '18', 302, 2, 2, 210, NULL, 420)");
      att.Execute(tx, outra + "202, '2025-03-11', 6, '18', 302, 1, 1, 33.33, 10, 36.663)");
      att.Execute(tx, outra + "203, '2025-03-12', 4, '18', 302, 1, 1, 15.005, NULL, 15.005)");
      att.Execute(tx, outra + "204, '2025-03-12', 4, '18', 302, 1, 1, 15.005, NULL, 15.005)");
      const std::string produto =
          "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, CD_TIPO_DESPESA, CD_TISS_TABELA, CADPRO, QTD_SOLIC, "
          "QTD_REAL, VALOR_UNIT, VALOR_TOTAL) VALUES (" +
          n + ", ";
      att.Execute(tx, produto + "205, '2025-03-12', 2, '20', '0000901', 3, 3, 1.335, 4.005)");
      att.Execute(tx, produto + "206, '2025-03-12', 3, '19', '0000902', 2, 2, 2.5, 5)");
    }
    if (c.numero == 9104)
      att.Execute(tx,
                  "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, CD_TIPO_DESPESA, QTD_SOLIC, QTD_REAL, "
                  "VALOR_UNIT, VALOR_TOTAL) VALUES (9104, 201, '2025-03-11', 4, 1, 1, 30, 30)");
    if (c.numero == 9105)
      for (const char* item : {"106", "107"})
        att.Execute(tx,
                    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, HR_INI, HR_FIM, CD_TISS_TABELA, ID_PROCED, "
                    "QTD_SOLIC, QTD_REAL, VALOR_UNIT, VALOR_ACRES_DESC, VALOR_TOTAL, CD_VIA, CD_TECNICA) VALUES "
                    "(9105, " +
                        std::string(item) +
                        ", '2025-03-12', '08:00', '08:10', '00', 204, 1, 1, 10.05, 13, 11.3565, '1', '1')");
  }
}

// What the account bills, its launches counted once each.
struct Esperado {
  Decimal procedimento, honorario, geral;
};
Esperado EsperadoDe(const Conta& c) {
  Esperado e{*Decimal::Parse("1000.00"), *Decimal::Parse("200.00"), {}};
  if (c.numero == 9105) e.procedimento += *Decimal::Parse("22.72");
  if (c.forma == Forma::SoHonorario) e.procedimento = Decimal();
  if (c.forma == Forma::Consulta) e = {*Decimal::Parse("87.50"), Decimal(), Decimal()};
  e.geral = e.procedimento + e.honorario;
  if (c.forma == Forma::Mais) {
    e.procedimento += *Decimal::Parse("162.51");
    // 420,00 + 36,66 + 2 x 15,01 of charges, 4,01 of drugs and 5,00 of materials
    e.geral += *Decimal::Parse("162.51") + *Decimal::Parse("495.69");
  }
  return e;
}

const char* const kValor = R"(-?\d{1,3}(?:\.\d{3})*,\d\d)";

Decimal ValorBR(const std::string& s) {
  std::string limpo;
  for (char ch : s)
    if (ch != '.') limpo += ch == ',' ? '.' : ch;
  return Decimal::Parse(limpo).value_or(Decimal());
}

std::string BR(const Decimal& d) { return d.FormatBR(2, true); }

// Group `grupo` of `padrao` on each line that matches, summed; how many matched in `n`.
Decimal Soma(const std::string& texto, const std::string& padrao, int& n, int grupo = 1) {
  const std::regex re(padrao);
  std::istringstream in(texto);
  Decimal soma;
  n = 0;
  for (std::string linha; std::getline(in, linha);) {
    std::smatch m;
    if (!std::regex_search(linha, m, re)) continue;
    soma += ValorBR(m[grupo].str());
    ++n;
  }
  return soma;
}

// The amounts of the first line made of `n` amounts alone (a row of total boxes); empty when none.
std::vector<Decimal> Caixas(const std::string& texto, int n) {
  std::string p = "^";
  for (int i = 0; i < n; ++i) p += std::string(i ? " " : "") + "(" + kValor + ")";
  const std::regex re(p + "$");
  std::istringstream in(texto);
  for (std::string linha; std::getline(in, linha);) {
    std::smatch m;
    if (!std::regex_search(linha, m, re)) continue;
    std::vector<Decimal> v;
    for (int i = 1; i <= n; ++i) v.push_back(ValorBR(m[i].str()));
    return v;
  }
  return {};
}

Decimal SomaDe(const std::vector<Decimal>& v, size_t de, size_t ate) {
  Decimal s;
  for (size_t i = de; i < ate && i < v.size(); ++i) s += v[i];
  return s;
}

std::string Em(pugi::xml_node no, const std::string& caminho) {
  for (size_t inicio = 0; no && inicio <= caminho.size();) {
    const size_t fim = std::min(caminho.find('/', inicio), caminho.size());
    no = no.child(("ans:" + caminho.substr(inicio, fim - inicio)).c_str());
    inicio = fim + 1;
  }
  return no ? no.text().get() : "";
}

Decimal Xml(pugi::xml_node no, const std::string& caminho) {
  return Decimal::Parse(Em(no, caminho)).value_or(Decimal());
}

class ContaUmValor : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() {
    CriaBancos(true, [](db::Attachment& att, db::Transaction& tx) {
      for (const char* sql : kFixtureContaUmValorTest) att.Execute(tx, sql);
      CriaContas(att, tx);
      // An admission stored the old way that no printout has touched, for the clerk to save.
      att.Execute(
          tx,
          "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, HR_INTERNA, "
          "DT_SAIDA, HR_SAIDA, CD_CARATER_INTERNA, CD_CLINICA, CD_CONVENIO, CD_PLANO, ID_PROCED, ID_PROCED_REA, "
          "CD_CID_PRINC, CD_MEDICO_SOLIC, CD_MEDICO_RESPONSAVEL, CD_MEDICO_ALTA, FLG_REAPRESENTACAO) VALUES (111, "
          "1, 111, 2, '2025-03-10', '14:20', '2025-03-13', '09:00', '02', '03', 3, 'APARTAMENTO', 8, 8, "
          "'J18.9', '1002', '1002', '1002', 'N')");
      att.Execute(tx,
                  "INSERT INTO CONTAS (CD_CONTA, APRESENTACAO, DT_CONTA, ID_INTERNACAO, CD_UNIDADE, NMATRICULA, "
                  "CD_CONVENIO, CD_PLANO, CD_GUIA_SOLICITACAO, DT_AUTORIZACAO, SENHA_AUTORIZACAO, "
                  "CD_CARATER_INTERNA_TISS, CD_TIPO_INTER, CD_REGIME_INTER, CD_TISS_MOTIVO_SAIDA, "
                  "CD_TISS_TIPO_SAIDA, CD_TISS_TIPO_ATEND, CD_INDICA_ACIDENTE, CD_CID1, TOTAL_PROCEDIMENTO, "
                  "TOTAL_HONORARIO, TOTAL_GERAL) SELECT 9111, APRESENTACAO, DT_CONTA, 111, CD_UNIDADE, "
                  "NMATRICULA, CD_CONVENIO, CD_PLANO, 'G9111', DT_AUTORIZACAO, 'S9111', CD_CARATER_INTERNA_TISS, "
                  "CD_TIPO_INTER, CD_REGIME_INTER, CD_TISS_MOTIVO_SAIDA, CD_TISS_TIPO_SAIDA, CD_TISS_TIPO_ATEND, "
                  "CD_INDICA_ACIDENTE, CD_CID1, 850, 350, 1200 FROM CONTAS WHERE CD_CONTA = 9101");
      att.Execute(tx,
                  "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, DATA, HR_INI, HR_FIM, CD_TISS_TABELA, ID_PROCED, "
                  "QTD_SOLIC, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, CD_MEDICO, CD_GRAU_PARTICIPACAO, CD_VIA, "
                  "CD_TECNICA) SELECT 9111, CD_ITEM, DATA, HR_INI, HR_FIM, CD_TISS_TABELA, ID_PROCED, QTD_SOLIC, "
                  "QTD_REAL, VALOR_UNIT, VALOR_TOTAL, CD_MEDICO, CD_GRAU_PARTICIPACAO, CD_VIA, CD_TECNICA FROM "
                  "CONTAS_LANCTOS WHERE CD_CONTA = 9101");
    });
  }
  // A report form printed for one account, its text with blanks collapsed ("" when nothing printed).
  // `ate`: the last account of the range (0: `conta` alone).
  std::string Imprime(const char* classe, const char* foco, int conta, bool faixa = true, int ate = 0) {
    Abre(classe, foco);
    c_->Change("edMes", "03/2025");
    if (faixa) {
      c_->Change("edContaDe", std::to_string(conta));
      c_->Change("edContaAte", std::to_string(ate ? ate : conta));
    } else {
      c_->Change("edConta", std::to_string(conta));
    }
    const std::string t = test::Espacos(FormRelatorio::Imprime());
    c_->Click("btnCancelar");
    c_->WaitFor([&] { return !c_->Has("btnCancelar"); });
    return t;
  }
  // The account form's total panels as it opens the account, then closed without saving (or saved).
  std::map<std::string, Decimal> Paineis(int conta, bool salva = false) {
    c_->Run([&] {
      form_->Acao = [conta] {
        TfrmLancar_Conta& f = frmLancar_Conta();
        f._Conta = conta;
        f.SetTag(1);
        f.ShowModal();
        return std::string("fechado");
      };
    });
    c_->Click("btnAcao");
    std::map<std::string, Decimal> p;
    if (!c_->WaitFor([&] { return c_->Has("dbtTOTAL_GERAL"); }) || !c_->WaitIdle()) {
      ADD_FAILURE() << "the account form did not open: " << Ultima();
      return p;
    }
    for (const auto& [coluna, rotulo] : TotaisGuia()) p[coluna] = ValorBR(c_->Text("dbe" + coluna));
    p["TOTAL_GERAL"] = ValorBR(c_->Text("dbtTOTAL_GERAL"));
    c_->Click(salva ? "btnSalvar" : "btnCancelar");
    c_->WaitFor([&] { return !c_->Has("dbtTOTAL_GERAL"); });
    c_->WaitIdle();
    return p;
  }
  // The TISS run of one version for one account from `unidade`: its files.
  // `consulta`: the sheets are billed in consultation guides.
  std::vector<std::filesystem::path> Tiss(const TVersaoTiss& v, int unidade, int conta, std::string& recusas,
                                          bool consulta = false) {
    TResultadoTiss r;
    recusas.clear();
    c_->Run([&] {
      dm().AbreUnidadeAtual(unidade);
      TFiltroContasTiss filtro;
      filtro.unidade = unidade;
      filtro.convenio = 3;
      filtro.apresentacao = "03/2025";
      filtro.conta = conta;
      filtro.nao_enviadas = false;  // a sent lot is generated again
      int contas = 0;
      // Unless `consulta`, the sheet's launches go out in an SP/SADT guide.
      r = test::GeraTissTeste(v, filtro, pasta_.path(), "3199990", !consulta, &contas);
      if (r.lotes.empty()) {
        recusas = "nenhum lote de " + std::to_string(contas) + " contas";
        for (int s : r.sem_guia) recusas += "; sem guia " + std::to_string(s);
        for (const std::string& a : r.avisos) recusas += "; " + a;
        recusas += "\n";
      }
      dm().AbreUnidadeAtual(1);
    });
    recusas += r.erro;
    for (const TProblemaTiss& p : r.recusas) recusas += p.elemento + ": " + p.motivo + "\n";
    std::vector<std::filesystem::path> arquivos;
    for (const TLoteTiss& l : r.lotes)
      for (const std::filesystem::path& a : l.arquivos) arquivos.push_back(a);
    return arquivos;
  }
  test::TempDir pasta_;
};

TEST_F(ContaUmValor, EveryPrintoutAndFileBillsTheAccountOnce) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  const std::string valor = kValor;
  for (const Conta& c : kContas) {
    const std::string n = std::to_string(c.numero);
    SCOPED_TRACE("conta " + n);
    const Esperado e = EsperadoDe(c);
    const bool internacao = std::string(c.atendimento) == "ID_INTERNACAO";
    const auto guardados = [&] {
      return test::LinhasDe(*main_,
                            "SELECT TOTAL_PROCEDIMENTO, TOTAL_HONORARIO, TOTAL_GERAL FROM CONTAS "
                            "WHERE CD_CONTA = " +
                                n);
    };
    const std::vector<std::string> como_guardado = guardados();

    // The form opens the unsent account with the split of its launches; a sent one as it was sent.
    std::map<std::string, Decimal> p = Paineis(c.numero);
    if (c.lote) {
      EXPECT_EQ(BR(p["TOTAL_HONORARIO"]), BR(ValorBR(std::string(c.honorario) + ",00"))) << "sent: as stored";
    } else {
      EXPECT_EQ(BR(p["TOTAL_PROCEDIMENTO"]), BR(e.procedimento));
      EXPECT_EQ(BR(p["TOTAL_HONORARIO"]), BR(e.honorario));
      EXPECT_EQ(BR(p["TOTAL_GERAL"]), BR(e.geral));
    }
    EXPECT_EQ(guardados(), como_guardado) << "opening writes nothing";

    // The mirror: its launch lines add up to its general total, which is the account's.
    const std::string espelho = Imprime("TfrmRel_Conv_Espelho_Conta", "edContaDe", c.numero);
    ASSERT_FALSE(espelho.empty()) << Ultima();
    int linhas = 0;
    const Decimal lancado = Soma(espelho, "^[^:]* (-?[\\d.]+,\\d\\d\\d?) (" + valor + ")$", linhas, 2);
    std::smatch m;
    ASSERT_TRUE(std::regex_search(espelho, m, std::regex("TOTAL GERAL \\(C/ HONORÁRIOS\\):\\s*(" + valor + ")")))
        << espelho;
    EXPECT_EQ(BR(ValorBR(m[1].str())), BR(e.geral)) << espelho;
    EXPECT_EQ(BR(lancado), BR(e.geral)) << linhas << " lines\n" << espelho;

    // The conference summary (of the working unit's accounts: printed from the account's) lists every
    // launch it totals.
    c_->Run([&] { dm().AbreUnidadeAtual(c.unidade); });
    const std::string conferencia = Imprime("TfrmRel_Conv_Resumo_Conferencia", "edMes", c.numero, false);
    c_->Run([&] { dm().AbreUnidadeAtual(1); });
    ASSERT_FALSE(conferencia.empty()) << Ultima();
    ASSERT_TRUE(std::regex_search(conferencia, m, std::regex("Total:\\s*(" + valor + ")"))) << conferencia;
    EXPECT_EQ(BR(ValorBR(m[1].str())), BR(e.geral)) << conferencia;
    EXPECT_EQ(BR(Soma(conferencia, "^(?!Total:).* (" + valor + ")$", linhas)), BR(e.geral)) << conferencia;

    // The closing (of the working unit's accounts): the account's row of groups adds up to its total, which is
    // the account's.
    c_->Run([&] { dm().AbreUnidadeAtual(c.unidade); });
    const std::string fechamento = Imprime("TfrmRel_Conv_Fechamento", "edMes", c.numero);
    c_->Run([&] { dm().AbreUnidadeAtual(1); });
    ASSERT_FALSE(fechamento.empty()) << Ultima();
    {
      std::string p = "^1";
      for (int i = 0; i < 9; ++i) p += " (" + valor + ")";
      ASSERT_TRUE(std::regex_search(fechamento, m, std::regex(p + "$", std::regex::multiline))) << fechamento;
      Decimal grupos;
      for (int i = 1; i <= 8; ++i) grupos += ValorBR(m[i].str());
      EXPECT_EQ(BR(grupos), BR(ValorBR(m[9].str()))) << fechamento;
      EXPECT_EQ(BR(ValorBR(m[9].str())), BR(e.geral)) << fechamento;
    }

    // The paper set: the summary (admissions) or the SP/SADT guide (the others), the fees guides and the
    // other-expenses annex; their totals bill TOTAL_GERAL once.
    Decimal papel;
    const std::string resumo = Imprime("TfrmRel_Conv_Guia_Resumo_Internacao", "edMes", c.numero);
    const std::string sadt = Imprime("TfrmGuia_Servico_Profissional", "edMes", c.numero);
    const std::string honorarios = Imprime("TfrmRel_Conv_Guia_Honorario_Individual", "edMes", c.numero);
    const std::string outras = Imprime("TfrmRel_Conv_Guia_Outras_Despesas", "edMes", c.numero);
    EXPECT_EQ(resumo.empty(), !internacao) << resumo;
    EXPECT_EQ(sadt.empty(), internacao) << sadt;
    EXPECT_EQ(honorarios.empty(), !internacao) << honorarios;
    ASSERT_FALSE(outras.empty()) << Ultima();
    const std::string linha = "\\d\\d/\\d\\d/\\d{4} .* (" + valor + ") (" + valor + ")$";
    if (internacao) {
      const std::vector<Decimal> caixas = Caixas(resumo, 7);  // boxes 74 to 80
      ASSERT_EQ(caixas.size(), 7u) << resumo;
      EXPECT_EQ(BR(Soma(resumo, linha, linhas, 2)), BR(caixas[0])) << "box 74: the lines listed\n" << resumo;
      EXPECT_EQ(BR(caixas[6]), BR(SomaDe(caixas, 0, 6))) << "box 80\n" << resumo;
      EXPECT_EQ(resumo.find("(Continuação)") != std::string::npos, linhas > 5) << "only lines past the fifth\n"
                                                                               << resumo;
      papel += caixas[6];
      const Decimal linhas_honorarios = Soma(honorarios, "^\\d+- " + linha, linhas, 2);
      EXPECT_EQ(linhas, 1) << honorarios;
      EXPECT_NE(honorarios.find(BR(linhas_honorarios)), std::string::npos) << "box 35\n" << honorarios;
      papel += linhas_honorarios;
    } else {
      const std::vector<Decimal> caixas = Caixas(sadt, 7);  // boxes 65 to 71
      ASSERT_EQ(caixas.size(), 7u) << sadt;
      EXPECT_EQ(BR(Soma(sadt, linha, linhas, 2)), BR(caixas[0])) << "box 65: the lines listed\n" << sadt;
      if (c.numero == 9105) {
        EXPECT_NE(sadt.find("TÓRAX - PA E PERFIL 1 1 1 26,00 20,10 22,72"), std::string::npos) << "its launches";
      }
      EXPECT_EQ(BR(caixas[6]), BR(SomaDe(caixas, 0, 6))) << "box 71\n" << sadt;
      EXPECT_EQ(sadt.find("(Continuação)") != std::string::npos, linhas > 5) << "only lines past the fifth\n" << sadt;
      papel += caixas[6];
    }
    const std::vector<Decimal> anexo = Caixas(outras, 7);  // boxes 17 to 23
    ASSERT_EQ(anexo.size(), 7u) << outras;
    EXPECT_EQ(BR(anexo[6]), BR(e.geral - e.procedimento - e.honorario)) << "the annex: the other expenses\n" << outras;
    EXPECT_EQ(BR(Soma(outras, "\\d\\d/\\d\\d/\\d{4} .* (" + valor + ")$", linhas)), BR(anexo[6]))
        << "box 23: the lines listed\n"
        << outras;
    EXPECT_EQ(BR(papel), BR(e.geral)) << "billed once on paper";
    // Each guide names the account's unit, its CNES in 7 digits.
    const std::string cnes = c.unidade == 1 ? "9990011" : "0990022";
    for (const std::string* g : {&resumo, &sadt, &honorarios, &outras}) {
      if (!g->empty()) {
        EXPECT_NE(g->find(cnes), std::string::npos) << *g;
      }
    }

    // The files: each version's guides bill TOTAL_GERAL once, each guide's lines adding up to its totals.
    for (const char* versao : {"3.02.00", "3.03.01", "3.03.03", "3.05.00", "4.01.00"}) {
      SCOPED_TRACE(versao);
      const TVersaoTiss& v = *VersaoTissPorTexto(versao);
      std::string recusas;
      const std::vector<std::filesystem::path> arquivos =
          Tiss(v, c.unidade, c.numero, recusas, c.forma == Forma::Consulta);
      ASSERT_EQ(recusas, "");
      ASSERT_FALSE(arquivos.empty());
      Decimal faturado;
      for (const std::filesystem::path& a : arquivos) {
        std::string saida;
        EXPECT_TRUE(test::ValidaXmllintTeste(v, a, saida)) << a.filename() << "\n" << saida;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_file(a.c_str()));
        Decimal no_arquivo;  // what the file's guides bill
        for (const char* tipo : {"guiaResumoInternacao", "guiaSP-SADT"})
          for (const pugi::xpath_node g : doc.select_nodes(("//*[local-name()='" + std::string(tipo) + "']").c_str())) {
            const pugi::xml_node guia = g.node();
            Decimal l, d;
            for (pugi::xml_node x : guia.child("ans:procedimentosExecutados").children("ans:procedimentoExecutado"))
              l += Xml(x, "valorTotal");
            for (pugi::xml_node x : guia.child("ans:outrasDespesas").children("ans:despesa"))
              d += Xml(x, "servicosExecutados/valorTotal");
            EXPECT_EQ(l.Rescale(2).ToString(), Xml(guia, "valorTotal/valorProcedimentos").Rescale(2).ToString());
            EXPECT_EQ((l + d).Rescale(2).ToString(), Xml(guia, "valorTotal/valorTotalGeral").Rescale(2).ToString());
            EXPECT_EQ(Em(guia, "dadosExecutante/CNES"), cnes);
            no_arquivo += Xml(guia, "valorTotal/valorTotalGeral");
          }
        for (const pugi::xpath_node g : doc.select_nodes("//*[local-name()='guiaConsulta']")) {
          EXPECT_EQ(Em(g.node(), "contratadoExecutante/CNES"), cnes);
          no_arquivo += Xml(g.node(), "dadosAtendimento/procedimento/valorProcedimento");
        }
        for (const pugi::xpath_node g : doc.select_nodes("//*[local-name()='guiaHonorarios']")) {
          Decimal l;
          for (pugi::xml_node x : g.node().child("ans:procedimentosRealizados").children("ans:procedimentoRealizado"))
            l += Xml(x, "valorTotal");
          EXPECT_EQ(l.Rescale(2).ToString(), Xml(g.node(), "valorTotalHonorarios").Rescale(2).ToString());
          no_arquivo += Xml(g.node(), "valorTotalHonorarios");
        }
        // 3.03.01 writes its pass's total after the suffix of the file's name, in cents.
        if (v.total_no_nome) {
          std::smatch m;
          const std::string nome = a.filename().string();
          ASSERT_TRUE(std::regex_search(nome, m, std::regex("_(\\d+)\\.XML$"))) << nome;
          EXPECT_EQ(m[1].str(), no_arquivo.Rescale(2).ToString().erase(no_arquivo.Rescale(2).ToString().find('.'), 1))
              << nome;
        }
        faturado += no_arquivo;
      }
      EXPECT_EQ(faturado.Rescale(2).ToString(), e.geral.Rescale(2).ToString()) << "billed once in the files";
    }
    // The run takes the working unit's accounts only: its guides name the unit the account belongs to.
    if (c.unidade != 1) {
      std::string recusas;
      EXPECT_TRUE(Tiss(*VersaoTissPorTexto("4.01.00"), 1, c.numero, recusas).empty());
      EXPECT_EQ(recusas, "nenhum lote de 0 contas\n");
    }
    // A sent account keeps its stored totals; an unsent one stores what it was billed with.
    if (c.lote) {
      EXPECT_EQ(guardados(), como_guardado);
    } else {
      EXPECT_EQ(guardados(),
                std::vector<std::string>{e.procedimento.Rescale(2).ToString() + "|" +
                                         e.honorario.Rescale(2).ToString() + "|" + e.geral.Rescale(2).ToString()});
    }
  }
}

// The clerk opens an account stored the old way and saves it: it stores the split of its launches.
TEST_F(ContaUmValor, SavingAnAccountStoresTheSplitOfItsLaunches) {
  const std::map<std::string, Decimal> p = Paineis(9111, true);
  EXPECT_EQ(BR(p.at("TOTAL_HONORARIO")), "200,00");
  EXPECT_EQ(test::LinhasDe(*main_,
                           "SELECT TOTAL_PROCEDIMENTO, TOTAL_HONORARIO, TOTAL_GERAL FROM CONTAS "
                           "WHERE CD_CONTA = 9111"),
            std::vector<std::string>{"1000.00|200.00|1200.00"})
      << Ultima();
}

// One print of a range of accounts of both units: each account's guides name its own unit, and carry a
// continuation only for their own overflowing lines, whichever account printed before them.
TEST_F(ContaUmValor, ARangeOfBothUnitsNamesEachAccountsUnit) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  for (const char* classe : {"TfrmRel_Conv_Guia_Resumo_Internacao", "TfrmGuia_Servico_Profissional",
                             "TfrmRel_Conv_Guia_Honorario_Individual", "TfrmRel_Conv_Guia_Outras_Despesas"}) {
    SCOPED_TRACE(classe);
    const std::string texto = Imprime(classe, "edMes", 9101, true, 9110);
    ASSERT_FALSE(texto.empty()) << Ultima();
    int guias = 0;
    std::vector<int> continuacoes;
    for (const std::string& pagina : test::Paginas(texto)) {
      std::smatch m;
      if (pagina.find("(Continuação)") != std::string::npos &&
          std::regex_search(pagina, m, std::regex("Nº (91\\d\\d)")))
        continuacoes.push_back(std::stoi(m[1].str()));
      if (!std::regex_search(pagina, m, std::regex("G(91\\d\\d)"))) continue;
      const int numero = std::stoi(m[1].str());
      for (const Conta& c : kContas) {
        if (c.numero != numero) continue;
        ++guias;
        EXPECT_NE(pagina.find(c.unidade == 1 ? "9990011" : "0990022"), std::string::npos) << numero << "\n" << pagina;
      }
    }
    EXPECT_GT(guias, 2) << texto;
    // A continuation page only for the accounts whose lines overflow the guide, whichever printed before.
    const std::string guia = classe;
    std::vector<int> com_continuacao;
    if (guia == "TfrmRel_Conv_Guia_Resumo_Internacao") com_continuacao = {9109};
    if (guia == "TfrmGuia_Servico_Profissional") com_continuacao = {9105, 9110};
    EXPECT_EQ(continuacoes, com_continuacao) << texto;
  }
}

}  // namespace um_valor
}  // namespace
}  // namespace orv
