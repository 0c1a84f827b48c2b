#!/usr/bin/env bash
# The stand-in runtime's own test: a plugin that does one wrong thing per
# scene must fail the run with the report named here, and a plugin behaving
# well must pass with its message box in the trace.
#
#   selftest.sh RPG_RT.exe standin-runtime.dll selftest-plugin.dll WORK_DIR
set -euo pipefail
exe=$1 runtime_dll=$2 plugin=$3 work=$4
export WINEDEBUG=-all
rm -rf "$work"
mkdir -p "$work/DynPlugins"
cp "$exe" "$runtime_dll" "$work/"
cp "$plugin" "$work/DynPlugins/quillory.dll"

failures=0
# expect COMMENTS EXIT_CODE REPORT: the comments (one per line) in a scene, then the run's result.
expect() {
  local comments=$1 code=$2 report=$3 got=0
  printf 'map_size 20 15\n%s\ndraw\n' "$comments" >"$work/case.scene"
  wine "$work/RPG_RT.exe" "$work/case.scene" --out "$work/out" --trace "$work/trace.txt" >"$work/log" 2>&1 || got=$?
  # A fault ends the run from the exception handler with exit code 3. While
  # the frame writer's threads wait, wine's own teardown of such a process
  # now and then dies of a segmentation fault instead (139): the same end of
  # the run, the report already written.
  if [ "$code" -eq 3 ] && [ "$got" -eq 139 ]; then got=3; fi
  if [ "$got" -ne "$code" ] || ! grep -qF -- "$report" "$work/log" "$work/trace.txt" 2>/dev/null; then
    echo "FAIL ${comments//$'\n'/ }: exit code $got (expected $code), output:"
    cat "$work/log"
    failures=$((failures + 1))
  else
    echo "ok ${comments//$'\n'/ }: $report"
  fi
  rm -f "$work/trace.txt"
}

expect "@fine" 0 "message caption=Quillory text=fine"
expect "@unhandled_call" 3 "a call to 0x4680E4, which the stand-in runtime does not handle"
expect "@bad_read" 3 "a read of 0x10 at"
expect "@range_write" 1 "onComment: the runtime's address range was written"
expect "@destroy_twice" 1 "image destructor: 0x"
expect "@switch_count" 1 "onComment: the switch count"
expect $'@keep_map\n@kept_map' 3 "a read of 0xCDCDCDD5"
expect "@kept_string" 1 "onComment left 1 runtime strings it made unreleased"
expect "@owned_box" 1 "a message box with an owner window"

[ "$failures" -eq 0 ] || { echo "$failures failures"; exit 1; }
