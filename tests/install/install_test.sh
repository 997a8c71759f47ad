#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks that the installed
# program finds its viewer and both plug-ins through the bin/tovra link, and
# that the desktop entry and the AppStream data pass their validators.
set -euo pipefail
build="$1"
id=org.tovra.Tovra
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
prefix="$tmp/prefix"
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for f in lib/tovra/tovra lib/tovra/pelmo.exe lib/tovra/InPng.spi lib/tovra/InGif.spi \
         share/applications/$id.desktop share/metainfo/$id.metainfo.xml share/man/man1/tovra.1 \
         share/icons/hicolor/scalable/apps/$id.svg share/icons/hicolor/48x48/apps/$id.png \
         share/icons/hicolor/256x256/apps/$id.png; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -L "$prefix/bin/tovra" ] || fail "bin/tovra is not a link"
[ "$(readlink "$prefix/bin/tovra")" = ../lib/tovra/tovra ] || fail "bin/tovra links to $(readlink "$prefix/bin/tovra")"

# Started through the link from an unrelated folder, as a menu would.
mkdir "$tmp/pictures"
report="$(cd "$tmp/pictures" && env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen \
          TOVRA_REPORT_SETUP=1 "$prefix/bin/tovra")" || fail "the installed program did not start"
echo "$report"
viewer="$(realpath "$prefix/lib/tovra/pelmo.exe")"
grep -qxF "ViewerPath=$viewer" <<<"$report" || fail "ViewerPath is not $viewer"
# The plug-ins are asked in name order: InGif.spi before InPng.spi.
grep -qxF "Filter=bmp,jpg,gif,png" <<<"$report" || fail "the plug-ins were not both found"

desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "desktop entry"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" || fail "AppStream data"
grep -qx "Icon=$id" "$prefix/share/applications/$id.desktop" || fail "the entry names another icon"
echo "install test passed"
