#include "shell/u_permissoes.h"

#include "platform/base/text.h"

#include <cctype>

namespace orv {

void AplicaPermissoes(std::vector<AcaoPermissao>& acoes, const std::set<std::string>& opcoes, bool ha_linhas) {
  for (auto& a : acoes) {
    a.visivel = true;
    if (!ha_linhas || a.nome == "acSobre" || a.nome == "acLogout") continue;
    a.visivel = opcoes.count(UpperAscii(a.nome)) > 0 && a.tag < 2;
  }
}

void AjustaMenus(std::vector<EntradaMenu>& menus) {
  for (auto& topo : menus) {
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
    return std::stoi(p);
  } catch (...) {
    return usuario;
  }
}

}  // namespace orv
