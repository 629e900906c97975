#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test. Pass "sanitize" to use the sanitizer build.
# Each phase prints its wall time, and the run ends with all of them, so a slow phase shows in the log.
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-default}"
# QUILLMOOR_JOBS: fewer jobs on a shared machine.
jobs="${QUILLMOOR_JOBS:-$(nproc)}"
# Half as many tests again as build jobs: the end-to-end tests spend most of their time waiting on
# the programs they start and on real time, so as many tests as cores leave cores idle.
test_jobs="${QUILLMOOR_TEST_JOBS:-$(( (jobs * 3 + 1) / 2 ))}"

phase_names=()
phase_seconds=()
phase_start=0
phase() {
  phase_start=$(date +%s.%N)
  echo "test.sh [$preset]: $1" >&2
}
phase_done() {
  local took
  took=$(awk -v a="$phase_start" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')
  phase_names+=("$1")
  phase_seconds+=("$took")
  echo "test.sh [$preset]: $1 took ${took} s" >&2
}
summary() {
  local i
  echo "test.sh [$preset]: phase times (s):" >&2
  for i in "${!phase_names[@]}"; do
    printf '  %-22s %8s\n' "${phase_names[$i]}" "${phase_seconds[$i]}" >&2
  done
}
trap summary EXIT

phase "install dependencies"
bash scripts/install-deps.sh
phase_done "install dependencies"

# Folders stay one-way: an upward include or library dependency fails the run before the build.
phase "layer check"
bash tools/layer_check/check_layers.sh
phase_done "layer check"

# Both presets' objects must fit in the compiler cache at once, or each build evicts the other's.
# A smaller configured limit is raised for this run only; the cache's own settings stay as they are.
if command -v ccache >/dev/null 2>&1 && [ -z "${CCACHE_MAXSIZE:-}" ]; then
  want_gib=10
  have_gib=$(ccache -k max_size 2>/dev/null | awk '
    /^[0-9.]+$/ { print ($1 == 0) ? 1e9 : $1 / 1073741824; exit }
    { n = $1 + 0; u = $1; sub(/^[0-9.]+/, "", u)
      f["k"] = 1e3; f["M"] = 1e6; f["G"] = 1e9; f["T"] = 1e12
      f["Ki"] = 1024; f["Mi"] = 1048576; f["Gi"] = 1073741824; f["Ti"] = 1099511627776
      print (n == 0) ? 1e9 : n * ((u in f) ? f[u] : 1) / 1073741824; exit }')
  if awk -v h="${have_gib:-0}" -v w="$want_gib" 'BEGIN { exit !(h < w) }'; then
    export CCACHE_MAXSIZE="${want_gib}Gi"
  fi
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software
phase "configure"
cmake --preset "$preset"
phase_done "configure"

phase "build"
cmake --build --preset "$preset" -j "$jobs"
phase_done "build"

# The official client for the conformance tests, pinned by the lockfile. No install script runs.
phase "conformance packages"
conformance=tests/conformance
if [ ! -d "$conformance/node_modules" ] || [ "$conformance/package-lock.json" -nt "$conformance/node_modules" ]; then
  if ! (cd "$conformance" && npm ci --ignore-scripts --no-audit --no-fund); then
    echo "test.sh: npm ci failed in $conformance; the conformance tests need its packages" >&2
    exit 1
  fi
  touch "$conformance/node_modules"
fi
phase_done "conformance packages"

# CTest starts the costliest tests first, by the times of earlier runs. A fresh clone has none,
# so they are kept outside the build folder, one file per preset.
binary_dir=build
[ "$preset" = default ] || binary_dir="build-$preset"
cost_store="${QUILLMOOR_TEST_COSTS:-${XDG_CACHE_HOME:-$HOME/.cache}/quillmoor/test-costs}"
cost_file="$binary_dir/Testing/Temporary/CTestCostData.txt"
if [ ! -s "$cost_file" ] && [ -s "$cost_store/$preset.txt" ]; then
  mkdir -p "$(dirname "$cost_file")"
  cp "$cost_store/$preset.txt" "$cost_file"
fi

phase "tests"
status=0
ctest --preset "$preset" -j "$test_jobs" || status=$?
# A test that fails once and passes alone is a flake to chase, not a reason to throw the run away:
# its first output (a crash prints its stack) stays above, and the summary names it.
failed_list="$binary_dir/Testing/Temporary/LastTestsFailed.log"
if [ "$status" -ne 0 ] && [ -s "$failed_list" ]; then
  flaky=$(cut -d: -f2- "$failed_list" | tr '\n' ' ')
  echo "test.sh [$preset]: running the failed tests once more: $flaky" >&2
  if ctest --preset "$preset" --rerun-failed -j "$test_jobs"; then
    status=0
    echo "test.sh [$preset]: FLAKY (failed, then passed on a second run): $flaky" >&2
  fi
fi
phase_done "tests"
if [ -s "$cost_file" ] && mkdir -p "$cost_store" 2>/dev/null; then
  cp "$cost_file" "$cost_store/$preset.txt.$$" && mv -f "$cost_store/$preset.txt.$$" "$cost_store/$preset.txt" || true
fi
exit "$status"
