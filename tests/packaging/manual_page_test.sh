#!/bin/bash
# The manual pages fcfw(8), fcfw-capture(8), fcfw-package(1) and fcfw-check-catalogue(1): groff
# and man format them without a single warning, at the widths of a terminal, and fcfw(8) keeps
# the sections administrators look for.
#
#   manual_page_test.sh SOURCE_DIR
source "$(dirname "$0")/cases.sh"
require_tools groff man
export LC_ALL=C.UTF-8

for page in "$1/man/fcfw-package.1" "$1/man/fcfw-check-catalogue.1" "$1/man/fcfw-capture.8" \
  "$1/man/fcfw.8"; do
  groff -man -ww -z "$page" 2>"$work/err"
  status=$?
  [ $status -eq 0 ] && [ ! -s "$work/err" ] ||
    fail_case "groff -man -ww -z $page" "exit status $status, warnings: $(cat "$work/err")"

  for width in 80 65 120; do
    MANWIDTH=$width man --warnings -l "$page" >"$work/page" 2>"$work/err"
    status=$?
    [ $status -eq 0 ] && [ ! -s "$work/err" ] || fail_case "man --warnings $page at width $width" \
      "exit status $status, warnings: $(cat "$work/err")"
  done
done
# (the last page formatted, at width 120, is fcfw(8))

for section in NAME SYNOPSIS DESCRIPTION OPTIONS OPERATION "EXIT STATUS" DIAGNOSTICS FILES \
  EXAMPLES "DISCOVERY DOCUMENT"; do
  grep -q -x -F "$section" "$work/page" || fail_case "section $section" "missing from the page"
done
for synopsis in "fcfw-emulex [/s] [/f] [/d path] [/h]" "fcfw-qlogic [/s] [/f] [/d path] [/h]" \
  "fcfw-brocade [/s] [/f] [/d path] [/h]"; do
  grep -q -F "$synopsis" "$work/page" || fail_case "synopsis $synopsis" "missing from the page"
done

finish
