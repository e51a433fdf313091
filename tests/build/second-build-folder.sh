#!/bin/sh
# Configures a fresh build folder of the checkout and builds its page font: the font, already
# built by the folder that runs this test, must come from the cache without a font step.
set -eu
source_dir=$1
font_cache=$2
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

cmake -S "$source_dir" -B "$folder" -DBUILD_TESTING=OFF -DFONT_CACHE="$font_cache" >"$folder/configure.log" 2>&1 ||
  { cat "$folder/configure.log"; exit 1; }
cmake --build "$folder" --target page_font >"$folder/build.log" 2>&1 || { cat "$folder/build.log"; exit 1; }
if grep -q "Building the page's variable font" "$folder/build.log"; then
  echo "the second build folder built the font again:" >&2
  cat "$folder/build.log" >&2
  exit 1
fi
ls "$font_cache"/*/NotoSansKR-VF-v1.ttf >/dev/null
