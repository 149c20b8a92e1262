#!/usr/bin/env bash
# Renders promote.svg into the PNG sizes that are installed beside it (run after changing the SVG;
# needs rsvg-convert from Debian's librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")"
for size in 16 24 32 48 64 128 256; do
  rsvg-convert -w "$size" -h "$size" promote.svg -o "promote-$size.png"
done
