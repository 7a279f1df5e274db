#!/usr/bin/env bash
# The Debian package: built with cpack from the test build, it holds every
# piece where the game looks for it, its metadata validates, and the game
# unpacked from it wins level 1.
set -euo pipefail
build="${TOEHOLD_BUILD_DIR:-$PWD/build/test}"
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb="$(ls "$out"/*.deb)"
echo "package: $(basename "$deb"), depends: $(dpkg-deb -f "$deb" Depends)"
dpkg-deb -c "$deb" >"$out/contents"
for file in usr/bin/toehold usr/lib/toehold/toehold-desktop.so usr/share/toehold/build.json \
            usr/share/applications/org.toehold.Toehold.desktop usr/share/metainfo/org.toehold.Toehold.metainfo.xml \
            usr/share/icons/hicolor/16x16/apps/toehold.png usr/share/icons/hicolor/256x256/apps/toehold.png; do
  grep -q " \./$file\$" "$out/contents" || { echo "package: $file is missing"; exit 1; }
done
dpkg-deb -x "$deb" "$out/root"
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net "$out/root/usr/share/metainfo/org.toehold.Toehold.metainfo.xml"
fi
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$out/root/usr/share/applications/org.toehold.Toehold.desktop"
fi
"$out/root/usr/bin/toehold" --headless --data-dir "$out/data" --seconds 18 \
  --script "$out/root/usr/share/toehold/scripts/level1-win.json" >"$out/summary"
grep -qx "result: won" "$out/summary" || { cat "$out/summary"; echo "package: the unpacked game did not win level 1"; exit 1; }
echo "package: the unpacked game wins level 1"
