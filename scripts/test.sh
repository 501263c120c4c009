#!/usr/bin/env bash
# Sets up, builds and runs every test, the Firebird server-mode tests included.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORV_DEBUG_INFO=lines >/dev/null
cmake --build build -j "$(nproc)"

bash scripts/fbserver.sh
export ORVALUNE_FB_SERVER="localhost/3050"
export ORVALUNE_FB_SERVER_USER="SYSDBA"
export ORVALUNE_FB_SERVER_PASSWORD_FILE="/etc/firebird/3.0/SYSDBA.password"
export ORVALUNE_FIXTURES="${ORVALUNE_FIXTURES:-$root/../shared/fixtures}"
# The tests' scratch files live in memory where the machine has room for them (the suites write gigabytes
# of database pages): the test databases and folders (TMPDIR), the embedded engine's lock files and the
# database models the test programs of this run make once and share. The folder goes with the run.
scratch=/tmp
if [ -d /dev/shm ] && [ -w /dev/shm ] && [ "$(df -Pk /dev/shm | awk 'NR == 2 {print $4}')" -gt 4194304 ]; then
  scratch=/dev/shm
fi
run=$(mktemp -d "$scratch/orvalune-testes.XXXXXX")
trap 'rm -rf "$run"' EXIT
chmod 0755 "$run"  # the Firebird server writes the server-mode tests' databases below it
mkdir "$run/tmp" "$run/firebird" "$run/modelos"
chmod 1777 "$run/tmp"
export TMPDIR="$run/tmp" FIREBIRD_LOCK="$run/firebird" ORVALUNE_MODELOS="$run/modelos"
# A program that fails is run once more (its first output stays in the log); a fault that fails twice fails
# the run. One that passes only on its second run is a fault too: the end of the run names each such program
# with the output of its first failure.
log="$run/ctest.log"
status=0
ctest --test-dir build --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@" 2>&1 | tee "$log" || status=$?
bash "$root/scripts/segunda_execucao.sh" "$log"
exit "$status"
