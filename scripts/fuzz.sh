#!/usr/bin/env bash
# Runs the fuzz targets built by the fuzz preset (build/fuzz), one after another, each for
# FUZZ_SECONDS with FUZZ_JOBS processes. Corpora grow across runs under build/fuzz/fuzzing/;
# every input that made a target crash, leak, run out of memory or time out is copied to
# tests/fixtures/fuzz/<target>/, where the regression test of `make test` replays it.
# Exits 1 when a run left such an input.
#   FUZZ_SECONDS  seconds per target (default 60)
#   FUZZ_JOBS     processes per target (default 2; 1 runs libFuzzer in-process and stops at the
#                 first finding)
#   FUZZ_TARGETS  which targets (default: all five)
#   FUZZ_KEEP     findings of each kind kept per target and run (default 3, the smallest)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-60}
jobs=${FUZZ_JOBS:-2}
targets=${FUZZ_TARGETS:-"preview_run csv_page romd_dump wan_table emulator_command"}
keep=${FUZZ_KEEP:-3}
bin=build/fuzz/fuzz
work=build/fuzz/fuzzing

# The preview run target reads a choice byte before the CSV text: each example sheet with each
# template and device, and one with every flag set.
make_preview_run_seeds() {
  local dir=$1 sheet name choice
  mkdir -p "$dir"
  for sheet in examples/*.csv; do
    name=$(basename "$sheet" .csv)
    for choice in 00 01 02 03 04 05 38; do
      { printf "\\x$choice"; cat "$sheet"; } > "$dir/$name-$choice"
    done
  done
}

seed_dirs() {
  case $1 in
    preview_run) echo "$work/seeds/preview_run fuzz/seeds/preview_run" ;;
    csv_page) echo "examples fuzz/seeds/csv_page" ;;
    romd_dump) echo "$work/seeds/romd_dump fuzz/seeds/romd_dump" ;;
    *) echo "fuzz/seeds/$1" ;;
  esac
}

mkdir -p "$work/seeds/romd_dump"
cp tests/fixtures/*.json "$work/seeds/romd_dump/"
make_preview_run_seeds "$work/seeds/preview_run"

found=0
for target in $targets; do
  fuzzer=$bin/fuzz_$target
  if [ ! -x "$fuzzer" ]; then
    echo "fuzz: $fuzzer is not built (make fuzz builds it)" >&2
    exit 2
  fi
  corpus=$work/corpus/$target
  artifacts=$work/artifacts/$target
  log=$work/logs/$target.log
  mkdir -p "$corpus" "$artifacts" "$(dirname "$log")"
  rm -f "$artifacts"/*

  args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
        -artifact_prefix="$artifacts/")
  if [ "$jobs" -gt 1 ]; then
    args+=(-fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  fi
  echo "fuzz: $target for ${seconds}s with $jobs process(es), log $log"
  # shellcheck disable=SC2046  # the seed folders are words
  "$fuzzer" "${args[@]}" "$corpus" $(seed_dirs "$target") > "$log" 2>&1 || true

  stats=$(grep -E '^#[0-9]+' "$log" | tail -n 1 || true)
  echo "fuzz: $target: ${stats:-no statistics (see the log)}"
  echo "fuzz: $target: corpus $(find "$corpus" -type f | wc -l) inputs"
  # With several processes libFuzzer goes on after a finding and tends to find the same fault
  # again and again: keep the smallest few of each kind, the rest stays in $artifacts.
  kept=0
  for kind in crash leak timeout oom; do
    all=$(find "$artifacts" -maxdepth 1 -type f -name "$kind-*" | wc -l)
    [ "$all" -gt 0 ] || continue
    mkdir -p "tests/fixtures/fuzz/$target"
    while read -r input; do
      cp "$input" "tests/fixtures/fuzz/$target/"
      echo "fuzz: $target: kept tests/fixtures/fuzz/$target/$(basename "$input")"
      kept=$((kept + 1))
    done < <(find "$artifacts" -maxdepth 1 -type f -name "$kind-*" -printf '%s %p\n' |
             sort -n | head -n "$keep" | cut -d' ' -f2-)
    echo "fuzz: $target: $all $kind input(s) in $artifacts"
  done
  if [ "$kept" -gt 0 ]; then
    found=1
    grep -E 'FUZZ FINDING|ERROR: (Address|Leak|libFuzzer)|runtime error|SUMMARY' "$log" | head -n 20 || true
  fi
done
exit "$found"
