// The targets of a benchmark: each check prints its figure beside its bound, and the verdict at the end
// says whether every target was met (the program's exit code).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "platform/base/allocator.h"

namespace orv::bench {

// Every benchmark's process sets its allocator as the program does at its start, before either side runs.
inline const bool kAllocatorConfigured = (ConfigureAllocator(), true);

class Targets {
 public:
  void AtMost(const std::string& what, double value, double bound) { Check(what, value, bound, value <= bound, "<="); }
  void AtLeast(const std::string& what, double value, double bound) { Check(what, value, bound, value >= bound, ">="); }

  // Prints the verdict; 0 when every target was met, 1 otherwise.
  int Finish() const {
    if (missed_.empty()) {
      std::printf("targets met\n");
      return 0;
    }
    std::printf("targets missed:");
    for (const std::string& m : missed_) std::printf(" [%s]", m.c_str());
    std::printf("\n");
    return 1;
  }

 private:
  void Check(const std::string& what, double value, double bound, bool met, const char* op) {
    std::printf("  target %-44s %8.2f %s %.2f  %s\n", what.c_str(), value, op, bound, met ? "met" : "MISSED");
    if (!met) missed_.push_back(what);
  }
  std::vector<std::string> missed_;
};

// A benchmark that reads the reference files (ORVALUNE_FIXTURES) and finds none measures nothing and says
// so; its exit code tells the runner it was skipped.
constexpr int kSemArquivosDeReferencia = 77;
inline int SemArquivosDeReferencia() {
  std::printf("no reference files (ORVALUNE_FIXTURES): nothing measured\n");
  return kSemArquivosDeReferencia;
}

}  // namespace orv::bench
