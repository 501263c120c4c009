#!/usr/bin/env bash
# Sets up and builds the module, creates the embedded databases with demo data when they are absent,
# and serves it on localhost.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
export ORVALUNE_CONFIG="${ORVALUNE_CONFIG:-$root/data/orvalune.ini}"
./build/app/orvalune init --if-missing
echo "Endereço do administrador de demonstração:"
./build/app/orvalune launch-url --user 1
exec ./build/app/orvalune serve
