#!/bin/bash
# Checks a reference catalogue for package authors: validates it against the catalogue schema,
# then lists what the programs read from it (command lines, and per device its id, model,
# firmware, BIOS, boot and duration values, with notes such as entries that an earlier one with
# the same id shadows).
#
#   scripts/check-catalogue.sh [--listing PROGRAM] CATALOGUE
#
# The listing comes from fcfw-catalogue-listing, which reads the file with the programs' own
# catalogue code: by default build/bin/fcfw-catalogue-listing of this tree (built with the
# rest), or PROGRAM.
#
# Exit status: 0 when the catalogue follows the schema; 1 when it does not (what the programs
# would read is still listed, if they can load it) or when the programs cannot load it at all;
# 2 on a usage error or a missing tool.
set -uo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
schema=$root/schemas/reference-catalogue.xsd
listing=$root/build/bin/fcfw-catalogue-listing

usage() {
  sed -n '2,/^set -uo/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --listing) [ $# -ge 2 ] || usage; listing=$2; shift 2 ;;
    -h | --help) usage ;;
    --) shift; break ;;
    -*) echo "check-catalogue: unknown option $1" >&2; usage ;;
    *) break ;;
  esac
done
[ $# -eq 1 ] || usage
catalogue=$1

if ! command -v xmllint >/dev/null; then
  echo "check-catalogue: xmllint is missing (Debian package libxml2-utils)" >&2
  exit 2
fi
if [ ! -x "$listing" ]; then
  echo "check-catalogue: $listing is missing; build it: cmake --build build --target fcfw-catalogue-listing" >&2
  exit 2
fi
if [ ! -f "$catalogue" ]; then
  echo "check-catalogue: $catalogue: no such file" >&2
  exit 1
fi

status=0
echo "== Schema ($(basename "$schema"))"
if report=$(xmllint --noout --schema "$schema" "$catalogue" 2>&1); then
  echo "valid"
else
  # (without xmllint's closing verdict, which the line below gives)
  printf '%s\n' "$report" | grep -v ' fails to validate$'
  echo "NOT VALID: the catalogue does not follow the schema"
  status=1
fi

echo
echo "== What the programs read"
"$listing" "$catalogue" || status=1
exit $status
