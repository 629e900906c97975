#!/usr/bin/env bash
# Installs every system package the build, the game and the tests need. Safe to run again.
set -euo pipefail

PKGS=(build-essential cmake ninja-build pkg-config ccache mold
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev libpng-dev
  libharfbuzz-dev libfribidi-dev libfreetype-dev librsvg2-dev libcairo2-dev
  nlohmann-json3-dev libmsgpack-cxx-dev libboost-dev libssl-dev
  libcurl4-openssl-dev libsqlite3-dev libgtest-dev libgmock-dev libbenchmark-dev
  xvfb fonts-noto-core)

# Video: the game's own clips are decoded (and made, by tools/make_clips) with FFmpeg's libraries.
PKGS+=(libavformat-dev libavcodec-dev libswscale-dev libavutil-dev)

# The desktop play test drives a real window by X mouse events and captures it.
PKGS+=(xdotool imagemagick)

# The local game server: Lua 5.1 for its runtime, node and npm for the conformance tests. The
# machines' image may carry its own nodejs (with npm) that conflicts with Debian's npm: keep it.
PKGS+=(liblua5.1-0-dev)
if ! command -v node >/dev/null 2>&1 || ! command -v npm >/dev/null 2>&1; then PKGS+=(nodejs npm); fi

missing=()
for p in "${PKGS[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
# Refresh the package lists when they are missing or older than a day.
if [ -z "$(find /var/lib/apt/lists -maxdepth 1 -name '*Packages*' -mtime -1 2>/dev/null | head -1)" ]; then
  $SUDO apt-get update -q
fi
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
