#!/usr/bin/env bash
# Sets up and builds the module, creates the embedded databases with demo data when they are absent,
# and serves it on localhost. Once the server is up it prints the one address to open.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)"
export ORVALUNE_CONFIG="${ORVALUNE_CONFIG:-$root/data/orvalune.ini}"
./build/app/orvalune init --if-missing
# Made before serving: the embedded databases belong to one process at a time.
endereco=$(./build/app/orvalune launch-url --user 1)
# The server keeps this process (signals reach it); its output passes through the reader, which adds
# the address once the server listens.
exec ./build/app/orvalune serve > >(
  while IFS= read -r linha; do
    printf '%s\n' "$linha"
    if [[ $linha == *"atendendo em"* ]]; then
      printf '\nAbra este endereço no navegador (administrador de demonstração):\n%s\n' "$endereco"
    fi
  done
)
