#!/usr/bin/env bash
# Installs what is missing, builds, makes the data set and runs every test:
# once in a normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer;
# then runs every reader's fuzz target under libFuzzer for a short while
# (TESS_FUZZ_SECONDS each; scripts/fuzz.sh tells the other settings).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

"$top/scripts/setup.sh" "$top/build"
# The files the tests write stay, as seeds for the fuzz targets.
rm -rf "$top"/build/testrun/*/proc-*
TESS_KEEP_TEST_DIRS=1 ctest --test-dir "$top/build" --output-on-failure --parallel "$jobs" --timeout 600

"$top/scripts/setup.sh" "$top/build-san" -DTESS_SANITIZE=ON -DTESS_BUILD_BENCH=OFF
# Any report fails the run: ASan aborts on its first error, UBSan is built not to recover.
# The runtime's record of dynamic thread-local blocks guesses their extent from
# a header that this C library no longer writes; when a graphics driver's block
# happens to sit where the guess applies, the leak checker scans a wild range
# and its tracer crashes. Without the record, such blocks (only the driver's:
# the game's own thread-locals are static) are not scanned.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp
ctest --test-dir "$top/build-san" --output-on-failure --parallel "$jobs" --timeout 1200

# Third build: clang, libFuzzer, AddressSanitizer and clang's UndefinedBehaviorSanitizer;
# only the libraries and the fuzz targets. Seeds: the data set and the tests' files.
"$top/scripts/setup.sh" "$top/build-fuzz" -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESS_FUZZ=ON \
  -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=OFF -DTESS_BUILD_TOOLS=OFF
"$top/scripts/fuzz.sh" "$top/build-fuzz" "$top/build/dataset"
echo "All tests passed."
