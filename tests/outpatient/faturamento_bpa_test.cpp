// The BPA billing operations in a session on a fresh embedded database with tests/outpatient/faturamento.sql:
// the rows built from each source, worked by hand, the keys of the save, the refusal of a value too long
// and what a rollback leaves.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "billing/u_dm_ovlu.h"
#include "outpatient/u_faturamento_bpa.h"
#include "schema/schema.h"
#include "shell/u_sessao.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using web::test::TestClient;
using Lista = std::vector<std::string>;

std::string Arquivo(const std::string& relativo) {
  const char* fonte = std::getenv("ORVALUNE_SOURCE");
  std::ifstream f(std::string(fonte ? fonte : ".") + "/" + relativo);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void CarregaScriptFaturamentoBpaTest(BancosTabelas& b, const std::string& relativo) {
  const std::string texto = Arquivo(relativo);
  ASSERT_FALSE(texto.empty()) << relativo;
  for (const auto& sql : schema::SplitScript(texto)) b.Executa(sql);
}

const char* const kCamposC = "TIPO_BPA|CD_PROCED|CD_CBO|IDADE|QTD";
const char* const kCamposI =
    "TIPO_BPA|CD_PROCED|IDADE|QTD|NAUT|CPF_PACIENTE|CNS_PACIENTE|PRD_DDTEL_PCNTE|PRD_TEL_PCNTE|CD_RACA|"
    "CD_NACIONALIDADE|PRD_LOGRAD_PCNTE|CD_CARATER_ATEND";
const char* const kEndereco =
    "PACIENTE|MEDICO|CNS_MEDICO|SEXO|DTNASCTO|DATA_ATEND|CD_MUNICIPIO|CD_CID|PRD_SERVICO|PRD_CLASS|PRD_END_PCNTE|"
    "PRD_NUM_PCNTE|PRD_COMPL_PCNTE|PRD_CEP_PCNTE|PRD_BAIRRO_PCNTE|PRD_EMAIL_PCNTE";

// One unit's run as the closing does it, in a transaction the test ends.
struct ExecucaoFaturamentoBpaTest {
  bool existe = false;
  Lista linhas;  // cdsBPA_Salvar after the passes, `campos` of each row in index order
  std::string erro;
  Lista avisos;  // the lines told for the run's log
};

ExecucaoFaturamentoBpaTest Fatura(TestClient& c, int unidade, const std::string& campos, bool grava, bool confirma) {
  ExecucaoFaturamentoBpaTest r;
  c.Run([&] {
    const std::string u = std::to_string(unidade);
    Tdm& d = dm();
    d.Conexao.StartTransaction();
    TomaAvisosFaturamento();
    try {
      r.existe = BPA_Verificar_Existencia_Producao(u, "01/03/2024", "31/03/2024");
      BPA_Preparar_Orvalune(u, "03", "2024");
      BPA_Faturar_FA(u, "01/03/2024", "31/03/2024", "03", "2024");
      BPA_Faturar_SADT(u, "01/03/2024", "31/03/2024", "03", "2024");
      BPA_Faturar_OUTROS(u, "01/03/2024", "31/03/2024", "03", "2024");
      BPA_Faturar_Vigilancia(u, "01/03/2024", "31/03/2024", "03", "2024");
      data::TClientDataSet& s = dmOvlu().cdsBPA_Salvar;
      for (s.First(); !s.Eof(); s.Next()) {
        std::string l;
        std::stringstream nomes(campos);
        bool primeiro = true;
        for (std::string n; std::getline(nomes, n, '|'); primeiro = false) {
          if (!primeiro) l += "|";
          const data::TField& f = s.FieldByName(n);
          l += f.IsNull() ? "" : f.AsString();
        }
        r.linhas.push_back(l);
      }
      if (grava) BPA_Salvar_Producao();
    } catch (const std::exception& e) {
      r.erro = e.what();
    }
    r.avisos = TomaAvisosFaturamento();
    if (confirma && r.erro.empty())
      d.Conexao.Commit();
    else
      d.Conexao.Rollback();
  });
  return r;
}

class FaturamentoBpa : public ::testing::Test {
 protected:
  void SetUp() override {
    b_ = std::make_unique<BancosTabelas>();
    CarregaScriptFaturamentoBpaTest(*b_, "tests/outpatient/faturamento.sql");
  }
  std::unique_ptr<TestClient> Sessao(int unidade = 21) {
    auto c = b_->Abre("1");
    c->Run([unidade] { dm().AbreUnidadeAtual(unidade); });
    return c;
  }
  std::unique_ptr<BancosTabelas> b_;
};

// Sheet, order, entry and surveillance lines of one code, CBO and age text merge into one row; an age
// flag other than 'S' gives "000" whatever the age, flag 'S' the age itself.
TEST_F(FaturamentoBpa, ConsolidatedRowsMergeTheFourSources) {
  // T9R ('CC' with rule 0099 alone) only on a surveillance action.
  for (const char* sql : {"INSERT INTO CADPROCED (CD_PROCED, NOME) VALUES ('T9R', 'PROCEDIMENTO T9R')",
                          "INSERT INTO PR (CD_PROCED, CD_REGISTRO) VALUES ('T9R', 'CC')",
                          "INSERT INTO PREG (CD_PROCED, CD_REGRA) VALUES ('T9R', '0099')",
                          "INSERT INTO VS_TBPROC (PR_CODIGO, PR_DESCRI, CD_PROCED, CD_ESPEC) VALUES (24, 'VISITA REGRA "
                          "99', 'T9R', '201')",
                          "INSERT INTO VS_PRODUCAO (CD_UNIDADE, NPRODUCAO, DATA, CD_PROCEDIMENTO, QTD) VALUES (21, 2404, "
                          "'2024-03-12', 24, 1)"})
    b_->Executa(sql);
  auto c = Sessao();
  // Saved and rolled back: neither rows nor the block of keys stay.
  ASSERT_EQ(Fatura(*c, 21, kCamposC, true, false).erro, "");
  EXPECT_EQ(b_->Linhas("SELECT COUNT(*) FROM FATURA_BPA_TU"), Lista{"0"});
  EXPECT_EQ(b_->Linhas("SELECT ID FROM PK WHERE TABELA = 'FATURA_BPA_TU'"), Lista{});
  const ExecucaoFaturamentoBpaTest r = Fatura(*c, 21, kCamposC, true, true);
  ASSERT_EQ(r.erro, "");
  EXPECT_TRUE(r.existe);
  // T04 at a unit without habilitation B is consolidated from the sheet and, whatever its rule, from
  // surveillance, as T9R (rule 0099 alone) is; T99 has no register and bills nowhere.
  EXPECT_EQ(r.linhas,
            (Lista{"C|T01|223505|030|2", "C|T04|223505|000|2", "C|T0N|223505|000|11", "C|T9R|223505|000|1"}));
  // An empty table gives key 1; 'C' rows are keyed in index order.
  EXPECT_EQ(b_->Linhas("SELECT ID_FATURA_BPA_TU, CD_UNIDADE, ANO, MES, CD_PROCED, IDADE, QTD, TIPO_BPA, NAUT, "
                       "CNS_MEDICO FROM FATURA_BPA_TU ORDER BY 1"),
            (Lista{"1|21|2024|03|T01|030|2|C||", "2|21|2024|03|T04|000|2|C||", "3|21|2024|03|T0N|000|11|C||",
                   "4|21|2024|03|T9R|000|1|C||"}));
}

// Individual rows, billed from a session working at unit 21: the card only without a CPF, the
// CPF's digits, the phone split, the race and nationality codes, the street type, the billed unit in
// NAUT; the sheets of a type not sent and of an absence give nothing.
TEST_F(FaturamentoBpa, IndividualRowsOfUnit22) {
  auto c = Sessao(21);
  const ExecucaoFaturamentoBpaTest r = Fatura(*c, 22, kCamposI, false, false);
  ASSERT_EQ(r.erro, "");
  EXPECT_EQ(r.linhas, (Lista{
                          "I|T02|000|1|4713-22||898000000007003|||01|010|081|01",
                          "I|T02|007|1|4712-22||898000000007002||87654321|03|045|081|01",
                          "I|T02|043|1|4711-22|12345678901||11|987654321|04|010|007|02",
                          "I|T02|060|1|4714-22||898000000007004|||01|010|081|01",
                      }));
  const ExecucaoFaturamentoBpaTest e = Fatura(*c, 22, kEndereco, false, false);
  ASSERT_EQ(e.linhas.size(), 4u);
  // The names and the address are cut to their columns.
  EXPECT_EQ(e.linhas[2],
            "MARIA APARECIDA DOS SANTOS OLI|ENF JOAO DA SILVA SAURO DE ALBUQUERQUE E MELLO NET|700000000000021|F|"
            "17/05/1980|10/03/2024|3550308|J06|125|001|AVENIDA PAULISTA DE TODOS OS S|1578-|APARTAMENT|01310100|"
            "VILA DAS FLORES DO CAMPO GRAND|maria@exemplo.com.br");
}

// Contact data longer than its column is billed cut and told once in the log; any other value too long
// stops the pass with a message naming it, and the run's rollback leaves the unit's earlier rows as they were.
TEST_F(FaturamentoBpa, ContactDataIsCutAndToldOtherValuesTooLongAreRefused) {
  b_->Executa(
      "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
      "VALUES (90, 'C', 23, '2024', '03', 'T0N', '223505', '000', 7)");
  auto c = Sessao();
  const ExecucaoFaturamentoBpaTest r = Fatura(*c, 23, "TIPO_BPA|CD_PROCED|PRD_CEP_PCNTE", false, false);
  ASSERT_EQ(r.erro, "");
  EXPECT_EQ(r.linhas, (Lista{"C|T0N|", "I|T02|12345678"}));
  EXPECT_EQ(r.avisos, (Lista{"Unidade 23 (FA, ficha 4801): o campo PRD_CEP_PCNTE aceita 8 caracteres; \"1234567890\" "
                             "foi gravado como \"12345678\". Corrija o cadastro do paciente."}));

  b_->Executa("UPDATE FICHAATENDIMENTO SET IDADE = 1000 WHERE CD_UNIDADE = 23 AND NFICHA = 4801");
  const ExecucaoFaturamentoBpaTest recusa = Fatura(*c, 23, kCamposC, true, true);
  EXPECT_EQ(recusa.erro,
            "Não foi possível faturar a unidade 23 (FA, ficha 4801): o campo IDADE aceita 3 caracteres e "
            "recebeu \"1000\" (4).");
  EXPECT_EQ(b_->Linhas("SELECT ID_FATURA_BPA_TU, CD_UNIDADE, QTD FROM FATURA_BPA_TU"), (Lista{"90|23|7"}));
}

// A counter left behind rows keyed by MAX + 1 is raised before the block is taken; a second closing
// leaves exactly its own rows.
TEST_F(FaturamentoBpa, CounterBehindTheTableIsRaised) {
  b_->Executa("INSERT INTO PK (TABELA, ID) VALUES ('FATURA_BPA_TU', 3)");
  b_->Executa(
      "INSERT INTO FATURA_BPA_TU (ID_FATURA_BPA_TU, TIPO_BPA, CD_UNIDADE, ANO, MES, CD_PROCED, CD_CBO, IDADE, QTD) "
      "VALUES (50, 'C', 22, '2024', '03', 'X', '223505', '000', 1)");
  auto c = Sessao();
  ASSERT_EQ(Fatura(*c, 21, kCamposC, true, true).erro, "");
  EXPECT_EQ(b_->Linhas("SELECT ID_FATURA_BPA_TU, CD_PROCED FROM FATURA_BPA_TU ORDER BY 1"),
            (Lista{"50|X", "51|T01", "52|T04", "53|T0N"}));
  ASSERT_EQ(Fatura(*c, 21, kCamposC, true, true).erro, "");
  EXPECT_EQ(b_->Linhas("SELECT ID_FATURA_BPA_TU, CD_UNIDADE, CD_PROCED, QTD FROM FATURA_BPA_TU ORDER BY 1"),
            (Lista{"50|22|X|1", "54|21|T01|2", "55|21|T04|2", "56|21|T0N|11"}));
}

// Two sessions closing at the same moment take disjoint keys.
TEST_F(FaturamentoBpa, TwoSessionsGetDisjointKeys) {
  auto a = Sessao(21), b = Sessao(22);
  ExecucaoFaturamentoBpaTest ra, rb;
  std::thread ta([&] { ra = Fatura(*a, 21, kCamposC, true, true); });
  std::thread tb([&] { rb = Fatura(*b, 22, kCamposC, true, true); });
  ta.join();
  tb.join();
  ASSERT_EQ(ra.erro, "");
  ASSERT_EQ(rb.erro, "");
  EXPECT_EQ(b_->Linhas("SELECT COUNT(*), COUNT(DISTINCT ID_FATURA_BPA_TU) FROM FATURA_BPA_TU"), Lista{"7|7"});
}

// Without billable lines in the period the test says so.
TEST_F(FaturamentoBpa, ExistenceTest) {
  auto c = Sessao();
  bool vazio = true;
  c->Run([&] { vazio = BPA_Verificar_Existencia_Producao("24", "01/03/2024", "31/03/2024"); });
  EXPECT_FALSE(vazio);
  c->Run([&] { vazio = BPA_Verificar_Existencia_Producao("21", "01/04/2024", "30/04/2024"); });
  EXPECT_FALSE(vazio);
}

}  // namespace
}  // namespace orv
