#!/usr/bin/env bash
# Redraws the sample book's pictures with ImageMagick. The results are committed; run this only to
# change them. Pictures stay small so that the sample book builds and opens at once.
set -euo pipefail
cd "$(dirname "$0")/book"

# A lighthouse on a rock under a night sky, for chapter one.
convert -size 160x100 xc:'#0d2b45' \
  -fill '#203c56' -draw 'rectangle 0,78 160,100' \
  -fill '#544e68' -draw 'polygon 52,100 108,100 96,80 64,80' \
  -fill '#ffd4a3' -draw 'polygon 72,80 88,80 85,30 75,30' \
  -fill '#d08159' -draw 'rectangle 74,46 86,52' -draw 'rectangle 73,62 87,68' \
  -fill '#ffecd6' -draw 'rectangle 74,22 86,30' \
  -fill '#ffaa5e' -draw 'polygon 86,24 150,8 150,40' \
  -strip -colors 16 images/lighthouse.png

# A compass rose, for chapter two.
convert -size 100x100 xc:'#fff8e7' \
  -fill '#e8d5b0' -stroke '#8b5e34' -strokewidth 3 -draw 'circle 50,50 50,8' \
  -stroke none -fill '#b3261e' -draw 'polygon 50,14 58,50 42,50' \
  -fill '#1b4965' -draw 'polygon 50,86 58,50 42,50' \
  -fill '#8b5e34' -draw 'polygon 14,50 50,44 50,56' -draw 'polygon 86,50 50,44 50,56' \
  -strip -colors 16 images/compass.gif

# The logo in the toolbar's right corner: a quill whose ink dot blinks, looping for ever.
frames=()
for ink in '#1565c0' '#5e92f3' '#bbdefb' '#5e92f3'; do
  frame=$(mktemp --suffix=.gif)
  convert -size 48x36 xc:'#f5f0e1' \
    -fill '#6d4c41' -draw 'polygon 10,32 14,28 40,4 44,6 18,30' \
    -fill '#d7ccc8' -draw 'polygon 22,22 40,4 44,6 26,24' \
    -fill "$ink" -draw 'circle 9,32 12,32' \
    -strip "$frame"
  frames+=("$frame")
done
convert -delay 25 -loop 0 "${frames[@]}" -colors 16 logo.gif
rm -f "${frames[@]}"
