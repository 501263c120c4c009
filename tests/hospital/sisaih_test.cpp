// The SISAIH01 file: the record tables, the line rules, the month's file byte for byte against one made by
// hand, and the refusals that leave no file behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "hospital/f_fatura_aih.h"
#include "hospital/u_registros_sisaih.h"
#include "shell/u_sessao.h"
#include "tests/support/temp_dir.h"
#include "tests/tables/sessao_tabelas.h"

namespace orv {
namespace {

using test::BancosTabelas;
using test::Clica;
using test::UltimaMensagem;
using web::test::TestClient;

TEST(RegistrosSisaih, EveryTableRunsFromOneToItsLength) {
  EXPECT_EQ(ConfereLayoutSaida(sisaih::Registro01()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::Registro03()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::Registro04()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::Registro07()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::LinhaRegistro()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::SlotNascimento()), "");
  EXPECT_EQ(ConfereLayoutSaida(sisaih::SlotOpm()), "");
  EXPECT_EQ(sisaih::Registro01().Tamanho, 1799);
}

sisaih::LinhaProcedimento Linha(const char* tipo, const char* cpf, const char* cns, const char* vinc,
                                const char* credor) {
  sisaih::LinhaProcedimento l;
  l.FLG_TIPO = tipo;
  l.MEDICO_CPF = cpf;
  l.MEDICO_CNS = cns;
  l.VINC_PROF = vinc;
  l.FLG_CREDOR = credor;
  l.CD_CBO = "225125";
  l.CnesUnidade = "12345";
  return l;
}

TEST(RegistrosSisaih, DocumentsOfALine) {
  using D = sisaih::Documento;
  struct Caso {
    const char* nome;
    sisaih::LinhaProcedimento l;
    D profissional, prestador, executor;
    const char* cbo;
  };
  const Caso casos[] = {
      {"person with CNS, hospital credit", Linha("P", "123.456.789-01", "898001160458337", "01", "H"),
       {"2", "898001160458337"}, {"5", "12345"}, {"5", "12345"}, "225125"},
      {"person without CNS, PA bond", Linha("P", "98765432100", "", "PA", "P"), {"1", "98765432100"}, {"0", ""},
       {"1", "98765432100"}, "225125"},
      {"ten-digit CPF", Linha("P", "8765432100", "", "", ""), {"1", "8765432100"}, {"5", "12345"},
       {"1", "8765432100"}, "225125"},
      {"laboratory with CNPJ", Linha("L", "12.345.678/0001-90", "", "", ""), {"0", ""}, {"3", "12345678000190"},
       {"3", "12345678000190"}, ""},
      {"person with a CNES in the CPF column", Linha("P", "1234567", "", "", ""), {"0", ""}, {"5", "1234567"},
       {"5", "1234567"}, ""},
      {"provider with CPF", Linha("S", "11122233344", "", "", ""), {"0", ""}, {"3", "11122233344"},
       {"1", "11122233344"}, ""},
      {"CNS of 14 digits", Linha("P", "11122233344", "89800116045833", "", ""), {"1", "11122233344"},
       {"5", "12345"}, {"1", "11122233344"}, "225125"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    std::string cbo = "x";
    EXPECT_EQ(sisaih::ProfissionalLinha(c.l, &cbo), c.profissional);
    EXPECT_EQ(cbo, c.cbo);
    EXPECT_EQ(sisaih::PrestadorLinha(c.l), c.prestador);
    EXPECT_EQ(sisaih::ExecutorLinha(c.l), c.executor);
  }
}

TEST(RegistrosSisaih, RoleCompetenceAndCidOfALine) {
  struct Papel {
    bool check;
    const char* equipe;
    const char* esperado;
  };
  for (const Papel& p : {Papel{true, "2", "2"}, Papel{true, "", "0"}, Papel{false, "1", "0"}}) {
    sisaih::LinhaProcedimento l;
    l.Check10008 = p.check;
    l.CD_EQUIPE = p.equipe;
    EXPECT_EQ(sisaih::PapelLinha(l), p.esperado) << p.check << " " << p.equipe;
  }
  struct Competencia {
    const char* cmpt;
    Date interna;
    const char* esperado;
  };
  const Competencia competencias[] = {
      {"09/2025", Date::FromYMD(2025, 10, 2), "202509"},
      {"", Date::FromYMD(2025, 10, 2), "202510"},
      {"/", Date::FromYMD(2011, 5, 1), "201105"},
      {"09/2025", Date::FromYMD(2011, 4, 30), "      "},
  };
  for (const Competencia& c : competencias) {
    sisaih::LinhaProcedimento l;
    l.CMPT = c.cmpt;
    l.DT_INTERNA = c.interna;
    EXPECT_EQ(sisaih::CompetenciaLinha(l), c.esperado) << c.cmpt << " " << c.interna.FormatBR();
  }
  const std::set<std::string> cids = {"A01.0", "J18", "K35.8"};
  const std::pair<const char*, const char*> formas[] = {
      {"A01", "A010"}, {"A01.0", "A010"}, {"B02", "B02"}, {"", ""}, {"  ", ""}, {"K358", "K358"}, {"J18.", "J18"}};
  for (const auto& [codigo, esperado] : formas) EXPECT_EQ(sisaih::FormaCid(codigo, cids), esperado) << codigo;
}

// The month 10/2025 of unit 1 (CNES 12345): four AIHs, and admissions of another unit, another month and
// without AIH that the file leaves out.
const char* const kMes[] = {
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3548500', 'SAO CARLOS', 'SP')",
    "INSERT INTO CADMUN (CD_MUNICIPIO, MUNICIPIO, UF) VALUES ('3550308', 'SAO PAULO', 'SP')",
    "INSERT INTO REGIAO (CD_BAIRRO, DESCRICAO, CD_MUNICIPIO) VALUES ('00001', 'CENTRO', '3548500')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF, CNS) VALUES ('RESP', 'DR RESPONSAVEL', 'P', "
    "'111.222.333-44', '123456789012345')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF) VALUES ('SOLIC', 'DR SOLICITANTE', 'P', '55566677788')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF) VALUES ('AUD', 'DR AUDITOR', '99988877766')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, CNS) VALUES ('AUD2', 'DRA AUDITORA', '12312312312', "
    "'702002887429583')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF, CNS, FLG_CREDOR, CD_TIPO_VINCULO) VALUES ('CIR', "
    "'DR CIRURGIAO', 'P', '12345678901', '898001160458337', 'H', '01')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF, FLG_CREDOR, CD_TIPO_VINCULO) VALUES ('AUX', "
    "'DR AUXILIAR', 'P', '98765432100', 'P', 'PA')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF, CNS, CD_TIPO_VINCULO) VALUES ('ANE', "
    "'DR ANESTESISTA', 'P', '11122233300', '700000000000005', '02')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF) VALUES ('LAB', 'LABORATORIO', 'L', '12345678000190')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, FLG_TIPO, CPF) VALUES ('CLI', 'CLINICA', 'P', '1234567')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CNES, ORGAOEMISSOR, CD_MUNICIPIO, CEP, CPF_DIRETOR_CLINICO, "
    "CD_AUDITOR) VALUES (1, 'HOSPITAL UM', 12345, 'M354850001', '3548500', '13560-000', '123.456.789-09', 'AUD')",
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CNES) VALUES (2, 'HOSPITAL DOIS', 54321)",
    "INSERT INTO LEITO (CD_LEITO, DE_LEITO, CD_QUARTO) VALUES ('0012', 'LEITO 12', 3)",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (10, 'SUS', '0407040161')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (11, 'SUS', '0702050067')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (12, 'SUS', '0802010040')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (13, 'SUS', '0202031179')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (14, 'SUS', '0301010145')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (15, 'SUS', '0411010034')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_TABELA, CD_PROCED) VALUES (16, 'SUS', '0310010020')",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0407040161', 10008)",
    "INSERT INTO TU_CHECK (CD_PROCED, CD_CHECK) VALUES ('0411010034', 1)",
    "INSERT INTO CID (CD_CID, DESCRICAO) VALUES ('A01.0', 'FEBRE TIFOIDE')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO, SEXO, CD_RACA, MAE, RG, CD_NACIONALIDADE, ENDERECO, "
    "NUMERO, COMPLEMENTO, CD_BAIRRO, CD_MUNICIPIO, CEP, FONE) VALUES (1, 'JOSÉFA DA SILVA', '1980-05-17', 'F', '1', "
    "'MARIA JOSÉ', '12.345.678-9', 10, 'RUA DAS FLORES', '123A', 'APTO 12', '00001', '3548500', '13560-123', "
    "'(16) 3333-4444')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, DATANASCIMENTO, SEXO, CD_RACA, CD_ETNIA, NCARTAO, ENDERECO, FONE2) "
    "VALUES (2, 'ANA PAULA SOUZA', '1995-02-28', 'F', '9', '12', '898001160458337', 'AVENIDA SÃO JOÃO', "
    "'(16) 99999-8888')",
    "INSERT INTO CADSOCIAL (NMATRICULA, NOME, CD_ETNIA, NCARTAO, ENDERECO, NUMERO, CD_MUNICIPIO, CEP, FONE) VALUES "
    "(3, 'PEDRO ÁLVARES', '0234', '700000000000005', 'RUA XV', '10', '3550308', '01000-000', '11 3333 2222 1')",
    // AIH 1: ten lines.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, DT_EMISSAO, "
    "DT_INTERNA, DT_SAIDA, CD_MODALIDADE, CD_CLINICA, CD_CARATER_INTERNA, CD_COBRANCA, ID_PROCED, ID_PROCED_REA, "
    "CD_CID_PRINC, CD_CID_SEC, CD_MEDICO_SOLIC, CD_MEDICO_RESPONSAVEL, CD_AUTORIZACAO_GESTOR, CD_LEITO, "
    "GESTANTE_RISCO, PRE_NATAL, CD_MET_CONTRACEPTIVO1, CD_MET_CONTRACEPTIVO2) VALUES (101, 1, 12, 1, "
    "'3525100000011', '10/2025', '2025-10-01', '2025-10-02', '2025-10-08', '02', '03', '01', '12', 10, 10, 'A01', "
    "'B02', 'SOLIC', 'RESP', '7', '0012', 'S', 1234, '02', '03')",
    // AIH 2: a delivery with declarations 1 and 3, the third without emission date.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, DT_EMISSAO, "
    "DT_INTERNA, DT_SAIDA, CD_MODALIDADE, CD_CLINICA, CD_CARATER_INTERNA, CD_COBRANCA, ID_PROCED, CD_CID_PRINC, "
    "CD_MEDICO_RESPONSAVEL, CD_AUDITOR, RESPONSAVEL, CGCEMP, CBOR, CNAER, VINCPREV, NRO_VIVOS, NRO_MORTOS, "
    "NRO_ALTAS, NRO_TRANSF, NRO_OBITOS, FILHOS, CD_GRAU_INTRUCAO, CD_MET_CONTRACEPTIVO1, CD_MET_CONTRACEPTIVO2, "
    "GESTANTE_RISCO, NRO_DECL_NASCTO, DATA_EMISSAO_RN, NRO_MATRICULA_RN, NRO_DECL_NASCTO3) VALUES (105, 1, 13, 2, "
    "'3525100000022', '10/2025', '2025-10-03', '2025-10-04', '2025-10-06', '02', '02', '01', '51', 15, 'O80', "
    "'RESP', 'AUD2', 'CARLOS SOUZA', '12.345.678/0001-90', '123', '45', '1', 2, 0, 2, 0, 0, 3, '3', '01', '02', "
    "'N', '12345678901', '2025-10-05', '1234.5678 01', '22222222222')",
    // AIH 3: no lines, the patient's second admission.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, AIH_ANTERIOR, "
    "APRESENTACAO, DT_INTERNA, CD_MODALIDADE, CD_CLINICA, CD_CARATER_INTERNA, ID_PROCED_REA, "
    "CD_MEDICO_RESPONSAVEL, CD_LEITO) VALUES (103, 1, 14, 1, '3525100000033', '3525100000011', '10/2025', "
    "'2025-10-20', '02', '03', '02', 12, 'SOLIC', '0012')",
    // AIH 4: nine lines, admitted before May 2011.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO, DT_EMISSAO, "
    "DT_INTERNA, DT_SAIDA, CD_MODALIDADE, CD_CLINICA, CD_CARATER_INTERNA, CD_COBRANCA, ID_PROCED, ID_PROCED_REA, "
    "CD_CID_PRINC, CD_CID_SEC, CD_CID_INDICACAO, CD_MEDICO_SOLIC, CD_MEDICO_RESPONSAVEL) VALUES (104, 1, 15, 3, "
    "'3525100000044', '10/2025', '2011-04-29', '2011-04-30', '2011-05-03', '02', '03', '01', '12', 10, 10, "
    "'A01.0', 'A01', 'B02', 'SOLIC', 'RESP')",
    // Left out: another unit, another month, no AIH number.
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO) VALUES "
    "(201, 2, 12, 1, '3525100009999', '10/2025')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO) VALUES "
    "(90, 1, 9, 3, '3525100008888', '09/2025')",
    "INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, APRESENTACAO) VALUES "
    "(106, 1, 16, 2, '10/2025')",
};

std::string Realizado(int internacao, int item, int proced, const char* medico, const char* cbo,
                      const char* equipe, int qtd, const char* cmpt, const char* extra_colunas = "",
                      const char* extra_valores = "") {
  auto q = [](const char* v) { return v ? "'" + std::string(v) + "'" : std::string("NULL"); };
  return "INSERT INTO INTER_PROCED_REALIZADO (ID_INTERNACAO, ID_ITEM, ID_PROCED, CD_MEDICO, CD_CBO, CD_EQUIPE, "
         "QTD_ATO, CMPT" +
         std::string(extra_colunas) + ") VALUES (" + std::to_string(internacao) + ", " + std::to_string(item) + ", " +
         std::to_string(proced) + ", " + q(medico) + ", " + q(cbo) + ", " + q(equipe) + ", " + std::to_string(qtd) +
         ", " + q(cmpt) + extra_valores + ")";
}

std::vector<std::string> LinhasDoMes() {
  return {
      Realizado(101, 1, 10, "CIR", "225125", "1", 1, "10/2025"),
      Realizado(101, 2, 10, "AUX", "225130", "2", 1, nullptr),
      Realizado(101, 3, 10, "ANE", "225151", "6", 1, "09/2025"),
      Realizado(101, 4, 11, "LAB", nullptr, nullptr, 1, "10/2025",
                ", NOTA_FISCAL, REGISTRO_ANVISA, OPM_SERIE, OPM_LOTE, OPM_CNPJ_FABR, OPM_CNPJ_FORN",
                ", '123456', '10349000123', 'S1', 'L1', '11.222.333/0001-81', '22.333.444/0001-90'"),
      Realizado(101, 5, 12, "CLI", nullptr, nullptr, 5, "10/2025", ", CD_SERVICO, CD_CLASS", ", '135', '1'"),
      Realizado(101, 6, 13, "LAB", nullptr, nullptr, 1, "10/2025", ", CD_SERVICO, CD_CLASS", ", '145', '001'"),
      Realizado(101, 7, 13, "LAB", nullptr, nullptr, 2, "10/2025", ", CD_SERVICO, CD_CLASS", ", '145', '001'"),
      Realizado(101, 8, 14, "RESP", "225125", nullptr, 1, "10/2025"),
      Realizado(101, 9, 12, "CLI", nullptr, nullptr, 1, "10/2025"),
      Realizado(101, 10, 11, "LAB", nullptr, nullptr, 1, "10/2025"),
      Realizado(105, 1, 15, "CIR", "225125", "1", 1, "10/2025"),
      Realizado(105, 2, 16, "ANE", "225151", nullptr, 1, "10/2025"),
      Realizado(104, 1, 10, "CIR", "225125", "1", 1, "04/2011"),
      Realizado(104, 2, 10, "AUX", "225130", "3", 1, "04/2011"),
      Realizado(104, 3, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 4, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 5, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 6, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 7, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 8, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(104, 9, 12, "CLI", nullptr, nullptr, 1, nullptr),
      Realizado(201, 1, 12, "CLI", nullptr, nullptr, 1, nullptr),
  };
}

class THospedeiroSisaih : public web::Form {
 public:
  THospedeiroSisaih() : web::Form("frmHospedeiroSisaih") {
    Add<web::Button>("btnAbre", "SISAIH")->OnClick = [] {
      dm().AbreUnidadeAtual(1);
      frmExporta_AIH().Show();
    };
  }
};

class ArquivoSisaih : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* sql : kMes) b_.Executa(sql);
    for (const std::string& sql : LinhasDoMes()) b_.Executa(sql);
  }
  std::unique_ptr<TestClient> Abre() {
    auto c = b_.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroSisaih>()); });
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    c->Click("btnAbre");
    EXPECT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    return c;
  }
  // Runs the export for `mes`; the name of the file offered ("" when none).
  static std::string Exporta(TestClient& c, const std::string& mes, bool solicitante = true,
                             const std::string& justificativa = "PACIENTE SEM DOCUMENTO") {
    const size_t antes = c.Ops().size();
    Clica(c, "btnSalvar",
          {{"edApresentacao", mes},
           {"chSolicitante", solicitante ? "true" : "false"},
           {"edJustificativa", justificativa}});
    std::vector<nlohmann::json> ops = c.Ops();
    for (size_t k = antes; k < ops.size(); ++k)
      if (ops[k]["op"] == "download") return ops[k]["name"];
    return "";
  }
  static std::vector<std::string> Arquivos(TestClient& c) {
    std::vector<std::string> nomes;
    for (const auto& e : std::filesystem::directory_iterator(c.session().CacheDir()))
      nomes.push_back(e.path().filename().string());
    std::sort(nomes.begin(), nomes.end());
    return nomes;
  }
  BancosTabelas b_;
};

TEST_F(ArquivoSisaih, TheMonthsFileEqualsTheOneMadeByHand) {
  auto c = Abre();
  const std::string esperado = test::ReadFile(test::SourceDir() / "tests/fixtures/hospital/AIH202510.TXT");
  ASSERT_EQ(Exporta(*c, "10/2025"), "AIH202510.TXT") << UltimaMensagem(*c);
  EXPECT_EQ(UltimaMensagem(*c), "Arquivo de Exportação do SISAIH gerado com sucesso!");
  const std::string gerado = test::ReadFile(c->session().CacheDir() / "AIH202510.TXT");
  ASSERT_EQ(gerado.size(), esperado.size());
  // The first differing position, for a readable failure.
  size_t k = 0;
  while (k < gerado.size() && gerado[k] == esperado[k]) ++k;
  EXPECT_EQ(k, gerado.size()) << "first difference at byte " << k << ": got \"" << gerado.substr(k, 40)
                              << "\", expected \"" << esperado.substr(k, 40) << "\"";
  // A second run writes the same bytes over the first.
  ASSERT_EQ(Exporta(*c, "10/2025"), "AIH202510.TXT");
  EXPECT_EQ(test::ReadFile(c->session().CacheDir() / "AIH202510.TXT"), esperado);
  EXPECT_EQ(Arquivos(*c), std::vector<std::string>{"AIH202510.TXT"});
}

TEST_F(ArquivoSisaih, MonthsThatAreNoneOrEmpty) {
  auto c = Abre();
  struct Caso {
    const char* mes;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"", "Informe o mês de apresentação das AIHs!"},
      {"13/2025", "Informe o mês de apresentação das AIHs!"},
      {"00/2025", "Informe o mês de apresentação das AIHs!"},
      {"1/20255", "Informe o mês de apresentação das AIHs!"},
      // The message box shows the text as HTML.
      {"11/2025", "Não existem AIH&#39;s para o mês informado!"},
  };
  for (const Caso& k : casos) {
    EXPECT_EQ(Exporta(*c, k.mes), "") << k.mes;
    EXPECT_EQ(UltimaMensagem(*c), k.mensagem) << k.mes;
  }
  EXPECT_TRUE(Arquivos(*c).empty());
}

TEST_F(ArquivoSisaih, RefusalsNameTheAihAndFieldAndLeaveTheOlderFile) {
  struct Caso {
    const char* nome;
    std::vector<std::string> sql;
    const char* mensagem;
  };
  const Caso casos[] = {
      {"QTD_ATO 1000",
       {"UPDATE INTER_PROCED_REALIZADO SET QTD_ATO = 1000 WHERE ID_INTERNACAO = 104 AND ID_ITEM = 5"},
       "AIH 3525100000044 (internação 15): QTD_ATO com 4 posições, o campo tem 3. Nenhum arquivo foi gerado."},
      {"eleven OPM lines",
       {"UPDATE INTER_PROCED_REALIZADO SET ID_PROCED = 11 WHERE ID_INTERNACAO = 104",
        Realizado(104, 10, 11, "LAB", nullptr, nullptr, 1, nullptr),
        Realizado(104, 11, 11, "LAB", nullptr, nullptr, 1, nullptr)},
       "AIH 3525100000044 (internação 15): OPM com 11 linhas, o registro 07 tem 10. Nenhum arquivo foi gerado."},
      {"NRO_VIVOS 10", {"UPDATE INTERNACAO SET NRO_VIVOS = 10 WHERE ID_INTERNACAO = 105"},
       "AIH 3525100000022 (internação 13): NRO_VIVOS com 2 posições, o campo tem 1. Nenhum arquivo foi gerado."},
      {"a 13-digit phone in the AIH without lines",
       {"UPDATE CADSOCIAL SET FONE = '5516333344445' WHERE NMATRICULA = 1"},
       "AIH 3525100000011 (internação 12): FONE com 13 posições, o campo tem 11. Nenhum arquivo foi gerado."},
      {"FILHOS 100", {"UPDATE INTERNACAO SET FILHOS = 100 WHERE ID_INTERNACAO = 103"},
       "AIH 3525100000033 (internação 14): FILHOS com 3 posições, o campo tem 2. Nenhum arquivo foi gerado."},
      {"a setting naming no column", {"INSERT INTO DADOSMUNICIPIOS (CONT, PRONTUARIO_SISAIH) VALUES (1, 'PRONTUARIO')"},
       "PRONTUARIO_SISAIH: a coluna PRONTUARIO não existe na consulta das AIHs. Nenhum arquivo foi gerado."},
  };
  for (const Caso& k : casos) {
    SCOPED_TRACE(k.nome);
    BancosTabelas b;
    for (const char* sql : kMes) b.Executa(sql);
    for (const std::string& sql : LinhasDoMes()) b.Executa(sql);
    auto c = b.Abre("1", [] { return std::unique_ptr<web::Form>(std::make_unique<THospedeiroSisaih>()); });
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnAbre"); }));
    // An older file of the month stays as it was.
    test::WriteFile(c->session().CacheDir() / "AIH202510.TXT", "anterior");
    for (const std::string& sql : k.sql) b.Executa(sql);
    const std::vector<std::string> antes = b.Linhas("SELECT ID_INTERNACAO, FLG_GLOSADA FROM INTERNACAO ORDER BY 1");
    c->Click("btnAbre");
    ASSERT_TRUE(c->WaitFor([&] { return c->Has("btnSalvar"); }));
    EXPECT_EQ(Exporta(*c, "10/2025"), "");
    EXPECT_EQ(UltimaMensagem(*c), k.mensagem);
    EXPECT_EQ(test::ReadFile(c->session().CacheDir() / "AIH202510.TXT"), "anterior");
    EXPECT_EQ(Arquivos(*c), std::vector<std::string>{"AIH202510.TXT"});
    EXPECT_EQ(b.Linhas("SELECT ID_INTERNACAO, FLG_GLOSADA FROM INTERNACAO ORDER BY 1"), antes);
  }
}

TEST_F(ArquivoSisaih, MoreAihsThanTheFileNumbersAreRefused) {
  for (int n = 0; n < 996; ++n)
    b_.Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, AIH, APRESENTACAO) "
               "VALUES (" + std::to_string(1000 + n) + ", 1, " + std::to_string(1000 + n) + ", 3, '35251" +
               std::to_string(10000000 + n) + "', '10/2025')");
  auto c = Abre();
  EXPECT_EQ(Exporta(*c, "10/2025"), "");
  EXPECT_EQ(UltimaMensagem(*c),
            "O arquivo do SISAIH01 comporta até 999 AIHs; o mês tem 1000. Nenhum arquivo foi gerado.");
  EXPECT_TRUE(Arquivos(*c).empty());
}

}  // namespace
}  // namespace orv
