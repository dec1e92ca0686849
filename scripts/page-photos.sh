#!/bin/sh
# Draws the two page photographs (resources/photos/) with ImageMagick: a
# concrete wall with a blue band (2560 x 1429) and a lighthouse in a storm
# (2000 x 1125). Made for the project; run again to remake them.
set -eu
cd "$(dirname "$0")/../resources/photos"
convert -size 2560x1429 -seed 7 plasma:grey55-grey80 -colorspace Gray -blur 0x3 \
  \( -size 2560x1429 xc: -seed 5 +noise Random -colorspace Gray -blur 0x1.2 +level 40%,60% \) \
  -compose overlay -composite -colorspace sRGB -type TrueColor \
  \( -size 2560x1429 xc:none -fill "#1c4a7ed9" -draw "polygon 1480,0 2560,0 2560,1429 1900,1429" \) \
  -compose over -composite -quality 78 -interlace JPEG -type TrueColor beton-bleu.jpg
convert -size 2000x1125 -seed 11 gradient:"#2b3a44"-"#0b1418" \
  \( -size 2000x1125 -seed 3 plasma:grey40-grey5 -colorspace Gray -blur 0x14 -colorspace sRGB \) -compose screen -composite \
  -fill "#0a0f12" -draw "polygon 0,1125 0,930 500,880 900,960 1300,900 2000,990 2000,1125" \
  -fill "#d8d4cc" -draw "polygon 1390,905 1450,905 1438,640 1402,640" \
  -fill "#8a2b2b" -draw "rectangle 1396,700 1444,730" -draw "rectangle 1394,800 1446,830" \
  -fill "#20302f" -draw "rectangle 1396,610 1444,642" \
  \( -size 2000x1125 xc:none -fill "#1f9e9166" -draw "polygon 1420,620 0,420 0,560" \
     -fill "#fff6c8" -draw "circle 1420,624 1420,640" -blur 0x6 \) -compose over -composite \
  -quality 82 -interlace JPEG -type TrueColor tempete.jpg
# Their thumbnails for the template cards (480 px wide).
mkdir -p thumbs
for name in beton-bleu.jpg tempete.jpg; do
  convert "$name" -resize 480x -quality 82 -interlace JPEG thumbs/"$name"
done
