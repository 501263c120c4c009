/*
 * Keeps a report's built-in design as text and restores it whenever no stored default layout can
 * be loaded. The constructor loads that design, CarregaLayout chooses the layout anew, and
 * AbreGerenciador hands the same report to the layout manager.
 */
#include "reporting/u_relatorio_padrao.h"

#include <stdexcept>

#include "reporting/u_relatorio_sessao.h"

namespace orv {

std::string_view ArquivoEmbutido(const std::vector<std::pair<std::string_view, std::string_view>>& arquivos,
                                 const std::string& nome) {
  for (const auto& [arquivo, texto] : arquivos) {
    if (arquivo == nome) return texto;
  }
  throw std::out_of_range("layout " + nome);
}

TRelatorioPadrao::TRelatorioPadrao(std::string_view desenho, std::string origem, std::string descricao)
    : Origem(std::move(origem)), Descricao(std::move(descricao)), padrao_(desenho) {
  Relatorio.LoadLayout(desenho);
}

void TRelatorioPadrao::CarregaLayout() {
  if (!CarregarLayoutPadrao(Relatorio, Origem)) Relatorio.LoadLayout(padrao_);
}

void TRelatorioPadrao::AbreGerenciador(TDonoRelatorio& dono, const std::function<void()>& preparar) {
  // The guard exists before preparar runs, so its destructor clears the flag even when preparar or
  // the manager throws.
  struct Modo {
    bool& flag;
    explicit Modo(bool& f) : flag(f) { flag = true; }
    ~Modo() { flag = false; }
  } modo(ModoLayout);
  if (preparar) preparar();
  AbrirGerenciadorLayout(dono, Origem, Relatorio, Descricao);
}

}  // namespace orv
