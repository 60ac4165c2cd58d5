#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build (TESS_FUZZ=ON) for a bounded time,
# all at once on the cores there are, each from a seed corpus made of the files
# its tests/fuzz/<name>.seeds names (globs relative to the data-set folder).
# Fails on any crash, sanitizer report, timeout or out-of-memory, printing the
# input as hex; prints per target its executions and coverage.
#
# Usage: scripts/fuzz.sh <fuzz-build> <dataset-folder>
#   TESS_FUZZ_SECONDS  time per target (default 20)
#   TESS_FUZZ_JOBS     targets run at once (default: the cores there are)
#   TESS_FUZZ_ONLY     a regular expression: only the targets whose name matches
#   TESS_FUZZ_RSS_MB   memory limit of one target (default 2048)
#   TESS_FUZZ_TIMEOUT  seconds one input may take (default 20: inputs take well under a
#                      second, and a loaded machine may stall a process for several)
#   TESS_FUZZ_KEEP     1: keep each target's grown corpus from earlier runs
#   TESS_FUZZ_FLAGS    more libFuzzer options, e.g. -use_value_profile=1
set -uo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?fuzz build folder}" && pwd)
dataset=$(cd "${2:?data-set folder}" && pwd)
seconds=${TESS_FUZZ_SECONDS:-20}
jobs=${TESS_FUZZ_JOBS:-$(nproc)}
only=${TESS_FUZZ_ONLY:-.}
rss=${TESS_FUZZ_RSS_MB:-2048}
timeout=${TESS_FUZZ_TIMEOUT:-20}
runs=$build/fuzzrun
export SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy TESS_DATA_DIR=$dataset/data
# Reports stop the run; leaks of the graphics driver are not ours.
export ASAN_OPTIONS=abort_on_error=1:detect_leaks=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$top/scripts/lsan.supp:print_suppressions=0

# The input as hex: its first 4096 bytes, where a finding almost always lies.
hex() {
    if command -v xxd >/dev/null; then head -c 4096 "$1" | xxd -g1; else head -c 4096 "$1" | od -Ax -tx1 -v; fi
}

# One target: seeds copied under their content's hash, then libFuzzer.
run_one() {
    local name=$1 exe=$build/fuzz/$1_fuzz dir=$runs/$1
    [ "${TESS_FUZZ_KEEP:-0}" = 1 ] || rm -rf "$dir"
    mkdir -p "$dir/seeds" "$dir/corpus" "$dir/work" "$dir/artifacts"
    rm -f "$dir/artifacts"/*
    local count=0 line file IFS=$'\n'  # names may hold spaces
    while IFS= read -r line || [ -n "$line" ]; do
        line=${line%$'\r'}
        [ -z "$line" ] || [ "${line:0:1}" = "#" ] && continue
        for file in $dataset/$line; do
            [ -f "$file" ] || continue
            cp "$file" "$dir/seeds/$(sha1sum <"$file" | cut -c1-40)"
            count=$((count + 1))
        done
    done <"$top/tests/fuzz/$name.seeds"
    (cd "$dir/work" && "$exe" -max_total_time="$seconds" -rss_limit_mb="$rss" -timeout="$timeout" \
        -print_final_stats=1 -artifact_prefix="$dir/artifacts/" ${TESS_FUZZ_FLAGS:-} "$dir/corpus" "$dir/seeds") \
        >"$dir/log" 2>&1
    local rc=$?
    local stats execs cov
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$dir/log" | tail -1)
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]* corp: [0-9]*' "$dir/log" | tail -1)
    stats="$name: ${count} seeds, ${execs:-?} executions, ${cov:-no coverage line}"
    local artifact
    artifact=$(ls "$dir/artifacts" 2>/dev/null | head -1)
    if [ $rc -ne 0 ] || [ -n "$artifact" ]; then
        {
            echo "FAILED $stats (exit $rc)"
            grep -v '^#[0-9]' "$dir/log" | tail -60
            if [ -n "$artifact" ]; then
                echo "--- input $dir/artifacts/$artifact ($(stat -c %s "$dir/artifacts/$artifact") bytes), as hex (up to 4096):"
                hex "$dir/artifacts/$artifact"
            fi
        } >"$dir/result"
        return 1
    fi
    echo "ok $stats" >"$dir/result"
}

names=()
for exe in "$build"/fuzz/*_fuzz; do
    [ -x "$exe" ] || continue
    name=$(basename "$exe" _fuzz)
    [[ $name =~ $only ]] && names+=("$name")
done
if [ ${#names[@]} -eq 0 ]; then
    echo "fuzz: no targets in $build/fuzz"
    exit 1
fi
echo "fuzz: ${#names[@]} targets, ${seconds} s each, $jobs at once"
mkdir -p "$runs"
running=0
for name in "${names[@]}"; do
    if [ $running -ge "$jobs" ]; then
        wait -n
        running=$((running - 1))
    fi
    run_one "$name" &
    running=$((running + 1))
done
wait
failed=0
for name in "${names[@]}"; do
    cat "$runs/$name/result" 2>/dev/null || echo "FAILED $name: no result"
    grep -q '^ok ' "$runs/$name/result" 2>/dev/null || failed=$((failed + 1))
done
echo "fuzz: $((${#names[@]} - failed)) passed, $failed failed"
[ $failed -eq 0 ]
