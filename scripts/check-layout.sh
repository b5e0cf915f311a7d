#!/bin/sh
# Checks the layout the headers promise (make test runs it):
#  - globals are declared (extern) in zal.h only, apart from the platform's
#    private header, which sits below zal.h;
#  - only platform/ includes SDL;
#  - zal.h includes no header of ZAL's, and a module's header includes
#    zal.h, headers of its own folder and headers of the modules below it;
#  - every other header of ZAL's is included with its folder;
#  - hooks for tests (*_testing.h) are included by the tests and by their
#    own folder only.
# Prints each breach and exits 1 when there is one.

cd "$(dirname "$0")/.." || exit 2

# The modules from the bottom up; a header may include only those before
# its own.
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

# A module's header includes zal.h, its own folder and the modules below.
for h in $(find $LAYERS -name '*.h' 2>/dev/null | sort); do
    dir=${h%%/*}
    mine=$(layer_of "$dir")
    for inc in $(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]+)".*/\1/p' "$h"); do
        case "$inc" in
        */*) ;;
        *) continue ;;
        esac
        idir=${inc%%/*}
        [ "$idir" = "$dir" ] && continue
        theirs=$(layer_of "$idir")
        if [ "$theirs" -lt 0 ]; then
            fail "$h includes \"$inc\", which is no module's header"
        elif [ "$theirs" -ge "$mine" ]; then
            fail "$h includes \"$inc\" of a module not below $dir"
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

# Test hooks: from tests/ and their own folder only.
for f in $sources bench/*.cpp; do
    dir=${f%%/*}
    for inc in $(sed -n -E 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*_testing\.h)".*/\1/p' "$f"); do
        case "$inc" in
        "$dir"/*) ;;
        *) fail "$f includes the test hooks \"$inc\"" ;;
        esac
    done
done

exit $status
