#!/bin/bash
# Runs every libFuzzer target of a fuzz build (cmake -DNEX_FUZZ=ON with clang)
# for a time budget each and fails when any of them finds a crash, a leak, a
# sanitizer report or a hang.
#
#   scripts/fuzz.sh BUILD_DIR [SECONDS] [TARGET...]     (default 60 s, every target)
#
# Each target starts from its seed corpus fuzz/corpus/TARGET (read only) and
# the inputs found by earlier runs in BUILD_DIR/fuzz-work/TARGET/corpus; a
# crashing input is left in BUILD_DIR/fuzz-work/TARGET/ as crash-*, leak-*,
# timeout-* or oom-*. Rerun one with: BUILD_DIR/bin/TARGET_fuzz FILE
set -u
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: fuzz.sh BUILD_DIR [SECONDS] [TARGET...]}" && pwd)
seconds=${2:-60}
shift $(($# < 2 ? $# : 2))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for bin in "$build"/bin/*_fuzz; do
    [ -x "$bin" ] && targets+=("$(basename "$bin" _fuzz)")
  done
fi
[ ${#targets[@]} -gt 0 ] || { echo "fuzz.sh: no fuzz targets in $build/bin" >&2; exit 1; }

# Longest input per target: a request may take 8192 bytes and more to be
# refused; a package file needs room for several sections.
max_len() {
  case $1 in
    http_reader) echo 20000 ;;
    uci_file|uci_changes|defaults_file) echo 8192 ;;
    nvtool_args) echo 512 ;;
    *) echo 4096 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-}:detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-}:print_stacktrace=1:halt_on_error=1

failed=()
printf '%-14s %10s %9s  %s\n' target runs cpu_s result
for t in "${targets[@]}"; do
  bin=$build/bin/${t}_fuzz
  work=$build/fuzz-work/$t
  mkdir -p "$work/corpus"
  log=$work/fuzz.log
  TIMEFORMAT='%U %S'
  cpu=$( { time (cd "$work" && "$bin" -max_total_time="$seconds" -max_len="$(max_len "$t")" \
            -timeout=10 -close_fd_mask=3 -print_final_stats=1 -artifact_prefix="$work/" \
            corpus "$repo/fuzz/corpus/$t" >"$log" 2>&1; echo $? >"$work/status"); } 2>&1 )
  status=$(cat "$work/status")
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cpu=$(echo "$cpu" | awk '{printf "%.1f", $1 + $2}')
  if [ "$status" = 0 ]; then
    result=ok
  else
    result="FAILED (status $status, see $log)"
    failed+=("$t")
  fi
  printf '%-14s %10s %9s  %s\n' "$t" "${runs:-?}" "$cpu" "$result"
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz.sh: findings in: ${failed[*]}" >&2
  for t in "${failed[@]}"; do
    echo "--- $t" >&2
    grep -m1 -B2 -A30 -E '==ERROR|runtime error|SUMMARY|ALARM|deadly signal' \
      "$build/fuzz-work/$t/fuzz.log" >&2
  done
  exit 1
fi
