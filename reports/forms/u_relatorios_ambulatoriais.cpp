#include "reports/forms/u_relatorios_ambulatoriais.h"

#include <stdexcept>

#include "platform/base/text.h"
#include "reports/forms/f_rel_comparativo_bpamag.h"
#include "reports/forms/f_rel_padrao.h"

namespace orv {
namespace {

// The billed rows of FATURA_BPA_TU with the unit, its municipality's UF as SIGLA and the procedure.
const char* const kSqlFaturaBPA =
    "SELECT F.*, U.CNES, U.RAZAOSOCIAL, U.NOMEFANTASIA, U.LOGRADOURO, U.NUMERO, U.COMPLEMENTO, U.BAIRRO, U.CEP, "
    "U.CD_MUNICIPIO AS CD_MUNICIPIO_UNIDADE, U.TEL, U.CGC, U.GESTOR, U.DIR, U.FLG_ATIVO, M.UF AS SIGLA, "
    "P.NOME AS PROCEDIMENTO, P.VLR_TOTA AS VALOR, CAST(P.VLR_TOTA * F.QTD AS NUMERIC(15,2)) AS TOTAL "
    "FROM FATURA_BPA_TU F "
    "LEFT JOIN CADUNI U ON U.CD_UNIDADE = F.CD_UNIDADE "
    "LEFT JOIN CADMUN M ON M.CD_MUNICIPIO = U.CD_MUNICIPIO "
    "LEFT JOIN CADPROCED P ON P.CD_PROCED = F.CD_PROCED "
    "WHERE F.ID_FATURA_BPA_TU IS NOT NULL{FILTRO}";

// The quantity billed per procedure, BPA-C and BPA-I rows alike.
const char* const kSqlFechamentoBPA =
    "SELECT F.CD_PROCED, P.NOME, P.VLR_TOTA AS VALOR, CAST(SUM(F.QTD) AS INTEGER) AS QTD, "
    "CAST(SUM(F.QTD) * P.VLR_TOTA AS NUMERIC(15,2)) AS SUBTOTAL "
    "FROM FATURA_BPA_TU F LEFT JOIN CADPROCED P ON P.CD_PROCED = F.CD_PROCED "
    "WHERE F.ID_FATURA_BPA_TU IS NOT NULL{FILTRO} GROUP BY F.CD_PROCED, P.NOME, P.VLR_TOTA";

const char* const kSqlComparativoBPA =
    "SELECT F.CD_PROCED, P.NOME, CAST(SUM(F.QTD) AS INTEGER) AS QTD "
    "FROM FATURA_BPA_TU F LEFT JOIN CADPROCED P ON P.CD_PROCED = F.CD_PROCED "
    "WHERE F.ID_FATURA_BPA_TU IS NOT NULL{FILTRO} GROUP BY F.CD_PROCED, P.NOME";

// The competence conditions of a query over FATURA_BPA_TU.
std::vector<TCondicao> CondicoesCompetencia(const char* controle) {
  return {{controle, {"F.ANO"}, Comparacao::Ano}, {controle, {"F.MES"}, Comparacao::Mes}};
}

TRotulo Competencia(const char* componente, const char* controle, const char* prefixo) {
  return {componente, [controle, prefixo](const TfrmRel_Padrao& f) { return prefixo + Trim(f.Valor(controle)); }};
}

// The ticked units in grid order, each followed by " - ": "CNES:NOME" or the name alone.
TRotulo UnidadesMarcadas(const char* componente, bool cnes) {
  return {componente, [cnes](const TfrmRel_Padrao& f) {
            std::string texto;
            auto& uni = const_cast<data::TClientDataSet&>(f.cdsUni);
            if (!uni.Active()) return texto;
            const data::TBookmark b = uni.GetBookmark();
            uni.DisableControls();
            for (uni.First(); !uni.Eof(); uni.Next()) {
              if (uni.FieldByName("CHK").AsString() != "S") continue;
              if (cnes) texto += uni.FieldByName("CNES").AsString() + ":";
              texto += uni.FieldByName("NOMEFANTASIA").AsString() + " - ";
            }
            uni.GotoBookmark(b);
            uni.EnableControls();
            return texto;
          }};
}

TRotulo TituloAnterior(const char* componente, const char* controle, int n) {
  return {componente, [controle, n](const TfrmRel_Padrao& f) { return CompetenciaAnterior(Trim(f.Valor(controle)), n); }};
}

std::vector<TDefinicaoRelatorio> Monta() {
  std::vector<TDefinicaoRelatorio> d;

  {
    TDefinicaoRelatorio r{"TfrmRel_Amb_Fatura", "frmRel_Amb_Fatura", ".: Emissão de Fatura Ambulatorial-SUS"};
    r.unidades = SelecaoUnidades::Grade;
    r.competencia_unidades = "edCompetencia";
    r.filtros = {{TipoFiltro::Competencia, "edCompetencia", "Competência/Apresentação"},
                 {TipoFiltro::Combo, "cbTipoBPA", "Tipo", {"Consolidada (BPA-C)", "Individualizada (BPA-I)"}}};
    r.verificacoes = {{TipoVerificacao::Competencia, "edCompetencia", "Informe a Competência para a Impressão!"}};
    r.fontes = {{kSqlFaturaBPA, "", "F.CD_UNIDADE"}};
    r.condicoes = CondicoesCompetencia("edCompetencia");
    r.condicoes.push_back({"cbTipoBPA", {"F.TIPO_BPA"}, Comparacao::Valor, "", {"C", "I"}});
    r.relatorios = {
        {"repRelBPAC", "OVLU_BPAC.json", "BPA", "OVLU_BPAC", "rpt_fatura_tabunif_relBPAC", "Modelos Consolidados",
         {"CD_UNIDADE;CD_PROCED;CD_CBO;IDADE;"}, {Competencia("lblPeriodo2", "edCompetencia", "Competência ")},
         "Modelos de Consolidada"},
        {"repRelBPAI", "OVLU_BPAI.json", "BPA", "OVLU_BPAI", "rpt_fatura_tabunif_relBPAI", "Modelos Individualizadas",
         {"CD_UNIDADE;CNS_MEDICO;CD_CBO;DATA_ATEND;PACIENTE;"},
         {Competencia("lblPeriodo4", "edCompetencia", "Competência ")}, "Modelos de Individualizada"}};
    r.escolha = [](const TfrmRel_Padrao& f) { return f.Combo("cbTipoBPA")->ItemIndex() == 1 ? 1 : 0; };
    r.mensagem_vazio = "";  // prints the PDF without detail lines
    d.push_back(std::move(r));
  }

  {
    TDefinicaoRelatorio r{"TfrmRel_Amb_Fatura_Procedimentos", "frmRel_Amb_Fatura_Procedimentos",
                          ".: Relatório de Procedimentos x Quantidade"};
    r.unidades = SelecaoUnidades::Grade;
    r.competencia_unidades = "edRefer";
    r.lista_vazia = "Competência do BPA não encontrada";
    r.sem_unidade = "Selecione pelo menos 1 Unidade!";
    r.filtros = {{TipoFiltro::Competencia, "edRefer", "Competência / Apresentação"}};
    r.verificacoes = {{TipoVerificacao::Competencia, "edRefer", "Informe a Competência para a Impressão!"}};
    r.fontes = {{kSqlFechamentoBPA, "", "F.CD_UNIDADE"}};
    r.condicoes = CondicoesCompetencia("edRefer");
    r.relatorios = {{"repRel", "OVLU_PROCQUANT.json", "Rel", "OVLU_PROCQUANT", "rpt_orvalune_bpamag",
                     "Relatório de Procedimentos x Quantidade", {"CD_PROCED"},
                     {UnidadesMarcadas("ppLabel2", true),
                      Competencia("ppLabel13", "edRefer", "Relação de Procedimentos - BPA - Competência: ")}}};
    r.mensagem_vazio = "Nada a Imprimir!";
    d.push_back(std::move(r));
  }

  {
    TDefinicaoRelatorio r{"TfrmRel_Amb_Fatura_Comparativo", "frmRel_Amb_Fatura_Comparativo",
                          ".: Comparativo de Produção nas Últimas Competências"};
    r.unidades = SelecaoUnidades::Grade;
    r.competencia_unidades = "edRefer";
    r.lista_vazia = "Competência do BPA não encontrada";
    r.sem_unidade = "Selecione pelo menos 1 Unidade!";
    r.filtros = {{TipoFiltro::Competencia, "edRefer", "Competência / Apresentação"}};
    r.verificacoes = {{TipoVerificacao::Competencia, "edRefer", "Informe a Competência para a Impressão!"}};
    r.fontes = {{kSqlComparativoBPA, "", "F.CD_UNIDADE"}};
    r.condicoes = CondicoesCompetencia("edRefer");
    r.relatorios = {{"repRel", "OVLU_COMPPROD.json", "Rel", "OVLU_COMPPROD", "rpt_comparativo_bpamag",
                     "Relatório de Produção nas Últimas Competências", {"CD_PROCED"},
                     {UnidadesMarcadas("ppLabel2", false), Competencia("pplblComp", "edRefer", ""),
                      TituloAnterior("pplblComp_1", "edRefer", 1), TituloAnterior("pplblComp_2", "edRefer", 2),
                      TituloAnterior("pplblComp_3", "edRefer", 3),
                      {"ppLabel13", [](const TfrmRel_Padrao& f) {
                         return "Comparativo de Produção da Competência " + Trim(f.Valor("edRefer")) +
                                " com as anteriores";
                       }}}}};
    r.mensagem_vazio = "Nada a Imprimir!";
    r.layout = VarianteLayout::SoDesenho;
    r.apos_leitura = MontaComparativo;
    r.colunas_apos_leitura = {"CD_PROCED", "NOME", "QTD", "QTD_1", "QTD_2", "QTD_3", "SOMA"};
    d.push_back(std::move(r));
  }
  return d;
}

}  // namespace

const std::vector<TDefinicaoRelatorio>& DefinicoesRelatorios() {
  static const std::vector<TDefinicaoRelatorio> definicoes = Monta();
  return definicoes;
}

const TDefinicaoRelatorio& DefinicaoRelatorio(const std::string& classe) {
  for (const TDefinicaoRelatorio& d : DefinicoesRelatorios())
    if (classe == d.classe) return d;
  throw std::out_of_range("relatório " + classe);
}

std::string CompetenciaAnterior(const std::string& competencia, int n) {
  if (competencia.size() < 7) return competencia;
  int mes = std::stoi(competencia.substr(0, 2));
  int ano = std::stoi(competencia.substr(3, 4));
  for (int i = 0; i < n; ++i)
    if (--mes == 0) mes = 12, --ano;
  return (mes < 10 ? "0" : "") + std::to_string(mes) + "/" + std::to_string(ano);
}

}  // namespace orv
