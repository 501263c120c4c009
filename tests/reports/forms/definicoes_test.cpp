// Every report form definition against the schema: each query (every source, every optional condition
// on) prepares; each built-in layout loads; every field a design prints from the report dataset is a
// column of its query; the layout keys, output names and manager titles.
#include <gtest/gtest.h>

#include <set>

#include "platform/base/text.h"
#include "platform/report/report.h"
#include "reports/forms/u_relatorios_ambulatoriais.h"
#include "reports/forms/u_relatorios_forms.h"
#include "tests/reports/forms/valores_filtros.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

// The fields the layout prints from `pipeline`, in every band and region.
void CamposDoDesenho(const std::vector<report::Component>& componentes, const std::string& pipeline,
                     std::set<std::string>& campos) {
  // Results gather in the caller's set, so one set can be carried across every band, and a field
  // printed in several places is kept once.
  for (const report::Component& c : componentes) {
    // Only these four kinds count as printing a dataset field. A component of another kind is left
    // out even when its field is filled in, though its children are still visited below.
    const bool dados = c.kind == report::ComponentKind::DBText || c.kind == report::ComponentKind::DBCalc ||
                       c.kind == report::ComponentKind::DBMemo || c.kind == report::ComponentKind::DBImage;
    // A component with no pipeline of its own counts as bound to the report's dataset, while one
    // naming a different pipeline is skipped because its field belongs to another query. Names are
    // stored as the design spells them, so the caller has to deal with letter case.
    if (dados && !c.field.empty() && (c.pipeline.empty() || c.pipeline == pipeline)) campos.insert(c.field);
    // The recursion runs for containers and plain components alike. Without it, fields nested
    // inside a region would never be checked.
    CamposDoDesenho(c.children, pipeline, campos);
  }
}

// Each definition is walked once per query: build the SQL with test filter values, count its
// sources, look for its conditions, prepare it, then hold the prepared column names against the
// layouts that the query feeds. Most checks are EXPECT, so one run lists the problems of many
// forms. The layout names met on the way are kept for the closing check that no built-in layout is
// left over.
TEST(DefinicoesRelatorios, EveryQueryPreparesAndEveryDesignFieldIsOneOfItsColumns) {
  // Database, attachment and transaction are declared in this order so that destruction runs
  // backwards: the transaction goes first and the database last. All statements below are prepared
  // in this one transaction.
  test::TestDatabase banco;
  auto att = banco.Open();
  auto tx = att->Start();
  std::set<std::string> desenhos;
  for (const TDefinicaoRelatorio& d : DefinicoesRelatorios()) {
    // A report with sources of its own (one model of a form) has a query of its own.
    for (int q = -1; q < static_cast<int>(d.relatorios.size()); ++q) {
      // Pass -1 stands for the query shared by the form, and passes 0 and up for single reports.
      // With three reports of which only the last has sources, pass -1 covers reports 0 and 1,
      // passes 0 and 1 are skipped, and pass 2 covers report 2.
      const bool proprio = q >= 0 && !d.relatorios[q].fontes.empty();
      if (q >= 0 && !proprio) continue;
      const std::vector<TFonte>& fontes = proprio ? d.relatorios[q].fontes : d.fontes;
      const std::vector<TCondicao>& condicoes = proprio ? d.relatorios[q].condicoes : d.condicoes;
      // A form whose reports all bring their own sources has no shared query to build.
      if (!proprio && fontes.empty()) continue;
      const std::string nome = std::string(d.classe) + (proprio ? std::string(" ") + d.relatorios[q].nome : "");
      const std::vector<int> unidades = {1, 2};
      // The callback answers each control name with a test value, and q tells MontaConsulta which
      // query to build, -1 being the shared one. The units are passed by pointer, so the vector
      // has to outlive the call.
      TConsultaMontada m = MontaConsulta(d, [&](const std::string& c) { return test::ValorFiltro(d, c); }, &unidades, q);
      // This is an ASSERT, so a set of filter values reported as invalid ends the whole test;
      // there would be no meaningful SQL to examine after it.
      ASSERT_TRUE(m.invalido.empty()) << nome;
      size_t uniao = 0;
      // The step of 9 is the length of "UNION ALL", so the search resumes just after each match
      // and cannot find the same one again.
      for (size_t at = 0; (at = m.sql.find("UNION ALL", at)) != std::string::npos; at += 9) ++uniao;
      // Every source its box or combo includes under these values (a combo picks one of several).
      size_t incluidas = 0;
      // The comparison adds 0 or 1. A source with an empty box name is unconditional; any other
      // counts only when its control's test value equals the value that source asks for.
      for (const TFonte& f : fontes) incluidas += !*f.caixa || test::ValorFiltro(d, f.caixa) == f.valor_caixa;
      // Sources are joined by one UNION ALL fewer than their number: three included sources give
      // two separators, and 2 + 1 matches 3. If no source were included the sides would be 1 and
      // 0, so that case fails too.
      EXPECT_EQ(uniao + 1, incluidas) << nome << ": every source read";
      for (const TCondicao& c : condicoes) {
        // A condition that gives way to other filters is there once they are empty.
        TConsultaMontada sem = c.exceto.empty() ? m : MontaConsulta(d, [&](const std::string& controle) {
          // The controls this condition gives way to answer with an empty string here, and the
          // rest keep their test values. With the ordinary values the condition would be left out
          // of the SQL and the search below would fail for no real reason.
          for (const char* e : c.exceto)
            if (controle == e) return std::string();
          return test::ValorFiltro(d, controle);
        }, &unidades, q);
        for (size_t f = 0; f < c.colunas.size(); ++f) {
          // Boxes, condition texts and a combo whose first item adds nothing are not bound to a value here.
          const bool sem_valor = c.comparacao == Comparacao::Marcada || c.comparacao == Comparacao::Texto || c.comparacao == Comparacao::Escolha ||
                                 c.comparacao == Comparacao::Desmarcada || c.comparacao == Comparacao::Valores ||
                                 (*c.quando && test::ValorFiltro(d, c.quando) != c.quando_valor) ||
                                 (c.comparacao == Comparacao::Valor && !c.valores.empty() && c.valores[0].empty());
          // An empty column name has nothing to search for. The flag also covers a condition whose
          // controlling filter holds a different value from the one it needs, since it is then
          // absent from the SQL.
          if (*c.colunas[f] && !sem_valor) {
            // The match is on text, so the column must be written in the definition exactly as it
            // appears in the SQL, qualifier and letter case included.
            EXPECT_NE(sem.sql.find(c.colunas[f]), std::string::npos) << nome << ": " << c.controle;
          }
        }
        // Clearing filters produces different SQL from the main query, so it needs a prepare of
        // its own. For conditions without exceptions the text is the main query, which is prepared
        // once below.
        if (!c.exceto.empty()) {
          EXPECT_NO_THROW(att->PrepareOnce(*tx, sem.sql)) << nome << ": " << c.controle;
        }
      }
      std::set<std::string> colunas;
      try {
        // Preparing lets the server check tables, columns and syntax and describe the result
        // without running the query. Aliases are put in upper case to make later lookups
        // independent of how the SQL spells them.
        auto st = att->PrepareOnce(*tx, m.sql);
        for (const auto& col : st->Columns()) colunas.insert(UpperAscii(col.alias));
      } catch (const std::exception& ex) {
        // The failure carries the SQL, and the loop moves on to the next query. The layouts of
        // this one are skipped because every field would be reported as missing for want of
        // columns.
        ADD_FAILURE() << nome << ": " << ex.what() << "\n" << m.sql;
        continue;
      }
      // Where a definition lists the columns present after reading, that list replaces the
      // prepared ones instead of adding to them.
      if (!d.colunas_apos_leitura.empty()) colunas = std::set<std::string>(d.colunas_apos_leitura.begin(), d.colunas_apos_leitura.end());
      for (int i = 0; i < static_cast<int>(d.relatorios.size()); ++i) {
        const TRelatorioDef& r = d.relatorios[i];
        // The shared pass takes the reports without sources and a report's own pass takes just
        // that report, so each layout is checked against the query that feeds it.
        if (proprio ? i != q : !r.fontes.empty()) continue;
        // A model combo picks the report and its source: the columns of that source.
        if (!proprio && *d.modelo && i > 0) {
          // The model control answers with the report's index while the other filters keep their
          // values. Index 0 stays with the columns gathered above.
          const TConsultaMontada mm = MontaConsulta(
              d, [&](const std::string& c) { return c == d.modelo ? std::to_string(i) : test::ValorFiltro(d, c); }, &unidades, q);
          // Clearing matters because the set still holds the previous model's columns, which could
          // hide a field missing from this one.
          colunas.clear();
          auto st = att->PrepareOnce(*tx, mm.sql);
          for (const auto& col : st->Columns()) colunas.insert(UpperAscii(col.alias));
        }
        // The name is noted before loading, so a layout that fails to load is reported once here
        // and not again as belonging to no report.
        desenhos.insert(r.desenho);
        report::Report rep;
        try {
          rep.LoadLayout(LayoutRelatoriosForms(r.desenho));
        } catch (const std::exception& ex) {
          ADD_FAILURE() << r.desenho << ": " << ex.what();
          continue;
        }
        // The field collection below filters on this same pipeline name; if the layout used
        // another, its bound fields would be passed over.
        EXPECT_EQ(rep.layout().pipeline, r.pipeline) << r.desenho;
        // Searching backwards from position 0 can match only at the start, so a result of 0 means
        // the design name begins with the layout key.
        EXPECT_EQ(std::string(r.desenho).rfind(r.origem, 0), 0u) << r.desenho << ": a design is named by its layout key";
        // A report may declare its own column list, which then stands in for the query's columns
        // when its printed fields are checked.
        const std::set<std::string> dados =
            r.colunas.empty() ? colunas : std::set<std::string>(r.colunas.begin(), r.colunas.end());
        std::set<std::string> campos;
        for (const report::Band& b : rep.layout().bands) CamposDoDesenho(b.components, r.pipeline, campos);
        // A group breaks on a dataset field that need not be printed anywhere, so it is added
        // separately from the components.
        for (const report::Group& g : rep.layout().groups) campos.insert(g.break_field);
        // Both spellings are tried because prepared columns are in upper case, whereas lists taken
        // from a definition keep the case they were written in.
        for (const std::string& campo : campos)
          EXPECT_TRUE(dados.count(UpperAscii(campo)) || dados.count(campo))
              << nome << " " << r.desenho << ": " << campo << " is no column";
        // Labels are addressed by component name, so renaming a component in the layout without
        // changing the definition is caught here.
        for (const TRotulo& rot : r.rotulos)
          EXPECT_NE(rep.FindComponent(rot.componente), nullptr) << r.desenho << ": " << rot.componente;
        // Index lists separate fields with semicolons, which are turned into commas before
        // splitting: "A;B" becomes "A,B". The pieces are looked up in the dataset's columns, not
        // in the report's own list, and with exact spelling.
        for (const char* indice : r.indices) {
          std::string lista = indice;
          for (char& ch : lista) ch = ch == ';' ? ',' : ch;
          for (const std::string& campo : PecasListaCodigos(lista))
            EXPECT_TRUE(colunas.count(campo)) << nome << " sort: " << campo;
        }
      }
    }
  }
  // Every layout file compiled in belongs to a report.
  for (const auto& [nome, texto] : LayoutsRelatoriosForms()) EXPECT_TRUE(desenhos.count(std::string(nome))) << nome;
}

// The page number prints "Página n de m" by itself: a design that puts "Página" in its caption too
// prints "Página Página 2 de 9".
void PaginasSemPrefixo(const std::vector<report::Component>& componentes, const std::string& desenho) {
  // Walks nested components as the field collection does, but checks in place instead of
  // gathering.
  for (const report::Component& c : componentes) {
    // Other system variables, and page numbers of another kind, may carry any caption.
    if (c.kind == report::ComponentKind::SystemVariable && c.sysvar == report::SysVarKind::PageNofM) {
      EXPECT_EQ(c.caption.find("Página"), std::string::npos) << desenho << " " << c.name << ": " << c.caption;
    }
    PaginasSemPrefixo(c.children, desenho);
  }
}

// This goes through the built-in layouts directly, without the form definitions or a database. A
// layout that fails to load throws out of the loop and fails the test.
TEST(DefinicoesRelatorios, PageNumbersSayPaginaOnce) {
  for (const auto& [nome, texto] : LayoutsRelatoriosForms()) {
    report::Report rep;
    rep.LoadLayout(texto);
    for (const report::Band& b : rep.layout().bands) PaginasSemPrefixo(b.components, std::string(nome));
  }
}

// One expected row, made of pointers to string literals that live as long as the program, so
// copying rows costs nothing and nothing has to be freed.
struct Chaves {
  const char* classe;
  // Unique only within its class: "repRel" occurs under many forms, so a report is found by class
  // and name together.
  const char* relatorio;
  // Not a unique key across forms: REL_OVLU_RESU is expected for both the synthetic and the
  // analytic production form.
  const char* origem;
  // Reports of one form may share an output name, as the four of TfrmRel_Amb_Honorarios do.
  const char* saida;
  const char* titulo;
};

// The names are written out here instead of being derived from the definitions, so a change to a
// key, output name or title in a definition has to be repeated in this table on purpose.
TEST(DefinicoesRelatorios, LayoutKeysOutputNamesAndManagerTitles) {
  // The check runs from this table to the definitions, so a new report has its names pinned once
  // it gets a row here.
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
      {"TfrmRel_Conv_Espelho_Conta", "ppReport", "ESPCONX", "rpt_espelho_conta", "Modelos do Espelho da Conta"},
      {"TfrmRel_Conv_Guia_Resumo_Internacao", "repRel", "RESINT", "rpt_guia_resumo_internacao", "Modelos de Internações"},
      {"TfrmGuia_Servico_Profissional", "repRel", "SERPRO", "rpt_guia_servico_profissional",
       "Modelos de Serviço Profissional"},
      {"TfrmRel_Conv_Guia_Honorario_Individual", "repRel", "HONIND", "rpt_guia_horario_individual",
       "Modelos de Guia de Honorário Individual"},
      {"TfrmRel_Conv_Guia_Outras_Despesas", "repRel", "OUTDESP", "rpt_guia_outras_despesas",
       "Modelos de Guia de Outras Despeas"},
      {"TfrmRel_Conv_Fechamento", "repRel", "OVLU_FECCONV", "rpt_rel_fechamento_convenio",
       "Modelos de Fechamento do Convênio"},
      {"TfrmRel_Conv_Resumo_Conferencia", "repRel", "OVLU_RESCONFCONV", "rpt_rel_resumo_conf_convenio",
       "Modelos de Conferência de Convênio"},
      {"TfrmRel_Conv_Procedimentos", "repRelatorio", "OVLU_RESPROCCONV", "rpt_rel_conv_procedimentos",
       "Modelos de Resumo de Procedimentos Realizados"},
      {"TfrmRel_Conv_Honorarios", "repSintetico", "OVLU_RELHON", "rpt_rel_honorarios_sintetico",
       "Modelos de Honorários por Profissional Sintético"},
      {"TfrmRel_Conv_Honorarios", "repAnalitico", "OVLU_RELHONANA", "rpt_rel_honorarios_analitico",
       "Modelos de Honorários por Profissional Analítico"},
      {"TfrmRel_Conv_Honorarios_Proced", "repSintetico", "OVLU_RELHONPROC", "rpt_honorarios_proced_sintetico",
       "Modelos de Honorários por Procedimentos Sintético"},
      {"TfrmRel_Conv_Honorarios_Proced", "repAnalitico", "OVLU_RELHONPROCANA", "rpt_honorarios_proced_analitico",
       "Modelos de Honorários por Procedimentos Analítico"},
      {"TfrmRel_Conv_Honorarios_Proced", "repAgrupado", "OVLU_RELHONPROCGRU", "rpt_honorarios_proced_agrupado",
       "Modelos de Honorários por Procedimentos Agrupado"},
      {"TfrmRel_Hosp_Espelho_AIH_Detalhado", "repRel", "ESPAIH", "rpt_espelho_aih_com_medicamentos",
       "Modelos do Espelho da AIH com Medicamentos"},
      {"TfrmRel_Hosp_Espelho_AIH", "repRel", "ESPAIHN", "rpt_espelho_aih", "Modelos do Espelho da AIH"},
      {"TfrmRel_Hosp_Espelho_AIH", "repRel_X", "ESPAIHNX", "rpt_espelho_aih_X", "Modelos do Espelho da AIH (Matricial)"},
      {"TfrmRel_Hosp_Procedimentos_Faturados", "repRel", "OVL_SIHPROCREA", "rpt_sih_proced_realizados",
       "Modelos dos Procedimentos Faturados"},
      {"TfrmRel_Hosp_Internacoes_Faturadas", "repRel_1", "OVLU_SIHINT1", "rpt_sih_internacao_valores_1",
       "Internações Faturadas - Modelos com Valores Rateados"},
      {"TfrmRel_Hosp_Internacoes_Faturadas", "repRel_2", "OVLU_SIHINT2", "rpt_sih_internacao_valores_2",
       "Internações Faturadas - Modelos com Detalhes e Total"},
      {"TfrmRel_Hosp_Internacoes_Faturadas", "repRel_3", "OVLU_SIHINT3", "rpt_sih_internacao_valores_3",
       "Internações Faturadas - Modelos Agrupados por Clínica"},
      {"TfrmRel_Hosp_Internacoes_Procedimentos", "repRel", "OVL_INTANAVAL", "rpt_sih_internacao_analitico_valores",
       "Relatório de Internações Faturadas com Procedimentos"},
      {"TfrmRel_Hosp_Internacoes_AIH", "repRel", "R_INT1", "rpt_sih_internacoes_aih", "Relatório de Internações x AIH"},
      {"TfrmRel_Hosp_Honorarios", "repSintetico", "REL_HOSP_HONO_PROFS", "rpt_rel_hosp_honorarios_sintetico",
       "Relatório de Honorários por Profissional Sintético"},
      {"TfrmRel_Hosp_Honorarios", "repAnalitico", "REL_HOSP_HONO_PROF", "rpt_rel_hosp_honorarios_analitico",
       "Relatório de Honorários por Profissional Analítico"},
      {"TfrmRel_Comp_Procedimento_CBO", "repRel", "OVLU_PROCCBO", "rpt_tabunif_proced_cbo", "Relatório de Procedimentos X CBO"},
      {"TfrmRel_Comp_Procedimento_Clinica", "repRel", "OVLU_PROCCLIN", "rpt_tabunif_proced_clinica",
       "Relatório de Procedimentos X Clínica"},
      {"TfrmRel_Comp_CID_Procedimento_CBO", "repRel", "OVLU_PROCCID", "rpt_cid_tabunif_proced",
       "Relatório de CIDs X Procedimentos"},
      {"TfrmRel_Comp_Procedimentos_OPM", "repRel", "OVLU_PROCCOMP", "rpt_tabunif_proced_compatibilidades",
       "Relatório de Compatibilidade de Procedimentos e OPMs"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repGeral", "FAMB_RPROCGERAL", "rpt_rel_procedimentos_geral",
       "Relatório de Procedimentos Gerais"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repPaciente", "FAMB_RPROCPAC", "rpt_rel_procedimentos_pacientes",
       "Relatório de Procedimentos Gerais por Paciente"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repProfissional", "FAMB_RPROCPROF", "rpt_rel_procedimentos_profissional",
       "Relatório de Procedimentos Gerais por Profissionais"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repEspecialidade", "FAMB_RPROCESP", "rpt_rel_procedimentos_especialidade",
       "Relatório de Procedimentos Gerais por Especialidade"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repProfEspec", "FAMB_RPROCPROFESP",
       "rpt_rel_procedimentos_profissional_especialidade",
       "Relatório de Procedimentos Gerais por Profissionais/Especialidade)"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repFaixa", "FAMB_RPROCFAIXA", "rpt_rel_procedimentos_faixa_etaria",
       "Relatório de Procedimentos Gerais por Faixa Etária"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repGrupo", "FAMB_RPROCGRUPO", "rpt_rel_procedimentos_grupo_lancamento",
       "Relatório de Procedimentos Gerais por Grupo de Lançamento"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repCboIdade", "FAMB_RPROCIDADE", "rpt_rel_procedimentos_cbo_idade_lancamento",
       "Relatório de Procedimentos Gerais por CBO e Idade"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repMunProf", "FAMB_RPROCMUNICIPIO",
       "rpt_rel_procedimentos_municipio_profissional_lancamento",
       "Relatório de Procedimentos Gerais por Município e Profissional"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repMunUni", "FAMB_RPROCMUNUNI", "rpt_rel_procedimentos_municipio_unidade",
       "Relatório de Procedimentos Gerais por Município e Unidade"},
      {"TfrmRel_Amb_Procedimentos_Geral", "repUnidade", "FAMB_RPROCUNIDADE", "rpt_rel_procedimentos_unidade",
       "Relatório de Procedimentos Gerais por Unidade"},
  };
  for (const Chaves& e : esperadas) {
    // Without this flag a renamed or removed report would match nothing, and its row would pass
    // without a single comparison.
    bool achou = false;
    for (const TRelatorioDef& r : DefinicaoRelatorio(e.classe).relatorios) {
      // Building a std::string makes this compare the characters; two bare const char pointers
      // would compare addresses.
      if (std::string(r.nome) != e.relatorio) continue;
      achou = true;
      // The three comparisons are separate EXPECTs on the text, so one run shows every name of a
      // report that differs, accents and punctuation included.
      EXPECT_STREQ(r.origem, e.origem) << e.classe;
      EXPECT_STREQ(r.saida, e.saida) << e.classe;
      EXPECT_STREQ(r.titulo, e.titulo) << e.classe;
    }
    EXPECT_TRUE(achou) << e.classe << " " << e.relatorio;
  }
}

}  // namespace
}  // namespace orv
