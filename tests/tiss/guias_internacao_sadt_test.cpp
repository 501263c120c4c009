// The hospitalisation summary and SP/SADT guides on a fresh embedded database, worked by hand for an
// admission (A, account 501) and a SADT order (B, account 502) through the frame in all ten versions:
// every file validates against its version's published schemas, every group's written lines add up to
// its total and the totals to valorTotalGeral; the missing data that refuses a lot, the obstetric
// declaration and the sheet billed as a service.
#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "billing/u_hash_tiss.h"
#include "insurer/u_valoracao.h"
#include "tests/billing/ovlu_teste.h"
#include "tests/support/temp_dir.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_guia_consulta.h"
#include "tiss/u_guia_honorarios.h"
#include "tiss/u_guia_resumo_internacao.h"
#include "tiss/u_guia_sp_sadt.h"
#include "tiss/u_lista_contas_tiss.h"
#include "tiss/u_mensagem_tiss.h"
#include "tiss/u_tabelas_guias.h"
#include "tiss/u_validacao_tiss.h"

namespace orv {
namespace {

using test::OvluTeste;
using test::TempDir;
namespace fs = std::filesystem;
using Lista = std::vector<std::string>;

// Splits a row as Linhas gives it, columns joined by "|". The rest after the last separator is
// pushed too, so there is one part more than separators: "101||N" gives "101", "" and "N", and an
// empty row gives one empty part. GravaTotais relies on the empty parts to keep its column
// positions.
std::vector<std::string> Partes(const std::string& linha) {
  std::vector<std::string> p;
  size_t inicio = 0;
  for (size_t fim; (fim = linha.find('|', inicio)) != std::string::npos; inicio = fim + 1)
    p.push_back(linha.substr(inicio, fim - inicio));
  p.push_back(linha.substr(inicio));
  return p;
}

// Binary mode keeps the bytes as they are on disk, which the ASCII and hash checks need. A path
// that cannot be opened, such as the empty one Arquivo returns when it finds no file, gives an
// empty string, which does not parse as a document.
std::string LeGuiasInternacaoSadtTest(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// The text at `caminho` ("a/b") below `no`, "-" when absent.
std::string EmGuiasInternacaoSadtTest(pugi::xml_node no, const std::string& caminho) {
  // Takes the first "ans:" child for each step. With "a/b", inicio goes 0, 2, 4 and the loop ends
  // once it has passed the length of 3; min turns the npos of the last step into that length. A
  // missing step makes the node null and stops the walk, giving "-". An element that is there but
  // empty gives "" instead, so the two cases stay apart.
  size_t inicio = 0;
  while (no && inicio <= caminho.size()) {
    const size_t fim = std::min(caminho.find('/', inicio), caminho.size());
    no = no.child(("ans:" + caminho.substr(inicio, fim - inicio)).c_str());
    inicio = fim + 1;
  }
  return no ? no.text().get() : "-";
}

// `caminho` below each child `filho` of `pai`.
Lista Cada(pugi::xml_node pai, const char* filho, const std::string& caminho) {
  // Each child gives one entry, "-" included, so positions in the result match the order of the
  // lines in the guide and a missing element cannot shift the later ones. A null parent has no
  // children and gives an empty list.
  Lista v;
  for (pugi::xml_node n : pai.children(filho)) v.push_back(EmGuiasInternacaoSadtTest(n, caminho));
  return v;
}

std::string Local(const char* nome) {
  const char* dois_pontos = std::strchr(nome, ':');
  return dois_pontos ? dois_pontos + 1 : nome;
}

// The element paths of a guide type in the version's own schemas, with their occurrences, in schema order.
class ArvoreGuia {
 public:
  // Reads the version's two schema files, files their named complex types in tipos_, then walks
  // from `tipo` to fill caminhos_. Simple types are not filed, so an element of such a type ends
  // its branch. A `tipo` found in neither file makes at() throw.
  ArvoreGuia(const TVersaoTiss& v, const std::string& tipo) {
    std::string nome = v.versao;
    for (char& c : nome)
      if (c == '.') c = '_';
    for (const std::string arquivo : {"tissComplexTypesV", "tissGuiasV"}) {
      const std::string_view texto = ArquivoEsquemaTiss(v, arquivo + nome + ".xsd");
      docs_.emplace_back(std::make_unique<pugi::xml_document>());
      EXPECT_TRUE(docs_.back()->load_buffer(texto.data(), texto.size())) << arquivo << nome;
      for (pugi::xml_node t : docs_.back()->document_element().children())
        if (Local(t.name()) == "complexType") tipos_[t.attribute("name").value()] = t;
    }
    Desce(tipos_.at(tipo), "");
  }
  const Lista& Caminhos() const { return caminhos_; }

 private:
  // Records each element below `no` in schema order, with the occurrences in the path itself, 1
  // where the schema gives none: an element a holding an optional b gives "/a[1..1]" and
  // "/a[1..1]/b[0..1]". Two trees therefore compare equal only if names, order and occurrences
  // agree at each level. The recursion ends only for types that do not contain themselves.
  void Desce(pugi::xml_node no, const std::string& prefixo) {
    for (pugi::xml_node filho : no.children()) {
      const std::string tag = Local(filho.name());
      if (tag == "element") {
        const std::string caminho = prefixo + "/" + filho.attribute("name").value() + "[" +
                                    filho.attribute("minOccurs").as_string("1") + ".." +
                                    filho.attribute("maxOccurs").as_string("1") + "]";
        caminhos_.push_back(caminho);
        // A named complex type is followed to its definition. Otherwise the element's own children
        // are walked, which covers a type written inline and records nothing under a simple one.
        const auto t = tipos_.find(Local(filho.attribute("type").value()));
        if (t != tipos_.end()) Desce(t->second, caminho);
        else Desce(filho, caminho);
      } else if (tag == "extension") {
        // The base type's elements come before those the extension adds, as XML Schema orders
        // them, and both stay at the level of the extending type, hence the unchanged prefix.
        const auto t = tipos_.find(Local(filho.attribute("base").value()));
        if (t != tipos_.end()) Desce(t->second, prefixo);
        Desce(filho, prefixo);
      } else if (tag == "choice") {
        // The marker sets a choice apart from a sequence of the same elements, which would
        // otherwise give the same list of paths.
        caminhos_.push_back(prefixo + "/(escolha)");
        Desce(filho, prefixo);
      } else if (tag != "annotation") {
        Desce(filho, prefixo);
      }
    }
  }
  // The nodes in tipos_ are handles into these documents, so the documents have to live as long as
  // the map. Each sits behind a pointer and so keeps its address when the vector grows with the
  // second file.
  std::vector<std::unique_ptr<pugi::xml_document>> docs_;
  std::map<std::string, pugi::xml_node> tipos_;
  Lista caminhos_;
};

// One settings row serves the versions whose schemas give both guides the same element tree.
TEST(TabelasGuias, GuideTreesAreAlikeWithinTheirVersionGroups) {
  for (const char* tipo : {"ctm_internacaoResumoGuia", "ctm_sp-sadtGuia"}) {
    for (const auto& grupo : {Lista{"3.02.00", "3.02.01", "3.02.02"}, Lista{"3.03.01", "3.03.02", "3.03.03"}}) {
      const ArvoreGuia primeira(*VersaoTissPorTexto(grupo[0]), tipo);
      // Guards the comparison below: a walk that found next to nothing would make two short lists
      // equal, and the test would pass without having compared the guides.
      EXPECT_GT(primeira.Caminhos().size(), 60u) << tipo;
      for (size_t i = 1; i < grupo.size(); ++i)
        EXPECT_EQ(ArvoreGuia(*VersaoTissPorTexto(grupo[i]), tipo).Caminhos(), primeira.Caminhos())
            << tipo << " " << grupo[i] << " / " << grupo[0];
    }
    // 3.04.00 brought sequencialItem.
    EXPECT_NE(ArvoreGuia(*VersaoTissPorTexto("3.04.00"), tipo).Caminhos(),
              ArvoreGuia(*VersaoTissPorTexto("3.03.03"), tipo).Caminhos());
  }
  // Each version needs a settings row for both guides, and its numbering flag has to agree with
  // the schema change checked above: off up to 3.03.03, on from 3.04.00. A version without a row
  // stops the test at the ASSERT, before the result is dereferenced.
  for (const TVersaoTiss& v : VersoesTiss()) {
    ASSERT_TRUE(ConfigInternacaoTiss(v)) << v.versao;
    ASSERT_TRUE(ConfigSpSadtTiss(v)) << v.versao;
    EXPECT_EQ(ConfigInternacaoTiss(v)->forma.sequencial, v.versao >= "3.04.00");
    EXPECT_EQ(ConfigSpSadtTiss(v)->forma.sequencial, v.versao >= "3.04.00");
  }
}

// gtest builds a new fixture for each test, so the accounts one test adds do not meet those of
// another; numbers such as 503 and 504 are reused with different meanings. A test usually goes
// through Gera, which empties the folder, opens the list and runs the generator, then Arquivo to
// find the file of one pass, then Guias to validate it and pick guides by account.
class GuiasInternacaoSadt : public ::testing::Test {
 protected:
  // Stores the master data and the two worked accounts. Several values are stored in a raw form
  // and expected in the guides in another: CNES 234567 as 0234567, the CNPJ without punctuation,
  // NCARTAO 898001234567 as 000898001234567. A change here therefore moves expected texts in
  // several tests at once.
  void SetUp() override {
    t_ = OvluTeste::Cria(false);
    t_->Executa("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, RAZAOSOCIAL, CGC, CNES, CD_MUNICIPIO) VALUES "
                "(1, 'HOSPITAL DEMO', 'HOSPITAL SÃO JOSÉ DE DEMONSTRAÇÃO LTDA.', '12.345.678/0001-90', 234567, "
                "'3106200')");
    // Insurer 1's provider code is expected as 124567, the 12 of CD_CONVENIO_TISS before the 4567
    // of CD_HOSP_CONVENIO. Insurer 2 has neither, so its guides are expected to name the provider
    // by CNPJ.
    t_->Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, REGISTRO_ANS, CD_HOSP_CONVENIO, CD_CONVENIO_TISS) "
                "VALUES (1, 'PLANO A', '345678', '4567', '12')");
    // CAMPO_CD_CADEST_MED holds the name of a CADEST column: insurer 2's drug SIM-1 is expected
    // under SIM123, its value in that column. 3.02.01 is the exception and is expected to send
    // 9000000001, the CD_TISS of the drug's BRASINDICE row.
    t_->Executa("INSERT INTO CONVENIOS (CD_CONVENIO, NOME, REGISTRO_ANS, CAMPO_CD_CADEST_MED) "
                "VALUES (2, 'PLANO B', '345679', 'CD_CADEST_SIMPRO')");
    // The blanks and punctuation in the card matter: 4.01.00 is expected to send
    // "0012.3456.789-01", trimmed only, and the other versions the digits "0012345678901". Patient
    // 2 has no NCARTAO, which gives the case of a guide without numeroCNS.
    t_->Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, NCARTAO, CONV_CARTEIRA) "
                "VALUES (1, 'JOÃO DA SILVA', '898001234567', ' 0012.3456.789-01 ')");
    t_->Executa("INSERT INTO CADSOCIAL (NMATRICULA, NOME, CONV_CARTEIRA) VALUES (2, 'MARIA SOUZA', '77001')");
    for (const char* e : {"('E1', '225225')", "('E4', '225320')", "('E5', '221205')"})
      t_->Executa(std::string("INSERT INTO ESPECIALIDADES (CD_ESPEC, CD_CBO) VALUES ") + e);
    Medico("D1", "DR. CARLOS CIRURGIÃO", "123.456.789-09", "CRM", "1001", "'RJ'", "'E1'");
    // D2 has no CPF, state or speciality. The guide is expected to use insurer 1's code for D2
    // instead, 77.001 written as 77001, with UF 31 and CBOS 225125.
    Medico("D2", "DRA. BEATRIZ AUXILIAR", "", "CRM", "1002", "NULL", "NULL");
    Medico("D3", "DR. PAULO ANESTESISTA", "111.222.333-96", "CRM", "1003", "'MG'", "NULL");
    Medico("D4", "DRA. LÚCIA SOLICITANTE", "222.333.444-05", "CRM", "2001", "'MG'", "'E4'");
    Medico("D5", "DR. RUI BIOMÉDICO", "987.654.321-00", "CRBM", "3001", "'MG'", "'E5'");
    Medico("D6", "DRA. ELSA HONORÁRIO", "333.444.555-06", "CRM", "4001", "'MG'", "NULL");
    t_->Executa("INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO, CD_PROF_CONVENIO) "
                "VALUES ('D2', 1, 'N', '77.001')");
    // The flag decides where a launch is billed: 'S' makes D3's launches fees for insurer 1, and
    // D6's for insurer 2, while D2's 'N' leaves them among the ordinary procedures. The row
    // belongs to one insurer, so D6 is no fee professional for insurer 1.
    t_->Executa("INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('D3', 1, 'S')");
    t_->Executa("INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('D6', 2, 'S')");
    const char* procedimentos[] = {
        "(1, '31009050', 'APENDICECTOMIA')",         "(2, '31009051', 'AUXÍLIO EM CIRURGIA')",
        "(3, '31009052', 'ANESTESIA')",              "(4, '10102019', 'VISITA HOSPITALAR')",
        "(5, '60000597', 'DIÁRIA DE APARTAMENTO')",  "(6, '60000600', 'ALUGUEL DE BOMBA DE INFUSÃO')",
        "(7, '60000700', 'OXIGÊNIO')",               "(8, '60000800', 'TAXA DE SALA CIRÚRGICA')",
        "(9, '40301010', 'HEMOGRAMA COMPLETO')",     "(10, '40301020', 'GLICEMIA')",
    };
    for (const char* p : procedimentos)
      t_->Executa(std::string("INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES ") + p);
    // The BRASINDICE text is the key of that table with its parts run together: 001000010001 is
    // CD_LABO 001, CD_MEDI 00001 and CD_APRE 0001. Versions from 3.05.00 are expected to send the
    // CD_TUSS 90123456 found there, the older ones the product's own 123-4 as ten digits,
    // 0000001234.
    t_->Executa("INSERT INTO CADEST (CADPRO, DISC1, BRASINDICE) VALUES ('123-4', 'DIPIRONA 500MG', '001000010001')");
    t_->Executa("INSERT INTO BRASINDICE (CD_LABO, CD_MEDI, CD_APRE, CD_TUSS) VALUES ('001', '00001', '0001', '90123456')");
    t_->Executa("INSERT INTO CADEST (CADPRO, DISC1, CD_CADEST_TISS) VALUES ('7000', 'SERINGA 10ML', '7000123456')");
    t_->Executa("INSERT INTO CADEST (CADPRO, DISC1, CD_CADEST_SIMPRO, BRASINDICE) "
                "VALUES ('SIM-1', 'SORO FISIOLÓGICO', 'SIM123', '002000020002')");
    t_->Executa("INSERT INTO BRASINDICE (CD_LABO, CD_MEDI, CD_APRE, CD_TISS) VALUES ('002', '00002', '0002', '9000000001')");

    // A: the admission of 10 to 13/03.
    Internacao(501, 1, "'03/2025'", "SENHA_AUTORIZACAO = 'S501', CD_CID1 = 'K35.8'");
    // A's procedures are 650 (500 plus 30 percent), 150, 200 and 160 (2 at 80), 1160 in all. The
    // 200 is D3's fee, so 960 remain where the summary leaves fees out. With the 1212.75 of other
    // expenses the guide totals 2372.75 or 2172.75.
    Lanca(501, 101, "'D1'", 1, "NULL", "1", "500", "30", "'00'", "CD_VIA = 'U', CD_TECNICA = 'V', HR_INI = '09:00:00'");
    Lanca(501, 102, "'D2'", 2, "NULL", "1", "150", nullptr, "'01'");
    Lanca(501, 103, "'D3'", 3, "NULL", "1", "200", nullptr, "'06'");
    Lanca(501, 104, "NULL", 4, "NULL", "2", "80", nullptr, "NULL");
    Despesas501(501);
    GravaTotais(501);

    // B: a SADT order of insurer 2 with attendance type 5.
    t_->Executa("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO) VALUES (1, 502, 2, '2025-03-06', 'D4')");
    t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NSADT, DT_CONTA, "
                "CD_TISS_TIPO_ATEND) VALUES (502, 1, 2, '03/2025', 2, 502, '2025-03-06', '5')");
    // B's procedures of 180, 18 (2 at 7.50 plus 20 percent) and 120 make 318; the drug of 45 and
    // the room charge of 30 bring the account to 393. Item 104 has quantity zero and must not show
    // up in the guide.
    Lanca(502, 101, "'D4'", 9, "NULL", "1", "180", nullptr, "NULL");
    Lanca(502, 102, "'D5'", 10, "NULL", "2", "7.50", "20", "'12'");
    Lanca(502, 103, "'D6'", 9, "NULL", "1", "120", nullptr, "NULL");
    Lanca(502, 104, "'D4'", 10, "NULL", "0", "50", nullptr, "NULL");
    Lanca(502, 201, "NULL", "NULL", "'SIM-1'", "1", "45", nullptr, "NULL", "CD_TIPO_DESPESA = 2");
    Lanca(502, 202, "NULL", 8, "NULL", "1", "30", nullptr, "NULL", "CD_TIPO_DESPESA = 4");
    GravaTotais(502);
  }

  void Medico(const char* cd, const char* nome, const char* cpf, const char* conselho, const char* numero,
              const char* uf, const char* cargo) {
    // The values from `cd` to `numero` are quoted here; `uf` and `cargo` are pasted as SQL text,
    // so the caller writes their quotes and can pass NULL.
    t_->Executa(std::string("INSERT INTO CADMEDICO (CD_MEDICO, NOME, CPF, TIPCODIGO, NUMEROCR, UFCR, CARGO) VALUES ('") +
                cd + "', '" + nome + "', '" + cpf + "', '" + conselho + "', '" + numero + "', " + uf + ", " + cargo +
                ")");
  }
  // An admission account of insurer 1 (an admission with the same number) with its authorisation.
  void Internacao(int conta, int paciente, const std::string& apresentacao, const std::string& extras) {
    // `apresentacao` and `extras` are SQL text with their own quotes. The extras run as an UPDATE
    // after the INSERT, so they can override what the row was given, such as CD_TIPO_INTER, or the
    // unit and insurer in the test of lot shapes. The guide is numbered after the account: G501
    // for 501.
    const std::string n = std::to_string(conta);
    t_->Executa("INSERT INTO INTERNACAO (ID_INTERNACAO, CD_UNIDADE, CD_INTERNACAO, NMATRICULA, DT_INTERNA, HR_INTERNA, "
                "DT_SAIDA, HR_SAIDA, CD_MEDICO_SOLIC) VALUES (" + n + ", 1, " + n + ", " + std::to_string(paciente) +
                ", '2025-03-10', '08:30:00', '2025-03-13', '11:00:00', 'D1')");
    t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, ID_INTERNACAO, "
                "CD_GUIA_SOLICITACAO, DT_AUTORIZACAO, CD_CARATER_INTERNA_TISS, CD_TIPO_INTER, CD_REGIME_INTER, "
                "CD_TISS_MOTIVO_SAIDA) VALUES (" + n + ", 1, 1, " + apresentacao + ", " + std::to_string(paciente) +
                ", " + n + ", 'G" + n + "', '2025-03-09', 'U', '1', '1', '12')");
    if (!extras.empty()) t_->Executa("UPDATE CONTAS SET " + extras + " WHERE CD_CONTA = " + n);
  }
  // `medico`, `cadpro` and `grau` are SQL text, quotes included, and a nullptr `acres` stores
  // NULL. `proced` is an id or SQL text such as "NULL". The item number carries meaning:
  // GravaTotais takes an item beginning with 1 as a procedure and others as expenses, so
  // procedures are numbered from 101 and expenses from 201. The account's totals are not touched
  // here.
  template <typename P>
  void Lanca(int conta, int item, const char* medico, P proced, const char* cadpro, const char* qtd,
             const char* unit, const char* acres, const char* grau, const std::string& extras = "") {
    const std::string n = std::to_string(conta), i = std::to_string(item);
    std::string id;
    // The branch has to be chosen at compile time: to_string takes no C string, and assigning an
    // int to a std::string would store one character instead of its digits.
    if constexpr (std::is_same_v<P, int>) id = std::to_string(proced);
    else id = proced;
    // The database computes VALOR_TOTAL as quantity times unit price times (100 + adjustment) /
    // 100: 1 x 500 with 30 gives 650, 1 x 300 with -10 gives 270, 2 x 7.50 with 20 gives 18. A
    // missing adjustment counts as 0 in that product but stays NULL in its own column.
    t_->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, CADPRO, CD_TISS_TABELA, QTD_REAL, "
                "VALOR_UNIT, VALOR_ACRES_DESC, VALOR_TOTAL, CD_GRAU_PARTICIPACAO, DATA) VALUES (" + n + ", " + i + ", " +
                medico + ", " + id + ", " + cadpro + ", '22', " + qtd + ", " + unit + ", " + (acres ? acres : "NULL") +
                ", " + qtd + " * " + unit + " * (100 + " + (acres ? acres : "0") + ") / 100, " + grau +
                ", '2025-03-11')");
    if (!extras.empty())
      t_->Executa("UPDATE CONTAS_LANCTOS SET " + extras + " WHERE CD_CONTA = " + n + " AND CD_ITEM = " + i);
  }
  // A's other expenses: daily rates, a drug, a material, a rental, oxygen and a room charge.
  void Despesas501(int conta) {
    // The groups come to 750 for daily rates, 31 for the drug (2.5 x 12.40), 21 for the material,
    // 60.75 for oxygen and 350 for the rental of 80 and the room charge of 270, which share
    // valorTaxasAlugueis. The quantity 10.125 brings a third decimal into play.
    Lanca(conta, 201, "NULL", 5, "NULL", "3", "250", nullptr, "NULL", "CD_TIPO_DESPESA = 5");
    Lanca(conta, 202, "NULL", "NULL", "'123-4'", "2.5", "12.40", nullptr, "NULL", "CD_TIPO_DESPESA = 2");
    Lanca(conta, 203, "NULL", "NULL", "'7000'", "4", "5.25", nullptr, "NULL", "CD_TIPO_DESPESA = 3");
    Lanca(conta, 204, "NULL", 6, "NULL", "2", "40", nullptr, "NULL", "CD_TIPO_DESPESA = 6");
    Lanca(conta, 205, "NULL", 7, "NULL", "10.125", "6", nullptr, "NULL", "CD_TIPO_DESPESA = 1");
    Lanca(conta, 206, "NULL", 8, "NULL", "1", "300", "-10", "NULL", "CD_TIPO_DESPESA = 4");
  }
  // The account's group totals as the account entry stores them.
  void GravaTotais(int conta) {
    // Works from the launches stored so far, so it has to come after the account's last Lanca. The
    // join on MEDICO_CONVENIO is a left one: a launch without a professional, or whose
    // professional has no row for the insurer, still counts, with an empty fee flag. Without the
    // insurer in the join, a flag kept for another insurer would count too.
    const std::string n = std::to_string(conta);
    std::vector<valoracao::LinhaTotal> linhas;
    for (const std::string& l : t_->Linhas(
             "SELECT CL.CD_ITEM, CL.CD_MEDICO, MC.FLG_HONORARIO, CL.CD_TIPO_DESPESA, CL.VALOR_TOTAL FROM CONTAS_LANCTOS CL "
             "JOIN CONTAS C ON C.CD_CONTA = CL.CD_CONTA LEFT JOIN MEDICO_CONVENIO MC ON MC.CD_MEDICO = CL.CD_MEDICO "
             "AND MC.CD_CONVENIO = C.CD_CONVENIO WHERE CL.CD_CONTA = " + n)) {
      const std::vector<std::string> p = Partes(l);
      valoracao::LinhaTotal t;
      t.procedimento = p[0][0] == '1';
      t.tem_medico = !p[1].empty();
      t.flg_honorario = p[2];
      t.tipo_despesa = p[3];
      t.valor_total = Decimal::Parse(p[4]);
      linhas.push_back(t);
    }
    const valoracao::Totais t = valoracao::TotaisDosGrupos(linhas);
    t_->Executa("UPDATE CONTAS SET TOTAL_PROCEDIMENTO = " + t.procedimento.ToString() +
                ", TOTAL_HONORARIO = " + t.honorario.ToString() + ", TOTAL_DIARIA = " + t.diaria.ToString() +
                ", TOTAL_TAXAS = " + t.taxas.ToString() + ", TOTAL_MATERIAL = " + t.material.ToString() +
                ", TOTAL_MEDICAMENTO = " + t.medicamento.ToString() + ", TOTAL_GASES = " + t.gases.ToString() +
                ", TOTAL_ALUGUEL = " + t.aluguel.ToString() + ", TOTAL_GERAL = " + t.Geral().ToString() +
                " WHERE CD_CONTA = " + n);
  }

  // Insurer 1 besides A: a sheet (503) and a SADT order (504) whose launch has a team member, so that a
  // run of 3.03.02 on writes all four kinds of guide.
  void FichaESadtDoConvenio1() {
    t_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO) VALUES (1, 503, '2025-03-05', 'D4')");
    t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NFICHA, DT_CONTA) "
                "VALUES (503, 1, 1, '03/2025', 1, 503, '2025-03-05')");
    Lanca(503, 101, "'D4'", 4, "NULL", "1", "80", nullptr, "NULL");
    GravaTotais(503);
    t_->Executa("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO) VALUES (1, 504, 1, '2025-03-06', 'D4')");
    t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NSADT, DT_CONTA) "
                "VALUES (504, 1, 1, '03/2025', 1, 504, '2025-03-06')");
    Lanca(504, 101, "'D4'", 9, "NULL", "1", "180", nullptr, "'12'");
    GravaTotais(504);
  }

  // A run over the unsent accounts, or over the accounts of lot `lote` as they were sent.
  TResultadoTiss Gera(const TVersaoTiss& v, int convenio, const std::string& apresentacao = "03/2025",
                      bool faturar_fa_servico = false, bool honorarios = true, std::optional<int> lote = {}) {
    // The order of the steps matters. Leftover files would be taken for this run's, since tests
    // also look at the folder itself, and marks of an earlier run would hide the accounts from a
    // list of unsent ones, so both go before the list is opened. With `lote` the marks stay,
    // because the filter finds the accounts by them.
    for (const auto& e : fs::directory_iterator(pasta_.path())) fs::remove(e.path());
    if (!lote) t_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL, LOTE_ENVIO_TISS_DATA = NULL");
    AbreLista(convenio, apresentacao, lote);
    return GeraLinhas(v, 0, 0, faturar_fa_servico, honorarios);
  }
  void AbreLista(int convenio, const std::string& apresentacao = "03/2025", std::optional<int> lote = {}) {
    t_->dm().AbreUnidadeAtual(1);
    TFiltroContasTiss f;
    f.unidade = 1;
    f.convenio = convenio;
    f.apresentacao = apresentacao;
    f.nao_enviadas = !lote;
    f.lote = lote;
    std::vector<data::TParam> params;
    const std::string sql = SqlContasTiss(f, params);
    t_->dm().AbreConsulta(contas_, sql, params);
  }
  // A run over `linhas` rows of the open list from row `primeira` (both 0: every row), as the form's lots.
  TResultadoTiss GeraLinhas(const TVersaoTiss& v, int primeira, int linhas, bool faturar_fa_servico = false,
                            bool honorarios = true) {
    // Needs the list already open, as AbreLista leaves it, and takes its rows in the order they
    // stand in. Rows count from 1: `primeira` 17 with `linhas` 16 is the second lot of 16. The
    // context only points at the fixture's datasets, which are reused from run to run.
    TContextoTiss c;
    c.primeira_linha = primeira;
    c.linhas = linhas;
    c.dm = &t_->dm();
    c.calcula_hash = [this](const std::string& s) { return t_->ovlu().CalcHASH(s); };
    c.contas = &contas_;
    c.procr = &procr_;
    c.honorarios = &honorarios_;
    c.pasta = pasta_.path();
    c.municipio_unidade = "3106200";
    c.faturar_fa_servico = faturar_fa_servico;
    TRotinasGuia rotinas;
    rotinas.internacao = GuiaResumoInternacaoTiss;
    rotinas.sp_sadt = GuiaSpSadtTiss;
    rotinas.consulta = GuiaConsultaTiss;
    // Left unset, the run writes no fees file, and the fee launches are expected in the summary
    // instead.
    if (honorarios) rotinas.honorarios = GuiaHonorariosTiss;
    return GeraTiss(v, c, rotinas);
  }
  // The run's file of the pass kind, or empty.
  static fs::path Arquivo(const TVersaoTiss& v, const TResultadoTiss& r, TTipoPasso tipo) {
    // Looks for the suffix of the pass in the file names. Where the version puts the total in the
    // name, it follows the suffix, as in _RESUMO_INTERNACAO_237275.XML for 2372.75, so finding the
    // suffix has to do; elsewhere the name must end right after it. A version without a pass of
    // that kind gives an empty path, just like a run that wrote no such file.
    for (const TPassoTiss& p : v.passos)
      if (p.tipo == tipo)
        for (const TLoteTiss& l : r.lotes)
          for (const fs::path& a : l.arquivos) {
            const std::string nome = a.filename().string();
            const size_t i = nome.find(p.sufixo);
            if (i != std::string::npos && (v.total_no_nome || nome.substr(i) == p.sufixo + ".XML")) return a;
          }
    return {};
  }
  // The guides of the file, validated, by account.
  std::map<std::string, pugi::xml_node> Guias(const TVersaoTiss& v, const fs::path& arquivo, pugi::xml_document& doc) {
    // The nodes point into `doc`, so the caller's document has to stay alive and unchanged while
    // they are used; the map itself may go, as in Guias(...).at("501"). Summaries and SP/SADT
    // guides are collected, keyed by numeroGuiaPrestador, which for them is the account number in
    // these tests. Guides of the other two kinds are not.
    std::map<std::string, pugi::xml_node> guias;
    std::string saida;
    EXPECT_TRUE(test::ValidaXmllintTeste(v, arquivo, saida)) << arquivo.filename() << "\n" << saida;
    EXPECT_TRUE(doc.load_string(LeGuiasInternacaoSadtTest(arquivo).c_str()));
    const std::string xpath = "//*[local-name()='guiaResumoInternacao' or local-name()='guiaSP-SADT']";
    for (pugi::xpath_node n : doc.select_nodes(xpath.c_str()))
      guias[EmGuiasInternacaoSadtTest(n.node(), "cabecalhoGuia/numeroGuiaPrestador")] = n.node();
    return guias;
  }

  std::unique_ptr<OvluTeste> t_;
  data::TClientDataSet contas_{"cdsContas"}, procr_{"cdsProcR"}, honorarios_{"cdsHonorarios"};
  TempDir pasta_;
};

// Each text has to be a decimal; the "-" that Cada gives for a missing element is none. An empty
// list adds up to zero.
Decimal Soma(const Lista& valores) {
  Decimal s;
  for (const std::string& v : valores) s += *Decimal::Parse(v);
  return s;
}

// Each group's written lines add up to its element, the groups to valorTotalGeral.
void ConfereTotais(pugi::xml_node guia, bool internacao) {
  // A failed ASSERT ends only this function; the calling test goes on to its own checks.
  const pugi::xml_node total = guia.child("ans:valorTotal");
  ASSERT_TRUE(total);
  std::map<std::string, Decimal> grupos;
  const pugi::xml_node procs = guia.child("ans:procedimentosExecutados");
  grupos["valorProcedimentos"] = Soma(Cada(procs, "ans:procedimentoExecutado", "valorTotal"));
  // Maps an expense code to the total its lines belong to. Only these six codes are expected: at()
  // throws for another. Lines may share a code, as A's rental of 80 and room charge of 270 make
  // 350.00 under 07.
  const std::map<std::string, std::string> elemento = {{"01", "valorGasesMedicinais"}, {"02", "valorMedicamentos"},
                                                       {"03", "valorMateriais"},       {"05", "valorDiarias"},
                                                       {"07", "valorTaxasAlugueis"},   {"08", "valorOPME"}};
  for (pugi::xml_node d : guia.child("ans:outrasDespesas").children("ans:despesa"))
    grupos[elemento.at(EmGuiasInternacaoSadtTest(d, "codigoDespesa"))] +=
        *Decimal::Parse(EmGuiasInternacaoSadtTest(d, "servicosExecutados/valorTotal"));
  Decimal geral;
  for (const char* e : {"valorProcedimentos", "valorDiarias", "valorTaxasAlugueis", "valorMateriais",
                        "valorMedicamentos", "valorOPME", "valorGasesMedicinais"}) {
    // grupos[e] creates a zero for a group without lines, so its element must read "0.00" and may
    // not be missing. The comparison is between texts, so Rescale(2) first brings the sum to the
    // two decimals of the guide.
    EXPECT_EQ(EmGuiasInternacaoSadtTest(total, e), grupos[e].Rescale(2).ToString())
        << e << (internacao ? " internação" : " SP/SADT");
    geral += *Decimal::Parse(EmGuiasInternacaoSadtTest(total, e));
  }
  // The grand total is checked against the group totals as written, so the guide has to agree with
  // its own figures.
  EXPECT_EQ(EmGuiasInternacaoSadtTest(total, "valorTotalGeral"), geral.ToString());
}

TEST_F(GuiasInternacaoSadt, AdmissionGivesItsWorkedSummaryInEveryVersion) {
  for (const TVersaoTiss& v : VersoesTiss()) {
    SCOPED_TRACE(v.versao);
    const TResultadoTiss r = Gera(v, 1);
    ASSERT_TRUE(r.erro.empty()) << r.erro;
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    const fs::path arquivo = Arquivo(v, r, TTipoPasso::Internacao);
    ASSERT_FALSE(arquivo.empty());
    // An admission is no SP/SADT candidate in any version.
    EXPECT_TRUE(Arquivo(v, r, TTipoPasso::SpSadt).empty());
    if (v.versao == "3.03.01") {
      EXPECT_TRUE(arquivo.filename().string().ends_with("_RESUMO_INTERNACAO_237275.XML")) << arquivo.filename();
    }
    pugi::xml_document doc;
    const auto guias = Guias(v, arquivo, doc);
    ASSERT_EQ(guias.size(), 1u);
    const pugi::xml_node g = guias.at("501");
    ConfereTotais(g, true);

    // From 3.03.03 the fee launch 103 leaves the summary, which takes away degree 06 and 200.00.
    // Versions before 3.03.00 write the council as 6 instead of 06, and 4.01.00 is expected
    // without the beneficiary's name and CNS but with tipoIdent. Procedure lines are numbered from
    // 3.04.00.
    const bool sem_honorarios = v.versao >= "3.03.03", v302 = v.versao < "3.03.00", v401 = v.versao == "4.01.00";
    const bool sequencial = v.versao >= "3.04.00";
    const pugi::xml_node procs = g.child("ans:procedimentosExecutados");
    // The last entry is "-" because launch 104 has no professional. The lines stand in item order,
    // so a missing 06 shows that the fee line is gone, not moved.
    EXPECT_EQ(Cada(procs, "ans:procedimentoExecutado", "identEquipe/identificacaoEquipe/grauPart"),
              sem_honorarios ? (Lista{"00", "01", "-"}) : (Lista{"00", "01", "06", "-"}));
    EXPECT_EQ(Cada(procs, "ans:procedimentoExecutado", "sequencialItem"),
              sequencial ? (Lista{"1", "2", "3"}) : Lista(sem_honorarios ? 3 : 4, "-"));
    EXPECT_EQ(Cada(procs, "ans:procedimentoExecutado", "quantidadeExecutada").back(), "2");
    const pugi::xml_node p101 = procs.first_child();
    const pugi::xml_node m101 = p101.child("ans:identEquipe").child("ans:identificacaoEquipe");
    const pugi::xml_node m102 = p101.next_sibling().child("ans:identEquipe").child("ans:identificacaoEquipe");
    // Each case is a node, a path below it and the text expected there, "-" for an element that
    // must be absent. Stored values appear converted: CID K35.8 as K358, character 'U' as 2,
    // CD_VIA 'U' as 1, CD_TECNICA 'V' as 2, an adjustment of 30 percent as 1.30. As the operator's
    // guide number, 3.02.00 and 3.02.02 are expected to give the account, 501, and the other
    // versions G501.
    const struct {
      pugi::xml_node no;
      std::string caminho, esperado;
    } casos[] = {
        {g, "cabecalhoGuia/registroANS", "345678"},
        {g, "numeroGuiaSolicitacaoInternacao", "G501"},
        {g, "dadosAutorizacao/numeroGuiaOperadora", v.versao == "3.02.00" || v.versao == "3.02.02" ? "501" : "G501"},
        {g, "dadosAutorizacao/dataAutorizacao", "2025-03-09"},
        {g, "dadosAutorizacao/senha", "S501"},
        {g, "dadosBeneficiario/numeroCarteira", v401 ? "0012.3456.789-01" : "0012345678901"},
        {g, "dadosBeneficiario/nomeBeneficiario", v401 ? "-" : "JOAO DA SILVA"},
        {g, "dadosBeneficiario/numeroCNS", v401 ? "-" : "000898001234567"},
        {g, "dadosBeneficiario/tipoIdent", v401 ? "03" : "-"},
        {g, "dadosExecutante/contratadoExecutante/codigoPrestadorNaOperadora", "124567"},
        {g, "dadosExecutante/contratadoExecutante/nomeContratado", v401 ? "-" : "HOSPITAL SAO JOSE DE DEMONSTRACAO LTDA"},
        {g, "dadosExecutante/CNES", "0234567"},
        {g, "dadosInternacao/caraterAtendimento", "2"},
        {g, "dadosInternacao/dataInicioFaturamento", "2025-03-10"},
        {g, "dadosInternacao/horaInicioFaturamento", "08:30:00"},
        {g, "dadosInternacao/dataFinalFaturamento", "2025-03-13"},
        {g, "dadosInternacao/horaFinalFaturamento", "11:00:00"},
        {g, "dadosInternacao/declaracoes/declaracaoObito", "-"},
        {g, "dadosSaidaInternacao/diagnostico", "K358"},
        {g, "dadosSaidaInternacao/indicadorAcidente", "9"},
        {g, "dadosSaidaInternacao/motivoEncerramento", "12"},
        {g, "valorTotal/valorProcedimentos", sem_honorarios ? "960.00" : "1160.00"},
        {g, "valorTotal/valorDiarias", "750.00"},
        {g, "valorTotal/valorTaxasAlugueis", "350.00"},
        {g, "valorTotal/valorMateriais", "21.00"},
        {g, "valorTotal/valorMedicamentos", "31.00"},
        {g, "valorTotal/valorOPME", "0.00"},
        {g, "valorTotal/valorGasesMedicinais", "60.75"},
        {g, "valorTotal/valorTotalGeral", sem_honorarios ? "2172.75" : "2372.75"},
        {g, "observacao", ConfigInternacaoTiss(v)->forma.observacao.empty() ? "-" : "EM BRANCO"},
        {p101, "reducaoAcrescimo", "1.30"},
        {p101, "viaAcesso", "1"},
        {p101, "tecnicaUtilizada", "2"},
        {p101, "valorUnitario", "500.00"},
        {p101, "valorTotal", "650.00"},
        {p101, "horaInicial", "09:00:00"},
        {p101, "horaFinal", "00:00:00"},
        {p101, "procedimento/descricaoProcedimento", "APENDICECTOMIA"},
        {m101, "codProfissional/cpfContratado", "12345678909"},
        {m101, "nomeProf", "DR CARLOS CIRURGIAO"},
        {m101, "conselho", v302 ? "6" : "06"},
        {m101, "UF", "33"},
        {m101, "CBOS", "225225"},
        {p101.next_sibling(), "reducaoAcrescimo", "1.00"},
        {m102, "codProfissional/codigoPrestadorNaOperadora", "77001"},
        {m102, "codProfissional/cpfContratado", "-"},
        {m102, "UF", "31"},
        {m102, "CBOS", "225125"},
    };
    for (const auto& c : casos) EXPECT_EQ(EmGuiasInternacaoSadtTest(c.no, c.caminho), c.esperado) << c.caminho;

    const pugi::xml_node outras = g.child("ans:outrasDespesas");
    // The codes follow launches 201 to 206 and are not grouped, so 07 comes twice, for the rental
    // and for the room charge. The 0.90 at the end of the next list is the charge's 10 percent
    // discount.
    EXPECT_EQ(Cada(outras, "ans:despesa", "codigoDespesa"), (Lista{"05", "02", "03", "07", "01", "07"}));
    EXPECT_EQ(Cada(outras, "ans:despesa", "servicosExecutados/reducaoAcrescimo"),
              (Lista{"1.00", "1.00", "1.00", "1.00", "1.00", "0.90"}));
    EXPECT_EQ(Cada(outras, "ans:despesa", "servicosExecutados/quantidadeExecutada"),
              (Lista{"3.00", "2.50", "4.00", "2.00", "10.125", "1.00"}));
    const Lista codigos = Cada(outras, "ans:despesa", "servicosExecutados/codigoProcedimento");
    EXPECT_EQ(codigos[1], v.versao >= "3.05.00" ? "90123456" : "0000001234");
    EXPECT_EQ(codigos[2], "7000123456");
    // 4.01.00 numbers procedures and expenses in one run, so the expenses start at 4 after three
    // procedures. The other numbered versions start them again at 1.
    EXPECT_EQ(Cada(outras, "ans:despesa", "sequencialItem"),
              !sequencial ? Lista(6, "-")
              : v401      ? (Lista{"4", "5", "6", "7", "8", "9"})
                          : (Lista{"1", "2", "3", "4", "5", "6"}));
  }
}

// Without a fees pass in the run the fee launches stay in the summary, so that they are billed once.
TEST_F(GuiasInternacaoSadt, FeeLaunchesStayInTheSummaryWithoutAFeesPass) {
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  // Launch 103 is the whole difference: its 200.00 belongs either to the fees guide or to the
  // summary, hence 2172.75 against 2372.75. A generator that billed it in both places, or in
  // neither, would fail one of the two rounds.
  for (const bool honorarios : {true, false}) {
    const TResultadoTiss r = Gera(v, 1, "03/2025", false, honorarios);
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    EXPECT_EQ(Arquivo(v, r, TTipoPasso::Honorarios).empty(), !honorarios);
    pugi::xml_document doc;
    const pugi::xml_node g = Guias(v, Arquivo(v, r, TTipoPasso::Internacao), doc).at("501");
    ConfereTotais(g, true);
    EXPECT_EQ(Cada(g.child("ans:procedimentosExecutados"), "ans:procedimentoExecutado", "valorTotal"),
              honorarios ? (Lista{"650.00", "150.00", "160.00"}) : (Lista{"650.00", "150.00", "200.00", "160.00"}));
    EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "valorTotal/valorTotalGeral"), honorarios ? "2172.75" : "2372.75");
  }
}

TEST_F(GuiasInternacaoSadt, SadtOrderGivesItsWorkedGuideInEveryVersion) {
  for (const TVersaoTiss& v : VersoesTiss()) {
    SCOPED_TRACE(v.versao);
    const TResultadoTiss r = Gera(v, 2);
    ASSERT_TRUE(r.erro.empty()) << r.erro;
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    EXPECT_TRUE(Arquivo(v, r, TTipoPasso::Internacao).empty());
    const fs::path arquivo = Arquivo(v, r, TTipoPasso::SpSadt);
    ASSERT_FALSE(arquivo.empty());
    if (v.versao == "3.03.01") {
      EXPECT_TRUE(arquivo.filename().string().ends_with("_SP_SADT_39300.XML")) << arquivo.filename();
    }
    pugi::xml_document doc;
    const auto guias = Guias(v, arquivo, doc);
    ASSERT_EQ(guias.size(), 1u);
    const pugi::xml_node g = guias.at("502");
    ConfereTotais(g, false);

    const bool v401 = v.versao == "4.01.00";
    const pugi::xml_node procs = g.child("ans:procedimentosExecutados");
    // The fee launch is a line of its own (an SADT order has no fees guide); the one without quantity stays out.
    EXPECT_EQ(Cada(procs, "ans:procedimentoExecutado", "procedimento/codigoProcedimento"),
              (Lista{"40301010", "40301020", "40301010"}));
    EXPECT_EQ(Cada(procs, "ans:procedimentoExecutado", "valorTotal"), (Lista{"180.00", "18.00", "120.00"}));
    // Only launch 102 was stored with a degree, so only its line is expected to have an
    // equipeSadt.
    EXPECT_EQ(Cada(procs, "ans:procedimentoExecutado", "equipeSadt/grauPart"), (Lista{"-", "12", "-"}));
    const pugi::xml_node p102 = procs.first_child().next_sibling();
    const pugi::xml_node m102 = p102.child("ans:equipeSadt");
    const pugi::xml_node solicitante = g.child("ans:dadosSolicitante");
    // Same form as the admission's table. Insurer 2 has no provider code, so the CNPJ identifies
    // the hospital both as requester and as executant. D5's council and CBO go out as 12 and
    // 221205 in 4.01.00 and as 10 and 999999 in the other versions. Attendance type 5 becomes 05,
    // or 23 in 4.01.00. Launch 102 shows quantity 2, factor 1.20 and 18.00.
    const struct {
      pugi::xml_node no;
      std::string caminho, esperado;
    } casos[] = {
        {g, "cabecalhoGuia/registroANS", "345679"},
        {g, "dadosAutorizacao/dataAutorizacao", "2025-03-06"},
        {g, "dadosAutorizacao/numeroGuiaOperadora", v.versao == "3.02.00" || v.versao == "3.02.02" ? "502" : "-"},
        {g, "dadosBeneficiario/numeroCarteira", "77001"},
        {g, "dadosBeneficiario/numeroCNS", "-"},
        {solicitante, "contratadoSolicitante/cnpjContratado", "12345678000190"},
        {solicitante, "nomeContratadoSolicitante", v401 ? "HOSPITAL SAO JOSE DE DEMONSTRACAO LTDA" : "-"},
        {solicitante, "profissionalSolicitante/nomeProfissional", "DRA LUCIA SOLICITANTE"},
        {solicitante, "profissionalSolicitante/conselhoProfissional", v.versao < "3.03.00" ? "6" : "06"},
        {solicitante, "profissionalSolicitante/UF", "31"},
        {g, "dadosSolicitacao/dataSolicitacao", "2025-03-06"},
        {g, "dadosSolicitacao/caraterAtendimento", "1"},
        {g, "dadosExecutante/contratadoExecutante/cnpjContratado", "12345678000190"},
        {g, "dadosExecutante/CNES", "0234567"},
        {g, "dadosAtendimento/tipoAtendimento", v401 ? "23" : "05"},
        {g, "dadosAtendimento/indicacaoAcidente", "9"},
        {g, "dadosAtendimento/regimeAtendimento", v401 ? "01" : "-"},
        {p102, "reducaoAcrescimo", "1.20"},
        {p102, "valorTotal", "18.00"},
        {p102, "quantidadeExecutada", "2"},
        {m102, "codProfissional/cpfContratado", "98765432100"},
        {m102, "conselho", v401 ? "12" : "10"},
        {m102, "UF", "31"},
        {m102, "CBOS", v401 ? "221205" : "999999"},
        {g, "valorTotal/valorProcedimentos", "318.00"},
        {g, "valorTotal/valorDiarias", "0.00"},
        {g, "valorTotal/valorTaxasAlugueis", "30.00"},
        {g, "valorTotal/valorMateriais", "0.00"},
        {g, "valorTotal/valorMedicamentos", "45.00"},
        {g, "valorTotal/valorOPME", "0.00"},
        {g, "valorTotal/valorGasesMedicinais", "0.00"},
        {g, "valorTotal/valorTotalGeral", "393.00"},
        {g, "observacao", ConfigSpSadtTiss(v)->forma.observacao.empty() ? "-" : "EM BRANCO"},
    };
    for (const auto& c : casos) EXPECT_EQ(EmGuiasInternacaoSadtTest(c.no, c.caminho), c.esperado) << c.caminho;
    const pugi::xml_node outras = g.child("ans:outrasDespesas");
    EXPECT_EQ(Cada(outras, "ans:despesa", "codigoDespesa"), (Lista{"02", "07"}));
    EXPECT_EQ(Cada(outras, "ans:despesa", "servicosExecutados/codigoProcedimento")[0],
              v.versao == "3.02.01" ? "9000000001" : "SIM123");
    EXPECT_EQ(Cada(outras, "ans:despesa", "sequencialItem"),
              v.versao < "3.04.00" ? Lista(2, "-") : v401 ? (Lista{"4", "5"}) : (Lista{"1", "2"}));
  }
}

// An account saved when a professional with fee flag 'N' counted as a fee: the run bills it from its
// launches while unsent and writes the totals back; once sent it stays as it went.
TEST_F(GuiasInternacaoSadt, UnsentAccountIsBilledFromItsLaunches) {
  Medico("D8", "DR. NEI SEM HONORÁRIO", "444.555.666-07", "CRM", "5001", "'MG'", "NULL");
  t_->Executa("INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('D8', 2, 'N')");
  t_->Executa("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO) VALUES (1, 504, 2, '2025-03-07', 'D4')");
  t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NSADT, DT_CONTA, "
              "CD_TISS_TIPO_ATEND) VALUES (504, 1, 2, '03/2025', 2, 504, '2025-03-07', '5')");
  Lanca(504, 101, "'D8'", 9, "NULL", "1", "150", nullptr, "NULL");
  Lanca(504, 102, "'D4'", 10, "NULL", "1", "50", nullptr, "NULL");
  // D8's flag for insurer 2 is 'N', so both launches are procedures, 150 + 50 = 200. These older
  // totals count the 150 as a fee. The grand total is 200 either way, so only the two group
  // columns show whether the run worked from the launches.
  const std::string antigos = "UPDATE CONTAS SET TOTAL_PROCEDIMENTO = 50, TOTAL_HONORARIO = 150, TOTAL_GERAL = 200 "
                              "WHERE CD_CONTA = 504";
  const std::string totais = "SELECT TOTAL_PROCEDIMENTO, TOTAL_HONORARIO, TOTAL_GERAL FROM CONTAS WHERE CD_CONTA = 504";
  t_->Executa(antigos);
  for (const TVersaoTiss& v : VersoesTiss()) {
    SCOPED_TRACE(v.versao);
    const TResultadoTiss r = Gera(v, 2);
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    pugi::xml_document doc;
    const pugi::xml_node g = Guias(v, Arquivo(v, r, TTipoPasso::SpSadt), doc).at("504");
    ConfereTotais(g, false);
    EXPECT_EQ(Cada(g.child("ans:procedimentosExecutados"), "ans:procedimentoExecutado", "valorTotal"),
              (Lista{"150.00", "50.00"}));
    EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "valorTotal/valorProcedimentos"), "200.00");
    EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "valorTotal/valorTotalGeral"), "200.00");
    // The run must also write the totals back to the account, not just use them in the file. The
    // old totals are stored once before the loop, so the later versions start from the corrected
    // ones and have to keep them.
    EXPECT_EQ(t_->Linhas(totais), (Lista{"200.00|0.00|200.00"}));
  }

  // The same account stored the old way and marked sent: a run of its lot leaves it as it went.
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  t_->Executa(antigos);
  // Gera gets this same number as `lote`, which makes it list the account by its mark and leave
  // the mark in place. The stored split of 50 and 150 must then come out untouched.
  t_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = 77 WHERE CD_CONTA = 504");
  const TResultadoTiss r = Gera(v, 2, "03/2025", false, true, 77);
  ASSERT_TRUE(r.erro.empty()) << r.erro;
  EXPECT_EQ(t_->Linhas(totais), (Lista{"50.00|150.00|200.00"}));
}

// Line totals of four decimals: each group total is the sum of its lines at two decimals, as the guide
// writes them, not the rounded sum (0.015 would give 0.02 where the lines add up to 0.03).
TEST_F(GuiasInternacaoSadt, GroupTotalsAddTheLinesAsWritten) {
  t_->Executa("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO) VALUES (1, 507, 2, '2025-03-07', 'D4')");
  t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NSADT, DT_CONTA, "
              "CD_TISS_TIPO_ATEND) VALUES (507, 1, 2, '03/2025', 2, 507, '2025-03-07', '5')");
  // GravaTotais is not called for this account, so the totals read at the end can only come from
  // the run. Each line of 0.005 is written as 0.01; three of them make 0.03 in each group and 0.06
  // in all.
  for (int i = 0; i < 3; ++i) {
    Lanca(507, 101 + i, "'D4'", 10, "NULL", "1", "0.005", nullptr, "NULL");
    Lanca(507, 201 + i, "NULL", 8, "NULL", "1", "0.005", nullptr, "NULL", "CD_TIPO_DESPESA = 4");
  }
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  const TResultadoTiss r = Gera(v, 2);
  ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
  pugi::xml_document doc;
  const pugi::xml_node g = Guias(v, Arquivo(v, r, TTipoPasso::SpSadt), doc).at("507");
  ConfereTotais(g, false);
  EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "valorTotal/valorProcedimentos"), "0.03");
  EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "valorTotal/valorTaxasAlugueis"), "0.03");
  EXPECT_EQ(t_->Linhas("SELECT TOTAL_PROCEDIMENTO, TOTAL_TAXAS, TOTAL_GERAL FROM CONTAS WHERE CD_CONTA = 507"),
            (Lista{"0.03|0.03|0.06"}));
}

TEST_F(GuiasInternacaoSadt, MissingDataRefusesTheLotNamingEveryGap) {
  // April keeps this account apart from A, which is in the March list. With empty `extras` it has
  // no authorisation password, the first of the three gaps.
  Internacao(503, 1, "'04/2025'", "");
  Lanca(503, 101, "'D1'", 1, "NULL", "1", "500", "30", "'00'");
  // A professional with neither the insurer's code nor a CPF.
  Medico("D7", "DR. SEM DOCUMENTO", "", "CRM", "7001", "'MG'", "NULL");
  Lanca(503, 102, "'D7'", 2, "NULL", "1", "150", nullptr, "'01'");
  Despesas501(503);
  // No CD_TIPO_DESPESA is given. Launch 104 of account 501 has none either and is accepted as a
  // procedure; at item 207 it is a gap.
  Lanca(503, 207, "NULL", 4, "NULL", "1", "10", nullptr, "NULL");
  GravaTotais(503);
  for (const char* versao : {"3.02.00", "3.03.01", "4.01.00"}) {
    const TVersaoTiss& v = *VersaoTissPorTexto(versao);
    SCOPED_TRACE(versao);
    const TResultadoTiss r = Gera(v, 1, "04/2025");
    EXPECT_TRUE(r.lotes.empty());
    // The three reasons are expected from a single run and in this order, so the check has to go
    // on after the first gap it meets.
    Lista motivos;
    for (const TProblemaTiss& p : r.recusas) {
      EXPECT_EQ(p.conta, 503);
      motivos.push_back(p.motivo);
    }
    EXPECT_EQ(motivos, (Lista{"senha da autorização não informada.",
                              "profissional do lançamento 102 sem código na operadora nem CPF válido.",
                              "tipo de despesa do lançamento 207 não informado ou fora da tabela TISS."}));
    // A refusal has to leave nothing behind: no file in the folder and no mark on an account,
    // which would drop it from the next list of unsent ones.
    EXPECT_TRUE(fs::is_empty(pasta_.path()));
    EXPECT_EQ(t_->Linhas("SELECT COUNT(*) FROM CONTAS WHERE LOTE_ENVIO_TISS IS NOT NULL"), Lista{"0"});
  }
}

TEST_F(GuiasInternacaoSadt, ObstetricDeclarationCarriesTheDeathCid) {
  // These values replace the CD_TIPO_INTER '1' that Internacao stores. The birth declaration is
  // stored with punctuation and expected as digits, 12345678, while the death declaration keeps
  // its letters, AB123. The CID O80.0 goes out without its dot, as O800.
  Internacao(504, 1, "'05/2025'",
             "SENHA_AUTORIZACAO = 'S504', CD_TIPO_INTER = '3', CD_CID1 = 'O80.0', CD_CID_OBITO = 'O95', "
             "OBSTE_NR_DEC_NASC_VIVOS = '12-345.678', CD_OBSTE_OBITO_MULHER = '1', NR_DEC_OBTIO = 'AB123'");
  GravaTotais(504);
  for (const TVersaoTiss& v : VersoesTiss()) {
    SCOPED_TRACE(v.versao);
    const TResultadoTiss r = Gera(v, 1, "05/2025");
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    pugi::xml_document doc;
    const auto guias = Guias(v, Arquivo(v, r, TTipoPasso::Internacao), doc);
    ASSERT_EQ(guias.size(), 1u);
    const pugi::xml_node g = guias.at("504");
    const pugi::xml_node d = g.child("ans:dadosInternacao").child("ans:declaracoes");
    EXPECT_EQ(EmGuiasInternacaoSadtTest(d, "declaracaoNascido"), "12345678");
    EXPECT_EQ(EmGuiasInternacaoSadtTest(d, "diagnosticoObito"), "O95");
    EXPECT_EQ(EmGuiasInternacaoSadtTest(d, "declaracaoObito"), "AB123");
    EXPECT_EQ(EmGuiasInternacaoSadtTest(d, "indicadorDORN"), "N");
    EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "dadosSaidaInternacao/diagnostico"), "O800");
    // Without procedure rows the guide keeps its totals.
    EXPECT_FALSE(g.child("ans:procedimentosExecutados"));
    EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "valorTotal/valorTotalGeral"), "0.00");
  }
}

TEST_F(GuiasInternacaoSadt, SheetGoesToSadtOnlyWhenBilledAsService) {
  t_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO, CD_CARATER_ATEND) "
              "VALUES (1, 505, '2025-06-02', 'D4', '2')");
  t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NFICHA, DT_CONTA) "
              "VALUES (505, 1, 2, '06/2025', 2, 505, '2025-06-02')");
  Lanca(505, 101, "'D5'", 9, "NULL", "1", "35", nullptr, "NULL");
  Lanca(505, 102, "'D6'", 10, "NULL", "1", "20", nullptr, "NULL");
  Lanca(505, 201, "NULL", 8, "NULL", "1", "12", nullptr, "NULL", "CD_TIPO_DESPESA = 4");
  GravaTotais(505);
  for (const char* versao : {"3.03.02", "3.04.00", "4.01.00"}) {
    const TVersaoTiss& v = *VersaoTissPorTexto(versao);
    SCOPED_TRACE(versao);
    // The same account runs both ways in each version. Not billed as a service, it is refused with
    // the count of its procedures and the hint in kFichasComoSadt; billed as a service, it becomes
    // an SP/SADT guide of 35 + 20 + 12 = 67. Gera clears files and marks between the rounds.
    for (const bool servico : {false, true}) {
      const TResultadoTiss r = Gera(v, 2, "06/2025", servico);
      const fs::path sadt = Arquivo(v, r, TTipoPasso::SpSadt);
      EXPECT_EQ(sadt.empty(), !servico);
      // Its two procedures do not fit a consultation guide.
      EXPECT_TRUE(Arquivo(v, r, TTipoPasso::Consulta).empty());
      if (!servico) {
        ASSERT_EQ(r.recusas.size(), 1u);
        EXPECT_EQ(r.recusas[0].motivo, std::string("a conta tem 2 procedimentos lançados; a guia de consulta leva um só. ") +
                  kFichasComoSadt);
        continue;
      }
      ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
      pugi::xml_document doc;
      const pugi::xml_node g = Guias(v, sadt, doc).at("505");
      ConfereTotais(g, false);
      // The fee professional's exam is a line of the sheet's own guide, no fees guide.
      EXPECT_EQ(Cada(g.child("ans:procedimentosExecutados"), "ans:procedimentoExecutado", "procedimento/codigoProcedimento"),
                (Lista{"40301010", "40301020"}));
      EXPECT_TRUE(Arquivo(v, r, TTipoPasso::Honorarios).empty());
      // The character and the requesting professional come from the sheet: '2' and D4, whose
      // number is 2001, although D5 and D6 made the launches.
      EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "dadosSolicitacao/caraterAtendimento"), "2");
      EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "dadosSolicitante/profissionalSolicitante/numeroConselhoProfissional"),
                "2001");
      // From 3.03.03 every line of a sheet names its professional, "12" without a degree.
      EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "procedimentosExecutados/procedimentoExecutado/equipeSadt/grauPart"),
                v.versao >= "3.03.03" ? "12" : "-");
      EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "outrasDespesas/despesa/codigoDespesa"), "07");
    }
  }
}

// A blank card, or one without digits where the version sends digits, is the account's missing data in
// every guide kind; a blank CNS leaves the optional numeroCNS out. No file holds an invented card.
TEST_F(GuiasInternacaoSadt, BlankCardsAreListedNeverInvented) {
  t_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO) VALUES (1, 503, '2025-03-05', 'D4')");
  t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NFICHA, DT_CONTA) "
              "VALUES (503, 1, 1, '03/2025', 1, 503, '2025-03-05')");
  Lanca(503, 101, "'D4'", 4, "NULL", "1", "80", nullptr, "NULL");
  GravaTotais(503);
  struct Caso {
    const char* versao;
    const char* carteira;  // of both patients
    int convenio;
    Lista contas;          // each problem at numeroCarteira, by account and guide
  };
  // A blank card, like a NULL one, is missing in each guide of the account: the admission 501, its
  // fees guide 501-103 and the consultation 503. With 'ABC' the fees guide is not expected in the
  // list, only the other two. Insurer 2 has the one account, 502.
  const Caso casos[] = {
      {"4.01.00", "NULL", 1, {"501|501", "501|501-103", "503|503"}},
      {"4.01.00", "'   '", 2, {"502|502"}},
      {"3.05.00", "'   '", 1, {"501|501", "501|501-103", "503|503"}},
      {"3.05.00", "'ABC'", 1, {"501|501", "503|503"}},
      {"3.05.00", "'ABC'", 2, {"502|502"}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(std::string(c.versao) + " " + c.carteira + " " + std::to_string(c.convenio));
    // Without a WHERE this changes both patients, so it reaches 501 and 503 through patient 1 and
    // 502 through patient 2.
    t_->Executa(std::string("UPDATE CADSOCIAL SET CONV_CARTEIRA = ") + c.carteira);
    const TResultadoTiss r = Gera(*VersaoTissPorTexto(c.versao), c.convenio);
    Lista listadas;
    for (const TProblemaTiss& p : r.recusas)
      if (p.elemento.ends_with("numeroCarteira")) {
        EXPECT_EQ(p.motivo, "número da carteira do beneficiário não informado.");
        listadas.push_back(std::to_string(p.conta) + "|" + p.guia);
      }
    EXPECT_EQ(listadas, c.contas);
    // A card filled up with zeros would show as a long run of them, so twenty in a row may not
    // appear in a file the run wrote.
    for (const auto& e : fs::directory_iterator(pasta_.path()))
      EXPECT_EQ(LeGuiasInternacaoSadtTest(e.path()).find(std::string(20, '0')), std::string::npos) << e.path();
  }
  // Patient 2 has no CNS: B's 3.x guide goes out without numeroCNS.
  t_->Executa("UPDATE CADSOCIAL SET CONV_CARTEIRA = '0012345678901'");
  for (const char* versao : {"3.02.00", "3.05.00"}) {
    const TVersaoTiss& v = *VersaoTissPorTexto(versao);
    const TResultadoTiss r = Gera(v, 2);
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    pugi::xml_document doc;
    const pugi::xml_node g = Guias(v, Arquivo(v, r, TTipoPasso::SpSadt), doc).at("502");
    EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "dadosBeneficiario/numeroCNS"), "-") << versao;
    EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "dadosBeneficiario/numeroCarteira"), "0012345678901") << versao;
  }
}

// One provider identification per message: the header's and every guide's, in each of the four files.
TEST_F(GuiasInternacaoSadt, TheProviderIsNamedOneWayInEveryHeaderAndGuide) {
  FichaESadtDoConvenio1();
  // A codigoPrestadorNaOperadora under codProfissional, such as D2's 77001, names a person and not
  // the provider, so that parent is left out. XPath compares names case by case, which is why both
  // codigoNaOperadora and codigonaOperadora are listed.
  const char* codigos = "local-name()='codigoPrestadorNaOperadora' and local-name(..)!='codProfissional' or "
                        "local-name()='codigoNaOperadora' or local-name()='codigonaOperadora'";
  const char* cnpjs = "local-name()='CNPJ' or local-name()='cnpjContratado' or local-name()='cnpjLocalExecutante'";
  struct Caso {
    const char* hosp;
    std::string codigo, cnpj;
  };
  // A code of blanks must count as none, just like NULL: the provider then goes by CNPJ, although
  // CD_CONVENIO_TISS still holds its 12. In each case "-" marks the form that is not used.
  for (const Caso& c : {Caso{"'4567'", "124567", "-"}, Caso{"'   '", "-", "12345678000190"}, Caso{"NULL", "-", "12345678000190"}}) {
    SCOPED_TRACE(c.hosp);
    t_->Executa(std::string("UPDATE CONVENIOS SET CD_HOSP_CONVENIO = ") + c.hosp + " WHERE CD_CONVENIO = 1");
    for (const char* versao : {"3.05.00", "4.01.00"}) {
      const TVersaoTiss& v = *VersaoTissPorTexto(versao);
      const TResultadoTiss r = Gera(v, 1);
      ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
      ASSERT_EQ(r.lotes.size(), 1u);
      EXPECT_EQ(r.lotes[0].arquivos.size(), 4u) << versao;
      for (const fs::path& arquivo : r.lotes[0].arquivos) {
        std::string saida;
        EXPECT_TRUE(test::ValidaXmllintTeste(v, arquivo, saida)) << arquivo.filename() << "\n" << saida;
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(LeGuiasInternacaoSadtTest(arquivo).c_str()));
        // Keeps each pair of element name and value once, so a failure names the element that
        // disagrees. Codes and CNPJs go into one set and are held against one value: where the
        // provider has a code, a provider CNPJ anywhere in the file fails as well.
        std::set<std::string> vistos;
        for (const char* xpath : {codigos, cnpjs})
          for (const pugi::xpath_node& n : doc.select_nodes((std::string("//*[") + xpath + "]").c_str()))
            vistos.insert(std::string(n.node().name()) + "=" + n.node().child_value());
        for (const std::string& visto : vistos) {
          const std::string valor = visto.substr(visto.find('=') + 1);
          EXPECT_EQ(valor, c.codigo != "-" ? c.codigo : c.cnpj) << arquivo.filename() << " " << visto;
        }
        EXPECT_EQ(std::string(doc.select_node("//*[local-name()='identificacaoPrestador']/*").node().child_value()),
                  c.codigo != "-" ? c.codigo : c.cnpj);
      }
    }
  }
}

// The councils 4.01.00 numbered 11 to 15 go out as such in every guide kind; the older versions call
// them "10".
TEST_F(GuiasInternacaoSadt, CouncilsOfTheVersionInEveryGuideKind) {
  FichaESadtDoConvenio1();
  // Every professional gets the same council, so one expected value holds for each council
  // element, whoever it belongs to.
  t_->Executa("UPDATE CADMEDICO SET TIPCODIGO = 'CRBM'");
  // The last value is the number of files. 3.02.01 gives two, because there the sheet goes into
  // the SP/SADT file and the fee launch stays in the summary.
  for (const auto& [versao, esperado, arquivos] :
       {std::tuple{"4.01.00", "12", 4u}, std::tuple{"3.05.00", "10", 4u}, std::tuple{"3.02.01", "10", 2u}}) {
    SCOPED_TRACE(versao);
    const TVersaoTiss& v = *VersaoTissPorTexto(versao);
    const TResultadoTiss r = Gera(v, 1);
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    ASSERT_EQ(r.lotes.size(), 1u);
    EXPECT_EQ(r.lotes[0].arquivos.size(), arquivos);
    for (const fs::path& arquivo : r.lotes[0].arquivos) {
      std::string saida;
      EXPECT_TRUE(test::ValidaXmllintTeste(v, arquivo, saida)) << arquivo.filename() << "\n" << saida;
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_string(LeGuiasInternacaoSadtTest(arquivo).c_str()));
      const auto conselhos =
          doc.select_nodes("//*[local-name()='conselho' or local-name()='conselhoProfissional']");
      EXPECT_FALSE(conselhos.empty()) << arquivo.filename();
      for (const pugi::xpath_node& n : conselhos)
        EXPECT_EQ(std::string(n.node().child_value()), esperado)
            << arquivo.filename() << " " << n.node().parent().name() << "/" << n.node().name();
    }
  }
}

// Accents are made plain in every text, punctuation kept: every byte of every file is ASCII and its
// hash is one in both settings; a sign with no plain letter is listed.
TEST_F(GuiasInternacaoSadt, TextsWithoutAccentsHashAlikeInBothSettings) {
  t_->Executa("UPDATE CADMEDICO SET NOME = 'DRA. CÉLIA CONCEIÇÃO' WHERE CD_MEDICO = 'D3'");
  t_->Executa("UPDATE CONTAS SET INDICACAO_CLINICA = 'Dor à direita & febre' WHERE CD_CONTA = 502");
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  std::map<std::string, std::string> achados;
  for (int convenio : {1, 2}) {
    const TResultadoTiss r = Gera(v, convenio);
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    for (const TLoteTiss& l : r.lotes)
      for (const fs::path& arquivo : l.arquivos) {
        const std::string bytes = LeGuiasInternacaoSadtTest(arquivo);
        // The cast is needed where char is signed: a byte such as 0xC3 would be negative there and
        // pass as smaller than 0x80.
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char b) { return static_cast<unsigned char>(b) < 0x80; }))
            << arquivo.filename();
        pugi::xml_document doc;
        ASSERT_TRUE(doc.load_string(bytes.c_str()));
        // The hash is computed again from the message's text as LimpaXML gives it and must equal
        // the written one under both encodings. That can hold because ASCII has the same bytes in
        // UTF-8 and ISO-8859-1; one accented letter left in the text would give two different
        // hashes.
        const std::string entrada = LimpaXML(doc.child("ans:mensagemTISS"));
        const std::string hash = doc.select_node("//*[local-name()='hash']").node().child_value();
        EXPECT_EQ(hash, HashMensagemTiss(entrada, "UTF-8")) << arquivo.filename();
        EXPECT_EQ(hash, HashMensagemTiss(entrada, "ISO-8859-1")) << arquivo.filename();
        for (const char* e : {"indicacaoClinica", "nomeProfissional"})
          for (const pugi::xpath_node& n : doc.select_nodes(("//*[local-name()='" + std::string(e) + "']").c_str()))
            achados[std::string(e) + "=" + n.node().child_value()];
      }
  }
  EXPECT_TRUE(achados.count("indicacaoClinica=Dor a direita & febre"));
  EXPECT_TRUE(achados.count("nomeProfissional=DRA CELIA CONCEICAO"));

  // The expected reason shows how far the conversion goes: the accent of "episódio" is already
  // gone, while "º" stays and is what gets the account refused.
  t_->Executa("UPDATE CONTAS SET INDICACAO_CLINICA = '2º episódio' WHERE CD_CONTA = 502");
  const TResultadoTiss r = Gera(v, 2);
  ASSERT_EQ(r.recusas.size(), 1u);
  EXPECT_EQ(r.recusas[0].conta, 502);
  EXPECT_EQ(r.recusas[0].elemento, "dadosSolicitacao/indicacaoClinica");
  EXPECT_EQ(r.recusas[0].motivo, "caractere especial não aceito em \"2º episodio\"");
}

// 3.02.01 writes "EM BRANCO" for an account without indication that is no sheet, as 3.03.02; a sheet gets
// none.
TEST_F(GuiasInternacaoSadt, BlankIndicationOf3_02_01) {
  FichaESadtDoConvenio1();
  const TVersaoTiss& v = *VersaoTissPorTexto("3.02.01");
  // In 3.02.01 the sheet 503 is in the SP/SADT file beside the order 504, even though this run
  // does not ask for sheets to be billed as a service, so one file gives both cases.
  const TResultadoTiss r = Gera(v, 1);
  ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
  pugi::xml_document doc;
  const auto guias = Guias(v, Arquivo(v, r, TTipoPasso::SpSadt), doc);
  ASSERT_TRUE(guias.count("503") && guias.count("504"));
  EXPECT_EQ(EmGuiasInternacaoSadtTest(guias.at("504"), "dadosSolicitacao/indicacaoClinica"), "EM BRANCO");
  EXPECT_EQ(EmGuiasInternacaoSadtTest(guias.at("503"), "dadosSolicitacao/indicacaoClinica"), "-");
}

// Four kinds of account give four messages, each with a lot number of its own in numeroLote and in its
// file name; each account records its own message's.
TEST_F(GuiasInternacaoSadt, EachMessageItsOwnLotAndEachAccountItsMessages) {
  FichaESadtDoConvenio1();
  // D: a sheet whose only launch is a fee professional's.
  t_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO) VALUES (1, 506, '2025-03-07', 'D4')");
  t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NFICHA, DT_CONTA) "
              "VALUES (506, 1, 1, '03/2025', 1, 506, '2025-03-07')");
  // D3 is a fee professional for insurer 1, yet on a sheet the launch is expected in the
  // consultation file; the fees file holds the admission's 501-103 alone.
  Lanca(506, 101, "'D3'", 4, "NULL", "1", "90", nullptr, "NULL");
  GravaTotais(506);
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  const TResultadoTiss r = Gera(v, 1);
  ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
  ASSERT_EQ(r.lotes.size(), 1u);
  const TLoteTiss& l = r.lotes[0];
  ASSERT_EQ(l.arquivos.size(), 4u);
  ASSERT_EQ(l.lotes.size(), 4u);
  EXPECT_EQ(std::set<int>(l.lotes.begin(), l.lotes.end()).size(), 4u);
  std::map<std::string, std::string> lote_do_arquivo;  // suffix -> number
  std::map<std::string, Lista> guias_do_arquivo;
  const char* sufixos[] = {"_INTERNACAO", "_SERVICO", "_CONSULTA", "_HONORARIOS"};
  // `arquivos` and `lotes` run in parallel, one number for each file, in the pass order that
  // `sufixos` repeats. The number has to agree in the file name, in numeroLote and, further down,
  // in the accounts' marks.
  for (size_t i = 0; i < 4; ++i) {
    const std::string numero = std::to_string(l.lotes[i]);
    EXPECT_EQ(l.arquivos[i].filename().string(), "TISS_124567_LOTE_" + numero + sufixos[i] + ".XML");
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(LeGuiasInternacaoSadtTest(l.arquivos[i]).c_str()));
    EXPECT_EQ(std::string(doc.select_node("//*[local-name()='numeroLote']").node().child_value()), numero);
    lote_do_arquivo[sufixos[i]] = numero;
    for (const pugi::xpath_node& n : doc.select_nodes("//*[local-name()='numeroGuiaPrestador']"))
      guias_do_arquivo[sufixos[i]].push_back(n.node().child_value());
  }
  EXPECT_EQ(guias_do_arquivo["_INTERNACAO"], Lista{"501"});
  EXPECT_EQ(guias_do_arquivo["_SERVICO"], Lista{"504"});
  EXPECT_EQ(guias_do_arquivo["_CONSULTA"], (Lista{"503", "506"}));
  EXPECT_EQ(guias_do_arquivo["_HONORARIOS"], Lista{"501-103"});
  // Account 501 has guides in two files, the summary and the fees, but one column for its mark.
  // The number expected there is that of the first file, the summary's.
  EXPECT_EQ(t_->Linhas("SELECT CD_CONTA, LOTE_ENVIO_TISS FROM CONTAS WHERE CD_CONVENIO = 1 ORDER BY 1"),
            (Lista{"501|" + lote_do_arquivo["_INTERNACAO"], "503|" + lote_do_arquivo["_CONSULTA"],
                   "504|" + lote_do_arquivo["_SERVICO"], "506|" + lote_do_arquivo["_CONSULTA"]}));
}

// An accredited professional's sheet: its one consultation launch is a consultation guide; with two exams
// more, billed as SP/SADT, its guide has the three lines in its totals; neither is a fees guide, while the
// admission's fee launch is.
TEST_F(GuiasInternacaoSadt, AnAccreditedProfessionalsSheetIsBilledInItsOwnGuide) {
  t_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO) VALUES (1, 507, '2025-03-05', 'D3')");
  t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NFICHA, DT_CONTA) "
              "VALUES (507, 1, 1, '03/2025', 1, 507, '2025-03-05')");
  Lanca(507, 101, "'D3'", 4, "NULL", "1", "90", nullptr, "NULL");
  GravaTotais(507);
  const TVersaoTiss& v = *VersaoTissPorTexto("4.01.00");
  // The rounds have to go in this order, as the second adds two exams to the same account and
  // stores its totals again. `exames` is also handed to Gera as faturar_fa_servico, since a sheet
  // with three procedures does not fit a consultation guide.
  for (const bool exames : {false, true}) {
    SCOPED_TRACE(exames ? "with exams, as SP/SADT" : "one consultation");
    if (exames) {
      Lanca(507, 102, "'D4'", 9, "NULL", "1", "40", nullptr, "NULL");
      Lanca(507, 103, "'D4'", 10, "NULL", "1", "25", nullptr, "NULL");
      GravaTotais(507);
    }
    const TResultadoTiss r = Gera(v, 1, "03/2025", exames);
    ASSERT_TRUE(r.recusas.empty()) << r.recusas[0].elemento << ": " << r.recusas[0].motivo;
    pugi::xml_document honorarios;
    // The admission's launch 103 gives a fees file in both rounds. Its one guide must refer to
    // admission 501, which shows that the sheet 507 added none.
    ASSERT_TRUE(honorarios.load_string(LeGuiasInternacaoSadtTest(Arquivo(v, r, TTipoPasso::Honorarios)).c_str()));
    Lista guias_honorarios;
    for (const pugi::xpath_node& n : honorarios.select_nodes("//*[local-name()='guiaSolicInternacao']"))
      guias_honorarios.push_back(n.node().child_value());
    EXPECT_EQ(guias_honorarios, Lista{"501"});
    if (!exames) {
      const std::string consulta = LeGuiasInternacaoSadtTest(Arquivo(v, r, TTipoPasso::Consulta));
      EXPECT_NE(consulta.find("<ans:numeroGuiaPrestador>507</ans:numeroGuiaPrestador>"), std::string::npos);
      continue;
    }
    EXPECT_TRUE(Arquivo(v, r, TTipoPasso::Consulta).empty());
    pugi::xml_document doc;
    const pugi::xml_node g = Guias(v, Arquivo(v, r, TTipoPasso::SpSadt), doc).at("507");
    EXPECT_EQ(Cada(g.child("ans:procedimentosExecutados"), "ans:procedimentoExecutado", "procedimento/codigoProcedimento"),
              (Lista{"10102019", "40301010", "40301020"}));
    ConfereTotais(g, false);
    // 90 for the consultation plus 40 and 25 for the exams: D3's 90 counts here because no fees
    // guide takes it.
    EXPECT_EQ(EmGuiasInternacaoSadtTest(g, "valorTotal/valorProcedimentos"), "155.00");
  }
}

// What a run leaves of each account: its guides by file kind, in file order; its refusal; its mark as the
// number of the first of its files (in pass order), and whether that file holds it.
struct SaidaDaConta {
  std::map<std::string, Lista> guias;  // file kind (the name's suffix) -> guides as written
  bool recusada = false, sem_guia = false;
  bool marca_no_primeiro_arquivo = false;
  // Lot numbers differ from run to run and so are no part of the comparison, only whether the mark
  // agrees with the first file. The guides compare as whole texts and in file order.
  bool operator==(const SaidaDaConta&) const = default;
};

// `marcas`: each sent account's mark as the run gives it, as "account|number".
void LeSaida(const TResultadoTiss& r, std::map<int, SaidaDaConta>& saida, std::map<int, std::string>& marcas) {
  // Adds to what earlier calls left in both maps, so a list cut in lots is gathered by one call
  // for each lot. The function returns void because gtest's ASSERT macros need it.
  for (const TProblemaTiss& p : r.recusas) saida[p.conta].recusada = true;
  for (int conta : r.sem_guia) saida[conta].sem_guia = true;
  for (const TLoteTiss& l : r.lotes) {
    std::map<int, int> primeiro;  // account -> number of its first file
    for (size_t k = 0; k < l.arquivos.size(); ++k) {
      const std::string nome = l.arquivos[k].filename().string();
      // Takes the name from the first "_" after the lot number: in
      // TISS_124567_LOTE_12_INTERNACAO.XML the search starts at the 12 and gives _INTERNACAO.XML.
      // The number has to stay out, or the same guide would have another key in each run.
      const std::string tipo = nome.substr(nome.find('_', nome.find("_LOTE_") + 6));
      pugi::xml_document doc;
      ASSERT_TRUE(doc.load_string(LeGuiasInternacaoSadtTest(l.arquivos[k]).c_str())) << nome;
      for (pugi::xml_node g : doc.select_node("//*[local-name()='guiasTISS']").node().children()) {
        const std::string numero = g.select_node(".//*[local-name()='numeroGuiaPrestador']").node().child_value();
        // A fees guide is numbered by account and item, so 501-103 counts for account 501. Without
        // a "-" find gives npos and the whole text is taken.
        const int conta = std::stoi(numero.substr(0, numero.find('-')));
        std::ostringstream texto;
        g.print(texto, "", pugi::format_raw);
        saida[conta].guias[tipo].push_back(texto.str());
        // emplace leaves an existing entry as it is, so the number of the account's first file
        // stands. That needs the files to be read in pass order, as this loop does.
        primeiro.emplace(conta, l.lotes[k]);
      }
    }
    for (size_t i = 0; i < l.contas.size(); ++i) {
      // An account of the lot that none of its files holds gives false here; count is asked first
      // because at() would throw.
      saida[l.contas[i]].marca_no_primeiro_arquivo =
          primeiro.count(l.contas[i]) && primeiro.at(l.contas[i]) == l.lotes_contas[i];
      marcas[l.contas[i]] = std::to_string(l.contas[i]) + "|" + std::to_string(l.lotes_contas[i]);
    }
  }
}

// From fixed seeds, insurer 1's admissions, sheets and SADT orders at scattered numbers, accounts of another
// unit and another insurer among them, with launches of every ordinary kind (none, several, out of item
// order, quantity zero, no procedure, fee professionals, other expenses): cut in lots of every size around
// the accounts one statement reads and marks, and in one lot, the list in account order or sorted by the
// patient's name, each account gets the guides, refusal or
// unsent state it gets in a lot of its own, its stored mark the number of its first file; the other unit's
// and insurer's accounts are neither read into a file nor marked. The one lot's files pass xmllint.
TEST_F(GuiasInternacaoSadt, EveryLotShapeGivesEachAccountWhatItGetsAlone) {
  FichaESadtDoConvenio1();
  t_->Executa("INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA, CGC, CNES) VALUES (2, 'POSTO DEMO', "
              "'12.345.678/0002-71', 345678)");
  const char* medicos[] = {"'D1'", "'D2'", "'D3'", "'D4'", "NULL"};
  int enviadas = 0, recusadas = 0, sem_guia = 0;
  for (const unsigned semente : {2026u, 7u}) {
    SCOPED_TRACE("seed " + std::to_string(semente));
    std::mt19937 g(semente);
    // Draws come straight from the engine, whose sequence the standard fixes for a given seed; the
    // standard distributions may give other numbers in another library.
    const auto sorteio = [&g](unsigned n) { return static_cast<unsigned>(g() % n); };
    // Clears the accounts of the previous seed, launches first and accounts before the admissions,
    // sheets and orders they refer to. Those below 600, from SetUp and FichaESadtDoConvenio1, stay
    // and take part in each run.
    t_->Executa("DELETE FROM CONTAS_LANCTOS WHERE CD_CONTA >= 600");
    t_->Executa("DELETE FROM CONTAS WHERE CD_CONTA >= 600");
    t_->Executa("DELETE FROM INTERNACAO WHERE ID_INTERNACAO >= 600");
    t_->Executa("DELETE FROM FICHAATENDIMENTO WHERE NFICHA >= 600");
    t_->Executa("DELETE FROM SADT WHERE NFICHA >= 600");
    std::set<int> outras;  // of unit 2 or insurer 2
    // Numbers advance by 1 to 6, so the accounts have gaps between them. About one in eight goes
    // to unit 2 and one in eight to insurer 2; the list is of unit 1 and insurer 1, so those
    // collected in `outras` may not show up in the output, even where their number lies between
    // two listed accounts.
    for (int conta = 600; conta < 760; conta += 1 + static_cast<int>(sorteio(6))) {
      const std::string n = std::to_string(conta), paciente = std::to_string(1 + sorteio(2));
      const unsigned tipo = sorteio(3);
      const int unidade = sorteio(8) == 0 ? 2 : 1, convenio = sorteio(8) == 0 ? 2 : 1;
      if (unidade != 1 || convenio != 1) outras.insert(conta);
      const std::string u = std::to_string(unidade), cv = std::to_string(convenio);
      if (tipo == 0) {
        Internacao(conta, std::stoi(paciente), "'03/2025'", "SENHA_AUTORIZACAO = 'S" + n + "', CD_UNIDADE = " + u +
                                                                ", CD_CONVENIO = " + cv);
      } else if (tipo == 1) {
        t_->Executa("INSERT INTO FICHAATENDIMENTO (CD_UNIDADE, NFICHA, DATA, CD_MEDICO) VALUES (" + u + ", " + n +
                    ", '2025-03-05', 'D4')");
        t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NFICHA, "
                    "DT_CONTA) VALUES (" + n + ", " + u + ", " + cv + ", '03/2025', " + paciente + ", " + n +
                    ", '2025-03-05')");
      } else {
        t_->Executa("INSERT INTO SADT (CD_UNIDADE, NFICHA, NMATRICULA, DATA, CD_MEDICO) VALUES (" + u + ", " + n +
                    ", " + paciente + ", '2025-03-06', 'D4')");
        t_->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, APRESENTACAO, NMATRICULA, NSADT, "
                    "DT_CONTA) VALUES (" + n + ", " + u + ", " + cv + ", '03/2025', " + paciente + ", " + n +
                    ", '2025-03-06')");
      }
      // Up to three procedure launches, their items out of order; now and then other expenses.
      std::vector<int> itens = {101, 102, 103};
      std::shuffle(itens.begin(), itens.end(), g);
      // Keeps 0 to 3 of the shuffled items, so an account may have no procedure launch, or have
      // item 103 stored before 101.
      itens.resize(sorteio(4));
      for (int item : itens) {
        const char* medico = medicos[sorteio(5)];
        const bool sem_procedimento = tipo == 1 && sorteio(10) == 0;
        // Admissions draw ids 1 to 4, sheets have the visit, 4, and orders an exam, 9 or 10. Only
        // a sheet can get a launch without a procedure, about one in ten.
        const std::string proced = sem_procedimento ? "NULL" : std::to_string(tipo == 0 ? 1 + sorteio(4)
                                                                             : tipo == 1 ? 4
                                                                                         : 9 + sorteio(2));
        const char* qtd = sorteio(5) == 0 ? "0" : sorteio(2) ? "1" : "2";
        const char* grau = tipo == 0 && std::string(medico) != "NULL" ? (std::string(medico) == "'D3'" ? "'06'" : "'00'")
                                                                    : "NULL";
        Lanca(conta, item, medico, proced.c_str(), "NULL", qtd, sorteio(2) ? "80" : "125.5", nullptr, grau);
      }
      if (tipo != 1 && sorteio(2)) {
        Lanca(conta, 201, "NULL", "NULL", "'123-4'", "2", "12.40", nullptr, "NULL", "CD_TIPO_DESPESA = 2");
        if (sorteio(2)) Lanca(conta, 202, "NULL", "NULL", "'7000'", "3", "5.25", nullptr, "NULL", "CD_TIPO_DESPESA = 3");
      }
      // Now and then an accident code the schema refuses.
      if (sorteio(8) == 0) t_->Executa("UPDATE CONTAS SET CD_INDICA_ACIDENTE = '7' WHERE CD_CONTA = " + n);
      GravaTotais(conta);
    }
    for (const char* versao : {"4.01.00", "3.05.00", "3.02.01"}) {
      SCOPED_TRACE(versao);
      const TVersaoTiss& v = *VersaoTissPorTexto(versao);
      std::map<int, std::map<int, SaidaDaConta>> por_tamanho;  // lot size (0: the whole list) -> account -> output
      // Size 1 is the reference the others are compared with, and 0 stands for the whole list in
      // one run. 16 and 32 are met exactly and passed by one with 17 and 33.
      for (const int tamanho : {1, 16, 17, 32, 33, 49, 0}) {
        SCOPED_TRACE("lots of " + std::to_string(tamanho));
        // Marks and files are cleared once for each size and not through Gera, which would do it
        // before each lot and wipe what the lots before it had marked and written.
        t_->Executa("UPDATE CONTAS SET LOTE_ENVIO_TISS = NULL, LOTE_ENVIO_TISS_DATA = NULL");
        for (const auto& e : fs::directory_iterator(pasta_.path())) fs::remove(e.path());
        AbreLista(1);
        // The odd sizes 1, 17, 33 and 49 walk the list by name in descending order, while 16, 32
        // and 0 take it as the query gave it. So the reference is also compared with runs in
        // another order, and an account's output may not depend on its neighbours.
        if (tamanho % 2) {
          // The list out of account order: the run walks and cuts it in the order it stands in.
          contas_.AddIndex("NOME_index_des", "NOME", data::ixDescending);
          contas_.SetIndexName("NOME_index_des");
        }
        const int listadas = contas_.RecordCount();
        std::map<int, SaidaDaConta>& saida = por_tamanho[tamanho];
        std::map<int, std::string> marcas;
        // Rows count from 1: for size 16 `primeira` goes 1, 17, 33 and so on, and the last lot may
        // be shorter. For the whole list the step is its length, so the loop runs once, and the
        // call gets 0 and 0, which stands for every row.
        for (int primeira = 1; primeira <= listadas; primeira += tamanho ? tamanho : listadas) {
          const TResultadoTiss r = GeraLinhas(v, tamanho ? primeira : 0, tamanho);
          ASSERT_TRUE(r.erro.empty()) << r.erro;
          if (tamanho == 0)
            for (const TLoteTiss& l : r.lotes)
              for (const fs::path& a : l.arquivos) {
                std::string erros;
                EXPECT_TRUE(test::ValidaXmllintTeste(v, a, erros)) << a.filename() << "\n" << erros;
              }
          LeSaida(r, saida, marcas);
          // An ASSERT that fails in LeSaida leaves only that function, so the test has to ask for
          // the failure itself.
          if (HasFatalFailure()) return;
        }
        // The sent accounts are stored with the marks the run gives them; nothing else is marked.
        std::vector<std::string> esperadas;
        // The map is ordered by account number, which matches the ORDER BY of the query it is
        // compared with.
        for (const auto& [conta, marca] : marcas) esperadas.push_back(marca);
        EXPECT_EQ(t_->Linhas("SELECT CD_CONTA, LOTE_ENVIO_TISS FROM CONTAS WHERE LOTE_ENVIO_TISS IS NOT NULL "
                             "ORDER BY CD_CONTA"),
                  esperadas);
        for (int conta : outras) EXPECT_FALSE(saida.count(conta)) << conta;
      }
      const std::map<int, SaidaDaConta>& sozinhas = por_tamanho.at(1);
      for (const auto& [conta, s] : sozinhas) {
        enviadas += s.marca_no_primeiro_arquivo;
        recusadas += s.recusada;
        sem_guia += s.sem_guia;
      }
      // Each account of the reference must have equal output in the other sizes, and the maps must
      // be equally long; the second check catches an account that appears in a larger lot but in
      // no lot of its own.
      for (const auto& [tamanho, saida] : por_tamanho) {
        if (tamanho == 1) continue;
        for (const auto& [conta, s] : sozinhas) {
          const auto it = saida.find(conta);
          EXPECT_TRUE(it != saida.end() && it->second == s)
              << "account " << conta << " in lots of " << tamanho;
        }
        EXPECT_EQ(saida.size(), sozinhas.size()) << "lots of " << tamanho;
      }
    }
  }
  // The lists' accounts gave every outcome.
  EXPECT_GT(enviadas, 100);
  // The counts run over both seeds and the three versions, taken from the lots of one. They keep
  // the comparison meaningful: if the draws gave no refused account, or none without a guide, it
  // would pass without having tried that case.
  EXPECT_GT(recusadas, 0);
  EXPECT_GT(sem_guia, 0);
}

}  // namespace
}  // namespace orv
