#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ (clang, AddressSanitizer +
# UndefinedBehaviorSanitizer, every report fatal) in build/fuzz and runs them
# all at once, each for SECONDS with WORKERS processes, under nice.
#
#   bash scripts/fuzz.sh [SECONDS [WORKERS [TARGET...]]]     (defaults: 60 1, every target)
#
# Each target starts from seeds made by the project's own code
# (build/fuzz/seeds), the checked-in regression corpus (fuzz/corpus/TARGET, read
# only) and what earlier runs found (build/fuzz/corpus/TARGET, kept). A finding
# is written to build/fuzz/findings/TARGET/; the log of a run is
# build/fuzz/logs/TARGET.log. Prints per target the inputs run and the
# coverage, and fails when a target found something.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
workers=${2:-1}
shift $(( $# < 2 ? $# : 2 ))
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(map_texture comments png bmp xyz lcf scene event_scripts comment_lint game_names)
bash scripts/install-deps.sh

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DQUILLORY_FUZZ=ON -DQUILLORY_BENCH=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target quillory_fuzz_all
rm -rf build/fuzz/seeds
build/fuzz/fuzz/quillory-fuzz-seeds build/fuzz/seeds

pids=()
for t in "${targets[@]}"; do
  mkdir -p "build/fuzz/corpus/$t" "build/fuzz/findings/$t" build/fuzz/logs
  parallel=()
  [ "$workers" -le 1 ] || parallel=(-fork="$workers")
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    nice build/fuzz/fuzz/quillory_fuzz_"$t" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2560 \
    -print_final_stats=1 -dict="fuzz/dict/$t.dict" -artifact_prefix="build/fuzz/findings/$t/" \
    "${parallel[@]}" "build/fuzz/corpus/$t" "build/fuzz/seeds/$t" "fuzz/corpus/$t" \
    >"build/fuzz/logs/$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  status=0
  wait "${pids[$i]}" || status=$?
  log="build/fuzz/logs/$t.log"
  # The last status line: "#INPUTS<tab>... cov: N ft: N ..." (forked runs: "#INPUTS: cov: N ft: N ...").
  last=$(grep -E '^#[0-9]+:?[[:space:]]' "$log" | tail -n 1 || true)
  inputs=$(sed -nE 's/^#([0-9]+).*/\1/p' <<<"$last")
  cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$last")
  ft=$(sed -nE 's/.*ft: ([0-9]+).*/\1/p' <<<"$last")
  findings=$(find "build/fuzz/findings/$t" -type f \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf 'fuzz %-13s inputs %-10s cov %-6s ft %-6s findings %s (exit %s)\n' "$t" "${inputs:-?}" "${cov:-?}" \
    "${ft:-?}" "$findings" "$status"
  if [ "$status" -ne 0 ] || [ "$findings" -ne 0 ]; then
    failed=1
    grep -E 'ERROR|runtime error|check failed|SUMMARY' "$log" | head -n 5 >&2 || true
  fi
done
exit "$failed"
