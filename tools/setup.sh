#!/usr/bin/env bash
# Installs what building (and, with --test, testing) needs on a Debian machine. Does nothing that is
# already done: packages already installed are not asked for, and npm runs only when the lock changed.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(cmake ninja-build g++ libboost1.81-dev)
if [[ "${1:-}" == "--test" ]]; then
  packages+=(libgtest-dev libgmock-dev nlohmann-json3-dev g++-mingw-w64-x86-64 wine wine64 chromium fonts-noto-core iproute2 util-linux libglib2.0-bin faketime libreoffice-calc-nogui poppler-utils)
fi
command -v node >/dev/null 2>&1 || packages+=(nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  sudo=()
  [[ $(id -u) -eq 0 ]] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# npm ci only when a locked package is missing or at another version.
if ! node -e '
  const fs = require("fs");
  const locked = require("./package-lock.json").packages;
  for (const [path, p] of Object.entries(locked)) {
    if (!path || p.optional) continue;
    const have = JSON.parse(fs.readFileSync(path + "/package.json", "utf8")).version;
    if (have !== p.version) process.exit(1);
  }' 2>/dev/null; then
  npm ci --no-audit --no-fund
fi
