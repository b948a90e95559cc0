# sapsim started from a script and waited for until every system listens. Source it:
#
#   source scripts/lib/sapsim.sh
#   trap sapsim_stop EXIT                      # or call it from the script's own trap
#   sapsim_start PROGRAM CONFIG DIRECTORY      # ready-file and output go into DIRECTORY
#   port=$(sapsim_port PRD)
#   sapsim_stop                                # SIGTERM, reaped; idempotent
#
# sapsim_start returns 1, with sapsim's output on standard error, when sapsim ends first or
# is not ready within 10 s. $sapsim_ready names the ready-file ("SID PORT" lines) and
# $sapsim_log the output.

sapsim_pid=""
sapsim_ready=""
sapsim_log=""

sapsim_start() {
  local program=$1 config=$2 directory=$3 tries
  sapsim_ready=$directory/sapsim.ready
  sapsim_log=$directory/sapsim.log
  rm -f "$sapsim_ready"
  "$program" --config "$config" --ready-file "$sapsim_ready" </dev/null >"$sapsim_log" 2>&1 &
  sapsim_pid=$!
  # The ready-file appears whole (sapsim renames it into place) once every system listens.
  for ((tries = 0; tries < 1000; tries++)); do
    [[ -e $sapsim_ready ]] && return 0
    if ! kill -0 "$sapsim_pid" 2>/dev/null; then
      wait "$sapsim_pid" 2>/dev/null || true
      sapsim_pid=""
      echo "sapsim ended before it was ready: $(cat "$sapsim_log")" >&2
      return 1
    fi
    sleep 0.01
  done
  echo "sapsim was not ready within 10 s: $(cat "$sapsim_log")" >&2
  sapsim_stop
  return 1
}

# The port of a system by its ID, from the ready-file; fails for an ID sapsim does not play.
sapsim_port() {
  local port
  port=$(awk -v sid="$1" '$1 == sid { print $2 }' "$sapsim_ready")
  [[ $port =~ ^[0-9]+$ ]] || { echo "sapsim plays no system $1" >&2; return 1; }
  echo "$port"
}

# Asks sapsim to stop and reaps it, killing it when it is still there after 5 s.
sapsim_stop() {
  [[ -n $sapsim_pid ]] || return 0
  local pid=$sapsim_pid tries
  sapsim_pid=""
  kill -TERM "$pid" 2>/dev/null || true
  for ((tries = 0; tries < 500; tries++)); do
    if ! kill -0 "$pid" 2>/dev/null; then
      wait "$pid" 2>/dev/null || true
      return 0
    fi
    sleep 0.01
  done
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
