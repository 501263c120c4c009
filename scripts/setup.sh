#!/usr/bin/env bash
# Installs everything the module needs to build, run and test on Debian 12. Idempotent; no prompts.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
here=$(cd "$(dirname "$0")/.." && pwd)
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; else SUDO=; fi

packages=(
  build-essential cmake ninja-build ccache pkg-config git lld
  libgtest-dev libgmock-dev googletest
  firebird-dev libfbclient2 firebird3.0-server-core firebird3.0-utils firebird3.0-server
  libboost-dev libssl-dev libcurl4-openssl-dev zlib1g-dev libbrotli-dev
  nlohmann-json3-dev libpugixml-dev libxml2-dev libxml2-utils libzip-dev zip unzip 7zip libshp-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-liberation2
  libxlsxwriter-dev libfmt-dev
  chromium chromium-headless-shell poppler-utils zbar-tools libjpeg62-turbo-dev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi

# Node.js and npm come with the machine image; Debian's are taken only where they are missing.
if ! command -v npm >/dev/null 2>&1; then
  $SUDO apt-get install -y -qq --no-install-recommends nodejs npm </dev/null
fi

# Browser-side packages, pinned by the committed lock file.
client="$here/platform/web/client"
if [ -f "$client/package-lock.json" ]; then
  if [ ! -d "$client/node_modules" ] || [ "$client/package-lock.json" -nt "$client/node_modules/.package-lock.json" ]; then
    (cd "$client" && npm ci --no-audit --no-fund --loglevel=error)
  fi
fi
