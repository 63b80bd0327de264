#!/usr/bin/env bash
# `cmake --install` to a fresh prefix gives a desktop program: bin/, its data in
# share/kestrel-moto, a valid menu entry, icons and the software-centre record; moved
# elsewhere, the program still finds its data beside itself and starts headless.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
source="$(cd "$2" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "install test: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
cd "$work/prefix"
for f in bin/kestrel-moto \
         share/applications/kestrel-moto.desktop \
         share/icons/hicolor/scalable/apps/kestrel-moto.svg \
         share/icons/hicolor/48x48/apps/kestrel-moto.png \
         share/icons/hicolor/256x256/apps/kestrel-moto.png \
         share/metainfo/io.github.kestrelmoto.KestrelMoto.metainfo.xml \
         share/man/man6/kestrel-moto.6 \
         share/kestrel-moto/Scenes/build.json \
         share/kestrel-moto/Scenes/GameScene.json \
         share/kestrel-moto/UI/Canvas.json \
         share/kestrel-moto/Sounds/BGM.wav \
         share/kestrel-moto/Pictures/age_12.png \
         share/kestrel-moto/Pictures/AppIcon.png; do
  [[ -f "$f" ]] || fail "the install has no $f"
done
[[ -x bin/kestrel-moto ]] || fail "bin/kestrel-moto is not executable"
[[ ! -e share/kestrel-moto/Sounds/.made ]] || fail "the build's stamp file was installed"
desktop-file-validate share/applications/kestrel-moto.desktop || fail "the menu entry is not valid"
grep -qx 'Exec=kestrel-moto' share/applications/kestrel-moto.desktop || fail "the entry does not start kestrel-moto"
grep -qx 'Icon=kestrel-moto' share/applications/kestrel-moto.desktop || fail "the entry names no icon"
file_type="$(head -c 8 share/icons/hicolor/256x256/apps/kestrel-moto.png | od -An -c | tr -d ' ')"
[[ "$file_type" == '211PNG\r\n032\n' ]] || fail "the 256x256 icon is not a PNG ($file_type)"

# Moved after the install, with the build tree's data out of the way of the test's reading.
mv "$work/prefix" "$work/moved"
program="$work/moved/bin/kestrel-moto"
printf 'frames 5\nexpect-scene GameScene\n' > "$work/s.txt"
run() { env -u KESTREL_MOTO_ASSETS "$@" 2>&1; }
out="$(run "$program" --headless --data-dir "$work/data" --scene GameScene --script "$work/s.txt")" ||
  fail "the moved program did not run the ride: $out"
grep -qF "assets: from '$work/moved/share/kestrel-moto' (next to the program)" <<<"$out" ||
  fail "the moved program did not read its data beside itself: $out"

# A development tree: the environment variable, then the option, which wins.
dev="$source/assets:$build/generated"
out="$(KESTREL_MOTO_ASSETS="$dev" "$program" --headless --data-dir "$work/data" --scene GameScene \
        --script "$work/s.txt" 2>&1)" || fail "KESTREL_MOTO_ASSETS did not serve: $out"
grep -qF "(KESTREL_MOTO_ASSETS)" <<<"$out" || fail "KESTREL_MOTO_ASSETS was not used: $out"
out="$(KESTREL_MOTO_ASSETS=/nowhere "$program" --assets "$dev" --headless --data-dir "$work/data" \
        --scene GameScene --script "$work/s.txt" 2>&1)" || fail "--assets did not serve: $out"
grep -qF "(--assets)" <<<"$out" || fail "--assets was not used: $out"
# A wrong folder is a clear error and a set-up exit code; a wrong variable falls back.
code=0
out="$(run "$program" --headless --frames 1 --data-dir "$work/data" --assets "$work/nowhere")" || code=$?
[[ $code -eq 2 ]] || fail "--assets to no folder exited $code: $out"
grep -qF -- "--assets: '$work/nowhere' is not a folder" <<<"$out" || fail "no clear error: $out"
out="$(KESTREL_MOTO_ASSETS="$work" "$program" --headless --frames 1 --data-dir "$work/data" 2>&1)" ||
  fail "a wrong KESTREL_MOTO_ASSETS stopped the program: $out"
grep -qF "KESTREL_MOTO_ASSETS: '$work' holds no Scenes/build.json" <<<"$out" || fail "no error for the variable: $out"
grep -qF "(next to the program)" <<<"$out" || fail "no fallback after a wrong variable: $out"
echo "install test: passed"
