#!/usr/bin/env bash
# Installs what is needed, builds and runs the local game server on port 7350 with the repo's
# server/ modules and a state file in the game's data folder. Sessions are signed with keys made
# once for this install (a file only its owner reads), never with the built-in ones anyone can
# sign with. It forms matchmaker matches every second, as the game's deployment does. Extra
# arguments go to the server.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" --target glimmark-server
data="${XDG_DATA_HOME:-$HOME/.local/share}/glimmark"
mkdir -p "$data"
keys="$data/glimmark-server-keys"
if [ ! -s "$keys" ]; then
  (umask 077 && for _ in 1 2; do od -An -tx1 -N32 /dev/urandom | tr -d ' \n'; echo; done >"$keys.new" && mv "$keys.new" "$keys")
fi
chmod 600 "$keys"
{ read -r session_key; read -r refresh_key; } <"$keys"
exec ./build/glimmark-server --socket.port 7350 --runtime.path "$PWD/server" \
  --state "$data/glimmark-server-state.json" \
  --session.encryption_key "$session_key" --session.refresh_encryption_key "$refresh_key" \
  --matchmaker.interval_sec 1 "$@"
