#!/bin/sh
# Runs every libFuzzer target of fuzz/targets.txt for N seconds (default 60) each:
#   scripts/fuzz.sh [SECONDS] [TARGET...]
# Needs clang-14 and libclang-rt-14-dev (installed when missing). Each target
# starts from its corpus in fuzz/corpus/<target>; inputs that reach new code
# are merged back into that corpus (keep them in the repository). A finding
# stops the run with the fuzzer's report; the input that caused it is left in
# build-fuzz/findings/.
set -e
cd "$(dirname "$0")/.."
seconds=${1:-60}
[ $# -gt 0 ] && shift
targets=${*:-$(awk '/^[a-z]/ {print $1}' fuzz/targets.txt)}

FLAN_PACKAGES="clang-14 libclang-rt-14-dev" ./scripts/build.sh >/dev/null
cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++-14 -DFLAN_FUZZ=ON >/dev/null
for target in $targets; do
  cmake --build build-fuzz -j"$(nproc)" --target "${target}_fuzzer" >/dev/null
done

mkdir -p build-fuzz/findings
for target in $targets; do
  corpus="fuzz/corpus/$target"
  scratch="build-fuzz/scratch/$target"
  rm -rf "$scratch"
  mkdir -p "$scratch"
  echo "== $target: $seconds s"
  "build-fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" -max_len=8192 -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build-fuzz/findings/${target}-" \
    "$scratch" "$corpus" 2>&1 | grep -E '^(INFO: seed|#[0-9]+ *DONE|stat::number_of_executed_units|stat::new_units_added|==[0-9]+==ERROR|SUMMARY)' || true
  if ls build-fuzz/findings/"${target}"-* >/dev/null 2>&1; then
    echo "$target: FINDING, see build-fuzz/findings/"
    exit 1
  fi
  # Only inputs that reach code the corpus does not yet reach are kept.
  "build-fuzz/fuzz/${target}_fuzzer" -merge=1 "$corpus" "$scratch" 2>&1 | grep -E 'MERGE-OUTER: [0-9]+ new files' || true
done
echo "no findings"
