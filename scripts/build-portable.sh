#!/bin/bash
# Builds the executables that packages ship, so that they run on the servers packages are sent
# to: compiled in a Debian 11 userland (glibc 2.31), with libstdc++, libgcc and libxml2 linked
# in, so that they need no shared library but glibc's own. glibc stays dynamic: the programs
# load the vendors' HBA API libraries with dlopen. libxml2 is built from Debian's own source
# package of that userland, without ICU, lzma and zlib (the programs need none of them).
#
#   scripts/build-portable.sh [BUILD_DIR]
#
# BUILD_DIR defaults to build-portable/ in this tree; the executables land in BUILD_DIR/bin and
# are checked with scripts/check-portable.sh. The userland, with libxml2 built in it, is cached
# outside the work tree (scripts/userland.sh) and reused. Runs as root; installs debootstrap
# when it is missing.
set -euo pipefail
source "$(dirname "$0")/common.sh"
source "$FCFW_ROOT/scripts/userland.sh"

[ $# -le 1 ] || { sed -n '2,/^set -euo/{/^#/s/^# \{0,1\}//p}' "$0" >&2; exit 2; }
build=${1:-$FCFW_ROOT/build-portable}
[ "$(id -u)" = 0 ] || { echo "build-portable: run as root (debootstrap, chroot)" >&2; exit 1; }
ensure_packages "${FCFW_PORTABLE_PACKAGES[@]}"

root=$(ensure_userland debian-11-build bullseye build-essential cmake pkg-config dpkg-dev)

# libxml2, once per userland: the source package's own version, static only, in /opt/libxml2.
if [ ! -f "$root/opt/libxml2/lib/libxml2.a" ]; then
  echo "== libxml2 from Debian's source package, in the build userland"
  in_userland "$root" -- /bin/sh -euc '
    rm -rf /opt/libxml2 /usr/src/libxml2-source
    mkdir -p /usr/src/libxml2-source
    cd /usr/src/libxml2-source
    apt-get update -qq
    apt-get source -qq libxml2 >/dev/null 2>&1
    cd libxml2-*/
    ./configure -q --prefix=/opt/libxml2 --disable-shared --enable-static --with-pic \
      --without-icu --without-lzma --without-zlib --without-python --without-http \
      --without-ftp --without-debug --without-docbook >configure.log
    make -s -j"$1" libxml2.la >make.log 2>&1
    make -s install-libLTLIBRARIES install-pkgconfigDATA >/dev/null
    make -s -C include install >/dev/null
  ' sh "$FCFW_JOBS"
fi

echo "== The programs, in the build userland ($build)"
mkdir -p "$build"
in_userland "$root" --bind "$FCFW_ROOT" /fcfw/source --bind "$build" /fcfw/build -- \
  /usr/bin/env PKG_CONFIG_PATH=/opt/libxml2/lib/pkgconfig /bin/sh -euc '
    cmake -S /fcfw/source -B /fcfw/build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFCFW_WERROR=ON \
      -DFCFW_PORTABLE=ON -DFCFW_BUILD_TESTS=OFF >/dev/null
    cmake --build /fcfw/build -j"$1" --target fcfw-emulex fcfw-qlogic fcfw-brocade fcfw-capture
  ' sh "$FCFW_JOBS"

executables=("$build"/bin/fcfw-{emulex,qlogic,brocade})
"$FCFW_ROOT/scripts/check-portable.sh" "${executables[@]}"
ls -l "${executables[@]}"
