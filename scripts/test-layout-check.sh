#!/bin/sh
# Shows that the layout check catches what it promises to (make test runs
# it): on a scratch copy of the tree and of the library's objects it plants
# an upward include in a source file, an upward call in an object, and a
# test reaching into a private header, and expects the check to refuse
# each with its message.  The tree itself is never touched.
#
#   test-layout-check.sh OBJDIR      (CXX names the compiler, default c++)

OBJDIR=$1
CXX=${CXX:-c++}
TREE=$(cd "$(dirname "$0")/.." && pwd)
[ -d "$OBJDIR" ] || { echo "no objects in $OBJDIR"; exit 2; }
OBJDIR=$(cd "$OBJDIR" && pwd)

SCRATCH=$(mktemp -d "${TMPDIR:-/tmp}/zal-layout.XXXXXX") || exit 2
trap 'rm -rf "$SCRATCH"' EXIT

# The sources, and the objects as links (a planted object sits beside them).
mkdir "$SCRATCH/src" "$SCRATCH/obj"
cd "$TREE" || exit 2
for d in */; do
    case "$d" in build*) continue ;; esac
    cp -R "$d" "$SCRATCH/src/"
done
cp zal.h "$SCRATCH/src/"
(cd "$OBJDIR" && find . -name '*.o') | while read -r o; do
    mkdir -p "$SCRATCH/obj/$(dirname "$o")"
    ln -s "$OBJDIR/$o" "$SCRATCH/obj/$o"
done

failures=0
check() {
    SRCDIR="$SCRATCH/src" sh "$SCRATCH/src/scripts/check-layout.sh" "$SCRATCH/obj"
}

# expect WHAT PATTERN: the check fails and says PATTERN.
expect() {
    out=$(check)
    if [ $? -eq 0 ]; then
        echo "FAIL: the check passes $1"
        failures=$((failures + 1))
    elif ! echo "$out" | grep -q -F "$2"; then
        echo "FAIL: the check refuses $1 without saying: $2"
        echo "$out"
        failures=$((failures + 1))
    else
        echo "ok: the check refuses $1"
    fi
}

# The copy as it is passes, so each refusal below is the plant's.
out=$(check) || { echo "FAIL: the unchanged copy does not pass:"; echo "$out"; exit 1; }
echo "ok: the unchanged copy passes"

cp "$SCRATCH/src/platform/clock.cpp" "$SCRATCH/clock.cpp"
echo '#include "shell/shell.h"' >> "$SCRATCH/src/platform/clock.cpp"
expect "an upward include in a source file" \
       'platform/clock.cpp includes "shell/shell.h" of a module not below platform'
cp "$SCRATCH/clock.cpp" "$SCRATCH/src/platform/clock.cpp"

cat > "$SCRATCH/src/editobj/planted.cpp" <<'EOF'
#include <cstdint>
void EditorLoop(int16_t episode, int16_t mission);
void PlantedCall(void) { EditorLoop(1, 1); }
EOF
"$CXX" -c -o "$SCRATCH/obj/editobj/planted.cpp.o" "$SCRATCH/src/editobj/planted.cpp" || exit 2
expect "an upward call" \
       'editobj/planted.cpp calls EditorLoop(short, short) of editor/edit.cpp, a module above'
rm "$SCRATCH/obj/editobj/planted.cpp.o" "$SCRATCH/src/editobj/planted.cpp"

echo '#include "platform/sys_local.h"' >> "$SCRATCH/src/tests/support/testutil.h"
expect "a test reaching into a private header" \
       'tests/support/testutil.h includes the private header "platform/sys_local.h"'

[ $failures -eq 0 ]
