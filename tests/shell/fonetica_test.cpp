// The phonetic key: the worked names with the search flag off and on, and the edge cases of each step.
#include <gtest/gtest.h>

#include "shell/u_fonetica.h"

namespace orv {
namespace {

struct Caso {
  const char* nome;
  const char* gravada;   // search flag off
  const char* pesquisa;  // search flag on
};

const Caso kCasos[] = {
    {"José da Silva", "JOZESILVA", "JOZESILVA"},
    {"Maria das Graças", "MARIAGRAKAS", "MARIAGRAKA"},
    {"João dos Santos e Souza", "JOAOSANTOSSOUZA", "JOAOSANTOSSOUZA"},
    {"Mariana Neves da", "MARIANANEVES", "MARIANANEVE"},
    {"Philippe", "FILIPE", "FILIPE"},
    {"Christian Schmidt", "XRISTIANSXMIDT", "XRISTIANSXMIDT"},
    {"Guilherme Rodrigues", "GUILERMERODRIGUES", "GUILERMERODRIGUE"},
    {"Wellington Queiroz", "VELINGTONKUEIROS", "VELINGTONKUEIRO"},
    {"Luiz", "LUIS", "LUI"},
    {"Luiz%", "LUIS%", "LUIS%"},
    {"Cássio", "KAZIO", "KAZIO"},
    {"Isaac", "IZAC", "IZA"},
    {"Vanessa", "VANEZA", "VANEZA"},
    {"Gean", "JEAN", "JEAN"},
    {"Thiago", "TIAGO", "TIAGO"},
    {"Hélio", "ELIO", "ELIO"},
    // Empty, blanks, a trailing particle alone; a particle without its blank stays.
    {"", "", ""},
    {"    ", "", ""},
    {" DA", "", ""},
    {"DA", "DA", "DA"},
    // Trailing particles: DOS DA loses both, DA DOS only the last.
    {"ANA DOS DA", "ANA", "ANA"},
    {"ANA DA DOS", "ANADA", "ANADA"},
    // Inner particles all vanish, E included.
    {"ANA DA DA BIA", "ANABIA", "ANABIA"},
    {"ANA E BIA DE LIMA", "ANABIALIMA", "ANABIALIMA"},
    // S first before a vowel, between vowels, after a blank; SH.
    {"SEBASTIAO", "SEBASTIAO", "SEBASTIAO"},
    {"ROSA", "ROZA", "ROZA"},
    {"ANA SOFIA", "ANASOFIA", "ANASOFIA"},
    {"SHEILA", "XEILA", "XEILA"},
    // Doubled characters: three keep two, five keep three; a doubled blank is one blank.
    {"AAARON", "AARON", "AARON"},
    {"AAAAAB", "AAAB", "AAAB"},
    {"ANA  MARIA", "ANAMARIA", "ANAMARIA"},
    {"ANA  DA  BIA", "ANABIA", "ANABIA"},
    // G before I stays G; Q without U; Z before a blank; C before a consonant; Y, Ÿ and Ç folded.
    {"GIOVANA", "GIOVANA", "GIOVANA"},
    {"QATAR", "QATAR", "QATAR"},
    {"LUIZ ANTONIO", "LUISANTONIO", "LUISANTONIO"},
    {"ZACARIAS", "ZAKARIAS", "ZAKARIA"},
    {"YASMIN", "IASMIN", "IASMIN"},
    {"GRAÇAS", "GRAKAS", "GRAKA"},
    {"ÿvone", "IVONE", "IVONE"},
    {"VICTOR", "VICTOR", "VICTOR"},
    {"MARCOS", "MARKOS", "MARKO"},
    // Digits, punctuation and letters folded to blanks never reach the key.
    {"ANA-MARIA 2", "ANAMARIA", "ANAMARIA"},
    {"BJØRN", "BJRN", "BJRN"},
    {"MÆRTA ßÐ", "MRTA", "MRTA"},
    {"D'ÁVILA", "DAVILA", "DAVILA"},
};

TEST(GeraFonetica, StoredAndSearchKeys) {
  for (const Caso& c : kCasos) {
    EXPECT_EQ(GeraFonetica(c.nome, false), c.gravada) << c.nome;
    EXPECT_EQ(GeraFonetica(c.nome, true), c.pesquisa) << c.nome;
  }
}

}  // namespace
}  // namespace orv
