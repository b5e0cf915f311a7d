#!/bin/sh
# Checks the layout the modules promise (make test runs it):
#  - globals are declared (extern) in zal.h only, apart from the platform's
#    private header, which sits below zal.h;
#  - only platform/ includes SDL;
#  - zal.h includes no header of ZAL's, and a module's file (header or
#    source) includes zal.h, headers of its own folder and headers of the
#    modules below it;
#  - every other header of ZAL's is included with its folder;
#  - hooks for tests (*_testing.h) are included by the tests and by their
#    own folder only, a folder's private header (*_local.h) by its own
#    folder only;
#  - with the folder of the built library's objects given (OBJDIR, the
#    first argument), no module calls a function defined in a module above
#    its own: the symbols the objects define and need are read with nm.
# Prints each breach and exits 1 when there is one.
#
# SRCDIR (default: this script's tree) is the tree checked, so that a
# test can run the check on a scratch copy.

OBJDIR=${1:-}
SRCDIR=${SRCDIR:-$(dirname "$0")/..}
cd "$SRCDIR" || exit 2

# The modules from the bottom up; a module may use only those before its
# own.
LAYERS="platform diagnostics memory wad display ui level vocabulary objects
nodes save textures render editobj editor shell"

status=0
fail() {
    echo "layout: $*"
    status=1
}

layer_of() {
    n=0
    for l in $LAYERS; do
        if [ "$l" = "$1" ]; then
            echo $n
            return
        fi
        n=$((n + 1))
    done
    echo -1
}

includes_of() {
    sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$1"
}

sources=$(find $LAYERS -name '*.cpp' -o -name '*.h' 2>/dev/null | sort)

# extern only in zal.h (and the platform's private header).
for f in $sources; do
    [ "$f" = platform/sys_local.h ] && continue
    grep -n -E '^[[:space:]]*extern[[:space:]]' "$f" | grep -v 'extern "C"' |
        while IFS= read -r line; do
            echo "layout: $f:${line%%:*}: extern outside zal.h"
        done | grep . && status=1
done

# SDL only in platform/.
for f in $(find . -path ./build -prune -o -path './build-*' -prune -o \
                \( -name '*.cpp' -o -name '*.h' \) -print | sort); do
    case "$f" in ./platform/*) continue ;; esac
    if grep -q -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]SDL' "$f"; then
        fail "$f includes SDL outside platform/"
    fi
done

# zal.h includes only the standard library.
if grep -q -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' zal.h; then
    fail "zal.h includes a header of ZAL's"
fi

# A module's file includes zal.h, its own folder and the modules below.
for f in $sources; do
    dir=${f%%/*}
    mine=$(layer_of "$dir")
    for inc in $(includes_of "$f"); do
        case "$inc" in
        */*) ;;
        *) continue ;;
        esac
        idir=${inc%%/*}
        [ "$idir" = "$dir" ] && continue
        theirs=$(layer_of "$idir")
        if [ "$theirs" -lt 0 ]; then
            fail "$f includes \"$inc\", which is no module's header"
        elif [ "$theirs" -ge "$mine" ]; then
            fail "$f includes \"$inc\" of a module not below $dir"
        fi
    done
done

# Every header but zal.h is named with its folder, so that the layering
# above cannot be passed by.
for f in $sources; do
    for inc in $(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"/]+)".*/\1/p' "$f"); do
        [ "$inc" = zal.h ] || fail "$f includes \"$inc\" without its folder"
    done
done

# Test hooks: from tests/ and their own folder only; private headers from
# their own folder only.
for f in $sources $(find bench fuzz tests -name '*.cpp' -o -name '*.h' 2>/dev/null | sort); do
    dir=${f%%/*}
    for inc in $(includes_of "$f"); do
        case "$inc" in
        "$dir"/*) ;;
        *_testing.h)
            [ "$dir" = tests ] || [ "$dir" = fuzz ] ||
                fail "$f includes the test hooks \"$inc\"" ;;
        *_local.h) fail "$f includes the private header \"$inc\"" ;;
        esac
    done
done

# The calls: every function an object needs that another module's object
# defines must come from a module below (or the same).  Weak symbols (the
# headers' inline functions, templates) belong to no module.
if [ -n "$OBJDIR" ]; then
    # A wrong folder must not pass for a clean one.
    if [ -z "$(find "$OBJDIR" -name '*.o' 2>/dev/null | head -n 1)" ]; then
        fail "no objects in $OBJDIR"
    else
        order=$(echo $LAYERS)
        src=$(pwd)
        calls=$(cd "$OBJDIR" && find . -name '*.o' | sort | while read -r o; do
            rel=${o#./}
            # An object left from a source since removed is no module's.
            [ -f "$src/${rel%.o}" ] || continue
            nm -P --defined-only "$o" | awk -v f="${rel%.o}" '$2 == "T" { print "D", f, $1 }'
            nm -P -u "$o" | awk -v f="${rel%.o}" '{ print "U", f, $1 }'
        done | awk -v order="$order" '
            BEGIN { n = split(order, l, " "); for (i = 1; i <= n; i++) layer[l[i]] = i }
            function module(f) { sub(/\/.*/, "", f); return f }
            $1 == "D" { owner[$3] = $2; next }
            { need[NR] = $2 " " $3 }
            END {
                for (k in need) {
                    split(need[k], p, " ")
                    if (!(p[2] in owner))
                        continue
                    from = module(p[1]); to = module(owner[p[2]])
                    if ((from in layer) && (to in layer) && layer[to] > layer[from])
                        print p[1] " calls " p[2] " of " owner[p[2]]
                }
            }' | sort)
        if [ -n "$calls" ]; then
            echo "$calls" | c++filt | while IFS= read -r line; do
                echo "layout: $line, a module above"
            done
            status=1
        fi
    fi
fi

exit $status
