#!/usr/bin/env bash
# Measures the document store on a farm-like document of about 16 MiB:
#   1. validation throughput of the JSON validator (MB/s),
#   2. the latency of POST /api/state to a running host, next to the floor of writing and flushing
#      the same bytes with dd conv=fsync on the same file system, as a ratio.
# Usage: bash bench/run.sh    (KAVREL_BUILD=<build folder with KavrelPoultryFarm>, default build/;
#                              BENCH_ROUNDS=<saves to time>, default 9)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KAVREL_BUILD:-$ROOT/build}"
HOST_BIN="$BUILD/KavrelPoultryFarm"
ROUNDS="${BENCH_ROUNDS:-9}"
export KAVREL_BENCH_ENV="$ROOT/bench/host-env.sh"
. "$KAVREL_BENCH_ENV"
[ -x "$HOST_BIN" ] || { echo "no host at $HOST_BIN: build it first (cmake --build $BUILD)" >&2; exit 1; }

WORK="$(mktemp -d /var/tmp/kavrel-bench.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

echo "== generating the farm document"
node "$ROOT/tools/gen-farm.mjs" --years 14 --out "$WORK/farm.json" >/dev/null 2>&1
DOC_BYTES=$(stat -c %s "$WORK/farm.json")
echo "document: $DOC_BYTES bytes"

echo "== validation"
g++ -O2 -std=c++20 -I"$ROOT/host" "$ROOT/bench/validate_bench.cc" "$ROOT/host/json_validator.cc" -o "$WORK/validate_bench"
"$WORK/validate_bench" "$WORK/farm.json" 3 | tee "$WORK/validate.txt"
MBS=$(sed -n 's/.*mb_per_s=\([0-9]*\).*/\1/p' "$WORK/validate.txt")
awk -v m="$MBS" 'BEGIN { printf "validation: %d MB/s = %.2fx the 1000 MB/s target\n", m, m / 1000 }'

echo "== save latency"
mkdir -p "$WORK/lad" "$WORK/home"
stub_browsers "$WORK/stub"
cat >"$WORK/saves.sh" <<'INNER'
set -eu
. "$KAVREL_BENCH_ENV"
WORK=$1 HOST_BIN=$2 ROUNDS=$3
env LOCALAPPDATA="$WORK/lad" HOME="$WORK/home" PATH="$WORK/stub:$PATH" "$HOST_BIN" --run &
HOST_PID=$!
trap 'kill $HOST_PID 2>/dev/null || true' EXIT
await_host
post() {
  curl -s -o "$WORK/reply" -w '%{time_total}\n' -H 'Expect:' -H 'Content-Type: application/json' -H "$(key_header "$WORK/lad")" \
    --data-binary @"$WORK/farm.json" http://127.0.0.1:17852/api/state
}
post >/dev/null  # warm up: the first save creates the folders
grep -q '{"ok":true}' "$WORK/reply" || { echo "the host refused the document: $(cat "$WORK/reply")" >&2; exit 1; }
for i in $(seq "$ROUNDS"); do post; done >"$WORK/post.txt"
cmp -s "$WORK/farm.json" "$WORK/lad/Trevano/PoultryFarm/data/state.json" || { echo "stored bytes differ" >&2; exit 1; }
for i in $(seq "$ROUNDS"); do
  start=$(date +%s.%N)
  dd if="$WORK/farm.json" of="$WORK/lad/floor.json" bs=4M conv=fsync status=none
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
done >"$WORK/dd.txt"
INNER
"$ROOT/tools/in-private-net" bash "$WORK/saves.sh" "$WORK" "$HOST_BIN" "$ROUNDS"

median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
POST_MS=$(awk -v s="$(median "$WORK/post.txt")" 'BEGIN { printf "%.1f", s * 1000 }')
DD_MS=$(awk -v s="$(median "$WORK/dd.txt")" 'BEGIN { printf "%.1f", s * 1000 }')
echo "POST /api/state: median $POST_MS ms over $ROUNDS saves"
echo "dd conv=fsync:   median $DD_MS ms (the floor)"
awk -v p="$POST_MS" -v d="$DD_MS" 'BEGIN { printf "save / floor = %.2f (target <= 1.50)\n", p / d }'

echo "== saves that keep a backup"
# A farm of about 25 MB (20 years). The host's wall clock is set by libfaketime from a file, an hour
# and a minute further for every round, so the first save of a round finds a backup due and keeps the
# document it replaces; the copy into the Documents folder runs after the reply. Timed per round:
#   with:    the save that keeps a backup (the hard link inside the save),
#   during:  a save sent right after it, while the copy is still being written,
#   without: a save once the copy is done, in the same hour (no backup due).
FAKETIME_LIB=/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1
if [ ! -e "$FAKETIME_LIB" ]; then
  echo "skipped: libfaketime is not installed (bash tools/setup.sh --test)"
  exit 0
fi
node "$ROOT/tools/gen-farm.mjs" --years 20 --out "$WORK/farm20.json" >/dev/null 2>&1
echo "document: $(stat -c %s "$WORK/farm20.json") bytes"
rm -rf "$WORK/lad" "$WORK/home"
mkdir -p "$WORK/lad" "$WORK/home/Documents"
cat >"$WORK/backup-saves.sh" <<'INNER'
set -eu
. "$KAVREL_BENCH_ENV"
WORK=$1 HOST_BIN=$2 ROUNDS=$3 FAKETIME_LIB=$4
BACKUPS="$WORK/home/Documents/Kavrel Poultry Farm/Backups"
PENDING="$WORK/lad/Trevano/PoultryFarm/data/state.json.prev"
BASE=$(date -u -d '2026-06-15 09:00:00' +%s)
clock() { date -u -d "@$((BASE + $1 * 3660))" '+%Y-%m-%d %H:%M:%S' >"$WORK/clock"; }
clock 0
env TZ=UTC LD_PRELOAD="$FAKETIME_LIB" FAKETIME_TIMESTAMP_FILE="$WORK/clock" FAKETIME_NO_CACHE=1 \
  FAKETIME_DONT_FAKE_MONOTONIC=1 LOCALAPPDATA="$WORK/lad" HOME="$WORK/home" PATH="$WORK/stub:$PATH" "$HOST_BIN" --run &
HOST_PID=$!
trap 'kill $HOST_PID 2>/dev/null || true' EXIT
await_host
post() {
  curl -s -o "$WORK/reply" -w '%{time_total}\n' -H 'Expect:' -H 'Content-Type: application/json' -H "$(key_header "$WORK/lad")" \
    --data-binary @"$WORK/farm20.json" http://127.0.0.1:17852/api/state
}
copies() { ls "$BACKUPS" 2>/dev/null | grep -c '^farm-.*\.json$' || true; }
copied() {  # waits until the copy of this round is in place and the host has let go of the kept document
  for i in $(seq 600); do
    [ "$(copies)" -ge "$1" ] && [ ! -e "$PENDING" ] && return 0
    sleep 0.05
  done
  echo "no backup appeared" >&2
  exit 1
}
post >/dev/null  # the first save: nothing to keep yet
for round in $(seq "$ROUNDS"); do
  clock "$round"
  post >>"$WORK/with.txt"
  post >>"$WORK/during.txt"
  copied "$round"
  post >>"$WORK/without.txt"
done
cmp -s "$WORK/farm20.json" "$BACKUPS/$(ls "$BACKUPS" | tail -1)" || { echo "the last backup differs" >&2; exit 1; }
INNER
"$ROOT/tools/in-private-net" bash "$WORK/backup-saves.sh" "$WORK" "$HOST_BIN" "$ROUNDS" "$FAKETIME_LIB"
ms() { awk -v s="$(median "$1")" 'BEGIN { printf "%.1f", s * 1000 }'; }
WITH_MS=$(ms "$WORK/with.txt") DURING_MS=$(ms "$WORK/during.txt") WITHOUT_MS=$(ms "$WORK/without.txt")
echo "save keeping a backup:        median $WITH_MS ms over $ROUNDS saves"
echo "save while the copy is made:  median $DURING_MS ms"
echo "save with no backup due:      median $WITHOUT_MS ms"
awk -v w="$WITH_MS" -v o="$WITHOUT_MS" 'BEGIN { printf "backup save / plain save = %.2f (target <= 1.10)\n", w / o }'
