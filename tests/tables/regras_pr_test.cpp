// The condensed registration codes PR derives from a procedure's instruments in PTR, by the choice of
// the BPA-C / BPA-I combo box, run against the schema.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "tables/u_regras_sigtap.h"
#include "tests/support/test_database.h"

namespace orv {
namespace {

using test::TestDatabase;

// Procedure -> its instruments in PTR.
const std::map<std::string, std::vector<std::string>> kPTR = {
    {"0000000001", {"01", "02"}},       {"0000000002", {"01", "02", "07"}}, {"0000000003", {"02", "06"}},
    {"0000000004", {"04", "06"}},       {"0000000005", {"01", "06"}},       {"0000000006", {"08", "01"}},
    {"0000000007", {"01"}},             {"0000000008", {"02"}},             {"0000000009", {"09"}},
    {"0000000010", {"07"}},             {"0000000011", {"04", "06", "03"}}, {"0000000012", {"04"}},
};

// One database serves the whole suite, made before the first test and deleted after the last.
// Tests may share it because PR rolls back what it writes.
class RegrasPR : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { banco_ = new TestDatabase(); }
  static void TearDownTestSuite() { delete banco_; }
  static std::map<std::string, std::multiset<std::string>> PR(int condicao);
  static TestDatabase* banco_;
};
TestDatabase* RegrasPR::banco_ = nullptr;

// Loads kPTR into PTR, runs the commands ComandosPR gives for the choice and collects the
// resulting rows by procedure. The multiset keeps repeated codes, so a rule that inserted the same
// code twice would fail the comparison. A procedure that gets no row has no entry in the map.
std::map<std::string, std::multiset<std::string>> RegrasPR::PR(int condicao) {
  auto att = banco_->Open();
  auto tx = att->Start();
  att->Execute(*tx, "DELETE FROM PTR");
  att->Execute(*tx, "DELETE FROM PR");
  for (const auto& [proced, registros] : kPTR)
    for (const auto& r : registros)
      att->Execute(*tx, "INSERT INTO PTR (CD_PROCED, CD_REGISTRO) VALUES (?, ?)", {db::Value(proced), db::Value(r)});
  for (const std::string& sql : ComandosPR(condicao)) att->Execute(*tx, sql);
  std::map<std::string, std::multiset<std::string>> out;
  auto st = att->Prepare(*tx, "SELECT CD_PROCED, CD_REGISTRO FROM PR");
  st->Open(*tx);
  while (st->Fetch()) out[st->GetText(0)].insert(st->GetText(1));
  // The rows are read inside the transaction that wrote them, so nothing needs committing, and the
  // next call starts from the same database.
  tx->Rollback();
  return out;
}

TEST_F(RegrasPR, CodesByChoice) {
  struct Caso {
    const char* proced;
    std::multiset<std::string> manter, bpa_c, bpa_i;
  };
  // The choice matters only for the first two procedures: 0000000001, with 01 and 02, gives BB for
  // choice 0, 01 for choice 1 and 02 for choice 2; adding 07 in 0000000002 changes only the first,
  // to DD.
  const Caso casos[] = {
      {"0000000001", {"BB"}, {"01"}, {"02"}},
      {"0000000002", {"DD"}, {"01"}, {"02"}},
      {"0000000003", {"03"}, {"03"}, {"03"}},
      {"0000000004", {"04"}, {"04"}, {"04"}},
      {"0000000005", {}, {}, {}},  // 01 with 06: no rule of 4 to 7 takes it
      {"0000000006", {"AA", "01"}, {"AA", "01"}, {"AA", "01"}},
      {"0000000007", {"01"}, {"01"}, {"01"}},
      {"0000000008", {"02"}, {"02"}, {"02"}},
      {"0000000009", {"AA"}, {"AA"}, {"AA"}},
      {"0000000010", {"04"}, {"04"}, {"04"}},
      {"0000000011", {}, {}, {}},  // 03 beside 04 and 06 keeps rule 7 away
      {"0000000012", {}, {}, {}},
  };
  const auto manter = PR(0), bpa_c = PR(1), bpa_i = PR(2);
  // Turns a missing procedure into an empty multiset, so an expected {} means that no row was
  // derived.
  auto de = [](const std::map<std::string, std::multiset<std::string>>& pr, const char* p) {
    auto it = pr.find(p);
    return it == pr.end() ? std::multiset<std::string>{} : it->second;
  };
  for (const Caso& c : casos) {
    EXPECT_EQ(de(manter, c.proced), c.manter) << c.proced;
    EXPECT_EQ(de(bpa_c, c.proced), c.bpa_c) << c.proced;
    EXPECT_EQ(de(bpa_i, c.proced), c.bpa_i) << c.proced;
  }
}

}  // namespace
}  // namespace orv
