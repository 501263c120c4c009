// The month 10/2025 of the CIHA tests, whose files under tests/fixtures/hospital/ were made by hand.
#pragma once

#include <string>
#include <vector>

namespace orv::test {

// Units with CNES 2000001 (1) and 12345 (2), insurers of kinds 1, 6, 13 and 0, patients (the third one in
// CADSOCIAL_CIHA), the CIHA's procedure rules, the month's admissions, sheet and SADT order with their CIH
// rows, and the laboratory, radiology, sheet, production and SADT rows the consolidated counts read.
extern const std::vector<std::string> kMesCiha;
// The same over the demo database, whose units 1 and 2 take the CNES above.
std::vector<std::string> MesCihaSobreDemo();

}  // namespace orv::test
