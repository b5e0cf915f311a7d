#!/bin/sh
# Installs the Debian packages ZAL needs to build, test and run, when any
# is missing.  Uses sudo unless already root.
set -e

PACKAGES="cmake g++ make pkg-config libgtest-dev libbenchmark-dev \
libsdl2-dev libpng-dev freedoom chocolate-doom xvfb xauth \
zdbsp clang cppcheck xdotool"

# The fuzzing runtime of the release's own clang (14 on Debian 12).
clang_major=$(apt-cache policy clang 2>/dev/null |
    sed -n 's/^ *Candidate: *\([0-9]*:\)\{0,1\}\([0-9][0-9]*\).*/\2/p')
PACKAGES="$PACKAGES libclang-rt-${clang_major:-14}-dev"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends $missing
