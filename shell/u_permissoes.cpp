/*
 * Decides which actions and menu entries a user sees. CodigoDasPermissoes picks the code whose
 * rows count, and AplicaPermissoes turns the option names of those rows into a visibility for each
 * action. AjustaMenus must run after it, since it copies those values into the menu tree and then
 * hides menus left with nothing to show. A static table holds the rights that no menu entry gives.
 */
#include "shell/u_permissoes.h"

#include "platform/base/text.h"

#include <cctype>

namespace orv {

void AplicaPermissoes(std::vector<AcaoPermissao>& acoes, const std::set<std::string>& opcoes, bool ha_linhas) {
  for (auto& a : acoes) {
    a.visivel = true;
    if (!ha_linhas || a.nome == "acSobre" || a.nome == "acLogout") continue;
    // The set must hold upper-case names: "F_Procedimentos" is looked up as "F_PROCEDIMENTOS".
    a.visivel = opcoes.count(UpperAscii(a.nome)) > 0 && a.tag < 2;
  }
}

const std::vector<OpcaoSemMenu>& OpcoesSemMenu() {
  // The suite's patient register module is not installed beside this one: the search's buttons for the
  // register follow rights of this module.
  static const std::vector<OpcaoSemMenu> opcoes = {
      {"Cad_Pacientes", "OVLU", "Pacientes", "Pacientes - Cadastro de Pacientes", true},
      {"Cad_Pacientes_Flutuante", "OVLU", "Pacientes", "Pacientes - Cadastro de População Flutuante", true},
      {"Cad_Troca_Prontuario", "OVLU", "Pacientes", "Pacientes - Unificar Cadastros", false},
      {"Cad_Anexos_Paciente", "OVLU", "Pacientes", "Pacientes - Documentos Anexos do Paciente", true},
  };
  return opcoes;
}

// The pointer leads into the static table, so it stays valid and the caller must not free it.
const OpcaoSemMenu* ProcuraOpcaoSemMenu(const std::string& opcao) {
  const std::string procurada = UpperAscii(Trim(opcao));
  for (const OpcaoSemMenu& o : OpcoesSemMenu())
    if (UpperAscii(o.nome) == procurada) return &o;
  return nullptr;
}

namespace {

void SegueAcoes(std::vector<EntradaMenu>& entradas, const std::vector<AcaoPermissao>& acoes) {
  for (auto& e : entradas) {
    for (const auto& a : acoes)
      if (!e.acao.empty() && a.nome == e.acao) e.visivel = a.visivel;
    SegueAcoes(e.entradas, acoes);
  }
}

}  // namespace

void AjustaMenus(std::vector<EntradaMenu>& menus, const std::vector<AcaoPermissao>& acoes) {
  SegueAcoes(menus, acoes);
  for (auto& topo : menus) {
    if (!topo.acao.empty()) continue;
    // Starts hidden and is shown again by a visible entry below: a menu with only "-" and hidden
    // entries stays hidden.
    topo.visivel = false;
    for (auto& item : topo.entradas) {
      if (!item.entradas.empty()) {
        item.visivel = false;
        for (const auto& sub : item.entradas) {
          if (sub.visivel && sub.caption != "-") {
            item.visivel = true;
            topo.visivel = true;
          }
        }
      } else if (item.visivel && item.caption != "-") {
        topo.visivel = true;
      }
    }
  }
}

int CodigoDasPermissoes(int usuario, const std::string& cd_perfil) {
  std::string p = Trim(cd_perfil);
  if (p.empty()) return usuario;
  try {
    // stoi throws on a text that starts with no number or exceeds int, and the user's own code is
    // used instead.
    return std::stoi(p);
  } catch (...) {
    return usuario;
  }
}

}  // namespace orv
