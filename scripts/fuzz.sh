#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang (AddressSanitizer, UndefinedBehavior-
# Sanitizer, LeakSanitizer) into build-fuzz/ and runs each for a bounded time, starting from
# the seeds in tests/fuzz/corpus. Fails on any crash, leak, sanitizer report or input that runs
# too long; the input that did it is kept in build-fuzz/artifacts/.
#   FUZZ_SECONDS   seconds per target (default 12: about a minute for all five)
#   FUZZ_TARGETS   the targets to run (default: all), e.g. "request_fuzzer network_file_fuzzer"
# Inputs found to add coverage are kept in build-fuzz/corpus/<target>, so a later run goes on
# from there.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=${FUZZ_SECONDS:-12}
targets=${FUZZ_TARGETS:-message_unflatten_fuzzer request_fuzzer network_file_fuzzer pattern_reader_fuzzer vector_reader_fuzzer}

command -v clang++ >/dev/null || { echo "fuzz.sh: clang++ is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
# shellcheck disable=SC2086
cmake --build "$build" --parallel --target $targets

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
mkdir -p "$build/artifacts"
summary=()
status=0
for target in $targets; do
  name=${target%_fuzzer}
  corpus="$build/corpus/$name"
  log="$build/$target.log"
  mkdir -p "$corpus"
  echo "fuzz.sh: $target for ${seconds} s"
  # The message reader also meets inputs up to 1 MB: many fields, long fields of empty items.
  max_len=()
  [[ $target == message_unflatten_fuzzer ]] && max_len=(-max_len=1048576)
  if "$build/$target" "${max_len[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -artifact_prefix="$build/artifacts/$name-" -print_final_stats=1 \
       "$corpus" "$root/tests/fuzz/corpus/$name" >"$log" 2>&1; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
    summary+=("$target: $runs executions in ${seconds} s, corpus $(ls "$corpus" | wc -l) inputs")
  else
    status=1
    summary+=("$target: FAILED (log: $log)")
    grep -E 'ERROR|SUMMARY|Test unit written|runtime error|==[0-9]+==' "$log" | head -20 >&2 || true
  fi
done
printf '%s\n' "${summary[@]}"
exit $status
