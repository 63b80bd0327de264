#!/usr/bin/env bash
# The layouts and scenes that tools/make_*.py write are the files in use: every generator,
# run on a copy of the tools and the assets, writes back exactly the assets that are checked
# in. A file that differs means a generator and its asset have drifted apart (an asset edited
# by hand, or a generator changed without writing its assets again).
# Usage: generated_assets_test.sh SOURCE_DIR
set -euo pipefail
source="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cp -r "$source/tools" "$source/assets" "$work/"
status=0
for tool in "$work"/tools/make_*.py; do
  # The shared parts are libraries of the others, with nothing of their own to write.
  grep -q '__main__' "$tool" || continue
  if ! (cd "$work" && python3 "$tool" >/dev/null); then
    echo "generated assets: $(basename "$tool") failed" >&2
    status=1
  fi
done
if ! diff -rq "$source/assets" "$work/assets" >"$work/differ.txt"; then
  echo "generated assets: these differ from what the generators write" \
       "(run the generator and check the result in):" >&2
  sed "s|$work/||g; s|$source/||g" "$work/differ.txt" >&2
  status=1
fi
exit $status
