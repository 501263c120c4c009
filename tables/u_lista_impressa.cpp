/*
 * Prints a register's list from a private copy of its rows. The two public functions differ in
 * where the layout comes from, and both end in Imprime, which copies rows and order, loads the
 * layout, lets the caller adjust it, binds four data pipelines by name and hands the report to
 * GerarImpressao. The header and logo data come from the shared datasets of dm().
 */
#include "tables/u_lista_impressa.h"

#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/report/dataset_pipeline.h"
#include "platform/report/report.h"
#include "reporting/u_relatorio_padrao.h"
#include "reporting/u_relatorio_sessao.h"
#include "shell/u_sessao.h"

namespace orv::embedded {
const std::vector<std::pair<std::string_view, std::string_view>>& relatorios_tabelas_files();
}

namespace orv {

std::string_view LayoutEmbutido(const std::string& nome) {
  return ArquivoEmbutido(embedded::relatorios_tabelas_files(), nome);
}

namespace {

void Imprime(const data::TClientDataSet& lista, const std::string& titulo, std::string_view layout, bool com_ordem,
             const std::string& chave_padrao, const std::function<void(report::Report&)>& prepara) {
  // A copy, so that printing never moves the form's list and its row load.
  data::TClientDataSet copia("cdsLista");
  // The index definitions are copied first so that SetIndexName below can select one by name; a
  // named index wins over a field list.
  if (com_ordem) copia.IndexDefs = lista.IndexDefs;
  copia.SetData(lista.Data());
  if (com_ordem && !lista.IndexName().empty()) {
    copia.SetIndexName(lista.IndexName());
  } else if (com_ordem && !lista.IndexFieldNames().empty()) {
    copia.SetIndexFieldNames(lista.IndexFieldNames());
  }
  report::Report rel;
  rel.LoadLayout(layout);
  // Loaded after the built-in layout so that it replaces it, and before `prepara`, whose changes
  // then apply to the final layout.
  if (!chave_padrao.empty()) CarregarLayoutPadrao(rel, chave_padrao);
  // ImprimeLista passes an empty function, and calling that would throw std::bad_function_call.
  if (prepara) prepara(rel);
  report::DataSetPipeline ppLista(copia);
  report::DataSetPipeline ppCabUni(dm().cdsUA);
  // The institution header and its coat of arms, for the layouts that carry them.
  if (!dm().cdsCliente.Active()) dm().CarregaCliente();
  dm().AbreLogo();
  report::DataSetPipeline ppCabecalho(dm().cdsCliente);
  report::DataSetPipeline ppLogo(dm().cdsLogo);
  rel.SetPipeline("Lista", &ppLista);
  rel.SetPipeline("CabUni", &ppCabUni);
  rel.SetPipeline("CabMunicipio", &ppCabecalho);
  rel.SetPipeline("Logotipo", &ppLogo);
  GerarImpressao(titulo, rel);
}

}  // namespace

void ImprimeLista(const data::TClientDataSet& lista, const std::string& titulo, const std::string& layout,
                  bool com_ordem, const std::string& chave_padrao) {
  Imprime(lista, titulo, LayoutEmbutido(layout), com_ordem, chave_padrao, {});
}

void ImprimeListaLayout(const data::TClientDataSet& lista, const std::string& titulo, std::string_view layout,
                        const std::function<void(report::Report&)>& prepara) {
  Imprime(lista, titulo, layout, true, "", prepara);
}

}  // namespace orv
