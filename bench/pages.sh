#!/usr/bin/env bash
# Measures the pages in a real browser on generated farms of 5 and 20 years: each page's render next to the
# floor of laying out its finished markup alone, start-up to the drawn dashboard, and one save through a form
# next to the host's own time to store the same bytes. See bench/pages.mjs and bench/README.md.
# Usage: bash bench/pages.sh    (KAVREL_BUILD=<build folder with KavrelPoultryFarm>, default build/;
#                                BENCH_YEARS="<years> ...", default "1 5 20" (the first is the
#                                base of the page-change targets); BENCH_PHOTOS=<n> photos on a further 5-year farm, default 40 (0: none); BENCH_RENDERS=<n>, default 7;
#                                BENCH_WARMUP=<n> untimed rounds per page, default 2;
#                                BENCH_PROFILE=<folder> to profile the pages over their target)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KAVREL_BUILD:-$ROOT/build}"
HOST_BIN="$BUILD/KavrelPoultryFarm"
YEARS="${BENCH_YEARS:-1 5 20}"
PHOTOS="${BENCH_PHOTOS:-40}"
[ -x "$HOST_BIN" ] || { echo "no host at $HOST_BIN: build it first (cmake --build $BUILD)" >&2; exit 1; }
[ -d "$ROOT/node_modules/playwright-core" ] || { echo "no playwright-core: run npm ci in $ROOT" >&2; exit 1; }
[ -x "${KAVREL_CHROMIUM:-/usr/bin/chromium}" ] || { echo "no Chromium at ${KAVREL_CHROMIUM:-/usr/bin/chromium}" >&2; exit 1; }

WORK="$(mktemp -d /var/tmp/kavrel-pages.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

FARMS=()
for y in $YEARS; do
  echo "== generating a farm of $y years"
  node "$ROOT/tools/gen-farm.mjs" --years "$y" --out "$WORK/farm-${y}y.json" >/dev/null
  FARMS+=("$WORK/farm-${y}y.json")
done
if [ "$PHOTOS" -gt 0 ]; then
  echo "== generating a farm of 5 years with $PHOTOS batch photos"
  node "$ROOT/tools/gen-farm.mjs" --years 5 --photos "$PHOTOS" --out "$WORK/farm-5y-p${PHOTOS}.json" >/dev/null
  FARMS+=("$WORK/farm-5y-p${PHOTOS}.json")
fi

KAVREL_HOST="$HOST_BIN" "$ROOT/tools/in-private-net" node "$ROOT/bench/pages.mjs" "${FARMS[@]}"
