/*
 * Checks which actions and menu entries a user gets to see for a given set of permission rows.
 * AplicaPermissoes first settles the visivel flag of the actions, and AjustaMenus then carries
 * those flags to the entries that name an action and hides menus left with nothing to show. The
 * two must run in that order, as the test with both does, because the menus only read what the
 * actions already hold. A last check covers whose code the permissions are looked up by.
 */
#include "shell/u_permissoes.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

// The number is the action's tag: F_Convenios has tag 2, which keeps it hidden even when a row
// names it. A fresh list is returned each time because AplicaPermissoes changes it in place.
std::vector<AcaoPermissao> AcoesPermissoesTest() {
  return {{"acSobre", 0}, {"acLogout", 0}, {"F_Procedimentos", 0}, {"F_Convenios", 2}, {"F_Competencia", 0}};
}

// Keeps the menu tables below short. An entry without an action name, such as a submenu or a
// separator, is left with an empty one.
EntradaMenu E(const char* caption, bool visivel, std::vector<EntradaMenu> entradas = {}, const char* acao = "") {
  return {caption, visivel, std::move(entradas), acao};
}

// Keeps the order of the list, so the expected names have to be written in the order of the
// actions.
std::vector<std::string> VisiveisPermissoesTest(const std::vector<AcaoPermissao>& acoes) {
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
  // With ha_linhas false everything shows, tag 2 included. With it true, only named actions show,
  // besides acSobre and acLogout, which need no row.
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
    auto acoes = AcoesPermissoesTest();
    for (auto& a : acoes) a.visivel = false;  // every action starts visible again
    AplicaPermissoes(acoes, c.opcoes, c.ha_linhas);
    EXPECT_EQ(VisiveisPermissoesTest(acoes), c.esperado) << c.nome;
  }
}

TEST(Permissoes, MenusFollowTheirEntries) {
  std::vector<EntradaMenu> menus = {
      E("Cadastros", true, {E("Procedimentos", true), E("-", true)}),
      E("Só separador", true, {E("-", true), E("Oculta", false)}),
      E("Com submenu", true, {E("Tabelas", true, {E("-", true), E("SIGTAP", true)})}),
      E("Submenu vazio", true, {E("Tabelas", true, {E("-", true), E("X", false)})}),
  };
  // No actions are passed and no entry names one, so only the rule about visible children is at
  // work.
  AjustaMenus(menus, {});
  EXPECT_TRUE(menus[0].visivel);
  EXPECT_FALSE(menus[1].visivel) << "a separator never shows a menu";
  EXPECT_TRUE(menus[2].visivel);
  EXPECT_TRUE(menus[2].entradas[0].visivel);
  EXPECT_FALSE(menus[3].visivel);
  EXPECT_FALSE(menus[3].entradas[0].visivel);
  EXPECT_TRUE(menus[3].entradas[0].entradas[0].visivel) << "third-level entries are left as their actions set them";
}

TEST(Permissoes, EntriesTakeTheVisibilityOfTheirActions) {
  auto acoes = AcoesPermissoesTest();
  // Leaves acSobre, acLogout and F_Procedimentos visible; the menus below are judged by these
  // three.
  AplicaPermissoes(acoes, {"F_PROCEDIMENTOS"}, true);
  std::vector<EntradaMenu> menus = {
      E("Cadastros", true,
        {E("Convênios", true, {}, "F_Convenios"), E("Tabelas", true, {E("P", true, {}, "F_Procedimentos")})}),
      E("Ambulatorial", true, {E("Competências", true, {}, "F_Competencia")}),
      E("Sobre", true, {}, "acSobre"),
      E("Sair", true, {}, "acLogout"),
  };
  AjustaMenus(menus, acoes);
  EXPECT_FALSE(menus[0].entradas[0].visivel);
  EXPECT_TRUE(menus[0].entradas[1].entradas[0].visivel);
  EXPECT_TRUE(menus[0].visivel) << "shown through the permitted third-level entry";
  EXPECT_FALSE(menus[1].visivel);
  EXPECT_TRUE(menus[2].visivel && menus[3].visivel) << "top-level actions keep their own visibility";
}

// The text is the profile and the number the user. A filled profile wins, so 4 with "3" gives 3,
// while an empty or blank one falls back to the user's 4.
TEST(Permissoes, ProfileOrUser) {
  EXPECT_EQ(CodigoDasPermissoes(4, "3"), 3);
  EXPECT_EQ(CodigoDasPermissoes(4, "  "), 4);
  EXPECT_EQ(CodigoDasPermissoes(4, ""), 4);
}

}  // namespace
}  // namespace orv
