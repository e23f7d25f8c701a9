#!/usr/bin/env bash
# Regenerates every picture of the asset bundle from the drawings in assets/src. The results are
# committed, so a build needs none of the tools used here: rsvg-convert, ImageMagick's convert,
# cwebp and node.
set -euo pipefail
cd "$(dirname "$0")/.."

src=assets/src
out=assets
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# render SVG SIZE OUT.png: draws SVG at SIZE (WxH, or N for square) as an opaque 8-bit RGB PNG
# that carries no metadata chunks.
render() {
  local size=$2
  [[ $size == *x* ]] || size=${size}x${size}
  rsvg-convert -w "${size%x*}" -h "${size#*x}" "$1" -o "$work/raw.png"
  convert "$work/raw.png" -background '#0a1f15' -alpha remove -alpha off -strip \
    -define png:color-type=2 -define png:bit-depth=8 -define png:exclude-chunks=all \
    -define png:compression-level=9 -define png:compression-filter=5 "PNG24:$3"
}

# webp IN.png OUT.webp: lossy WebP; an opaque input keeps it a plain VP8 file.
webp() {
  cwebp -quiet -q 82 -m 6 -metadata none "$1" -o "$2"
}

render "$src/emblem.svg" 192 "$out/brand-icon-192.png"
render "$src/emblem.svg" 512 "$out/brand-icon-512.png"
webp "$out/brand-icon-512.png" "$out/brand-logo.webp"

render "$src/farm-scene.svg" 555x280 "$work/farm-scene.png"
webp "$work/farm-scene.png" "$out/login-poultry.webp"

# The smallest sizes come from a drawing with bolder lines and less detail, so they stay legible.
icons=()
for size in 16 24 32 48 64 128 256; do
  drawing=$src/emblem.svg
  if ((size <= 32)) && [[ -f $src/emblem-small.svg ]]; then drawing=$src/emblem-small.svg; fi
  render "$drawing" "$size" "$work/icon-$size.png"
  icons+=("$work/icon-$size.png")
done
node tools/make-ico.mjs "$out/poultry-app.ico" "${icons[@]}"
