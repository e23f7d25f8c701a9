#!/usr/bin/env bash
# Measures the CSV buttons and the workbook on a generated farm in a real browser. See bench/exports.mjs and
# bench/README.md.
# Usage: bash bench/exports.sh    (KAVREL_BUILD=<build folder with KavrelPoultryFarm>, default build/;
#                                  BENCH_YEARS=<years>, default 20; BENCH_RUNS=<workbooks made>, default 3)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KAVREL_BUILD:-$ROOT/build}"
HOST_BIN="$BUILD/KavrelPoultryFarm"
YEARS="${BENCH_YEARS:-20}"
[ -x "$HOST_BIN" ] || { echo "no host at $HOST_BIN: build it first (cmake --build $BUILD)" >&2; exit 1; }

WORK="$(mktemp -d /var/tmp/kavrel-exports.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

echo "== generating a farm of $YEARS years"
node "$ROOT/tools/gen-farm.mjs" --years "$YEARS" --out "$WORK/farm.json" >/dev/null
KAVREL_HOST="$HOST_BIN" "$ROOT/tools/in-private-net" node "$ROOT/bench/exports.mjs" "$WORK/farm.json"
