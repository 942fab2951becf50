#!/bin/bash
# Checks that executables run on the servers a package is sent to: they may need no shared
# library but glibc's own, and no glibc symbol version newer than the baseline.
#
#   scripts/check-portable.sh EXECUTABLE...
#
# Prints, for each executable that goes beyond, the libraries and symbol versions it needs that
# lie outside (one line each, "EXECUTABLE: needs libxml2.so.2" or "EXECUTABLE: needs
# GLIBC_2.34 (symbol)"). Exit status: 0 when every executable is within; 1 when one is not, or
# cannot be read as an ELF executable; 2 on a usage error.
set -euo pipefail

# The libraries glibc ships, which every server has; and the newest glibc symbol version an
# executable may ask for (Red Hat 8's glibc).
glibc_libraries=(libc.so.6 libm.so.6 libdl.so.2 libpthread.so.0 ld-linux-x86-64.so.2)
baseline=2.28

if [ $# -eq 0 ]; then
  sed -n '2,/^set -euo/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}" >&2
  exit 2
fi
for tool in readelf objdump; do
  command -v "$tool" >/dev/null || { echo "check-portable: $tool is missing (binutils)" >&2; exit 1; }
done

# Whether version A (such as 2.31) is newer than version B.
newer_than() {
  [ "$1" != "$2" ] && [ "$(printf '%s\n%s\n' "$1" "$2" | sort -V | tail -n 1)" = "$1" ]
}

status=0
for executable in "$@"; do
  if ! LC_ALL=C readelf -h "$executable" >/dev/null 2>&1 ||
    ! dynamic=$(LC_ALL=C readelf -d "$executable" 2>&1); then
    echo "$executable: not an ELF executable" >&2
    status=1
    continue
  fi
  # A static executable has no dynamic section, so no library and no symbol version to need.
  symbols=
  if [[ $dynamic != *"no dynamic section"* ]] &&
    ! symbols=$(LC_ALL=C objdump -T "$executable" 2>&1); then
    echo "$executable: its dynamic symbols cannot be read: $symbols" >&2
    status=1
    continue
  fi
  while read -r library; do
    allowed=
    for glibc_library in "${glibc_libraries[@]}"; do
      [ "$library" = "$glibc_library" ] && allowed=1
    done
    [ -n "$allowed" ] || { echo "$executable: needs $library"; status=1; }
  done < <(sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' <<<"$dynamic")
  # objdump -T names each dynamic symbol's version: "... GLIBC_2.34  __libc_start_main".
  while read -r version symbol; do
    if [[ $version != GLIBC_* ]]; then
      echo "$executable: needs $version ($symbol)"
      status=1
    elif newer_than "${version#GLIBC_}" "$baseline"; then
      echo "$executable: needs $version ($symbol), newer than GLIBC_$baseline"
      status=1
    fi
  done < <(awk '$NF != "" && $(NF-1) ~ /^\(?[A-Z][A-Z0-9_]*_[0-9]/ {
                  version = $(NF-1); gsub(/[()]/, "", version); print version, $NF }' \
             <<<"$symbols" | sort -u -k1,1)
done
exit $status
