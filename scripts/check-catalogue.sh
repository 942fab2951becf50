#!/bin/bash
# Checks a reference catalogue for package authors: validates it against the catalogue schema,
# then lists what the programs read from it (command lines, and per device its id, model,
# firmware, BIOS, boot and duration values, with notes such as entries that an earlier one with
# the same id shadows).
#
#   scripts/check-catalogue.sh [--listing PROGRAM] CATALOGUE
#
# The listing comes from fcfw-catalogue-listing, which reads the file with the programs' own
# catalogue code: by default build/bin/fcfw-catalogue-listing of this tree (built first when it
# is missing or older than its sources), or PROGRAM. cmake --install lays the check down as the
# command fcfw-check-catalogue (manual page fcfw-check-catalogue(1)), with the listing beside
# the other installed files.
#
# Exit status: 0 when the catalogue follows the schema; 1 when it does not (what the programs
# would read is still listed, if they can load it) or when the programs cannot load it at all;
# 2 on a usage error or a missing tool.
set -uo pipefail

# The schema and the listing: this tree's, or, in the copy that cmake --install lays down as
# fcfw-check-catalogue, the installed ones (their places relative to it are written in then).
here=$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)
installed_schemas=@FCFW_INSTALLED_SCHEMAS@
if [[ $installed_schemas == @* ]]; then
  root=$(cd "$here/.." && pwd)
  schema=$root/schemas/reference-catalogue.xsd
  listing=$root/build/bin/fcfw-catalogue-listing
  build_listing=1
else
  schema=$here/$installed_schemas/reference-catalogue.xsd
  listing=$here/@FCFW_INSTALLED_LISTING@
  build_listing=
fi

usage() {
  sed -n '2,/^set -uo/{/^#/s/^# \{0,1\}//p}' "${BASH_SOURCE[0]}" >&2
  exit 2
}

while [ $# -gt 0 ]; do
  case $1 in
    --listing) [ $# -ge 2 ] || usage; listing=$2 build_listing=; shift 2 ;;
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
# In the tree the listing is built as the demo builds the programs (quietly, into build/).
if [ -n "$build_listing" ]; then
  if ! command -v cmake >/dev/null ||
    ! { cmake -S "$root" -B "$root/build" >/dev/null &&
      cmake --build "$root/build" --target fcfw-catalogue-listing >/dev/null; }; then
    echo "check-catalogue: fcfw-catalogue-listing could not be built into $root/build" >&2
    exit 2
  fi
fi
if [ ! -x "$listing" ]; then
  echo "check-catalogue: $listing is missing" >&2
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
