#!/usr/bin/env bash
# Configures and builds the program with a generator that holds several
# configurations in one build folder, as Visual Studio on Windows does: the
# generated form headers then lie in a folder per configuration. Only the
# program's targets, one compile at a time, through the compiler launcher
# (ccache) when there is one; the folder stays, so a second run is quick.
set -euo pipefail
source=${1:?usage: multi-config-build.sh <source> <build folder> [compiler launcher]}
build=${2:?}
launcher=${3:-}
options=(-G "Ninja Multi-Config")
[ -n "$launcher" ] && options+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
cmake -S "$source" -B "$build" "${options[@]}" >/dev/null
cmake --build "$build" --config RelWithDebInfo -j1 --target lumbo-timer lumbo-sound
program="$build/RelWithDebInfo/lumbo-timer"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
echo "built $program"
