// The reduction or surcharge factor, worked by hand.
#include <gtest/gtest.h>

#include "billing/u_fator_acres_desc.h"

namespace orv {
namespace {

// The factor is 1 + percentage / 100, rounded to two decimals with halves going up: 12.5 gives
// 1.125 and so 1.13, -12.5 gives 0.875 and so 0.88. A null percentage counts as 0 and leaves the
// amount unchanged.
TEST(FatorAcresDesc, OnePlusThePercentageAtTwoDecimals) {
  const struct {
    const char* percentual;  // nullptr: null
    const char* fator;
  } casos[] = {
      {nullptr, "1.00"}, {"0", "1.00"},     {"10", "1.10"},    {"12.5", "1.13"},  {"-13.5", "0.87"},
      {"-12.5", "0.88"}, {"-100", "0.00"},  {"0.4", "1.00"},   {"0.5", "1.01"},   {"-33.33", "0.67"},
  };
  for (const auto& c : casos) {
    const std::optional<Decimal> p = c.percentual ? Decimal::Parse(c.percentual) : std::nullopt;
    EXPECT_EQ(FatorAcresDesc(p).ToString(), c.fator) << (c.percentual ? c.percentual : "null");
  }
}

}  // namespace
}  // namespace orv
