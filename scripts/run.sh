#!/usr/bin/env bash
# Installs what is needed, builds, and opens the game window (offline unless --server is given).
# Extra arguments go to the game, e.g. scripts/run.sh --headless --frames 120 --screenshot out.png
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target glimmark
headless=0
for a in "$@"; do [ "$a" = "--headless" ] && headless=1; done
if [ "$headless" = 0 ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run the game under a virtual display:" >&2
  echo "  xvfb-run -s '-screen 0 720x1280x24' scripts/run.sh" >&2
  echo "or without a window:" >&2
  echo "  scripts/run.sh --headless --frames 120 --screenshot out.png" >&2
  exit 1
fi
exec ./build/glimmark "$@"
