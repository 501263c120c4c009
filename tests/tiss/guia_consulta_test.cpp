// The consultation guides of a lot on a fresh embedded database, in every version with the pass: the
// worked values of two attendance sheets, files that validate against the published schemas, the
// accounts that give no guide and the missing data that refuses the lot.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "tests/billing/ovlu_teste.h"
#include "tests/support/temp_dir.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_guia_consulta.h"
#include "tiss/u_guia_honorarios.h"
#include "tiss/u_lista_contas_tiss.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_outras_despesas.h"

namespace orv {
namespace {

using test::OvluTeste;
using test::TempDir;
namespace fs = std::filesystem;

// Builds a small billing database, runs the guide generator over its March 2025 accounts and reads
// the written XML back to compare element by element with values worked out by hand. SetUp and its
// helpers Ficha and Lanca insert the rows, a test may then alter them by SQL, and Gera reopens the
// account list before it generates, so changes must be made before that call. The result leads
// through Arquivo to a file, which is parsed and read by path. Database, datasets and folder are
// shared by the runs of one test, so Gera first removes earlier files and marks.
class GuiaConsulta : public ::testing::Test {
 protected:
  void SetUp() override {
    t_ = OvluTeste::Cria(false);
    // The unit's values are stored raw to exercise the formatting: CNES 234567 has six digits and
    // is expected as 0234567, the punctuated CGC as bare digits, and the accents of the name as
    // plain letters.
    t_->Executa("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, RAZAOSOCIAL, CGC, CNES, CD_MUNICIPIO) VALUES "
                "(1, 'HOSPITAL DEMO', 'HOSPITAL SÃO JOSÉ DE DEMONSTRAÇÃO LTDA.', '12.345.678/0002-00', 234567, '3550308')");
    // CD_CONVENIO_TISS and CD_HOSP_CONVENIO together give the provider code: 12 and 4567 are
    // expected as 124567.
    t_->Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS, "
                "CAMPO_CD_CADEST_MED, CD_TAB_MED) VALUES (1, 'PLANO DEMO', '345678', '4567', '12', "
                "'cd_cadest_simpro', 'SIMPRO')");
    // The council type has spaces and lower case on purpose and must still be recognised, giving
    // 06. With no CARGO this professional also shows the fallback CBO, 225125, where D2 below gets
    // 225225 through its speciality.
    t_->Executa("INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, NUMEROCR, UFCR) "
                "VALUES ('D1', 'DRA. ANA CONCEIÇÃO', ' crm ', '12345', 'SP')");
    t_->Executa("INSERT INTO ESPECIALIDADES (CD_ESPEC, CD_CBO) VALUES ('E2', '225225')");
    t_->Executa("INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, NUMEROCR, UFCR, CARGO) "
                "VALUES ('D2', 'DR. BENTO', 'CRM', '777', 'SP', 'E2')");
    // The flag makes D2 a fee professional, whose launches on an admission become fee guides. The
    // code is expected in them as 0042, without the letters and the hyphen.
    t_->Executa("INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO, CD_PROF_CONVENIO) "
                "VALUES ('D2', 1, 'S', 'PR-0042')");
    t_->Executa("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (1, '10101012', 'CONSULTA')");
    t_->Executa("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (2, '10101039', 'CONSULTA PS')");
    // The card has outer spaces and punctuation because versions and guide kinds differ in how
    // much of it they keep. The twelve digits of NCARTAO are expected padded with zeros to
    // fifteen, 000898001234567.
    t_->Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, NCARTAO, CONV_CARTEIRA) "
                "VALUES (1, 'JOÃO DA SILVA', '898001234567', ' 0012.3456.789-01 ')");
    // There is no NCARTAO here, so this patient's guide must omit numeroCNS instead of writing
    // zeros.
    t_->Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CONV_CARTEIRA) VALUES (4, 'MARIA SOUZA', '77001')");
    Ficha(501, 1, "CD_TISS_TIPO_CONSULTA = '2'");
    // The blank authorisation must count as missing and leave numeroGuiaOperadora out. The regime
    // 4 is expected as 04; the type of consultation is left unset and must come out as 1.
    Ficha(504, 4, "CD_GUIA_SOLICITACAO = '  ', CD_TISS_REGIME_ATEND = '4', CD_INDICA_ACIDENTE = '1'");
    Ficha(505, 1, "");
    // This account belongs to an admission and its launch below is by D1, who is no fee
    // professional. Neither routine writes a guide for it, so it stays unsent even in a run
    // without errors.
    t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, ID_INTERNACAO) "
                "VALUES (506, 1, 1, '03/2025', 1, 77)");
    Lanca(501, 101, "D1", 1, "22", "85.5");
    Lanca(504, 101, "D1", 1, "18", "80");
    Lanca(505, 101, "D2", 1, "22", "300");
    // D2 is a fee professional, yet this account is a sheet, so the launch belongs in the
    // consultation guide and not in a fee guide.
    Lanca(506, 101, "D1", 1, "22", "50");
    // Fees: 503 an admission of 10 to 13/03; 502 and 505 sheets whose one launch is a fee professional's.
    t_->Executa("UPDATE CONTAS_LANCTOS SET DATA = '2025-03-14' WHERE CD_CONTA = 501");
    t_->Executa("INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, NUMEROCR, UFCR, CPF) "
                "VALUES ('D3', 'DRA. CÉLIA', 'CRM', '888', 'SP', '111.222.333-96')");
    // D3 is a fee professional without a code at the insurer, so a fee guide must identify her by
    // the CPF stored above.
    t_->Executa("INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('D3', 1, 'S')");
    Ficha(502, 1, "");
    Lanca(502, 101, "D3", 1, "22", "200");
    t_->Executa("UPDATE CONTAS_LANCTOS SET CD_GRAU_PARTICIPACAO = '12', DATA = '2025-03-08' WHERE CD_CONTA = 502");
    // The admission's two dates become the start and end of billing in its fee guides.
    t_->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, DT_INTERNA, DT_SAIDA) "
                "VALUES (503, 1, 503, '2025-03-10', '2025-03-13')");
    t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, ID_INTERNACAO) "
                "VALUES (503, 1, 1, '03/2025', 1, 503)");
    // Lanca stores 495 and 114 as unit price and total alike; the updates below replace the unit
    // price and leave the total, so that price, percentage and total agree.
    Lanca(503, 101, "D2", 1, "22", "495");
    Lanca(503, 102, "D2", 2, "22", "114");
    // 450 with 10 per cent added is 495, written as a factor of 1.10. The degree 0 is expected as
    // 00, the access route U as 1 and the technique V as 2.
    t_->Executa("UPDATE CONTAS_LANCTOS SET DATA = '2025-03-11', VALOR_UNIT = 450, VALOR_ACRES_DESC = 10, "
                "CD_GRAU_PARTICIPACAO = '0', CD_VIA = 'U', CD_TECNICA = 'V' WHERE CD_CONTA = 503 AND CD_ITEM = 101");
    // Twice 60 is 120, and 5 per cent off leaves 114, with a factor of 0.95. Route and technique
    // stay null here, so their elements must be absent.
    t_->Executa("UPDATE CONTAS_LANCTOS SET DATA = '2025-03-12', QTD_REAL = 2, VALOR_UNIT = 60, "
                "VALOR_ACRES_DESC = -5 WHERE CD_CONTA = 503 AND CD_ITEM = 102");
    // An other expense of the fee professional goes with the account's other expenses, not here.
    t_->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, QTD_REAL, VALOR_UNIT, "
                "VALOR_TOTAL, CD_TIPO_DESPESA) VALUES (503, 201, 'D2', 1, 1, 10, 10, 5)");
  }
  // Inserts a sheet and its account under the same number, so a test can use one number for both.
  // The sheet's own professional is D1 whoever the launches name, which decides what a fault in
  // D1's data affects. `extras` is pasted into an UPDATE as its SET list and must be valid SQL;
  // empty skips the update.
  void Ficha(int conta, int paciente, const std::string& extras) {
    t_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO) VALUES (1, " +
                std::to_string(conta) + ", '2025-03-05', 'D1')");
    t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NFICHA) VALUES (" +
                std::to_string(conta) + ", 1, 1, '03/2025', " + std::to_string(paciente) + ", " +
                std::to_string(conta) + ")");
    if (!extras.empty()) t_->Executa("UPDATE CONTAS SET " + extras + " WHERE CD_CONTA = " + std::to_string(conta));
  }
  // Adds one launch of quantity 1 with `valor` as both unit price and total, dated as the sheets
  // are. `valor` goes unquoted into the SQL and so needs a decimal point. Tests needing another
  // quantity, date or percentage update the row afterwards.
  void Lanca(int conta, int item, const char* medico, int proced, const char* tabela, const char* valor) {
    t_->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, CD_TISS_TABELA, QTD_REAL, "
                "VALOR_UNIT, VALOR_TOTAL, DATA) VALUES (" + std::to_string(conta) + ", " + std::to_string(item) +
                ", '" + medico + "', " + std::to_string(proced) + ", '" + tabela + "', 1, " + valor + ", " + valor +
                ", '2025-03-05')");
  }
  // Opens the list that the generator walks, for unit 1, insurer 1 and March 2025, the values that
  // the inserted accounts carry. An account added by a test with another APRESENTACAO would not be
  // in it.
  void AbreLista() {
    t_->dm().AbreUnidadeAtual(1);
    TFiltroContasTiss f;
    f.unidade = 1;
    f.convenio = 1;
    f.apresentacao = "03/2025";
    std::vector<data::TParam> params;
    // The call fills `params` along with the text, so the two have to be passed on together.
    const std::string sql = SqlContasTiss(f, params);
    t_->dm().AbreConsulta(contas_, sql, params);
  }
  // Runs the generator with the consultation routine and, unless `honorarios` is false, the fee
  // routine. The other kinds of guide get none, so an admission here can go out through its fees
  // alone. It can be called repeatedly in a test, once per version for instance.
  TResultadoTiss Gera(const TVersaoTiss& v, bool faturar_fa_servico = false, bool honorarios = true) {
    for (const auto& e : fs::directory_iterator(pasta_.path())) fs::remove(e.path());
    // The marks must be cleared before the list is read: the generator fails a lot when an
    // account's mark is no longer the one the list saw.
    t_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL, LOTE_ENVIO_TISS_DATA = NULL");
    AbreLista();
    TContextoTiss c;
    c.dm = &t_->dm();
    c.calcula_hash = [this](const std::string& s) { return t_->ovlu().CalcHASH(s); };
    // The context holds pointers to the fixture's datasets, so they have to outlive the run, and
    // each run works on the same three.
    c.contas = &contas_;
    c.procr = &procr_;
    c.honorarios = &honorarios_;
    c.pasta = pasta_.path();
    c.municipio_unidade = "3550308";
    c.faturar_fa_servico = faturar_fa_servico;
    TRotinasGuia rotinas;
    rotinas.consulta = GuiaConsultaTiss;
    if (honorarios) rotinas.honorarios = GuiaHonorariosTiss;
    return GeraTiss(v, c, rotinas);
  }
  // The run's file of `sufixo`, or empty.
  static fs::path Arquivo(const TResultadoTiss& r, const std::string& sufixo) {
    // The first match in lot order is returned. A test whose pass is spread over several messages
    // has to walk the lots itself.
    for (const TLoteTiss& l : r.lotes)
      for (const fs::path& p : l.arquivos)
        if (p.filename().string().find(sufixo) != std::string::npos) return p;
    return {};
  }
  static fs::path ArquivoConsulta(const TResultadoTiss& r) { return Arquivo(r, "_CONSULTA"); }

  // Declared ahead of the datasets, and so destroyed after them. A second call of SetUp replaces
  // it with a fresh database while the datasets and the folder stay.
  std::unique_ptr<OvluTeste> t_;
  data::TClientDataSet contas_{"cdsContas"}, procr_{"cdsProcR"}, honorarios_{"cdsHonorarios"};
  TempDir pasta_;
};

// Binary mode gives the bytes as written, without newline translation. A file that cannot be
// opened gives an empty string, on which the parse that follows fails.
std::string LeGuiaConsultaTest(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text at `caminho` ("a/b") below the guide, "-" when absent.
std::string EmGuiaConsultaTest(pugi::xml_node guia, const std::string& caminho) {
  // Goes down one element per step, adding the ans: prefix so that the tables can leave it out.
  // For "a/b" the first step takes "a" and sets `inicio` to 2, the second takes "b" and sets it to
  // 4, past the length of 3, which ends the loop. A missing element ends it early.
  pugi::xml_node n = guia;
  size_t inicio = 0;
  while (n && inicio <= caminho.size()) {
    // Without a further slash find gives npos, the largest value, and min turns it into the end of
    // the path.
    const size_t fim = std::min(caminho.find('/', inicio), caminho.size());
    n = n.child(("ans:" + caminho.substr(inicio, fim - inicio)).c_str());
    inicio = fim + 1;
  }
  // An element that is present but empty gives an empty string, so a test can tell it from an
  // absent one.
  return n ? n.text().get() : "-";
}

// Runs the same accounts through each version that has consultation settings and checks one table
// of expected values, with the versions' differences written into the expectations.
TEST_F(GuiaConsulta, SheetsGiveTheirWorkedGuidesInEveryVersion) {
  for (const TConfigConsultaTiss& cfg : ConfigsConsultaTiss()) {
    const TVersaoTiss& v = *VersaoTissPorTexto(cfg.versao);
    SCOPED_TRACE(v.versao);
    const TResultadoTiss r = Gera(v);
    ASSERT_TRUE(r.erro.empty()) << r.erro;
    // The first refusal is read for the message only when the assertion fails, so an empty list is
    // not indexed.
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    const fs::path arquivo = ArquivoConsulta(r);
    ASSERT_FALSE(arquivo.empty());
    std::string saida;
    EXPECT_TRUE(test::ValidaXmllintTeste(v, arquivo, saida)) << saida;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(LeGuiaConsultaTest(arquivo).c_str()));
    // Guides are looked up by number, which for a consultation is the account's number. The nodes
    // are handles into `doc` and are valid only while it lives.
    std::map<std::string, pugi::xml_node> guias;
    for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='guiaConsulta']"))
      guias[EmGuiaConsultaTest(n.node(), "cabecalhoConsulta/numeroGuiaPrestador")] = n.node();
    // The sheets whose launch is a fee go in their consultation guide; the admission gives none.
    ASSERT_EQ(guias.size(), 4u);
    // In 4.01.00 the guide drops the names of patient and provider and the CNS, adds the kind of
    // identification and the regime, and keeps the punctuation of the card.
    const bool v4 = v.versao == "4.01.00";
    // A "-" means that the element must be absent. The date of 501 is expected to be the sheet's
    // 2025-03-05 although SetUp moved its launch to 2025-03-14, which shows that the guide takes
    // it from the sheet.
    const struct {
      std::string conta, caminho, esperado;
    } casos[] = {
        {"501", "cabecalhoConsulta/registroANS", "345678"},
        {"501", "numeroGuiaOperadora", "-"},
        {"501", "dadosBeneficiario/numeroCarteira", v4 ? "0012.3456.789-01" : "0012345678901"},
        {"501", "dadosBeneficiario/tipoIdent", v4 ? "03" : "-"},
        {"501", "dadosBeneficiario/nomeBeneficiario", v4 ? "-" : "JOAO DA SILVA"},
        {"501", "dadosBeneficiario/numeroCNS", v4 ? "-" : "000898001234567"},
        {"501", "contratadoExecutante/codigoPrestadorNaOperadora", "124567"},
        {"501", "contratadoExecutante/nomeContratado", v4 ? "-" : "HOSPITAL SAO JOSE DE DEMONSTRACAO LTDA"},
        {"501", "contratadoExecutante/CNES", "0234567"},
        {"501", "profissionalExecutante/nomeProfissional", "DRA ANA CONCEICAO"},
        {"501", "profissionalExecutante/conselhoProfissional", "06"},
        {"501", "profissionalExecutante/numeroConselhoProfissional", "12345"},
        {"501", "profissionalExecutante/UF", "35"},
        {"501", "profissionalExecutante/CBOS", "225125"},
        {"501", "indicacaoAcidente", "9"},
        {"501", "dadosAtendimento/regimeAtendimento", v4 ? "01" : "-"},
        {"501", "dadosAtendimento/dataAtendimento", "2025-03-05"},
        {"501", "dadosAtendimento/tipoConsulta", "2"},
        {"501", "dadosAtendimento/procedimento/codigoTabela", "22"},
        {"501", "dadosAtendimento/procedimento/codigoProcedimento", "10101012"},
        {"501", "dadosAtendimento/procedimento/valorProcedimento", "85.50"},
        {"501", "observacao", v.versao == "3.03.02" || v.versao == "3.05.00" ? "EM BRANCO" : "-"},
        {"504", "numeroGuiaOperadora", "-"},
        {"504", "dadosBeneficiario/numeroCarteira", "77001"},
        {"504", "dadosBeneficiario/numeroCNS", "-"},
        {"504", "dadosAtendimento/regimeAtendimento", v4 ? "04" : "-"},
        {"504", "indicacaoAcidente", "1"},
        {"504", "dadosAtendimento/tipoConsulta", "1"},
        {"504", "dadosAtendimento/procedimento/codigoTabela", "18"},
        {"504", "dadosAtendimento/procedimento/valorProcedimento", "80.00"},
        {"502", "dadosAtendimento/procedimento/codigoProcedimento", "10101012"},
        {"502", "dadosAtendimento/procedimento/valorProcedimento", "200.00"},
        {"505", "dadosAtendimento/procedimento/valorProcedimento", "300.00"},
    };
    for (const auto& c : casos) {
      // Without this check the lookup below would insert an empty node for a missing guide, and
      // the rows that expect "-" would pass.
      ASSERT_TRUE(guias.count(c.conta));
      EXPECT_EQ(EmGuiaConsultaTest(guias[c.conta], c.caminho), c.esperado) << c.conta << " " << c.caminho;
    }
  }
}

// A consultation guide holds one procedure: a sheet of several is listed with its count and stays unsent.
TEST_F(GuiaConsulta, ASheetOfSeveralLaunchesIsListed) {
  Ficha(507, 1, "");
  // Three launches must give one refusal for the account, not one per launch, and the count of 3
  // appears in its text.
  for (int item : {101, 102, 103}) Lanca(507, item, "D1", 1, "22", "50");
  const TResultadoTiss r = Gera(*VersaoTissPorTexto("4.01.00"));
  ASSERT_EQ(r.recusas.size(), 1u);
  EXPECT_EQ(r.recusas[0].conta, 507);
  EXPECT_EQ(r.recusas[0].guia, "507");
  EXPECT_EQ(r.recusas[0].elemento, "dadosAtendimento/procedimento");
  EXPECT_EQ(r.recusas[0].motivo, std::string("a conta tem 3 procedimentos lançados; a guia de consulta leva um só. ") +
                  kFichasComoSadt);
  EXPECT_EQ(t_->Linhas("SELECT LOTE_ENVIO_TISS FROM CONTAS WHERE CD_CONTA = 507"), std::vector<std::string>{""});
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(LeGuiaConsultaTest(ArquivoConsulta(r)).c_str()));
  for (const pugi::xpath_node& n : doc.select_nodes("//*[local-name()='guiaConsulta']"))
    EXPECT_NE(EmGuiaConsultaTest(n.node(), "cabecalhoConsulta/numeroGuiaPrestador"), "507");
  // The four sheets from SetUp still go out, so the refusal does not hold back its neighbours.
  EXPECT_EQ(doc.select_nodes("//*[local-name()='guiaConsulta']").size(), 4u);
}

// With the option on, sheets are left to the service guides, for which Gera has no routine. Only
// the consultation file is looked for, since admissions may still produce a fee file in the same
// run.
TEST_F(GuiaConsulta, SheetsBilledAsServicesWriteNoConsultationFile) {
  for (const TConfigConsultaTiss& cfg : ConfigsConsultaTiss()) {
    const TResultadoTiss r = Gera(*VersaoTissPorTexto(cfg.versao), true);
    EXPECT_TRUE(ArquivoConsulta(r).empty()) << cfg.versao;
  }
}

// Each case damages one piece of data that the consultation guide needs and expects the four
// sheets to be refused for that reason alone.
TEST_F(GuiaConsulta, MissingDataRefusesTheLotAndWritesNothing) {
  const struct {
    std::string sql, elemento, motivo;
  } casos[] = {
      {"UPDATE CADMEDICO SET NUMEROCR = NULL WHERE CD_MEDICO = 'D1'",
       "profissionalExecutante/numeroConselhoProfissional",
       "número do conselho do profissional da ficha não informado."},
      {"UPDATE CADUNI SET CNES = NULL", "contratadoExecutante/CNES", "CNES da unidade não informado."},
      {"UPDATE CADMEDICO SET UFCR = 'XX' WHERE CD_MEDICO = 'D1'", "profissionalExecutante/UF",
       "UF do conselho do profissional da ficha inválida."},
  };
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  for (const auto& c : casos) {
    SCOPED_TRACE(c.sql);
    t_->Executa(c.sql);
    // Fees are switched off because the admission 503 does not depend on D1 and could go out with
    // its fee guides, and the run would then have a lot.
    const TResultadoTiss r = Gera(v, false, false);
    EXPECT_TRUE(r.lotes.empty());
    EXPECT_TRUE(fs::is_empty(pasta_.path()));
    // A set, so that an account listed more than once counts once. 502 and 505 are in it although
    // their launches name D3 and D2, because the professional checked is the one of the sheet, D1.
    std::set<int> contas;
    for (const TProblemaTiss& p : r.recusas) {
      EXPECT_EQ(p.elemento, c.elemento);
      EXPECT_EQ(p.motivo, c.motivo);
      contas.insert(p.conta);
    }
    EXPECT_EQ(contas, (std::set<int>{501, 502, 504, 505}));
    EXPECT_EQ(t_->Linhas("SELECT COUNT(*) FROM CONTAS WHERE LOTE_ENVIO_TISS IS NOT NULL"),
              std::vector<std::string>{"0"});
    // Rebuilds the database, since the next case must find the data whole except for its own
    // change.
    SetUp();
  }
}

// The insurer still has its CD_CONVENIO_TISS of 12, so this also shows that the prefix alone is
// not taken for a provider code. The unit's CNPJ is written in its place, never both.
TEST_F(GuiaConsulta, InsurerWithoutProviderCodeNamesTheUnitByCnpj) {
  t_->Executa("UPDATE CONVENIOS SET CD_HOSP_CONVENIO = NULL");
  for (const TConfigConsultaTiss& cfg : ConfigsConsultaTiss()) {
    const TVersaoTiss& v = *VersaoTissPorTexto(cfg.versao);
    const TResultadoTiss r = Gera(v);
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].motivo;
    const fs::path arquivo = ArquivoConsulta(r);
    std::string saida;
    EXPECT_TRUE(test::ValidaXmllintTeste(v, arquivo, saida)) << saida;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(LeGuiaConsultaTest(arquivo).c_str()));
    // One guide is enough here, as the sheets share the same unit.
    const pugi::xml_node guia = doc.select_node("//*[local-name()='guiaConsulta']").node();
    EXPECT_EQ(EmGuiaConsultaTest(guia, "contratadoExecutante/cnpjContratado"), "12345678000200") << v.versao;
    EXPECT_EQ(EmGuiaConsultaTest(guia, "contratadoExecutante/codigoPrestadorNaOperadora"), "-");
  }
}

TEST_F(GuiaConsulta, FeeLaunchesGiveOneGuideEachInEveryVersion) {
  // A third fee launch, of a professional known by the CPF, without a degree.
  Lanca(503, 104, "D3", 1, "22", "200");
  // Lanca dates launches as the sheets are; this moves the new one inside the admission's stay.
  // Its degree 12 is expected unchanged in the guide.
  t_->Executa("UPDATE CONTAS_LANCTOS SET CD_GRAU_PARTICIPACAO = '12', DATA = '2025-03-12' WHERE CD_CONTA = 503 AND CD_ITEM = 104");
  for (const TConfigHonorariosTiss& cfg : ConfigsHonorariosTiss()) {
    const TVersaoTiss& v = *VersaoTissPorTexto(cfg.versao);
    SCOPED_TRACE(v.versao);
    const TResultadoTiss r = Gera(v);
    ASSERT_TRUE(r.erro.empty()) << r.erro;
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    const fs::path arquivo = Arquivo(r, "_HONORARIOS");
    ASSERT_FALSE(arquivo.empty());
    std::string saida;
    EXPECT_TRUE(test::ValidaXmllintTeste(v, arquivo, saida)) << saida;
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(LeGuiaConsultaTest(arquivo).c_str()));
    std::vector<pugi::xml_node> guias;
    std::vector<std::string> contas;
    for (pugi::xpath_node n : doc.select_nodes("//*[local-name()='guiaHonorarios']")) {
      // Kept in document order, because the table below refers to guides by position: 0 is launch
      // 101, 1 is 102 and 2 is 104.
      guias.push_back(n.node());
      contas.push_back(EmGuiaConsultaTest(n.node(), "cabecalhoGuia/numeroGuiaPrestador"));
    }
    // Only the admissions' fee launches; 506's launch is no fee; 503's other expense is not a guide.
    // Each guide its own number, the account's and the launch's; the summary it belongs to is the account's.
    ASSERT_EQ(contas, (std::vector<std::string>{"503-101", "503-102", "503-104"}));
    // The first three characters of a number such as 503-101 are the account, which must be the
    // one named as the admission's guide.
    for (pugi::xml_node g : guias)
      EXPECT_EQ(EmGuiaConsultaTest(g, "guiaSolicInternacao"), EmGuiaConsultaTest(g, "cabecalhoGuia/numeroGuiaPrestador").substr(0, 3));
    // Sent again, the same numbers.
    const TResultadoTiss de_novo = Gera(v);
    pugi::xml_document outra;
    ASSERT_TRUE(outra.load_string(LeGuiaConsultaTest(Arquivo(de_novo, "_HONORARIOS")).c_str()));
    std::vector<std::string> numeros;
    for (pugi::xpath_node n : outra.select_nodes("//*[local-name()='guiaHonorarios']"))
      numeros.push_back(EmGuiaConsultaTest(n.node(), "cabecalhoGuia/numeroGuiaPrestador"));
    EXPECT_EQ(numeros, contas);
    EXPECT_EQ(std::set<std::string>(contas.begin(), contas.end()).size(), contas.size()) << "no number twice";
    const bool v4 = v.versao == "4.01.00";
    const std::string pr = "procedimentosRealizados/procedimentoRealizado/";
    // Where a version numbers the items, the count runs on through the account's guides: launches
    // 101, 102 and 104 get 1, 2 and 3 although each stands alone in its guide. Other versions omit
    // the element.
    const std::string seq1 = cfg.sequencial ? "1" : "-", seq2 = cfg.sequencial ? "2" : "-";
    // The card keeps even its outer spaces here before 4.01.00, unlike in the consultation guide.
    // D2 is identified by code and D3 by CPF, and the element not used must be absent.
    const struct {
      size_t guia;
      std::string caminho, esperado;
    } casos[] = {
        {0, "guiaSolicInternacao", "503"},
        {0, "numeroGuiaOperadora", cfg.guia_operadora_da_conta ? "503" : "-"},
        {0, "beneficiario/numeroCarteira", v4 ? "0012.3456.789-01" : " 0012.3456.789-01 "},
        {0, "beneficiario/nomeBeneficiario", v4 ? "-" : "JOAO DA SILVA"},
        {0, "localContratado/codigoContratado/codigoNaOperadora", "124567"},
        {0, "localContratado/nomeContratado", "HOSPITAL SAO JOSE DE DEMONSTRACAO LTDA"},
        {0, "localContratado/cnes", "0234567"},
        {0, "dadosContratadoExecutante/codigonaOperadora", "124567"},
        {0, "dadosContratadoExecutante/cnesContratadoExecutante", "0234567"},
        {0, "dadosInternacao/dataInicioFaturamento", "2025-03-10"},
        {0, "dadosInternacao/dataFimFaturamento", "2025-03-13"},
        {0, pr + "sequencialItem", seq1},
        {0, pr + "reducaoAcrescimo", "1.10"},
        {0, pr + "valorTotal", "495.00"},
        {0, "valorTotalHonorarios", "495.00"},
        {0, pr + "profissionais/grauParticipacao", "00"},
        {0, pr + "viaAcesso", "1"},
        {0, pr + "tecnicaUtilizada", "2"},
        {0, pr + "profissionais/codProfissional/codigoPrestadorNaOperadora", "0042"},
        {0, pr + "profissionais/CBO", "225225"},
        {0, pr + "profissionais/nomeProfissional", "DR BENTO"},
        {0, "observacao", "X"},
        {1, pr + "sequencialItem", seq2},
        {1, pr + "quantidadeExecutada", "2"},
        {1, pr + "reducaoAcrescimo", "0.95"},
        {1, pr + "valorTotal", "114.00"},
        {1, pr + "viaAcesso", "-"},
        {2, pr + "profissionais/codProfissional/cpfContratado", "11122233396"},
        {2, pr + "profissionais/codProfissional/codigoPrestadorNaOperadora", "-"},
        {2, pr + "profissionais/grauParticipacao", "12"},
        {2, pr + "profissionais/CBO", "225125"},
        {2, pr + "sequencialItem", cfg.sequencial ? "3" : "-"},
    };
    for (const auto& c : casos)
      EXPECT_EQ(EmGuiaConsultaTest(guias[c.guia], c.caminho), c.esperado) << c.guia << " " << c.caminho;
  }
}

TEST_F(GuiaConsulta, AnAccountOfManyFeeLaunchesContinuesInAFurtherMessage) {
  t_->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, DT_INTERNA, DT_SAIDA) "
              "VALUES (507, 1, 507, '2025-03-10', '2025-03-13')");
  t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, ID_INTERNACAO) "
              "VALUES (507, 1, 1, '03/2025', 1, 507)");
  // Gives 101 launches: items 101 to 199, then 1000 and 1001 in place of 200 and 201, so item
  // numbers of different lengths occur in one account. One guide per launch takes the account just
  // past the maximum of 100 per message.
  for (int item = 101; item <= 201; ++item) Lanca(507, item < 200 ? item : item + 800, "D2", 1, "22", "10");
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  const TResultadoTiss r = Gera(v);
  ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
  std::vector<size_t> guias;
  std::vector<std::string> lotes_507;  // the numbers of the messages with 507's guides
  for (const TLoteTiss& l : r.lotes)
    for (size_t k = 0; k < l.arquivos.size(); ++k) {
      // Files and lot numbers are parallel lists, so position k gives the number under which this
      // file was sent.
      const fs::path& p = l.arquivos[k];
      if (p.filename().string().find("_HONORARIOS") == std::string::npos) continue;
      // The account is recognised by the admission guide number in the raw text, since the file
      // name carries only the lot and the kind.
      if (LeGuiaConsultaTest(p).find("<ans:guiaSolicInternacao>507<") != std::string::npos)
        lotes_507.push_back(std::to_string(l.lotes[k]));
      std::string saida;
      EXPECT_TRUE(test::ValidaXmllintTeste(v, p, saida)) << saida;
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_string(LeGuiaConsultaTest(p).c_str()));
      guias.push_back(doc.select_nodes("//*[local-name()='guiaHonorarios']").size());
    }
  // 503's two fee guides fill the first lot; 507's 101 go out as 100 and 1.
  EXPECT_EQ(guias, (std::vector<size_t>{2, 100, 1}));
  // Two messages, two numbers; the account records the first.
  ASSERT_EQ(lotes_507.size(), 2u);
  EXPECT_NE(lotes_507[0], lotes_507[1]);
  EXPECT_EQ(t_->Linhas("SELECT LOTE_ENVIO_TISS FROM CONTAS WHERE CD_CONTA = 507"), std::vector<std::string>{lotes_507[0]});
}

// Every version with the pass has its settings row, and only those.
TEST(GuiasPorVersao, EveryPassHasItsSettingsRow) {
  // Compares both ways: a pass without settings fails, and so do settings for a version without
  // the pass.
  for (const TVersaoTiss& v : VersoesTiss()) {
    bool consulta = false, honorarios = false;
    for (const TPassoTiss& p : v.passos) {
      consulta |= p.tipo == TTipoPasso::Consulta;
      honorarios |= p.tipo == TTipoPasso::Honorarios;
    }
    EXPECT_EQ(ConfigConsultaTiss(v) != nullptr, consulta) << v.versao;
    EXPECT_EQ(ConfigHonorariosTiss(v) != nullptr, honorarios) << v.versao;
  }
}

// The account's other expenses read from the database, in item order, make a block the schema takes.
TEST_F(GuiaConsulta, OtherExpensesAreReadInItemOrder) {
  // Item 203 is inserted before 202 so that the order of insertion differs from the order expected
  // when reading.
  t_->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, "
              "CD_TIPO_DESPESA, DATA, CD_TISS_TABELA) VALUES (503, 203, 2, 3, 7.5, 22.5, 4, '2025-03-11', '18')");
  t_->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL, "
              "CD_TIPO_DESPESA, DATA) VALUES (503, 202, 1, 1, 12, 12, 1, '2025-03-12')");
  // SetUp stores this expense without a date, and the expected lines include one.
  t_->Executa("UPDATE CONTAS_LANCTOS SET DATA = '2025-03-10' WHERE CD_CONTA = 503 AND CD_ITEM = 201");
  AbreLista();
  // The cursor must stand on 503, because the writer below gets the account as this dataset and
  // not as a number.
  ASSERT_TRUE(contas_.Locate("CD_CONTA", data::Variant(503)));
  data::TClientDataSet despesas;
  LeOutrasDespesas(t_->dm(), 503, despesas);
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  TCabecalhoTiss cab;
  cab.registro_ans = "345678";
  // The message only serves as a carrier for a guide node; the kind that matters to the block is
  // passed to the writer separately.
  TMensagemTiss m(v, test::PassoConsultaTeste(), cab, "1");
  pugi::xml_node guia = m.NovaGuia(503, "503");
  // The final 2 is the last item number already used in the guide, so the expenses are numbered
  // from 3.
  const TOutrasDespesas r = EscreveOutrasDespesas(m, guia, despesas, contas_, TTipoPasso::Internacao, 2);
  EXPECT_TRUE(m.Problemas().empty());
  EXPECT_EQ(r.linhas, 3);
  // 10 for item 201, 12 for 202 and 22.50 for 203 add up to 44.50, shown with the four decimals of
  // the type.
  EXPECT_EQ(r.total.ToString(), "44.5000");
  std::vector<std::string> linhas;
  for (pugi::xml_node d : guia.child("ans:outrasDespesas").children("ans:despesa"))
    linhas.push_back(EmGuiaConsultaTest(d, "sequencialItem") + " " + EmGuiaConsultaTest(d, "codigoDespesa") + " " +
                     EmGuiaConsultaTest(d, "servicosExecutados/codigoProcedimento") + " " +
                     EmGuiaConsultaTest(d, "servicosExecutados/dataExecucao"));
  // The lines follow items 201, 202 and 203. Their stored expense types 5, 1 and 4 are expected as
  // 05, 01 and 07, so the last is mapped and not merely padded.
  EXPECT_EQ(linhas, (std::vector<std::string>{"3 05 10101012 2025-03-10", "4 01 10101012 2025-03-12",
                                              "5 07 10101039 2025-03-11"}));
}

// A fee professional without code nor CPF leaves the admission out whole, none of its guides in any
// file; the other accounts go out and are marked.
TEST_F(GuiaConsulta, FeeProfessionalWithoutCodeOrCpfLeavesItsAccountOut) {
  // D2 has no CPF in SetUp either, so nothing is left to identify him by. The sheet 505, also
  // launched by D2, is not affected: its consultation guide does not use this code.
  t_->Executa("UPDATE MEDICO_CONVENIO SET CD_PROF_CONVENIO = NULL WHERE CD_MEDICO = 'D2'");
  const TResultadoTiss r = Gera(*VersaoTissPorTexto("4.01.00"));
  // One refusal for each of the two fee launches, 101 and 102, both for the same account.
  ASSERT_EQ(r.recusas.size(), 2u);
  for (const TProblemaTiss& p : r.recusas) {
    EXPECT_EQ(p.conta, 503);
    EXPECT_EQ(p.elemento, "profissionais/codProfissional");
  }
  EXPECT_EQ(r.recusas[0].guia, "503-101");
  EXPECT_EQ(r.recusas[0].motivo, "profissional do lançamento 101 sem código na operadora nem CPF válido.");
  ASSERT_FALSE(r.lotes.empty());
  for (const TLoteTiss& l : r.lotes)
    for (const fs::path& p : l.arquivos) {
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_string(LeGuiaConsultaTest(p).c_str()));
      // Both elements are searched because a fee guide names the account in each. Searching
      // backwards from position 0 matches only at the start, so 503-101 is caught as well as 503.
      for (const char* e : {"numeroGuiaPrestador", "guiaSolicInternacao"})
        for (const pugi::xpath_node& n : doc.select_nodes(("//*[local-name()='" + std::string(e) + "']").c_str()))
          EXPECT_EQ(std::string(n.node().child_value()).rfind("503", 0), std::string::npos) << p.filename();
    }
  // 506 is unsent for another reason than 503: it has no guide to write and is not refused.
  EXPECT_EQ(t_->Linhas("SELECT CD_CONTA FROM CONTAS WHERE LOTE_ENVIO_TISS IS NULL ORDER BY 1"),
            (std::vector<std::string>{"503", "506"}));
}

}  // namespace
}  // namespace orv
