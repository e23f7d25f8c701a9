# Sourced by the benchmark scripts and the scripts they run inside tools/in-private-net: what a host started
# for a measurement needs around it.

# Fills folder $1 with stub browsers; first on PATH, they keep a host from opening a real window.
stub_browsers() {
  mkdir -p "$1"
  for name in microsoft-edge microsoft-edge-stable google-chrome google-chrome-stable chromium chromium-browser xdg-open; do
    printf '#!/bin/sh\nexit 0\n' >"$1/$name"
    chmod +x "$1/$name"
  done
}

# The header that lets a program of the host's user reach the documents, for the host over LOCALAPPDATA $1.
key_header() {
  printf 'X-Kavrel-Key: %s' "$(cat "$1/Trevano/PoultryFarm/data/access.key")"
}

# Waits (5 s at most) until a host on the fixed port answers its heartbeat.
await_host() {
  for _ in $(seq 100); do
    curl -s -o /dev/null http://127.0.0.1:17852/api/heartbeat && return 0
    sleep 0.05
  done
  echo "the host did not answer its heartbeat" >&2
  return 1
}
