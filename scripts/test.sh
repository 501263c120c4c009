#!/usr/bin/env bash
# Sets up, builds and runs every test, the Firebird server-mode tests included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
# The benchmarks are not built here: scripts/bench.sh builds them in Release.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_DEBUG_INFO=lines -DORV_BENCHMARKS=OFF >/dev/null
cmake --build build -j "$(nproc)"

# The tests' databases and folders (TMPDIR) and the database models the test programs of this run make once
# and share live in the run's folder too.
source "$root/scripts/ambiente.sh"
ambiente_execucao orvalune-testes
mkdir "$run/tmp" "$run/modelos"
chmod 1777 "$run/tmp"
export TMPDIR="$run/tmp" ORVALUNE_MODELOS="$run/modelos"
# A program that fails is run once more (its first output stays in the log); a fault that fails twice fails
# the run. One that passes only on its second run is a fault too: the end of the run names each such program
# with the output of its first failure.
log="$run/ctest.log"
status=0
ctest --test-dir build --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@" 2>&1 | tee "$log" || status=$?
bash "$root/scripts/segunda_execucao.sh" "$log"
exit "$status"
