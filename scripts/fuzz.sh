#!/bin/bash
# Runs every libFuzzer target of a fuzz build (cmake -DNEX_FUZZ=ON with clang)
# for a time budget each and fails when any of them finds a crash, a leak, a
# sanitizer report or a hang.
#
#   scripts/fuzz.sh BUILD_DIR [SECONDS] [TARGET...]     (default 60 s, every target)
#
# SECONDS is wall-clock time. With FUZZ_BUDGET=cpu it is CPU time instead: on
# a shared machine a target is run again, continuing from its corpus, until
# the CPU time it has used reaches SECONDS.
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
budget=${FUZZ_BUDGET:-wall}
case $budget in
  wall|cpu) ;;
  *) echo "fuzz.sh: FUZZ_BUDGET is wall or cpu, not $budget" >&2; exit 1 ;;
esac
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

# One libFuzzer run of target $1 for $2 wall seconds into $3; sets status and
# cpu (user + system seconds of the run).
fuzz_once() {
  local t=$1 wall=$2 log=$3 work=$build/fuzz-work/$1 times
  TIMEFORMAT='%U %S'
  times=$( { time (cd "$work" && "$build/bin/${t}_fuzz" -max_total_time="$wall" \
            -max_len="$(max_len "$t")" -timeout=10 -close_fd_mask=3 -print_final_stats=1 \
            -artifact_prefix="$work/" corpus "$repo/fuzz/corpus/$t" >"$log" 2>&1;
            echo $? >"$work/status"); } 2>&1 )
  status=$(cat "$work/status")
  cpu=$(echo "$times" | awk '{printf "%.1f", $1 + $2}')
}

failed=()
printf '%-14s %10s %9s %6s %7s %8s  %s\n' target runs cpu_s cov ft corpus result
for t in "${targets[@]}"; do
  work=$build/fuzz-work/$t
  mkdir -p "$work/corpus"
  log=$work/fuzz.log
  : >"$log"
  cpu_total=0 runs_total=0 pass=0
  while :; do
    pass=$((pass + 1))
    wall=$seconds
    [ "$budget" = cpu ] && wall=$(awk -v s="$seconds" -v c="$cpu_total" \
      'BEGIN { w = s - c; printf "%d", (w < 10 ? 10 : w + 0.999) }')
    fuzz_once "$t" "$wall" "$work/pass.log"
    { echo "=== pass $pass: $wall s, status $status, cpu $cpu s"; cat "$work/pass.log"; } >>"$log"
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/pass.log" | tail -1)
    runs_total=$((runs_total + ${runs:-0}))
    cpu_total=$(awk -v a="$cpu_total" -v b="$cpu" 'BEGIN { printf "%.1f", a + b }')
    [ "$status" = 0 ] || break
    [ "$budget" = cpu ] && awk -v c="$cpu_total" -v s="$seconds" 'BEGIN { exit !(c < s) }' ||
      break
  done
  rm -f "$work/pass.log"
  # Coverage, features and corpus size as the last status line reports them.
  read -r cov ft corp < <(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*/[0-9]*[a-zA-Z]*' "$log" |
                           tail -1 | awk '{print $2, $4, $6}')
  if [ "$status" = 0 ]; then
    result=ok
  else
    result="FAILED (status $status, see $log)"
    failed+=("$t")
  fi
  printf '%-14s %10s %9s %6s %7s %8s  %s\n' "$t" "$runs_total" "$cpu_total" "${cov:-?}" \
    "${ft:-?}" "${corp:-?}" "$result"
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
