// The fixed-width writer of outgoing files: fields fitted or refused, records checked against their
// tables, and the file written whole or not at all.
#include <gtest/gtest.h>

#include <map>

#include "tables/u_arquivo_saida.h"
#include "tests/support/temp_dir.h"

namespace orv {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Each row gives a field's name, width, kind, fill character and right alignment, and in some rows
// a last flag that lets a long text be cut. The results are compared with the padding included, so
// both the side and the character of the fill are checked.
TEST(ArquivoSaida, FitsEachKindToItsField) {
  struct Caso {
    FormatoSaida formato;
    data::Variant valor;
    const char* esperado;
  };
  // Widths count characters, not UTF-8 bytes: "  JOSÉ " loses its outer spaces and gets four
  // blanks to fill 8, though É takes two bytes here. A null becomes fill only, "000" for a number
  // filled with zeros and blanks for a date, and Digitos drops whatever is not a digit, so "sem"
  // leaves a blank field.
  const Caso casos[] = {
      {{"NOME", 8, TipoSaida::Texto, ' ', false}, data::Variant("  JOSÉ "), "JOSÉ    "},
      {{"NOME", 4, TipoSaida::Texto, ' ', false, true}, data::Variant("MARIA DA SILVA"), "MARI"},
      {{"NOME", 4, TipoSaida::Texto, ' ', false}, data::Variant::Null(), "    "},
      {{"CNES", 7, TipoSaida::Inteiro, '0', true}, data::Variant(int64_t{12345}), "0012345"},
      {{"CNES", 7, TipoSaida::Inteiro, '0', true}, data::Variant("12345"), "0012345"},
      {{"QTD", 3, TipoSaida::Inteiro, '0', true}, data::Variant::Null(), "000"},
      {{"CNS", 15, TipoSaida::Digitos, '0', true}, data::Variant("123.456.789-01"), "000012345678901"},
      {{"CEP", 8, TipoSaida::Digitos, ' ', false}, data::Variant("sem"), "        "},
      {{"NASC", 8, TipoSaida::Data, ' ', false}, data::Variant(Date::FromYMD(2025, 10, 3)), "20251003"},
      {{"NASC", 8, TipoSaida::Data, ' ', false}, data::Variant("03/10/2025"), "20251003"},
      {{"NASC", 8, TipoSaida::Data, ' ', false}, data::Variant::Null(), "        "},
      {{"BRANCOS", 3, TipoSaida::Constante, ' ', false}, data::Variant("   "), "   "},
      {{"CIDADE", 6, TipoSaida::Texto, ' ', false, true}, data::Variant("São José dos Campos"), "São Jo"},
  };
  for (const Caso& c : casos)
    EXPECT_EQ(FormataCampo(c.formato, c.valor, "AIH 1"), c.esperado) << c.formato.Nome << " " << c.valor.AsString();
}

// The whole message is compared, because it is what tells the user which record and which field
// stopped the file.
TEST(ArquivoSaida, RefusesWhatDoesNotFitNamingOwnerAndField) {
  struct Caso {
    FormatoSaida formato;
    data::Variant valor;
    const char* mensagem;
  };
  const char* dono = "AIH 4125100000010 (internação 12)";
  // The lengths reported are those after formatting: "(11) 98765-43210" keeps 12 digits for a
  // field of 11, and "JOSÉ X" is 6 characters. In the Windows-1252 row the euro sign before
  // \xC4\x80 has a code in that set, so the message must name the second character and not simply
  // the first one outside ASCII.
  const Caso casos[] = {
      {{"QTD_ATO", 3, TipoSaida::Inteiro, '0', true}, data::Variant(int64_t{1000}),
       "AIH 4125100000010 (internação 12): QTD_ATO com 4 posições, o campo tem 3. Nenhum arquivo foi gerado."},
      {{"FONE", 11, TipoSaida::Digitos, ' ', false}, data::Variant("(11) 98765-43210"),
       "AIH 4125100000010 (internação 12): FONE com 12 posições, o campo tem 11. Nenhum arquivo foi gerado."},
      {{"NOME", 4, TipoSaida::Texto, ' ', false}, data::Variant("JOSÉ X"),
       "AIH 4125100000010 (internação 12): NOME com 6 posições, o campo tem 4. Nenhum arquivo foi gerado."},
      {{"QTD_ATO", 3, TipoSaida::Inteiro, '0', true}, data::Variant(int64_t{-2}),
       "AIH 4125100000010 (internação 12): QTD_ATO negativo (-2). Nenhum arquivo foi gerado."},
      {{"NOME", 10, TipoSaida::Texto, ' ', false, true}, data::Variant("ANA \xE2\x82\xAC\xC4\x80"),
       "AIH 4125100000010 (internação 12): NOME tem o caractere \"\xC4\x80\", que o arquivo (Windows-1252) não "
       "comporta. Nenhum arquivo foi gerado."},
      {{"DT_SAIDA", 8, TipoSaida::Data, ' ', false}, data::Variant("31/02/2025"),
       "AIH 4125100000010 (internação 12): DT_SAIDA não é uma data (31/02/2025). Nenhum arquivo foi gerado."},
  };
  for (const Caso& c : casos) {
    try {
      FormataCampo(c.formato, c.valor, dono);
      // Reached only when nothing was thrown; it records the failure and lets the remaining rows
      // run.
      ADD_FAILURE() << c.formato.Nome << " was not refused";
    } catch (const ERecusaArquivo& e) {
      EXPECT_EQ(std::string(e.what()), c.mensagem);
    }
  }
}

// A row held in a map, where a missing column reads as null. The transparent comparator
// std::less<> lets find take the string_view without building a string.
struct LinhaArquivoSaidaTest {
  std::map<std::string, data::Variant, std::less<>> colunas;
  data::Variant Coluna(std::string_view nome) const {
    auto it = colunas.find(nome);
    return it == colunas.end() ? data::Variant::Null() : it->second;
  }
};

// A computed field: its value comes from another column of the row, and the layout then fits it
// like any other.
data::Variant Dobro(const LinhaArquivoSaidaTest& l) { return data::Variant(l.Coluna("QTD").AsInt64() * 2); }

// Positions start at 1 and each field begins where the one before ends: 1-2, 3-7, 8-9 and 10-12,
// which fills the 12 of the record. TIPO carries its own constant, NOME may be cut, and DOBRO
// takes its value from the function.
const LayoutSaida<LinhaArquivoSaidaTest> kExemplo{"registro X",
                                                  12,
                                                  {{"TIPO", 1, 2, TipoSaida::Constante, ' ', false, nullptr, "X1"},
                                                   {"NOME", 3, 5, TipoSaida::Texto, ' ', false, nullptr, nullptr, true},
                                                   {"QTD", 8, 2, TipoSaida::Inteiro, '0', true},
                                                   {"DOBRO", 10, 3, TipoSaida::Inteiro, '0', true, &Dobro}}};

TEST(ArquivoSaida, BuildsARecordFromConstantsColumnsAndRules) {
  EXPECT_EQ(ConfereLayoutSaida(kExemplo), "");
  LinhaArquivoSaidaTest l{{{"NOME", data::Variant("Ângela")}, {"QTD", data::Variant(int64_t{7})}}};
  // "X1", then "Ângela" cut to 5 characters, then 7 as "07" and its double as "014": 12 characters
  // in all.
  EXPECT_EQ(MontaRegistro(kExemplo, l, "linha 1"), "X1Ângel07014");
  l.colunas["QTD"] = data::Variant(int64_t{700});
  // 700 needs three positions and QTD has two. A number is refused where a text with the flag
  // would be cut, since losing digits would change its value.
  EXPECT_THROW(MontaRegistro(kExemplo, l, "linha 1"), ERecusaArquivo);
}

TEST(ArquivoSaida, TableCheckFindsGapsOverlapsAndWrongLengths) {
  struct Caso {
    std::vector<PosicaoCampo> campos;
    int tamanho;
    const char* esperado;
  };
  // The expected start is the previous start plus its width: A at 1 with 2 positions puts B at 3,
  // so 4 leaves a gap and 2 overlaps. In the fourth row B ends at 3 + 3 - 1 = 5, short of the 6
  // declared.
  const Caso casos[] = {
      {{{"A", 1, 2, nullptr}, {"B", 3, 3, nullptr}}, 5, ""},
      {{{"A", 1, 2, nullptr}, {"B", 4, 3, nullptr}}, 6, "r, B: começa na posição 4, esperada 3."},
      {{{"A", 1, 2, nullptr}, {"B", 2, 3, nullptr}}, 4, "r, B: começa na posição 2, esperada 3."},
      {{{"A", 1, 2, nullptr}, {"B", 3, 3, nullptr}}, 6, "r: os campos vão até a posição 5, o registro tem 6."},
      {{{"A", 1, 2, "000"}}, 2, "r, A: constante de 3 posições num campo de 2."},
  };
  for (const Caso& c : casos) EXPECT_EQ(ConfereCampos("r", c.tamanho, c.campos), c.esperado);
}

// The inner blocks destroy each writer before its file is read back. Each record ends in CR LF,
// accented letters take one byte each, and the argument of Conclui decides whether the closing
// \x1A is added.
TEST(ArquivoSaida, WritesWindows1252WithLineEndsAndClosingByte) {
  TempDir dir;
  {
    TArquivoSaida arquivo(dir / "AIH202510.TXT");
    arquivo.Grava("JOSÉ");
    arquivo.Grava("ÇÃ");
    arquivo.Conclui(true);
  }
  EXPECT_EQ(ReadFile(dir / "AIH202510.TXT"), std::string("JOS\xC9\r\n\xC7\xC3\r\n\x1A"));
  {
    TArquivoSaida arquivo(dir / "SEM_FIM.TXT");
    arquivo.Grava("A");
    arquivo.Conclui(false);
  }
  EXPECT_EQ(ReadFile(dir / "SEM_FIM.TXT"), "A\r\n");
  // Only the two finished files may remain in the folder.
  int arquivos = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir.path())) arquivos += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(arquivos, 2) << "a temporary file was left behind";
}

TEST(ArquivoSaida, AFailedRunLeavesTheOlderFileAndNoTemporary) {
  TempDir dir;
  WriteFile(dir / "AIH202510.TXT", "anterior");
  {
    TArquivoSaida arquivo(dir / "AIH202510.TXT");
    arquivo.Grava("novo");
    // Shows that a temporary exists while writing, so the count after the block proves it was
    // removed and not merely that none was ever made.
    EXPECT_TRUE(std::filesystem::exists(arquivo.Temporario()));
    // dropped without Conclui, as when a later record is refused
  }
  EXPECT_EQ(ReadFile(dir / "AIH202510.TXT"), "anterior");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()), 1);
  // A second run that completes replaces it.
  {
    TArquivoSaida arquivo(dir / "AIH202510.TXT");
    arquivo.Grava("novo");
    arquivo.Conclui(true);
  }
  EXPECT_EQ(ReadFile(dir / "AIH202510.TXT"), "novo\r\n\x1A");
  // The parent folder does not exist, and the error comes from constructing the writer, before any
  // record is given to it.
  EXPECT_THROW(TArquivoSaida(dir / "sem_pasta" / "X.TXT"), EArquivoSaida);
}

}  // namespace
}  // namespace orv
