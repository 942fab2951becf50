#!/bin/sh
# Stand-in for the Emulex standalone flash tool on the simulated machine. The machine's
# adapters are described under /var/lib/fcfw-sim/emulex:
#   ports            what a query (/q) prints: one line per adapter port
#   query-exit-code  the code a query ends with, after printing (0 when absent)
#   flash-exit-code  the code a flash run ends with (0 when absent)
#   flash-seconds    how long a flash run takes (no time when absent)
#   ../flashed       when present, copied over /var/lib/fcfw-sim after a flash that ends 0
#   remove-script-after-query   when present, a query deletes this script after answering
#   unrunnable-after-query      when present, a query takes this script's execute bits away
#   flash-signal     when present, a flash run ends killed by this signal (a name: TERM, ...)
# A flash run appends its switches to flash-calls, one line per run, and writes flash-started
# once it has started (before it sleeps or ends).
state=/var/lib/fcfw-sim/emulex

for arg in "$@"; do
  if [ "$arg" = /q ]; then
    [ -f "$state/ports" ] && cat "$state/ports"
    [ -f "$state/remove-script-after-query" ] && rm -f "$0"
    [ -f "$state/unrunnable-after-query" ] && chmod a-x "$0"
    code=0
    [ -f "$state/query-exit-code" ] && code=$(cat "$state/query-exit-code")
    exit "$code"
  fi
done

{ mkdir -p "$state" && echo "$*" >>"$state/flash-calls"; } 2>/dev/null
echo "elxflash: updating the firmware of every adapter port ($*)"
echo "elxflash: adapter reset pending" >&2
{ echo "elxflash: trace written to descriptor 3" >&3; } 2>/dev/null
: >"$state/flash-started"
[ -f "$state/flash-signal" ] && kill -s "$(cat "$state/flash-signal")" $$
[ -f "$state/flash-seconds" ] && sleep "$(cat "$state/flash-seconds")"
code=0
[ -f "$state/flash-exit-code" ] && code=$(cat "$state/flash-exit-code")
# A machine that describes itself as flashed (flashed/, laid out like the machine) takes
# that shape when a flash succeeds, so that its next discovery shows what was flashed.
flashed=/var/lib/fcfw-sim/flashed
if [ "$code" = 0 ] && [ -d "$flashed" ]; then cp -R "$flashed/." /var/lib/fcfw-sim/; fi
exit "$code"
