#!/usr/bin/env bash
# Time from starting the window program, build/bin/zumoreka as a user starts it, until its main
# window is mapped on an X server of its own (Xvfb on a free display); several runs, the median.
# The settings live in a temporary folder with the key made already, so no first-run box waits.
# Beside each wall time, the processor time (user + sys) of the program from its start until its
# window showed.
#
#   bench/window_start.sh             # builds zumoreka into build-bench/ (ZUMOREKA_BENCH=ON)
#   RUNS=20 bench/window_start.sh     # another number of runs (default 10)
#   BUILD_DIR=build bench/window_start.sh
#
# The window is looked for by its title with xdotool, as often as one call allows (a few ms): the
# figures are upper bounds by that much, and the polling takes some of the shared processor.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$here/build-bench}"
runs="${RUNS:-10}"
title='ズモレカ'
export LC_ALL=C.UTF-8

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${CMAKE_BUILD_TYPE:-RelWithDebInfo}" -DZUMOREKA_BENCH=ON \
    >/dev/null
cmake --build "$build" -j "$(nproc)" --target zumoreka >/dev/null

work="$(mktemp -d)"
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display and writes its number to the descriptor given.
mkfifo "$work/display"
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
read -r display <"$work/display"
export DISPLAY=":$display"

export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/Velmoria"
printf '{}\n' >"$XDG_CONFIG_HOME/Velmoria/Zumoreka.json"

now_ms() { date +%s%3N; }
calc() { awk "BEGIN { print $1 }"; }

# Processor time (user + sys) of process $1 so far, in ms.
cpu_ms() { awk -v tick="$(getconf CLK_TCK)" '{ printf "%d", ($14 + $15) * 1000 / tick }' "/proc/$1/stat"; }

walls=() cpus=()
for ((run = 0; run <= runs; run++)); do
    start=$(now_ms)
    "$build/bin/zumoreka" &
    pid=$!
    # The previous run's process is ended and waited for: the window is this one's.
    until xdotool search --onlyvisible --name "^$title\$" >/dev/null 2>&1; do
        if ! kill -0 "$pid" 2>/dev/null; then
            echo "zumoreka ended before its window showed" >&2
            exit 1
        fi
        if (($(now_ms) - start > 30000)); then
            echo "no window within 30 s" >&2
            exit 1
        fi
        # Every look is a connection to the X server: polled without a pause,
        # the server at times refused the program's own connection, and Qt
        # ends a program that gets no display (abort).
        sleep 0.01
    done
    end=$(now_ms)
    cpu=$(cpu_ms "$pid")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    # The first start fills the caches of the disk and of the fonts; it is not counted.
    [ "$run" -eq 0 ] && continue
    walls+=("$((end - start))")
    cpus+=("$cpu")
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
minimum() { printf '%s\n' "$@" | sort -n | head -1; }
maximum() { printf '%s\n' "$@" | sort -n | tail -1; }
printf 'window mapped after start (%d runs, Xvfb %s)\n' "$runs" "$DISPLAY"
printf '%-12s %8s %8s %8s\n' "" "median" "min" "max"
printf '%-12s %8s %8s %8s ms   (goal < 300)\n' "wall" "$(median "${walls[@]}")" "$(minimum "${walls[@]}")" \
    "$(maximum "${walls[@]}")"
printf '%-12s %8s %8s %8s ms\n' "processor" "$(median "${cpus[@]}")" "$(minimum "${cpus[@]}")" \
    "$(maximum "${cpus[@]}")"
printf 'all wall times: %s ms\n' "${walls[*]}"
