# Shared by the packaging tests, which walk tables of cases: reports a failed case and ends the
# test with the verdict. Source it; every test runs in a temporary folder, $work, removed at exit.
set -uo pipefail

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
any_failed=

# fail_case CASE MESSAGE: reports that CASE did not hold, and goes on with the next.
fail_case() {
  echo "FAILED [$1]: $2" >&2
  any_failed=1
}

# require_tools TOOL...: ends the test as failed when a tool it needs is missing.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "FAILED: $tool is missing (scripts/test.sh installs it)" >&2
      exit 1
    fi
  done
}

# trim TEXT: TEXT without blanks at either end (for the columns of a case table).
trim() {
  local text=$1
  text=${text#"${text%%[![:space:]]*}"}
  printf '%s' "${text%"${text##*[![:space:]]}"}"
}

# finish: the exit status of the test.
finish() {
  if [ -n "$any_failed" ]; then exit 1; fi
  echo "every case held"
  exit 0
}
