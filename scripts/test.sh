#!/usr/bin/env bash
# Installs what is missing, builds, makes the data set and runs every test:
# once in a normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy

"$top/scripts/setup.sh" "$top/build"
ctest --test-dir "$top/build" --output-on-failure --parallel "$jobs" --timeout 600

"$top/scripts/setup.sh" "$top/build-san" -DTESS_SANITIZE=ON -DTESS_BUILD_BENCH=OFF
# Any report fails the run: ASan aborts on its first error, UBSan is built not to recover.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp
log="$top/build-san/Testing/sanitized-run.log"
mkdir -p "$(dirname "$log")"
if ! ctest --test-dir "$top/build-san" --output-on-failure --parallel "$jobs" --timeout 1200 2>&1 | tee "$log"; then
    # LeakSanitizer's own tracer thread can crash while it stops the threads of
    # an ending process (the graphics driver's among them). That is no finding,
    # so only then are the failed tests run once more; any real report fails.
    if grep -q "LeakSanitizer has encountered a fatal error" "$log" &&
        ! grep -qE "ERROR: (AddressSanitizer|LeakSanitizer: detected)|runtime error:" "$log"; then
        echo "LeakSanitizer's tracer crashed; running the failed tests once more."
        ctest --test-dir "$top/build-san" --output-on-failure --rerun-failed --timeout 1200
    else
        exit 1
    fi
fi
echo "All tests passed."
