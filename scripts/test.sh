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
# A program that fails is run once more (its first output stays in the log): the browser tests' waits can
# still lose a race on a machine loaded by the other programs; a fault that fails twice fails the run.
ctest --test-dir build --output-on-failure -j "$(nproc)" --repeat until-pass:2 "$@"
