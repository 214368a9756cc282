#!/usr/bin/env bash
# Fuzzes, with libFuzzer, AddressSanitizer, UndefinedBehaviorSanitizer and the standard library's
# bounds checks, for a bounded time shared between them: the serial line (the whole program played
# through scripts of bytes, pauses and the technician's actions), session records from disk (read,
# replayed, and their report printed to PDF by Qt), the INI reader and writer, and the Telnet
# framing of network ports.
#   bash tools/run-fuzz.sh [seconds]     (default 30, in all)
# Each target gets a floor of the time, the rest goes by how many paths it has (the edges its
# build instruments). Needs clang with its libFuzzer runtime (tools/install-deps.sh installs
# both); without clang it says so and succeeds. A fault stops the run with the failing input
# saved in build-fuzz/ and a command that plays it again.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
cxx="${CLANGXX:-$(command -v clang++ || true)}"
if [ -z "$cxx" ]; then
  echo "run-fuzz: clang++ not found, fuzzing skipped"
  exit 0
fi
out=build-fuzz
targets=(line_fuzz record_fuzz ini_fuzz telnet_fuzz)
floor=$(( seconds / 12 > 0 ? seconds / 12 : 1 ))
# The line's program makes a folder for every input: in memory where there is a tmpfs.
if [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
jobs=$(nproc)
[ "$jobs" -gt 6 ] && jobs=6

cmake -S . -B "$out" -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=None -DLUMTOR_BUILD_GUI=ON -DLUMTOR_FUZZ=ON \
  "-DCMAKE_CXX_FLAGS=-g -O1 -D_GLIBCXX_ASSERTIONS -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build "$out" -j"$jobs" --target "${targets[@]}" write_seeds >"$out/build.log" 2>&1 || {
  tail -n 40 "$out/build.log"
  echo "run-fuzz: the fuzzers did not build"
  exit 1
}

# The line's and the records' first inputs are made by the program itself.
rm -rf "$out/seeds"
"$out/write_seeds" "$out/seeds/line_fuzz" "$out/seeds/record_fuzz"
mkdir -p "$out/seeds/ini_fuzz" "$out/seeds/telnet_fuzz"
cp fuzz/ini_seeds/* "$out/seeds/ini_fuzz/"
cp fuzz/telnet_seeds/* "$out/seeds/telnet_fuzz/"

declare -A paths max_len=([line_fuzz]=4096 [record_fuzz]=65536 [ini_fuzz]=8192 [telnet_fuzz]=8192)
total_paths=0
for name in "${targets[@]}"; do
  mkdir -p "$out/empty"
  paths[$name]=$("$out/$name" -runs=0 "$out/empty" 2>&1 | sed -n 's/.*(\([0-9]*\) inline 8-bit counters).*/\1/p' | head -n 1)
  total_paths=$(( total_paths + paths[$name] ))
done
left=$(( seconds - floor * ${#targets[@]} > 0 ? seconds - floor * ${#targets[@]} : 0 ))

# fuzz NAME SECONDS: runs one target over its corpus; a fault stops the script.
fuzz() {
  local name=$1 limit=$2
  mkdir -p "$out/$name-corpus"
  cp "$out/seeds/$name"/* "$out/$name-corpus/"
  rm -f "$out/$name"-crash-* "$out/$name"-leak-* "$out/$name"-timeout-* "$out/$name"-oom-*
  "$out/$name" -max_total_time="$limit" -max_len="${max_len[$name]}" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/$name-" -print_final_stats=1 "$out/$name-corpus" 2>"$out/$name.log" || {
    grep -v -E '^(#|\s+NEW_FUNC)' "$out/$name.log" | tail -n 60
    echo "run-fuzz: the $name target found a fault"
    for input in "$out/$name"-crash-* "$out/$name"-leak-* "$out/$name"-timeout-* "$out/$name"-oom-*; do
      [ -e "$input" ] || continue
      echo "run-fuzz: the input is saved as $input; play it again with:"
      if [ "$name" = line_fuzz ]; then
        echo "  LUMTOR_LINE_TRACE=1 $out/$name $input"
      else
        echo "  $out/$name $input"
      fi
    done
    exit 1
  }
  local runs rate
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$out/$name.log")
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$out/$name.log")
  echo "run-fuzz: $name (${paths[$name]} paths) fuzzed for $limit s without a fault: $runs inputs, $rate a second"
}

for name in "${targets[@]}"; do
  fuzz "$name" $(( floor + left * paths[$name] / total_paths ))
done
