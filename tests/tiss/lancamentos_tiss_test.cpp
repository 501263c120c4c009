// The launches of a lot read in one statement per text give each account the rows its own query gives,
// in the same order, for every text the guide routines and the totals read; an account outside the lot,
// and a text of another form, are read by their own query.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "model/u_classe_contas_lanctos.h"
#include "platform/data/dataset.h"
#include "shell/u_dm_principal.h"
#include "tests/billing/ovlu_teste.h"
#include "tiss/u_lancamentos_tiss.h"

namespace orv {
namespace {

const char* const kDadosLancamentosLote[] = {
    "INSERT INTO CADUNI (CD_UNIDADE, NOMEFANTASIA) VALUES (1, 'HOSPITAL DEMO')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (1, 'PLANO A')",
    "INSERT INTO CONVENIOS (CD_CONVENIO, NOME) VALUES (2, 'PLANO B')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, NUMEROCR, UFCR) VALUES ('H1', 'DRA. HONORÁRIO', 'CRM', '1', 'MG')",
    "INSERT INTO CADMEDICO (CD_MEDICO, NOME, TIPCODIGO, NUMEROCR, UFCR) VALUES ('P1', 'DR. PLANTÃO', 'CRM', '2', 'MG')",
    // Fees for H1 with insurer 1 only: the fee texts join the account's insurer.
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('H1', 1, 'S')",
    "INSERT INTO MEDICO_CONVENIO (CD_MEDICO, CD_CONVENIO, FLG_HONORARIO) VALUES ('P1', 1, 'N')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (1, '10101012', 'CONSULTA')",
    "INSERT INTO PROCEDIMENTO (ID_PROCED, CD_PROCED, DE_PROCED) VALUES (2, '31009050', 'APENDICECTOMIA')",
    "INSERT INTO CADEST (CADPRO, DISC1) VALUES (7, 'SORO FISIOLÓGICO')",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, NFICHA) VALUES (10, 1, 1, 10)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, NSADT) VALUES (11, 1, 2, 11)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, ID_INTERNACAO) VALUES (12, 1, 1, 12)",
    "INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, NFICHA) VALUES (13, 1, 1, 13)",
    // Launches out of item order, of both grids, with and without fees; account 13 has none.
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) "
    "VALUES (10, 102, 'H1', 2, 1, 300, 300)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) "
    "VALUES (10, 101, 'P1', 1, 1, 85.5, 85.5)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) "
    "VALUES (10, 201, 7, 2, 3, 1.333, 4)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) "
    "VALUES (11, 101, 'H1', 2, 2, 300, 600)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) "
    "VALUES (11, 202, 7, 2, 1, 2, 2)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) "
    "VALUES (11, 201, 7, 3, 1, 5, 5)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) "
    "VALUES (12, 103, 'H1', 2, 1, 300, 300)",
    "INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, QTD_REAL, VALOR_UNIT, VALOR_TOTAL) "
    "VALUES (12, 101, 'P1', 2, 1, 150, 150)",
};

// The rows of a dataset, each as its columns' texts joined by "|".
std::vector<std::string> Linhas(data::TClientDataSet& d) {
  std::vector<std::string> r;
  for (d.First(); !d.Eof(); d.Next()) {
    std::string l;
    for (size_t i = 0; i < d.FieldCount(); ++i) l += d.Fields(i).AsString() + "|";
    r.push_back(l);
  }
  return r;
}

TEST(LancamentosTiss, ALotGivesEachAccountTheRowsOfItsOwnQuery) {
  auto t = test::OvluTeste::Cria(false);
  for (const char* sql : kDadosLancamentosLote) t->Executa(sql);
  Tdm& dm = t->dm();
  const auto texto = [](int i) { return TContas_lanctos::Classe().Get_SQL(kSGBD, i); };
  const std::string honorarios =
      " AND (CL.CD_CONTA = :CD_CONTA) AND (SUBSTRING(CAST(CL.CD_ITEM AS VARCHAR(5)) FROM 1 FOR 1) = '1')";
  struct Caso {
    const char* nome;
    std::string sql;
  };
  const Caso casos[] = {
      {"consultation", texto(41) + " ORDER BY CL.CD_ITEM"},
      {"SP/SADT", texto(42) + " ORDER BY CL.CD_ITEM"},
      {"other expenses", texto(5) + " ORDER BY CL.CD_ITEM"},
      {"fees", texto(8) + honorarios + " ORDER BY CL.CD_ITEM"},
      {"hospitalisation", texto(47)},
      {"hospitalisation without fees", texto(48)},
      {"totals", texto(49)},
  };
  const std::vector<int> lote = {10, 11, 12, 13};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nome);
    TLancamentosTiss lancamentos;
    lancamentos.Lote(lote);
    data::TClientDataSet destino("cdsDestino"), sozinha("cdsSozinha");
    // Twice over, and the shared reader as well, which gets each account's rows alone.
    for (int volta = 0; volta < 2; ++volta) {
      for (int conta : lote) {
        SCOPED_TRACE(conta);
        dm.AbreConsulta(sozinha, c.sql, {data::TParam{"CD_CONTA", data::Variant(conta)}});
        std::vector<std::string> esperadas = Linhas(sozinha);
        if (c.sql.find(" GROUP BY ") != std::string::npos) std::sort(esperadas.begin(), esperadas.end());
        lancamentos.Abre(dm, destino, c.sql, conta);
        std::vector<std::string> lidas = Linhas(destino);
        if (c.sql.find(" GROUP BY ") != std::string::npos) std::sort(lidas.begin(), lidas.end());
        EXPECT_EQ(lidas, esperadas);
        EXPECT_EQ(destino.RecordCount(), static_cast<int>(esperadas.size()));
        lancamentos.Abre(dm, dm.cdsGet_Data, c.sql, conta);
        lidas = Linhas(dm.cdsGet_Data);
        if (c.sql.find(" GROUP BY ") != std::string::npos) std::sort(lidas.begin(), lidas.end());
        EXPECT_EQ(lidas, esperadas);
        Tdm::FechaLeitor(dm.cdsGet_Data);
      }
    }
    // The lot's end leaves its dataset closed and unfiltered.
    lancamentos.Lote({});
    EXPECT_FALSE(destino.Active());
    EXPECT_FALSE(destino.Filtered());
    EXPECT_TRUE(destino.Filter().empty());
  }
  // An account outside the lot, and a text of another form (46 reads the insurer by a subquery of the
  // account), are read by their own query.
  TLancamentosTiss lancamentos;
  lancamentos.Lote({10});
  data::TClientDataSet destino("cdsDestino"), sozinha("cdsSozinha");
  const std::pair<std::string, int> alone[] = {{texto(41) + " ORDER BY CL.CD_ITEM", 11}, {texto(46), 10}};
  for (const auto& [sql, conta] : alone) {
    dm.AbreConsulta(sozinha, sql, {data::TParam{"CD_CONTA", data::Variant(conta)}});
    lancamentos.Abre(dm, destino, sql, conta);
    EXPECT_EQ(Linhas(destino), Linhas(sozinha)) << conta;
    EXPECT_FALSE(destino.Filtered()) << conta;
  }
  lancamentos.Lote({});
}

// One dataset taking an account of the lot, then one read alone, then the lot's again: each read gives
// that account's own rows, whatever the one before left on the dataset.
TEST(LancamentosTiss, ADatasetReadAloneBetweenLotReadsGivesEachAccountItsRows) {
  auto t = test::OvluTeste::Cria(false);
  for (const char* sql : kDadosLancamentosLote) t->Executa(sql);
  Tdm& dm = t->dm();
  const std::string sql = TContas_lanctos::Classe().Get_SQL(kSGBD, 42) + " ORDER BY CL.CD_ITEM";
  data::TClientDataSet destino("cdsDestino"), sozinha("cdsSozinha");
  TLancamentosTiss lancamentos;
  lancamentos.Lote({10, 12});
  for (const int conta : {10, 11, 10, 12, 11, 12}) {
    dm.AbreConsulta(sozinha, sql, {data::TParam{"CD_CONTA", data::Variant(conta)}});
    lancamentos.Abre(dm, destino, sql, conta);
    EXPECT_EQ(Linhas(destino), Linhas(sozinha)) << "account " << conta;
  }
  lancamentos.Lote({});
}

// Lots of every size around the accounts one statement binds, their accounts scattered, out of order, some
// without launches or of another insurer: from fixed seeds, each account of each lot gets the rows of its
// own query, for the consultation's and the totals' texts.
TEST(LancamentosTiss, EveryLotShapeGivesEachAccountItsOwnRows) {
  auto t = test::OvluTeste::Cria(false);
  for (const char* sql : kDadosLancamentosLote) t->Executa(sql);
  Tdm& dm = t->dm();
  std::mt19937 gerador(2026);
  std::vector<int> contas;
  for (int conta = 100; conta < 400; conta += 1 + static_cast<int>(gerador() % 3)) {
    contas.push_back(conta);
    t->Executa("INSERT INTO CONTAS (CD_CONTA, CD_UNIDADE, CD_CONVENIO, NFICHA) VALUES (" + std::to_string(conta) +
               ", 1, " + std::to_string(1 + gerador() % 2) + ", " + std::to_string(conta) + ")");
    const int lancamentos = static_cast<int>(gerador() % 4);  // none to three
    for (int k = 0; k < lancamentos; ++k)
      t->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CD_MEDICO, ID_PROCED, QTD_REAL, VALOR_UNIT, "
                 "VALOR_TOTAL) VALUES (" + std::to_string(conta) + ", " + std::to_string(103 - k) + ", '" +
                 (gerador() % 2 ? "H1" : "P1") + "', " + std::to_string(1 + gerador() % 2) + ", " +
                 std::to_string(gerador() % 3) + ", 10.25, " + std::to_string(10 + k) + ".125)");
    if (gerador() % 3 == 0)
      t->Executa("INSERT INTO CONTAS_LANCTOS (CD_CONTA, CD_ITEM, CADPRO, CD_TIPO_DESPESA, QTD_REAL, VALOR_UNIT, "
                 "VALOR_TOTAL) VALUES (" + std::to_string(conta) + ", 201, 7, 2, 1, 2.005, 2.005)");
  }
  const auto texto = [](int i) { return TContas_lanctos::Classe().Get_SQL(kSGBD, i); };
  const std::string textos[] = {texto(41) + " ORDER BY CL.CD_ITEM", texto(49)};
  for (const unsigned semente : {1u, 7u, 42u}) {
    std::mt19937 g(semente);
    for (const size_t tamanho : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, size_t{33}, size_t{99}}) {
      std::vector<int> lote = contas;
      std::shuffle(lote.begin(), lote.end(), g);
      lote.resize(std::min(tamanho, lote.size()));
      for (const std::string& sql : textos) {
        SCOPED_TRACE("seed " + std::to_string(semente) + ", lot of " + std::to_string(tamanho) + ", " + sql.substr(0, 40));
        data::TClientDataSet destino("cdsDestino"), sozinha("cdsSozinha");
        TLancamentosTiss lancamentos;  // closes what it filled before the datasets go
        lancamentos.Lote(lote);
        for (int conta : lote) {
          dm.AbreConsulta(sozinha, sql, {data::TParam{"CD_CONTA", data::Variant(conta)}});
          lancamentos.Abre(dm, destino, sql, conta);
          EXPECT_EQ(Linhas(destino), Linhas(sozinha)) << "account " << conta;
        }
      }
    }
  }
}

}  // namespace
}  // namespace orv
