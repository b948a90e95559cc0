#!/usr/bin/env bash
# scripts/wine-run --rerun-silent-failure runs a program once more only when it failed
# without printing anything, and logs each such rerun.
#
#   rerun_test.sh SCRATCH_DIR FAILS_FIRST_EXE EMULATOR...
set -uo pipefail
scratch=$1 program=$2
shift 2
rm -rf "$scratch" && mkdir -p "$scratch" || exit 1
export WINE_RUN_RERUN_LOG=$scratch/reruns.log
failed=0

# case | failing runs | how it fails | exit code | runs made | reruns logged | output ends with
cases=(
  "succeeds|0||0|1|0|run 1"
  "fails once silently|1||0|2|1|run 2"
  "fails every time silently|9||3|2|1|"
  "fails once after a line|1|--print|3|1|0|failing after a line"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name failing how want_code want_runs want_reruns want_output <<<"$entry"
  counter=$scratch/${name// /_}.count
  : >"$WINE_RUN_RERUN_LOG"
  output=$("$@" "$program" "$counter" "$failing" $how 2>"$scratch/stderr")
  code=$?
  runs=$(tr -d '\r\n' <"$counter")
  reruns=$(grep -c "with nothing printed" "$WINE_RUN_RERUN_LOG")
  output=$(tr -d '\r' <<<"$output")
  if [[ $code != "$want_code" || $runs != "$want_runs" || $reruns != "$want_reruns" ||
        $output != *"$want_output" ]]; then
    echo "FAILED: $name: exit code $code (want $want_code), runs $runs (want $want_runs)," \
      "reruns logged $reruns (want $want_reruns), output \"$output\" (want \"$want_output\")"
    cat "$scratch/stderr"
    failed=1
  elif ((want_reruns)) && ! grep -q "exit code 3 after .* s with nothing printed" "$scratch/stderr"; then
    echo "FAILED: $name: the rerun was not reported on standard error:"
    cat "$scratch/stderr"
    failed=1
  else
    echo "ok: $name"
  fi
done
exit $failed
