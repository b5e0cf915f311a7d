#!/bin/sh
# The static check (make cppcheck, run by make test): cppcheck on ZAL's
# sources, its tests, fuzz targets and benchmarks.  Any finding fails,
# unless suppressed with a reason: in scripts/cppcheck-suppressions.txt
# under a comment saying why, or inline as
#     // cppcheck-suppress <id> ; <why>
# A suppression without its reason fails too.
#
#   cppcheck.sh [JOBS]

JOBS=${1:-2}
cd "$(dirname "$0")/.." || exit 2
SUPPRESSIONS=scripts/cppcheck-suppressions.txt
status=0

# Every suppression of the file has a comment line above it.
awk '
    /^[[:space:]]*$/ { reason = 0; next }
    /^[[:space:]]*#/ { reason = 1; next }
    !reason { printf "cppcheck: %s:%d: suppression without a reason: %s\n", FILENAME, FNR, $0; bad = 1 }
    END { exit bad }' "$SUPPRESSIONS" || status=1

DIRS="platform diagnostics memory wad display ui level vocabulary objects
nodes textures editobj editor shell fuzz bench tests"
# Every inline suppression gives its reason after the id.
grep -rn --include='*.cpp' --include='*.h' 'cppcheck-suppress' $DIRS |
    grep -v -E 'cppcheck-suppress(\[[A-Za-z0-9_,]+\]|[[:space:]]+[A-Za-z0-9_]+)[[:space:]]*(;|//)[[:space:]]*[^[:space:]]' |
    while IFS= read -r line; do
        echo "cppcheck: inline suppression without a reason: $line"
    done | grep . && status=1

cppcheck -q -j "$JOBS" --std=c++20 --language=c++ --library=googletest \
    --enable=warning,performance,portability --inline-suppr \
    --suppressions-list="$SUPPRESSIONS" --error-exitcode=1 \
    -I . -I tests --template='cppcheck: {file}:{line}: {id}: {message}' \
    $DIRS || status=1

exit $status
