#!/usr/bin/env bash
# Runs the conformance suite of tests/conformance against a real Nakama server (CI runs it against
# glimmark-server). Two ways:
#   scripts/conformance-real.sh
#       starts Nakama with ../shared/tools/real-nakama.sh (outside the repo; REAL_NAKAMA names another
#       copy, and its own settings NAKAMA_WORK, NAKAMA_PORT … apply), its runtime path a folder of
#       server/ and tests/conformance/modules/, runs the suite, and stops it again.
#   GLIMMARK_CONFORMANCE_URL=http://127.0.0.1:7350 scripts/conformance-real.sh
#       uses a Nakama that is already running with such a runtime path; make the folder with
#       `scripts/conformance-real.sh --runtime DIR`.
# GLIMMARK_SERVER_KEY defaults to the development key of cmake/deployment.cmake. Test files given
# as arguments run alone. Every run makes new accounts and boards, so a kept database is fine.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
key=$(sed -n 's/^set(GLIMMARK_SERVER_KEY "\([0-9a-f]*\)".*/\1/p' "$root/cmake/deployment.cmake")
export GLIMMARK_SERVER_KEY=${GLIMMARK_SERVER_KEY:-$key}

runtime_folder() {
  mkdir -p "$1"
  cp -r "$root/server/." "$1/"
  cp -r "$root/tests/conformance/modules/." "$1/"
}

if [ "${1:-}" = "--runtime" ]; then
  [ -n "${2:-}" ] || { echo "usage: $0 --runtime DIR" >&2; exit 2; }
  runtime_folder "$2"
  echo "runtime folder $2"
  exit 0
fi

conformance="$root/tests/conformance"
if [ ! -d "$conformance/node_modules/@heroiclabs/nakama-js" ]; then
  (cd "$conformance" && npm ci --ignore-scripts --no-audit --no-fund)
fi

if [ -z "${GLIMMARK_CONFORMANCE_URL:-}" ]; then
  real=${REAL_NAKAMA:-$root/../shared/tools/real-nakama.sh}
  if [ ! -f "$real" ]; then
    echo "conformance-real.sh: no $real: set REAL_NAKAMA to real-nakama.sh, or start a Nakama yourself" \
      "(README, \"Local game server\") and set GLIMMARK_CONFORMANCE_URL" >&2
    exit 2
  fi
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/glimmark-real-runtime-XXXXXX")
  runtime_folder "$runtime"
  stop() { bash "$real" stop >/dev/null || true; rm -rf "$runtime"; }
  trap stop EXIT
  bash "$real" start "$runtime"
  export GLIMMARK_CONFORMANCE_URL="http://127.0.0.1:${NAKAMA_PORT:-7350}"
fi

echo "conformance suite against $GLIMMARK_CONFORMANCE_URL"
cd "$conformance"
node --test "$@"
