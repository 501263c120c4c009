// The demo admission of the insurer billing demo `orvalune init` writes (OTÁVIO RIBEIRO LIMA, SERRA SAÚDE),
// over the session protocol: the account form, the account mirror, the conference summary, the paper
// hospitalisation summary and the TISS run's summary carry one set of figures, each launch in its one
// group, and every printout's total is the sum of what it lists.
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <filesystem>
#include <regex>
#include <string>

#include "billing/u_dm_ovlu.h"
#include "insurer/f_fatura_convenio.h"
#include "schema/schema.h"
#include "tests/reports/forms/sessao_relatorio.h"
#include "tests/reports/forms/soma_pdf.h"
#include "tests/support/temp_dir.h"
#include "tests/tiss/guia_teste.h"
#include "tiss/u_gerador_tiss.h"
#include "tiss/u_lista_contas_tiss.h"

namespace orv {
namespace {

// The demo's account 1: the daily rates 3 x 420,00 (other expenses), a visit 2 x 62,00 and a blood count
// 16,50 (procedures) by a professional without a row at the insurer.
class DemoConvenio : public test::FormRelatorio {
 protected:
  static void SetUpTestSuite() {
    // The month and the authorisation the clerk types in the guide header before the account is billed.
    CriaBancos(true, [](db::Attachment& att, db::Transaction& tx) {
      att.Execute(tx, "UPDATE CONTAS SET APRESENTACAO = '03/2025', CD_GUIA_SOLICITACAO = '9001', "
                      "DT_AUTORIZACAO = CURRENT_DATE - 3, SENHA_AUTORIZACAO = 'S9001' WHERE CD_CONTA = 1");
    });
  }
  std::string Imprime(const char* classe, const char* foco, bool contas) {
    Abre(classe, foco);
    c_->Change("edMes", "03/2025");
    if (contas) {
      c_->Change("edContaDe", "1");
      c_->Change("edContaAte", "1");
    } else {
      c_->Change("edConta", "1");
    }
    const std::string t = test::Espacos(FormRelatorio::Imprime());
    c_->Click("btnCancelar");
    c_->WaitFor([&] { return !c_->Has("btnCancelar"); });
    return t;
  }
};

std::string Valor(const std::string& texto, const std::string& padrao) {
  std::smatch m;
  return std::regex_search(texto, m, std::regex(padrao)) ? m[1].str() : "-";
}

std::string Em(pugi::xml_node no, const std::string& caminho) {
  for (size_t inicio = 0; no && inicio <= caminho.size();) {
    const size_t fim = std::min(caminho.find('/', inicio), caminho.size());
    no = no.child(("ans:" + caminho.substr(inicio, fim - inicio)).c_str());
    inicio = fim + 1;
  }
  return no ? no.text().get() : "-";
}

TEST_F(DemoConvenio, TheDemoAdmissionShowsOneSetOfFiguresEverywhere) {
  if (!report::test::HaveTool("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
  // The account form: the header's value and the group totals.
  c_->Run([&] {
    form_->Acao = [] {
      TfrmLancar_Conta& f = frmLancar_Conta();
      f._Conta = 1;
      f.SetTag(1);
      f.ShowModal();
      return std::string("fechado");
    };
  });
  c_->Click("btnAcao");
  ASSERT_TRUE(c_->WaitFor([&] { return c_->Has("dbtTOTAL_GERAL"); }));
  ASSERT_TRUE(c_->WaitIdle());
  EXPECT_EQ(c_->Text("dbtTOTAL_GERAL"), "1.400,50");
  std::string tela;
  c_->Run([&] {
    data::TClientDataSet& conta = dmOvlu().cdsConta;
    for (const char* t : {"TOTAL_PROCEDIMENTO", "TOTAL_HONORARIO", "TOTAL_DIARIA", "TOTAL_GERAL"})
      tela += conta.FieldByName(t).AsDecimal().FormatBR(2, true) + "|";
  });
  EXPECT_EQ(tela, "140,50|0,00|1.260,00|1.400,50|");
  c_->Click("btnCancelar");
  ASSERT_TRUE(c_->WaitFor([&] { return !c_->Has("dbtTOTAL_GERAL"); }));

  // The mirror: the daily rate once, under its group; the procedures under SADT.
  const std::string espelho = Imprime("TfrmRel_Conv_Espelho_Conta", "edContaDe", true);
  ASSERT_FALSE(espelho.empty()) << Ultima();
  EXPECT_EQ(Valor(espelho, R"(SERVIÇOS HOSPITALARES \(DIÁRIAS E TAXAS\):\s*([\d.]+,\d\d))"), "1.260,00") << espelho;
  EXPECT_EQ(Valor(espelho, R"(SERVIÇOS HOSPITALARES \(SADT\):\s*([\d.]+,\d\d))"), "140,50") << espelho;
  EXPECT_EQ(Valor(espelho, R"(TOTAL GERAL \(C/ HONORÁRIOS\):\s*([\d.]+,\d\d))"), "1.400,50") << espelho;
  EXPECT_EQ(test::SomaColuna(espelho, R"(DIÁRIA DE APARTAMENTO .* ([\d.]+,\d\d)$)"), "1260,00") << espelho;
  EXPECT_EQ(test::SomaColuna(espelho, R"(VISITA HOSPITALAR .* ([\d.]+,\d\d)$)"), "124,00") << espelho;
  EXPECT_EQ(test::SomaColuna(espelho, R"(HEMOGRAMA COMPLETO .* ([\d.]+,\d\d)$)"), "16,50") << espelho;

  // The conference summary: each launch once, the total their sum.
  const std::string conferencia = Imprime("TfrmRel_Conv_Resumo_Conferencia", "edMes", false);
  ASSERT_FALSE(conferencia.empty()) << Ultima();
  EXPECT_EQ(test::SomaColuna(conferencia, R"(VISITA HOSPITALAR .* ([\d.]+,\d\d)$)"), "124,00") << conferencia;
  EXPECT_EQ(test::SomaColuna(conferencia, R"(HEMOGRAMA COMPLETO .* ([\d.]+,\d\d)$)"), "16,50") << conferencia;
  EXPECT_EQ(test::SomaColuna(conferencia, R"(DIÁRIA DE APARTAMENTO .* ([\d.]+,\d\d)$)"), "1260,00") << conferencia;
  EXPECT_EQ(Valor(conferencia, R"(Total:\s*([\d.]+,\d\d))"), "1.400,50") << conferencia;

  // The paper hospitalisation summary: the two procedure lines, boxes 74 to 80.
  const std::string resumo = Imprime("TfrmRel_Conv_Guia_Resumo_Internacao", "edMes", true);
  ASSERT_FALSE(resumo.empty()) << Ultima();
  EXPECT_EQ(test::SomaColuna(resumo, R"((?:VISITA HOSPITALAR|HEMOGRAMA COMPLETO) .* ([\d.]+,\d\d)$)"), "140,50")
      << resumo;
  EXPECT_TRUE(std::regex_search(resumo, std::regex(R"(140,50 1\.260,00 0,00 0,00 0,00 0,00 1\.400,50)")))
      << "boxes 74-80\n" << resumo;

  // The TISS run's summary, schema-checked: its lines and other expenses add up to its totals.
  test::TempDir pasta;
  const TVersaoTiss* versao = VersaoTissPorTexto("4.01.00");
  ASSERT_NE(versao, nullptr);
  TResultadoTiss r;
  c_->Run([&] {
    TFiltroContasTiss filtro;
    filtro.unidade = 1;
    filtro.convenio = 3;
    filtro.apresentacao = "03/2025";
    r = test::GeraTissTeste(*versao, filtro, pasta.path(), "3199990");
  });
  ASSERT_EQ(r.erro, "");
  std::string recusas;
  for (const TProblemaTiss& p : r.recusas) recusas += p.elemento + ": " + p.motivo + "\n";
  ASSERT_EQ(recusas, "");
  std::filesystem::path arquivo;
  for (const TLoteTiss& l : r.lotes)
    for (const std::filesystem::path& a : l.arquivos) arquivo = a;
  ASSERT_FALSE(arquivo.empty());
  std::string saida;
  EXPECT_TRUE(test::ValidaXmllintTeste(*versao, arquivo, saida)) << saida;
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_file(arquivo.c_str()));
  const pugi::xpath_node guia = doc.select_node("//*[local-name()='guiaResumoInternacao']");
  ASSERT_TRUE(guia);
  const pugi::xml_node total = guia.node().child("ans:valorTotal");
  EXPECT_EQ(Em(total, "valorProcedimentos"), "140.50");
  EXPECT_EQ(Em(total, "valorDiarias"), "1260.00");
  EXPECT_EQ(Em(total, "valorTotalGeral"), "1400.50");
  Decimal linhas, despesas;
  for (pugi::xml_node p : guia.node().child("ans:procedimentosExecutados").children("ans:procedimentoExecutado"))
    linhas += *Decimal::Parse(Em(p, "valorTotal"));
  for (pugi::xml_node d : guia.node().child("ans:outrasDespesas").children("ans:despesa"))
    despesas += *Decimal::Parse(Em(d, "servicosExecutados/valorTotal"));
  EXPECT_EQ(linhas.Rescale(2).ToString(), "140.50");
  EXPECT_EQ(despesas.Rescale(2).ToString(), "1260.00");
}

}  // namespace
}  // namespace orv
