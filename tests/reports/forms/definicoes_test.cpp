// Every report form definition against the schema: each query (every source, every optional condition
// on) prepares; each built-in layout loads; every field a design prints from the report dataset is a
// column of its query; the layout keys, output names and manager titles.
#include <gtest/gtest.h>

#include <set>

#include "platform/base/text.h"
#include "platform/report/report.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "reports/forms/u_relatorios_forms.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

// A value for every filter control, so that every condition is on and every source read.
std::string ValorTeste(const TDefinicaoRelatorio& d, const std::string& controle) {
  for (const TFiltro& f : d.filtros) {
    if (controle != f.nome) continue;
    switch (f.tipo) {
      case TipoFiltro::Competencia: return "01/2025";
      case TipoFiltro::Data: return "01/01/2025";
      case TipoFiltro::ListaCodigos: return f.numerico ? "1, 2" : "0301, 04%";
      case TipoFiltro::CodigoUnico: return "0301";
      case TipoFiltro::Combo: return "0";
      case TipoFiltro::Caixa: return "S";
    }
  }
  return "S";
}

// The fields the layout prints from `pipeline`, in every band and region.
void CamposDoDesenho(const std::vector<report::Component>& componentes, const std::string& pipeline,
                     std::set<std::string>& campos) {
  for (const report::Component& c : componentes) {
    const bool dados = c.kind == report::ComponentKind::DBText || c.kind == report::ComponentKind::DBCalc ||
                       c.kind == report::ComponentKind::DBMemo || c.kind == report::ComponentKind::DBImage;
    if (dados && !c.field.empty() && (c.pipeline.empty() || c.pipeline == pipeline)) campos.insert(c.field);
    CamposDoDesenho(c.children, pipeline, campos);
  }
}

TEST(DefinicoesRelatorios, EveryQueryPreparesAndEveryDesignFieldIsOneOfItsColumns) {
  test::TestDatabase banco;
  auto att = banco.Open();
  auto tx = att->Start();
  std::set<std::string> desenhos;
  for (const TDefinicaoRelatorio& d : DefinicoesRelatorios()) {
    ASSERT_FALSE(d.fontes.empty()) << d.classe;
    const std::vector<int> unidades = {1, 2};
    TConsultaMontada m =
        MontaConsulta(d, [&](const std::string& c) { return ValorTeste(d, c); }, &unidades);
    ASSERT_TRUE(m.invalido.empty()) << d.classe;
    size_t uniao = 0;
    for (size_t at = 0; (at = m.sql.find("UNION ALL", at)) != std::string::npos; at += 9) ++uniao;
    EXPECT_EQ(uniao + 1, d.fontes.size()) << d.classe << ": every source read";
    for (const TCondicao& c : d.condicoes) {
      for (size_t f = 0; f < c.colunas.size(); ++f) {
        if (*c.colunas[f] && c.comparacao != Comparacao::Marcada) {
          EXPECT_NE(m.sql.find(c.colunas[f]), std::string::npos) << d.classe << ": " << c.controle;
        }
      }
    }
    std::set<std::string> colunas;
    try {
      auto st = att->PrepareOnce(*tx, m.sql);
      for (const auto& col : st->Columns()) colunas.insert(UpperAscii(col.alias));
    } catch (const std::exception& ex) {
      ADD_FAILURE() << d.classe << ": " << ex.what() << "\n" << m.sql;
      continue;
    }
    if (!d.colunas_apos_leitura.empty()) colunas = std::set<std::string>(d.colunas_apos_leitura.begin(), d.colunas_apos_leitura.end());
    for (const TRelatorioDef& r : d.relatorios) {
      desenhos.insert(r.desenho);
      report::Report rep;
      try {
        rep.LoadLayout(LayoutRelatoriosForms(r.desenho));
      } catch (const std::exception& ex) {
        ADD_FAILURE() << r.desenho << ": " << ex.what();
        continue;
      }
      EXPECT_EQ(rep.layout().pipeline, r.pipeline) << r.desenho;
      EXPECT_EQ(std::string(r.desenho).rfind(r.origem, 0), 0u) << r.desenho << ": a design is named by its layout key";
      std::set<std::string> campos;
      for (const report::Band& b : rep.layout().bands) CamposDoDesenho(b.components, r.pipeline, campos);
      for (const report::Group& g : rep.layout().groups) campos.insert(g.break_field);
      for (const std::string& campo : campos)
        EXPECT_TRUE(colunas.count(campo)) << d.classe << " " << r.desenho << ": " << campo << " is no column";
      for (const TRotulo& rot : r.rotulos)
        EXPECT_NE(rep.FindComponent(rot.componente), nullptr) << r.desenho << ": " << rot.componente;
      for (const char* indice : r.indices) {
        std::string lista = indice;
        for (char& ch : lista) ch = ch == ';' ? ',' : ch;
        for (const std::string& campo : PecasListaCodigos(lista))
          EXPECT_TRUE(colunas.count(campo)) << d.classe << " sort: " << campo;
      }
    }
  }
  // Every layout file compiled in belongs to a report.
  for (const auto& [nome, texto] : LayoutsRelatoriosForms()) EXPECT_TRUE(desenhos.count(std::string(nome))) << nome;
}

struct Chaves {
  const char* classe;
  const char* relatorio;
  const char* origem;
  const char* saida;
  const char* titulo;
};

TEST(DefinicoesRelatorios, LayoutKeysOutputNamesAndManagerTitles) {
  const std::vector<Chaves> esperadas = {
      {"TfrmRel_Amb_Fatura", "repRelBPAC", "OVLU_BPAC", "rpt_fatura_tabunif_relBPAC", "Modelos Consolidados"},
      {"TfrmRel_Amb_Fatura", "repRelBPAI", "OVLU_BPAI", "rpt_fatura_tabunif_relBPAI", "Modelos Individualizadas"},
      {"TfrmRel_Amb_Fatura_Procedimentos", "repRel", "OVLU_PROCQUANT", "rpt_orvalune_bpamag",
       "Relatório de Procedimentos x Quantidade"},
      {"TfrmRel_Amb_Fatura_Comparativo", "repRel", "OVLU_COMPPROD", "rpt_comparativo_bpamag",
       "Relatório de Produção nas Últimas Competências"},
      {"TfrmRel_Hosp_Resumo_AIH", "repRel", "OVLU_AIH", "rpt_resumo_fatura_aih", "Relatório de Resumo da Fatura AIH"},
      {"TfrmRel_Amb_Honorarios", "repSintetico", "REL_OVLU_PROFS", "rpt_orvalune_profissional", "Relatório de Orvalune Sintético"},
      {"TfrmRel_Amb_Honorarios", "repAnalitico", "REL_OVLU_PROF", "rpt_orvalune_profissional", "Relatório de Orvalune Analítico"},
      {"TfrmRel_Amb_Honorarios", "repSintetico_Mun", "REL_OVLU_PROFS_M", "rpt_orvalune_profissional",
       "Relatório de Orvalune Sintético por Município"},
      {"TfrmRel_Amb_Honorarios", "repAnalitico_Mun", "REL_OVLU_PROF_M", "rpt_orvalune_profissional",
       "Relatório de Orvalune Analítico por Município"},
      {"TfrmRel_Amb_Producao_Sintetica", "repRel", "REL_OVLU_RESU", "rpt_orvalune_sintetico",
       "Relatório de Orvalune Sintético (Resumo)"},
      {"TfrmRel_Amb_Producao_Analitica", "repRel", "REL_OVLU_TU", "rpt_orvalune_analitico",
       "Relatório de Orvalune Analítico"},
      {"TfrmRel_Amb_Producao_Analitica", "repRelSint", "REL_OVLU_RESU", "rpt_orvalune_analitico",
       "Relatório de Orvalune Sintético"},
      {"TfrmRel_Amb_BPA", "repBoletim", "AMB_RBPA", "rpt_rel_boletim_producao_bpa", "Boletim de Produção Ambulatorial"},
  };
  for (const Chaves& e : esperadas) {
    bool achou = false;
    for (const TRelatorioDef& r : DefinicaoRelatorio(e.classe).relatorios) {
      if (std::string(r.nome) != e.relatorio) continue;
      achou = true;
      EXPECT_STREQ(r.origem, e.origem) << e.classe;
      EXPECT_STREQ(r.saida, e.saida) << e.classe;
      EXPECT_STREQ(r.titulo, e.titulo) << e.classe;
    }
    EXPECT_TRUE(achou) << e.classe << " " << e.relatorio;
  }
}

}  // namespace
}  // namespace orv
