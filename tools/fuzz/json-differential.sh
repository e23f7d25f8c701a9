#!/usr/bin/env bash
# The long differential run of the JSON validator: builds json_differential with AddressSanitizer and
# UndefinedBehaviorSanitizer in its own build folder and compares the validator with the reference
# parser on generated and mutated bodies.
# Usage: bash tools/fuzz/json-differential.sh [COUNT [SEED]]   (default 10000000 bodies, a drawn seed)
# Disagreements are written to build-fuzz/findings/.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/../.." && pwd)"
BUILD="$ROOT/build-fuzz"
COUNT="${1:-10000000}"
SEED="${2:-$(od -An -N6 -tu8 /dev/urandom | tr -d ' ')}"

cmake -S "$ROOT" -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS="-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer" >/dev/null
cmake --build "$BUILD" --target json_differential
mkdir -p "$BUILD/findings"

# Any report of either sanitizer ends the run with a non-zero status.
export ASAN_OPTIONS="abort_on_error=0:detect_leaks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
"$BUILD/json_differential" --seed "$SEED" --count "$COUNT" --out "$BUILD/findings"
