#!/bin/bash
# Assembles a firmware package: the vendor's executable, fcfw-capture (which support asks for when
# a discovery goes wrong), the catalogue as reference.xml and the vendor's kit or tool, in a
# folder and in a .tar.gz of that folder, both named fcfw-VENDOR-VERSION.
#
#   scripts/package.sh [--bin DIR] [--allow-host-build] [--output DIR] [--version VERSION]
#                      VENDOR CATALOGUE KIT
#
# cmake --install lays it down as the command fcfw-package (manual page fcfw-package(1)).
#
#   VENDOR     emulex, qlogic or brocade
#   CATALOGUE  the catalogue to ship; it must follow schemas/reference-catalogue.xsd, and its
#              command lines (discovery_app_path, installer_app_path), when it has them, must
#              run this vendor's executable
#   KIT        emulex:  the Emulex flash kit archive, named elxflashStandalone*.zip, holding
#                       exactly one elxflashStandalone*/lx/elxflash.sh
#              qlogic:  the QLogic update tool, shipped as zkqlafwupdate
#              brocade: the Brocade boot-code tool, shipped as bcu_bootupdate
#   --bin DIR      where fcfw-VENDOR and fcfw-capture are taken from (default: build-portable/bin
#                  of the source tree, which scripts/build-portable.sh makes; for fcfw-package,
#                  the installed programs)
#   --allow-host-build  ships an executable that needs more than glibc's libraries, or a newer
#                  glibc than the servers packages go to have (scripts/check-portable.sh tells);
#                  without it such an executable is refused
#   --output DIR   where the folder and the archive go (default: the current directory); an
#                  earlier package of the same name there is replaced
#   --version V    the package's version (default: the catalogue's version attribute)
#
# In the package the executables and a tool are 0755, reference.xml and a kit archive 0644, the
# folder 0755; files are copied, never linked (the programs refuse to run a tool reached through
# a symbolic link). The archive holds the folder, owned by root. The package is unpacked
# somewhere writable: fcfw-emulex unpacks its kit beside itself, and every program writes its
# discovery document where it is told.
#
# Exit status: 0 when the package was made; 1 when an input is wrong or the executable would not
# run on the servers packages go to (nothing is written);
# 2 on a usage error.
set -euo pipefail

# The schemas, the portability check and the executables: this tree's, or, in the copy that
# cmake --install lays down as fcfw-package, the installed ones (their places relative to it are
# written in then).
here=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)
installed_schemas=@FCFW_INSTALLED_SCHEMAS@
if [[ $installed_schemas == @* ]]; then
  schemas=$here/../schemas
  check_portable=$here/check-portable.sh
  bin=$here/../build-portable/bin
else
  schemas=$here/$installed_schemas
  check_portable=$here/@FCFW_INSTALLED_CHECK_PORTABLE@
  bin=$here/@FCFW_INSTALLED_PROGRAMS@
fi
schema=$schemas/reference-catalogue.xsd

usage() {
  sed -n '2,/^set -euo/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}" >&2
  exit 2
}

fail() {
  echo "package: $*" >&2
  exit 1
}

allow_host_build=
output=.
version=
while [ $# -gt 0 ]; do
  case $1 in
    --allow-host-build) allow_host_build=1; shift ;;
    --bin | --output | --version)
      [ $# -ge 2 ] || usage
      case $1 in
        --bin) bin=$2 ;;
        --output) output=$2 ;;
        --version) version=$2 ;;
      esac
      shift 2 ;;
    -h | --help) usage ;;
    --) shift; break ;;
    -*) echo "package: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -eq 3 ] || usage
vendor=$1 catalogue=$2 kit=$3

case $vendor in
  emulex) kit_name=$(basename "$kit") kit_mode=0644 ;;
  qlogic) kit_name=zkqlafwupdate kit_mode=0755 ;;
  brocade) kit_name=bcu_bootupdate kit_mode=0755 ;;
  *) echo "package: unknown vendor '$vendor' (emulex, qlogic or brocade)" >&2; usage ;;
esac
program=fcfw-$vendor
programs=("$program" fcfw-capture)

for tool in xmllint tar gzip unzip readelf objdump; do
  command -v "$tool" >/dev/null || fail "$tool is missing"
done

# The catalogue: valid, versioned, and meant for this vendor's executable.
[ -f "$catalogue" ] || fail "$catalogue: no such file"
if ! report=$(xmllint --noout --schema "$schema" "$catalogue" 2>&1); then
  printf '%s\n' "$report" >&2
  fail "$catalogue does not follow $(basename "$schema") (scripts/check-catalogue.sh shows why)"
fi
if [ -z "$version" ]; then
  version=$(xmllint --xpath 'string(/vantor_fchba_reference/@version)' "$catalogue")
  [ -n "$version" ] || fail "$catalogue has no version attribute; give --version"
fi
[[ $version =~ ^[A-Za-z0-9][A-Za-z0-9._+-]*$ ]] ||
  fail "version '$version' cannot name a file (letters, digits, '.', '_', '+', '-')"
for element in discovery_app_path installer_app_path; do
  line=$(xmllint --xpath "string(/vantor_fchba_reference/$element)" "$catalogue")
  [ -n "$line" ] || continue
  runs=$(basename "${line%% *}")
  [ "$runs" = "$program" ] ||
    fail "$catalogue: $element runs '$runs', not $program: a catalogue of another vendor?"
done

# The executables, each built to run on every server packages go to, unless told otherwise.
for executable in "${programs[@]}"; do
  [ -f "$bin/$executable" ] && [ -x "$bin/$executable" ] ||
    fail "$bin/$executable: no such executable"
  if [ -z "$allow_host_build" ] && ! needs=$("$check_portable" "$bin/$executable"); then
    printf '%s\n' "$needs" >&2
    fail "$bin/$executable would not run on every server packages go to" \
      "(scripts/build-portable.sh makes one that does; --allow-host-build ships this one anyway)"
  fi
done

# The kit or tool.
[ -f "$kit" ] || fail "$kit: no such file"
if [ "$vendor" = emulex ]; then
  # The program unpacks and runs what these wildcards name, and refuses more than one.
  [[ $kit_name == elxflashStandalone*.zip ]] ||
    fail "$kit: the Emulex kit archive must be named elxflashStandalone*.zip"
  entries=$(unzip -Z1 "$kit" 2>/dev/null) || fail "$kit: not a zip archive"
  scripts=$(grep -c -E '^elxflashStandalone[^/]*/lx/elxflash\.sh$' <<<"$entries" || true)
  [ "$scripts" -eq 1 ] ||
    fail "$kit: holds $scripts copies of elxflashStandalone*/lx/elxflash.sh, not one"
  # Unpacked as root in the package folder: nothing may land outside it.
  if grep -q -E '(^/|(^|/)\.\.(/|$))' <<<"$entries"; then
    fail "$kit: holds paths that lead out of the package folder"
  fi
fi

# The package, staged beside its final place and then moved there.
name=fcfw-$vendor-$version
mkdir -p "$output"
output=$(cd "$output" && pwd)
stage=$(mktemp -d "$output/.$name.XXXXXX")
trap 'rm -rf "$stage"' EXIT
umask 022
mkdir -m 0755 "$stage/$name"
for executable in "${programs[@]}"; do
  install -m 0755 "$bin/$executable" "$stage/$name/$executable"
done
install -m 0644 "$catalogue" "$stage/$name/reference.xml"
install -m "$kit_mode" "$kit" "$stage/$name/$kit_name"
tar -C "$stage" --sort=name --owner=0 --group=0 --numeric-owner -czf "$stage/$name.tar.gz" "$name"

rm -rf "${output:?}/$name" "$output/$name.tar.gz"
mv "$stage/$name" "$stage/$name.tar.gz" "$output/"
echo "$output/$name.tar.gz"
