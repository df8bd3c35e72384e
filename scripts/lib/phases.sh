# Phases of a long run, some of them side by side (sourced by scripts/run-tests and .ci/run).
#   phase_run NAME command...    runs in the foreground, its output as it comes
#   phase_start NAME command...  runs in the background, its output into $phase_logs/NAME.log
#   phase_wait                   waits for every phase started; prints each one's log whole as it ends
#   phase_summary                one line per phase: its start, its time, its exit status
# Every line about a phase starts with the time of day (UTC). A phase that fails makes phase_run or
# phase_wait return non-zero; the phases beside it still run to their end.
# Each phase is a process group of its own: stopping the run (SIGINT or SIGTERM to it, as Ctrl-C or a
# CI timeout sends) stops the phases with everything they started.

phase_logs="${phase_logs:-$PWD/build-logs}"
mkdir -p "$phase_logs"
declare -A phase_pid=() phase_began=() phase_name_of=()
phase_lines=()

phase_now() { date -u +%H:%M:%S; }

phase_note() { # phase_note NAME BEGAN STATUS [ENDED]: a line of the summary, said now too
  local seconds=$((${4:-$(date +%s)} - $2)) word=passed
  [ "$3" -eq 0 ] || word="FAILED (exit $3)"
  phase_lines+=("$(printf '%-16s started %s  %5d s  %s' "$1" "$(date -u -d "@$2" +%H:%M:%S)" "$seconds" "$word")")
  echo "[$(phase_now)] == $1: $word after $seconds s"
}

phase_fg=
phase_run() {
  local name="$1" began rc=0
  shift
  began=$(date +%s)
  echo "[$(phase_now)] == $name: started"
  if [ -t 0 ]; then
    # At a terminal: in the foreground, where it can ask (sudo) and Ctrl-C reaches it.
    "$@" || rc=$?
  else
    # A job of its own, waited for: a signal to the run is acted on at once (see phase_stop_all).
    set -m
    "$@" &
    phase_fg=$!
    set +m
    wait "$phase_fg" || rc=$?
    phase_fg=
  fi
  phase_note "$name" "$began" "$rc"
  return "$rc"
}

phase_start() {
  local name="$1" log="$phase_logs/$1.log"
  shift
  echo "[$(phase_now)] == $name: started beside the others (log: $log)"
  set -m
  rm -f "$log.ended"
  # The phase writes down when it ended: it may be waited for later.
  bash -c '"$@"; rc=$?; date +%s >"$0"; exit $rc' "$log.ended" "$@" </dev/null >"$log" 2>&1 &
  phase_pid[$name]=$!
  set +m
  phase_name_of[$!]="$name"
  phase_began[$name]=$(date +%s)
}

phase_stop_all() {
  local pid
  for pid in $phase_fg "${phase_pid[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || true
  done
}
trap 'phase_stop_all; exit 130' INT
trap 'phase_stop_all; exit 143' TERM

phase_wait() {
  local failed=0 pid rc name
  while [ ${#phase_pid[@]} -gt 0 ]; do
    rc=0
    wait -n -p pid "${phase_pid[@]}" || rc=$?
    name="${phase_name_of[$pid]}"
    unset "phase_pid[$name]"
    echo "[$(phase_now)] ---- output of $name ----"
    cat "$phase_logs/$name.log"
    echo "[$(phase_now)] ---- end of $name ----"
    phase_note "$name" "${phase_began[$name]}" "$rc" "$(cat "$phase_logs/$name.log.ended" 2>/dev/null || date +%s)"
    rm -f "$phase_logs/$name.log.ended"
    [ "$rc" -eq 0 ] || failed=1
  done
  return "$failed"
}

phase_summary() {
  local line
  echo "[$(phase_now)] phases:"
  for line in "${phase_lines[@]}"; do echo "  $line"; done
}
