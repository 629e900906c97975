#!/usr/bin/env bash
# An online match on this machine: builds, starts the local game server with the repo's server/
# modules on a free port (matchmaker every second, its own state file in the game's data folder),
# one headless opponent that keeps searching for two-player matches, and the game window
# connected to that server. Tap the online button, choose two players and play a whole match
# against the opponent (against bots when it is busy in another match). Closing the window stops
# the opponent and the server. Extra arguments go to the game window.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found. Run it under a virtual display:" >&2
  echo "  xvfb-run -s '-screen 0 720x1280x24' scripts/run-online.sh" >&2
  exit 1
fi
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target glimmark glimmark-server

data="${XDG_DATA_HOME:-$HOME/.local/share}/glimmark"
mkdir -p "$data"
# The same signing keys as scripts/server.sh: made once for this install, read by its owner only.
keys="$data/glimmark-server-keys"
if [ ! -s "$keys" ]; then
  (umask 077 && for _ in 1 2; do od -An -tx1 -N32 /dev/urandom | tr -d ' \n'; echo; done >"$keys.new" && mv "$keys.new" "$keys")
fi
chmod 600 "$keys"
{ read -r session_key; read -r refresh_key; } <"$keys"

work="$(mktemp -d "${TMPDIR:-/tmp}/glimmark-online.XXXXXX")"
# Background jobs get process groups of their own, so each stops with everything it started.
set -m
server=""
opponent=""
# Asks a process group to stop, then makes it stop after 5 s.
stop_group() {
  kill -- -"$1" 2>/dev/null || return 0
  for _ in $(seq 1 50); do
    kill -0 -- -"$1" 2>/dev/null || return 0
    sleep 0.1
  done
  kill -KILL -- -"$1" 2>/dev/null || true
}
cleanup() {
  [ -n "$opponent" ] && stop_group "$opponent"
  [ -n "$server" ] && stop_group "$server"
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

./build/glimmark-server --socket.port 0 --runtime.path "$PWD/server" \
  --state "$data/glimmark-server-online-state.json" \
  --session.encryption_key "$session_key" --session.refresh_encryption_key "$refresh_key" \
  --matchmaker.interval_sec 1 >"$work/server.log" 2>&1 &
server=$!
url=""
for _ in $(seq 1 200); do
  url="$(sed -n 's/^listening on \(http:\/\/127\.0\.0\.1:[0-9]*\).*/\1/p' "$work/server.log" | head -n 1)"
  [ -n "$url" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$url" ]; then
  echo "The local game server did not start:" >&2
  cat "$work/server.log" >&2
  exit 1
fi
echo "Local game server on $url (log: $work/server.log)"

# The opponent: its own data folder (a new account), started again whenever a run ends.
mkdir -p "$work/opponent"
(
  while :; do
    ./build/glimmark --headless --data-dir "$work/opponent" --server "$url" --auto-start --dev-profile level=20 \
      --auto-online 2 --matches 1000000 || true
    sleep 1
  done
) >"$work/opponent.log" 2>&1 &
opponent=$!
echo "Headless opponent searching (log: $work/opponent.log)"

bash scripts/run.sh --server "$url" "$@"
