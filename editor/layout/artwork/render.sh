#!/bin/sh
# Renders every picture of the editor from its SVG source into ../pictures and checks each
# against the picture contract: exact size, and full opacity for the unmasked ones.
# Needs rsvg-convert (Debian librsvg2-bin), fonts-liberation and python3 (for the check).
#   sh render.sh            render and check all pictures
#   sh render.sh --preview  then also compose preview.png (see preview.py)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
out="$here/../pictures"
mkdir -p "$out"

# name width height masked
pictures="
background-small 400 400 no
led-on 10 10 yes
led-off 10 10 yes
flames 399 101 no
banner 200 85 no
face 519 496 no
info 15 15 yes
knob 30 30 yes
pointer 5 5 yes
grid-button-on 30 20 no
grid-button-off 30 20 no
small-knob 15 15 yes
small-knob-pointer 2 2 yes
small-knob-alt 15 15 yes
small-pointer-alt 2 2 yes
tick-alt 2 4 yes
medium-pointer 2 4 yes
medium-knob 20 20 yes
button-on 20 13 no
button-off 20 13 no
silver-knob 50 50 yes
knob-marker 8 8 yes
"

status=0
echo "$pictures" | while read -r name width height masked; do
  [ -n "$name" ] || continue
  # Unmasked pictures are flattened onto black so no pixel keeps any transparency.
  background=""
  [ "$masked" = no ] && background="--background-color=#000000"
  rsvg-convert $background -o "$out/$name.png" "$here/$name.svg"
  python3 "$here/check_png.py" "$out/$name.png" "$width" "$height" "$masked" || exit 1
done || status=1

if [ "$status" -eq 0 ] && [ "${1:-}" = --preview ]; then
  python3 "$here/preview.py"
fi
exit "$status"
