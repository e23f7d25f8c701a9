#!/usr/bin/env bash
# Sets up a Debian machine, builds the Linux and Windows executables and runs every test suite:
# the host's unit tests (CTest), the client's logic and the bundle files (node), and the real
# executables over HTTP, under Wine and in Chromium (node, in a private network namespace so the
# fixed port never meets another running copy).
set -uo pipefail
cd "$(dirname "$0")/.."

bash tools/setup.sh --test || exit 1
# Each build also links a second program of a newer version from the same objects, for the update tests.
next=(-DKAVREL_NEXT_VERSION=99.0.0)
cmake --preset linux "${next[@]}" >/dev/null && cmake --build --preset linux || exit 1
cmake --preset windows "${next[@]}" >/dev/null && cmake --build --preset windows || exit 1

export KAVREL_HOST="$PWD/build/KavrelPoultryFarm"
export KAVREL_BUILD_DIR="$PWD/build"
export KAVREL_WINDOWS_HOST="$PWD/build-windows/KavrelPoultryFarm.exe"
export KAVREL_NEXT_HOST="$PWD/build/KavrelPoultryFarmNext"
export KAVREL_WINDOWS_NEXT_HOST="$PWD/build-windows/KavrelPoultryFarmNext.exe"

status=0
# The client's JSDoc types (TypeScript's checkJs) and ESLint's recommended rules over every script.
node_modules/.bin/tsc -p . || status=1
node_modules/.bin/eslint . || status=1
ctest --preset linux || status=1
node --test tests/client/ tests/assets/ || status=1
tools/in-private-net node --test --test-concurrency=1 tests/integration/ tests/browser/ || status=1
exit $status
