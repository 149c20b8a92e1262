#!/usr/bin/env bash
# Packs the icon's PNG sizes (../icons, made by make-png.sh) into promote.ico, the icon of promote.exe
# and of its Start menu entry (run after make-png.sh; a Windows icon may hold PNG images since Vista).
set -euo pipefail
cd "$(dirname "$0")"
python3 - <<'PY'
import struct
sizes = [16, 24, 32, 48, 64, 128, 256]
images = [open(f"../icons/promote-{n}.png", "rb").read() for n in sizes]
offset = 6 + 16 * len(sizes)
entries = b""
for n, data in zip(sizes, images):
    # width and height 0 mean 256
    entries += struct.pack("<BBBBHHII", n % 256, n % 256, 0, 0, 1, 32, len(data), offset)
    offset += len(data)
with open("promote.ico", "wb") as out:
    out.write(struct.pack("<HHH", 0, 1, len(sizes)) + entries + b"".join(images))
PY
