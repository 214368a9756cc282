#!/usr/bin/env bash
# Fuzzes the INI reader and writer, then the Telnet framing of network serial ports, with
# libFuzzer and AddressSanitizer for a bounded time shared between them.
#   bash tools/run-fuzz.sh [seconds]     (default 30, in all)
# Needs clang with its libFuzzer runtime (tools/install-deps.sh installs both); without clang it
# says so and succeeds. A fault stops the run with the failing input saved in build-fuzz/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
cxx="${CLANGXX:-$(command -v clang++ || true)}"
if [ -z "$cxx" ]; then
  echo "run-fuzz: clang++ not found, fuzzing skipped"
  exit 0
fi
out=build-fuzz
# Two thirds of the time to the INI files, whose reader has the more paths.
ini_seconds=$(( seconds * 2 / 3 > 0 ? seconds * 2 / 3 : 1 ))
telnet_seconds=$(( seconds - ini_seconds > 0 ? seconds - ini_seconds : 1 ))
flags=(-std=c++20 -g -O1 -Wall -Wextra -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -I.)

# fuzz NAME SECONDS SEEDS... : runs one target over its corpus; a fault stops the script.
fuzz() {
  local name=$1 limit=$2
  shift 2
  mkdir -p "$out/$name-corpus"
  [ "$#" -gt 0 ] && cp "$@" "$out/$name-corpus/"
  "$out/$name" -max_total_time="$limit" -max_len=8192 -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$out/$name-" -print_final_stats=1 "$out/$name-corpus" 2>"$out/$name.log" || {
    tail -n 60 "$out/$name.log"
    echo "run-fuzz: the $name target found a fault"
    exit 1
  }
  grep -E '^stat::number_of_executed_units' "$out/$name.log" | sed "s/^/run-fuzz: $name: /"
}

mkdir -p "$out"
"$cxx" "${flags[@]}" fuzz/ini_fuzz.cpp core/settings/ini_file.cpp core/settings/ini_encoding.cpp \
  core/settings/ini_write_advice.cpp core/platform/advised_error.cpp core/platform/system_errors.cpp \
  core/text/bytes.cpp -o "$out/ini_fuzz"
"$cxx" "${flags[@]}" fuzz/telnet_fuzz.cpp core/network/com_port_client.cpp core/network/telnet_codec.cpp \
  -o "$out/telnet_fuzz"
fuzz ini_fuzz "$ini_seconds" fuzz/ini_seeds/*
echo "run-fuzz: INI reader and writer fuzzed for ${ini_seconds} s without a fault"
fuzz telnet_fuzz "$telnet_seconds" fuzz/telnet_seeds/*
echo "run-fuzz: Telnet framing fuzzed for ${telnet_seconds} s without a fault"
