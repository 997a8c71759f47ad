#!/usr/bin/env bash
# Installs what is missing (Debian 12, as root), builds Tovra, then either
# starts it ("run") or runs every test ("test").
set -euo pipefail
mode="${1:-run}"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(g++ cmake make pkg-config qt6-base-dev libxcb1-dev libfontconfig-dev libjpeg62-turbo-dev libpng-dev libgif-dev
          qt6-translations-l10n)
case "$mode" in
  run)
    # Running needs only the program, its viewer and the two plug-ins, built
    # in a folder of their own so that the test build is never reconfigured.
    build="${TOVRA_BUILD_DIR:-$here/build-run}"
    packages+=(fonts-ipafont-gothic fonts-ipafont-mincho)
    ;;
  test)
    build="${TOVRA_BUILD_DIR:-$here/build}"
    # Window tests draw text, so some font must be there; the install test
    # checks the desktop entry and the AppStream data with their validators.
    packages+=(googletest libgtest-dev fonts-dejavu-core desktop-file-utils appstream
               fonts-ipafont-gothic fonts-ipafont-mincho)
    ;;
  *)
    echo "usage: scripts/setup.sh run|test" >&2
    exit 2
    ;;
esac
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

case "$mode" in
  run)
    # Once generated, the build step itself re-runs cmake when a CMakeLists changed.
    if [ ! -f "$build/Makefile" ]; then
      # Without debug information the first build is about a quarter faster;
      # -O2 as in the test build (GCC 12 warns falsely at -O3).
      cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
        -DCMAKE_C_FLAGS_RELEASE="-O2 -DNDEBUG" -DBUILD_TESTING=OFF >/dev/null
    fi
    # An up-to-date build then says nothing.
    if ! cmake --build "$build" -j "$(nproc)" --target tovra_program |
        { grep --line-buffered -v -e "Built target" -e "Automatic MOC" || true; }; then
      exit 1
    fi
    echo "Tovra is $build/bin/tovra (pelmo.exe and the plug-ins beside it); next time start it directly: cd <picture folder> && $build/bin/tovra"
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
      echo "Tovra needs a graphical display: no DISPLAY or WAYLAND_DISPLAY is set." >&2
      exit 1
    fi
    exec "$build/bin/tovra"
    ;;
  test)
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" -j "$(nproc)"
    cd "$build"
    QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j "$(nproc)"
    ;;
esac
