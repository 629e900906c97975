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
# GLIMMARK_CONFORMANCE_PROBES_ONLY=1 makes the runtime folder of tests/conformance/modules/ alone,
# with the matchmaker's probe (a server keeps one matched hook), and starts Nakama matching every
# second, for the matchmaker's tests:
#   GLIMMARK_CONFORMANCE_PROBES_ONLY=1 scripts/conformance-real.sh matchmaker.test.mjs
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
key=$(sed -n 's/^set(GLIMMARK_SERVER_KEY "\([0-9a-f]*\)".*/\1/p' "$root/cmake/deployment.cmake")
export GLIMMARK_SERVER_KEY=${GLIMMARK_SERVER_KEY:-$key}

probes_only=${GLIMMARK_CONFORMANCE_PROBES_ONLY:-}
export GLIMMARK_CONFORMANCE_PROBES_ONLY=$probes_only
runtime_folder() {
  mkdir -p "$1"
  if [ "$probes_only" = 1 ]; then
    cp -r "$root/tests/conformance/modules/." "$1/"
  else
    cp -r "$root/server/." "$1/"
    cp -r "$root/tests/conformance/modules/." "$1/"
    rm -f "$1/matchmaker_probe.lua"
  fi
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
  if [ "$probes_only" = 1 ]; then export NAKAMA_EXTRA_ARGS="${NAKAMA_EXTRA_ARGS:-} --matchmaker.interval_sec=1"; fi
  bash "$real" start "$runtime"
  export GLIMMARK_CONFORMANCE_URL="http://127.0.0.1:${NAKAMA_PORT:-7350}"
fi

echo "conformance suite against $GLIMMARK_CONFORMANCE_URL"
cd "$conformance"
node --test "$@"
