#!/usr/bin/env bash
# The Debian package: built by CPack from the build tree, its control record (name, section,
# the libraries and the font it needs), installed into a clean root and started headless.
# Usage: package_test.sh BUILD_DIR
set -euo pipefail
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "package test: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.txt" 2>&1) ||
  fail "cpack failed: $(cat "$work/cpack.txt")"
debs=("$work"/out/kestrel-moto_*.deb)
[[ -f "${debs[0]}" ]] || fail "no package made: $(ls "$work/out")"
deb="${debs[0]}"
info="$(dpkg-deb --field "$deb")"
grep -qx 'Package: kestrel-moto' <<<"$info" || fail "wrong package name: $info"
grep -qx 'Section: games' <<<"$info" || fail "not in the games section: $info"
depends="$(dpkg-deb --field "$deb" Depends)"
for lib in libsdl2 libopenal1 libbullet fonts-wqy-microhei; do
  grep -q "$lib" <<<"$depends" || fail "Depends lacks $lib: $depends"
done

# A clean root, as dpkg would unpack it.
dpkg-deb -x "$deb" "$work/root"
for f in usr/bin/kestrel-moto usr/share/applications/kestrel-moto.desktop \
         usr/share/icons/hicolor/256x256/apps/kestrel-moto.png usr/share/kestrel-moto/Scenes/build.json; do
  [[ -f "$work/root/$f" ]] || fail "the package has no $f"
done
printf 'frames 5\nexpect-scene GameScene\n' > "$work/s.txt"
out="$(env -u KESTREL_MOTO_ASSETS "$work/root/usr/bin/kestrel-moto" --headless --data-dir "$work/data" \
        --scene GameScene --script "$work/s.txt" 2>&1)" || fail "the packaged program did not run: $out"
grep -qF "assets: from '$work/root/usr/share/kestrel-moto' (next to the program)" <<<"$out" ||
  fail "the packaged program did not read its own data: $out"
echo "package test: passed"
