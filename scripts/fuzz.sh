#!/bin/sh
# Runs every fuzz target of build-fuzz for SECONDS each, all at once.
#   scripts/fuzz.sh [--smoke] SECONDS
# Each target starts from its seed corpus in fuzz/corpus/<target>.  A full
# run keeps what it finds in build-fuzz/corpus/<target> (not in the
# repository: minimise first); a smoke run keeps nothing.  A crash, leak,
# hang or sanitizer report fails the run and leaves the input in
# build-fuzz/artifacts/<target>/.  Prints one line of figures per target.
set -u
cd "$(dirname "$0")/.."

smoke=0
if [ "${1:-}" = "--smoke" ]; then
    smoke=1
    shift
fi
seconds=${1:-60}
# Absolute paths: the targets that confine their files change folder.
root=$(pwd)
out=$root/build-fuzz
targets=$(ls $out/fuzz_* 2>/dev/null)
[ -n "$targets" ] || { echo "no fuzz targets in $out (make fuzz-build)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zal-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM HUP

pids=""
for exe in $targets; do
    t=${exe#$out/fuzz_}
    seeds=$root/fuzz/corpus/$t
    if [ $smoke -eq 1 ]; then
        found=$work/corpus-$t
    else
        found=$out/corpus/$t
    fi
    mkdir -p "$found" "$out/artifacts/$t" "$seeds"
    # The inputs are WADs: room for a small level and its lumps.
    ASAN_OPTIONS=detect_leaks=1:allocator_may_return_null=0 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$exe" -max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="$out/artifacts/$t/" \
        "$found" "$seeds" >"$work/$t.log" 2>&1 &
    pids="$pids $!:$t"
done

failed=0
for p in $pids; do
    pid=${p%%:*}
    t=${p#*:}
    if wait "$pid"; then
        status=ok
    else
        status=FAILED
        failed=$((failed + 1))
    fi
    execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$work/$t.log")
    if [ $smoke -eq 1 ]; then
        found=$work/corpus-$t
    else
        found=$out/corpus/$t
    fi
    corpus=$(find "$found" "$root/fuzz/corpus/$t" -type f 2>/dev/null | wc -l)
    printf 'fuzz %-10s %-6s %10s executions, corpus %s inputs\n' \
        "$t" "$status" "${execs:-?}" "$corpus"
    if [ "$status" != ok ]; then
        grep -E 'ERROR|SUMMARY|Test unit written|==[0-9]+==' "$work/$t.log" | head -20
        cp "$work/$t.log" "$out/artifacts/$t/last.log"
    fi
done
total=$(echo $pids | wc -w)
echo "fuzz: $((total - failed)) passed, $failed failed"
[ $failed -eq 0 ]
