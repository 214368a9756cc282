#!/usr/bin/env bash
# Fuzzes the INI reader and writer with libFuzzer and AddressSanitizer for a bounded time.
#   bash tools/run-fuzz.sh [seconds]     (default 30)
# Needs clang with its libFuzzer runtime (tools/install-deps.sh installs both); without clang it
# says so and succeeds. A fault stops the run with the failing input saved in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
cxx="${CLANGXX:-$(command -v clang++ || true)}"
if [ -z "$cxx" ]; then
  echo "run-fuzz: clang++ not found, INI fuzzing skipped"
  exit 0
fi
out=build-fuzz
mkdir -p "$out/corpus"
"$cxx" -std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined \
  -I. fuzz/ini_fuzz.cpp core/settings/ini_file.cpp core/settings/ini_encoding.cpp core/settings/ini_write_advice.cpp \
  core/platform/advised_error.cpp core/platform/system_errors.cpp core/text/bytes.cpp -o "$out/ini_fuzz"
cp fuzz/ini_seeds/* "$out/corpus/"
"$out/ini_fuzz" -max_total_time="$seconds" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
  -artifact_prefix="$out/" -print_final_stats=1 "$out/corpus" 2>"$out/ini_fuzz.log" || {
  tail -n 60 "$out/ini_fuzz.log"
  echo "run-fuzz: the INI fuzz target found a fault"
  exit 1
}
grep -E '^stat::number_of_executed_units' "$out/ini_fuzz.log" | sed 's/^/run-fuzz: /'
echo "run-fuzz: INI reader and writer fuzzed for ${seconds} s without a fault"
