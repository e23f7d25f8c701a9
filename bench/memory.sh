#!/usr/bin/env bash
# Measures what one big farm costs the host: a document of about 250 MB (the 20-year farm of
# gen-farm.mjs, ten times over in one array) is saved three times and read once against a running
# host, and the host's peak resident memory (VmHWM in /proc/PID/status) is reported after the saves
# and after the read, with the save time per byte next to the floor of writing and flushing the same
# bytes with dd conv=fsync.
# Usage: bash bench/memory.sh    (KAVREL_BUILD=<build folder with KavrelPoultryFarm>, default build/;
#                                 BENCH_COPIES=<copies of the 20-year farm>, default 10)
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${KAVREL_BUILD:-$ROOT/build}"
HOST_BIN="$BUILD/KavrelPoultryFarm"
COPIES="${BENCH_COPIES:-10}"
export KAVREL_BENCH_ENV="$ROOT/bench/host-env.sh"
. "$KAVREL_BENCH_ENV"
[ -x "$HOST_BIN" ] || { echo "no host at $HOST_BIN: build it first (cmake --build $BUILD)" >&2; exit 1; }

WORK="$(mktemp -d /var/tmp/kavrel-memory.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT

echo "== generating the farm document"
node "$ROOT/tools/gen-farm.mjs" --years 20 --out "$WORK/farm.json" >/dev/null 2>&1
{
  printf '['
  for i in $(seq "$COPIES"); do
    [ "$i" -gt 1 ] && printf ','
    cat "$WORK/farm.json"
  done
  printf ']'
} >"$WORK/big.json"
rm "$WORK/farm.json"
DOC_BYTES=$(stat -c %s "$WORK/big.json")
echo "document: $DOC_BYTES bytes"

mkdir -p "$WORK/lad" "$WORK/home"
stub_browsers "$WORK/stub"
cat >"$WORK/run.sh" <<'INNER'
set -eu
. "$KAVREL_BENCH_ENV"
WORK=$1 HOST_BIN=$2
env LOCALAPPDATA="$WORK/lad" HOME="$WORK/home" PATH="$WORK/stub:$PATH" "$HOST_BIN" --run &
HOST_PID=$!
trap 'kill $HOST_PID 2>/dev/null || true' EXIT
await_host
kib() { awk -v k="$1" '$1 == k ":" { print $2 }' "/proc/$HOST_PID/status"; }
echo "started: VmHWM $(kib VmHWM) KiB, VmRSS $(kib VmRSS) KiB"
for i in 1 2 3; do
  # -T sends the file as it reads it, so curl does not hold the document either.
  curl -s -o "$WORK/reply" -w '%{time_total}\n' -X POST -H 'Expect:' -H 'Content-Type: application/json' -H "$(key_header "$WORK/lad")" \
    -T "$WORK/big.json" http://127.0.0.1:17852/api/state >>"$WORK/post.txt"
  grep -q '{"ok":true}' "$WORK/reply" || { echo "the host refused the document: $(cat "$WORK/reply")" >&2; exit 1; }
done
echo "after 3 saves: VmHWM $(kib VmHWM) KiB, VmRSS $(kib VmRSS) KiB"
cmp -s "$WORK/big.json" "$WORK/lad/Trevano/PoultryFarm/data/state.json" || { echo "stored bytes differ" >&2; exit 1; }
curl -s -w '%{stderr}%{time_total}\n' -H "$(key_header "$WORK/lad")" http://127.0.0.1:17852/api/state 2>"$WORK/get.txt" | cmp -s "$WORK/big.json" - ||
  { echo "the bytes read back differ" >&2; exit 1; }
echo "after 1 read:  VmHWM $(kib VmHWM) KiB, VmRSS $(kib VmRSS) KiB"
# The floor of a save: writing and flushing the same bytes with dd on the same file system.
for i in 1 2 3; do
  start=$(date +%s.%N)
  dd if="$WORK/big.json" of="$WORK/lad/floor.json" bs=4M conv=fsync status=none
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f\n", b - a }'
done >"$WORK/dd.txt"
rm -f "$WORK/lad/floor.json"
INNER
"$ROOT/tools/in-private-net" bash "$WORK/run.sh" "$WORK" "$HOST_BIN" | tee "$WORK/memory.txt"

HWM_KIB=$(sed -n 's/^after 1 read: *VmHWM \([0-9]*\) KiB.*/\1/p' "$WORK/memory.txt")
awk -v k="$HWM_KIB" 'BEGIN { printf "peak resident memory: %.1f MiB (target < 64 MiB)\n", k / 1024 }'
echo "save times (s): $(tr '\n' ' ' <"$WORK/post.txt")"
MEDIAN=$(sort -g "$WORK/post.txt" | sed -n 2p)
FLOOR=$(sort -g "$WORK/dd.txt" | sed -n 2p)
awk -v s="$MEDIAN" -v b="$DOC_BYTES" 'BEGIN { printf "save: median %.2f s = %.2f ns per byte (%.0f MB/s)\n", s, s * 1e9 / b, b / s / 1e6 }'
awk -v s="$FLOOR" -v b="$DOC_BYTES" 'BEGIN { printf "dd conv=fsync: median %.2f s = %.2f ns per byte (the floor)\n", s, s * 1e9 / b }'
awk -v s="$MEDIAN" -v f="$FLOOR" 'BEGIN { printf "save / floor = %.2f\n", s / f }'
awk -v s="$(cat "$WORK/get.txt")" -v b="$DOC_BYTES" 'BEGIN { printf "read: %.2f s = %.2f ns per byte\n", s, s * 1e9 / b }'
