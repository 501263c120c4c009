// What the texts of the layout, message, referral PDF and call classes return on small fixtures,
// each inserted in a transaction that is rolled back afterwards.
#include <gtest/gtest.h>

#include <algorithm>

#include "model/u_classe_Recado.h"
#include "model/u_classe_Relatorio.h"
#include "model/u_classe_chamadas.h"
#include "model/u_classe_encaminhamento_pdf.h"
#include "tests/model/entidades.h"

namespace orv::test {
namespace {

using Tabela = std::vector<std::vector<std::string>>;

// Runs `linhas` in the fixture's transaction and rolls it back.
class Fixture {
 public:
  // Opens the transaction before the first insert, so every row of the fixture belongs to it. The
  // object must be a named local: a temporary would be destroyed, and its rows rolled back, before
  // the queries run.
  explicit Fixture(std::initializer_list<const char*> linhas) {
    Conexao().StartTransaction();
    for (const char* sql : linhas) Conexao().ExecuteDirect(sql);
  }
  // Runs at the end of the test body, also when a failed ASSERT leaves it early. Data sets
  // declared after the fixture are destroyed before the rollback.
  ~Fixture() { Conexao().Rollback(); }
};

// Sorts a copy, row by row from the first column, so expected tables compared with it must be
// written in ascending order.
Tabela Ordenadas(Tabela t) {
  std::sort(t.begin(), t.end());
  return t;
}

// Index 7 is asked for one key and one unit, and answers with the key's layouts and a print flag.
// B belongs to unit 5 and has no default switch; D belongs to unit 6 but to another key, so it
// must neither appear nor take the flag from A.
TEST(EntidadesRegistros, LayoutOfTheUnitWinsOverTheDefault) {
  Fixture f({
      "INSERT INTO RELATORIO (NOME, ORIGEM, FLG_PADRAO) VALUES ('A', 'K', 'S')",
      "INSERT INTO RELATORIO (NOME, ORIGEM, FLG_PADRAO, CD_UNIDADE_EXCLUSIVA) VALUES ('B', 'K', NULL, 5)",
      "INSERT INTO RELATORIO (NOME, ORIGEM, FLG_PADRAO) VALUES ('C', 'K', 'N')",
      "INSERT INTO RELATORIO (NOME, ORIGEM, FLG_PADRAO, CD_UNIDADE_EXCLUSIVA) VALUES ('D', 'OUTRA', 'S', 6)",
  });
  const std::string sql = TRelatorio::Classe().Get_SQL("FB", 7);
  struct Caso {
    int unidade;
    Tabela esperado;  // NOME, FLG_IMP
  };
  const Caso casos[] = {
      {5, {{"A", "N"}, {"B", "S"}, {"C", "N"}}},  // the default loses to the unit's own layout
      {6, {{"A", "S"}, {"B", ""}, {"C", "N"}}},   // another key's exclusive layout counts for nothing
  };
  for (const auto& c : casos) {
    Tabela r;
    // Columns are taken by position, NOME first and FLG_IMP fifth; a change in the order of the
    // select list breaks this.
    for (const auto& l : Linhas(sql, {{"ORIGEM", "K"}, {"CD_UNIDADE", c.unidade}})) r.push_back({l[0], l[4]});
    EXPECT_EQ(Ordenadas(r), c.esperado) << "unidade " << c.unidade;
  }

  // Index 3 marks a layout without FLG_PADRAO as not printed.
  Tabela r;
  // No unit is given here, and B's empty switch comes back as 'N', where index 7 gives unit 6 an
  // empty text.
  for (const auto& l : Linhas(TRelatorio::Classe().Get_SQL("FB", 3), {{"ORIGEM", "K"}})) r.push_back({l[0], l[4]});
  EXPECT_EQ(Ordenadas(r), (Tabela{{"A", "S"}, {"B", "N"}, {"C", "N"}}));
}

// With two defaults of one key the same one comes every time: the first by name.
TEST(EntidadesRegistros, DefaultLayoutOfAKeyIsTheFirstByName) {
  // Z2 is inserted first and A0 sorts first but is no default, so neither insertion order nor name
  // alone leads to M1.
  Fixture f({
      "INSERT INTO RELATORIO (NOME, ORIGEM, FLG_PADRAO, LAYOUT) VALUES ('Z2', 'K', 'S', 'z')",
      "INSERT INTO RELATORIO (NOME, ORIGEM, FLG_PADRAO, LAYOUT) VALUES ('M1', 'K', 'S', 'm')",
      "INSERT INTO RELATORIO (NOME, ORIGEM, FLG_PADRAO, LAYOUT) VALUES ('A0', 'K', 'N', 'a')",
  });
  data::TClientDataSet cds("cdsPadrao");
  Abre(cds, TRelatorio::Classe().Get_SQL("FB", 5), {{"ORIGEM", "K"}});
  ASSERT_EQ(cds.RecordCount(), 1);
  EXPECT_EQ(cds.FieldByName("LAYOUT").AsString(), "m");
  EXPECT_EQ(Linhas(TRelatorio::Classe().Get_SQL("FB", 6), {{"ORIGEM", "K"}}), (Tabela{{"M1"}}));
}

// A comparison with an empty switch is not true: such a message is in no list.
TEST(EntidadesRegistros, MessagesWithAnEmptyDeletedSwitchAreLeftOut) {
  // Message 1 is unread, 2 has empty switches, 3 is read and 4 is deleted on both sides. Users 11
  // and 12 are not inserted here, so they must already exist for the names checked below.
  Fixture f({
      "INSERT INTO RECADO (ID_RECADO, CD_USUARIO_ORIGEM, CD_USUARIO_DESTINO, DATA, HORA, FLG_LIDO, "
      "FLG_EXCLUIDO_ORIGEM, FLG_EXCLUIDO_DESTINO) VALUES (1, 11, 12, '2024-01-01', '10:00', 'N', 'N', 'N')",
      "INSERT INTO RECADO (ID_RECADO, CD_USUARIO_ORIGEM, CD_USUARIO_DESTINO, DATA, HORA, FLG_LIDO, "
      "FLG_EXCLUIDO_ORIGEM, FLG_EXCLUIDO_DESTINO) VALUES (2, 11, 12, '2024-01-02', '10:00', 'N', NULL, NULL)",
      "INSERT INTO RECADO (ID_RECADO, CD_USUARIO_ORIGEM, CD_USUARIO_DESTINO, DATA, HORA, FLG_LIDO, "
      "FLG_EXCLUIDO_ORIGEM, FLG_EXCLUIDO_DESTINO) VALUES (3, 11, 12, '2024-01-03', '09:00', 'S', 'N', 'N')",
      "INSERT INTO RECADO (ID_RECADO, CD_USUARIO_ORIGEM, CD_USUARIO_DESTINO, DATA, HORA, FLG_LIDO, "
      "FLG_EXCLUIDO_ORIGEM, FLG_EXCLUIDO_DESTINO) VALUES (4, 11, 12, '2024-01-03', '11:00', 'N', 'S', 'S')",
  });
  const auto& r = TRecado::Classe();
  struct Caso {
    int indice;
    const char* parametro;
    std::vector<std::string> ids;  // newest first
  };
  // Index 3 keeps unread messages only, so 3 drops out; index 4 takes read ones too.
  const Caso casos[] = {
      {3, "USUARIO_DESTINO", {"1"}},
      {4, "USUARIO_DESTINO", {"3", "1"}},
      {5, "USUARIO_ORIGEM", {"3", "1"}},  // 2 has an empty switch, 4 was deleted by its sender
  };
  for (const auto& c : casos) {
    data::TClientDataSet cds("cdsRecado");
    Abre(cds, r.Get_SQL("FB", c.indice), {{c.parametro, c.indice == 5 ? 11 : 12}});
    std::vector<std::string> ids;
    for (cds.First(); !cds.Eof(); cds.Next()) ids.push_back(cds.FieldByName("ID_RECADO").AsString());
    // Compared unsorted, because the order of the rows is part of the result.
    EXPECT_EQ(ids, c.ids) << "índice " << c.indice;
    // All messages share sender and recipient, so whichever row is current after the loop will do.
    if (!cds.IsEmpty()) {
      EXPECT_EQ(cds.FieldByName("USUARIO_ORIGEM").AsString(), "Ana Lima");
      EXPECT_EQ(cds.FieldByName("USUARIO_DESTINO").AsString(), "Bia Souza");
    }
  }
  EXPECT_EQ(Linhas(r.Get_SQL("FB", 6), {{"USUARIO_DESTINO", 12}}), (Tabela{{"1"}}));
}

TEST(EntidadesRegistros, ReferralPdfOnceADayOldOrSigned) {
  Fixture f({
      "INSERT INTO ENCAMINHAMENTO_PDF (ID_GUIA_ENCA, CD_UNIDADE, CD_USUARIO, DATA) VALUES (1, 1, 1, CURRENT_DATE)",
      "INSERT INTO ENCAMINHAMENTO_PDF (ID_GUIA_ENCA, CD_UNIDADE, CD_USUARIO, DATA) VALUES (2, 1, 1, CURRENT_DATE - 1)",
      "INSERT INTO ENCAMINHAMENTO_PDF (ID_GUIA_ENCA, CD_UNIDADE, CD_USUARIO, DATA, PDF_CERTIFICADO) "
      "VALUES (3, 1, 1, CURRENT_DATE, 'CERT')",
  });
  struct Caso {
    int guia;
    int unidade;
    size_t linhas;
  };
  // Guide 1 is from today and unsigned, so no row; 2 is from yesterday and 3 is signed, one row
  // each; 2 asked for under unit 2 finds nothing.
  const Caso casos[] = {{1, 1, 0}, {2, 1, 1}, {3, 1, 1}, {2, 2, 0}};
  for (const auto& c : casos)
    EXPECT_EQ(
        Linhas(TEncaminhamento_pdf::Classe().Get_SQL("FB", 3), {{"ID_GUIA_ENCA", c.guia}, {"CD_UNIDADE", c.unidade}})
            .size(),
        c.linhas)
        << "guia " << c.guia << " unidade " << c.unidade;
}

TEST(EntidadesRegistros, CallsOfASheetNotYetShown) {
  // Call 3 has the same sheet number in another unit and stays unshown throughout, so it would
  // spoil both checks if the unit were ignored.
  Fixture f({
      "INSERT INTO CHAMADAS (CD_CHAMADA, CD_UNIDADE, NFICHA, FLG_MOSTROU) VALUES (1, 1, 100, 'S')",
      "INSERT INTO CHAMADAS (CD_CHAMADA, CD_UNIDADE, NFICHA, FLG_MOSTROU) VALUES (2, 1, 100, 'N')",
      "INSERT INTO CHAMADAS (CD_CHAMADA, CD_UNIDADE, NFICHA, FLG_MOSTROU) VALUES (3, 2, 100, 'N')",
  });
  const std::string sql = TChamadas::Classe().Get_SQL("FB", 6);
  const std::vector<data::TParam> ficha = {{"CD_UNIDADE", 1}, {"NFICHA", 100}};
  EXPECT_EQ(Linhas(sql, ficha).size(), 1u);
  // Belongs to the fixture's transaction and is undone with it.
  Conexao().ExecuteDirect("UPDATE CHAMADAS SET FLG_MOSTROU = 'S' WHERE CD_CHAMADA = 2");
  EXPECT_TRUE(Linhas(sql, ficha).empty()) << "every call of the sheet shown";
}

}  // namespace
}  // namespace orv::test
