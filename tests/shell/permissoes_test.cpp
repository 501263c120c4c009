#include "shell/u_permissoes.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

std::vector<AcaoPermissao> Acoes() {
  return {{"acSobre", 0}, {"acLogout", 0}, {"F_Procedimentos", 0}, {"F_Convenios", 2}, {"F_Competencia", 0}};
}

std::vector<std::string> Visiveis(const std::vector<AcaoPermissao>& acoes) {
  std::vector<std::string> v;
  for (const auto& a : acoes)
    if (a.visivel) v.push_back(a.nome);
  return v;
}

TEST(Permissoes, RowsDecideActions) {
  struct Caso {
    const char* nome;
    std::set<std::string> opcoes;
    bool ha_linhas;
    std::vector<std::string> esperado;
  };
  const Caso casos[] = {
      {"sem linhas para o módulo: tudo", {}, false,
       {"acSobre", "acLogout", "F_Procedimentos", "F_Convenios", "F_Competencia"}},
      {"linhas nomeiam ações, sem diferença de caixa", {"F_PROCEDIMENTOS"}, true,
       {"acSobre", "acLogout", "F_Procedimentos"}},
      {"tag 2 fica oculta mesmo nomeada", {"F_CONVENIOS", "F_COMPETENCIA"}, true,
       {"acSobre", "acLogout", "F_Competencia"}},
      {"linha de outra opção: só sobre e sair", {"OUTRA"}, true, {"acSobre", "acLogout"}},
  };
  for (const auto& c : casos) {
    auto acoes = Acoes();
    for (auto& a : acoes) a.visivel = false;  // every action starts visible again
    AplicaPermissoes(acoes, c.opcoes, c.ha_linhas);
    EXPECT_EQ(Visiveis(acoes), c.esperado) << c.nome;
  }
}

TEST(Permissoes, MenusFollowTheirEntries) {
  std::vector<EntradaMenu> menus = {
      {"Cadastros", true, {{"Procedimentos", true, {}}, {"-", true, {}}}},
      {"Só separador", true, {{"-", true, {}}, {"Oculta", false, {}}}},
      {"Com submenu", true, {{"Tabelas", true, {{"-", true, {}}, {"SIGTAP", true, {}}}}}},
      {"Submenu vazio", true, {{"Tabelas", true, {{"-", true, {}}, {"X", false, {}}}}}},
  };
  AjustaMenus(menus);
  EXPECT_TRUE(menus[0].visivel);
  EXPECT_FALSE(menus[1].visivel) << "a separator never shows a menu";
  EXPECT_TRUE(menus[2].visivel);
  EXPECT_TRUE(menus[2].entradas[0].visivel);
  EXPECT_FALSE(menus[3].visivel);
  EXPECT_FALSE(menus[3].entradas[0].visivel);
  EXPECT_TRUE(menus[3].entradas[0].entradas[0].visivel) << "third-level entries are left as their actions set them";
}

TEST(Permissoes, ProfileOrUser) {
  EXPECT_EQ(CodigoDasPermissoes(4, "3"), 3);
  EXPECT_EQ(CodigoDasPermissoes(4, "  "), 4);
  EXPECT_EQ(CodigoDasPermissoes(4, ""), 4);
}

}  // namespace
}  // namespace orv
