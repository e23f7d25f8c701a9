#!/usr/bin/env bash
# Sets up a Debian machine, builds the program and starts it: the first start installs it under the
# user's local application-data folder and opens the app window on http://127.0.0.1:17852/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake --preset linux >/dev/null
cmake --build --preset linux --target KavrelPoultryFarm
exec build/KavrelPoultryFarm "$@"
