/*
 * Describes the stored layout of customised fields to the entity base, with texts that read it by
 * origin, field and questionnaire. The texts share one base select and differ in their filter and
 * order.
 */
#include "model/u_classe_desenho_campo_customizado.h"

namespace orv {
namespace {

// Has no trailing blank, so whatever is appended must begin with one.
const std::string kBaseDesenhoCampoCustomizado = "SELECT * FROM DESENHO_CAMPO_CUSTOMIZADO";
// Fields without a tab order come last.
const std::string kOrdemDesenhoCampoCustomizado = " ORDER BY COALESCE(TAB_ORDER, 999), CAMPO";

}  // namespace

// Texts 3 and 4 list an origin's fields in tab order: orders 1 and 2 come first, then a null one,
// counted as 999, with ties settled by CAMPO. Text 1 asks for a null ORIGEM, part of the key, and
// so finds no rows while keys are filled.
TDesenho_campo_customizado::TDesenho_campo_customizado()
    : TEntidade({
          .tabela = "DESENHO_CAMPO_CUSTOMIZADO",
          .chaves = {"CAMPO", "ORIGEM"},
          .nao_gravados = {},
          .campos = {{"ORIGEM", "ORIGEM", 30, "", true},
                     {"CAMPO", "CAMPO", 30, "", true},
                     {"PROPRIEDADES", "PROPRIEDADES"},
                     {.campo = "TAB_ORDER", .rotulo = "TAB_ORDER", .deixa_obrigatorio = true}},
          .sql =
              {
                  {0, kBaseDesenhoCampoCustomizado},
                  {9, kBaseDesenhoCampoCustomizado},
                  {1, kBaseDesenhoCampoCustomizado + " WHERE ORIGEM IS NULL "},
                  {2, kBaseDesenhoCampoCustomizado + " WHERE ORIGEM = :ORIGEM AND CAMPO = :CAMPO "},
                  {3, kBaseDesenhoCampoCustomizado + " WHERE ORIGEM = :ORIGEM" + kOrdemDesenhoCampoCustomizado},
                  {4, kBaseDesenhoCampoCustomizado + " WHERE ORIGEM = :ORIGEM AND CD_QUESTIONARIO = :CD_QUESTIONARIO" +
                          kOrdemDesenhoCampoCustomizado},
                  {5, kBaseDesenhoCampoCustomizado +
                          " WHERE ORIGEM = :ORIGEM AND CAMPO = :CAMPO AND CD_QUESTIONARIO = :CD_QUESTIONARIO "},
                  {6, kBaseDesenhoCampoCustomizado + " WHERE ORIGEM = :ORIGEM AND CD_QUESTIONARIO = :CD_QUESTIONARIO "},
                  {7, kBaseDesenhoCampoCustomizado + " WHERE CD_QUESTIONARIO = :CD_QUESTIONARIO "},
              },
      }) {}

}  // namespace orv
