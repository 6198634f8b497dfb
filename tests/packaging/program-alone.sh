#!/usr/bin/env bash
# `make build` (and so `make run`) configures the program without any tool of
# the tests' packages: every program of scripts/packages-tests.txt is hidden
# in a private mount namespace, and the program's configuration still succeeds
# and sets up no test.
source_dir=$1
source "$(dirname "$0")/testlib.sh"
unset MAKEFLAGS MFLAGS MAKELEVEL # ctest may run under make test
if [ "$(id -u)" -ne 0 ] || ! command -v unshare >/dev/null; then
    echo "needs root and unshare to hide the tests' programs: skipped"
    exit 0
fi

mapfile -t packages < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$source_dir/scripts/packages-tests.txt" | grep -v '^$')
: >"$work/hidden"
for pkg in "${packages[@]}"; do
    dpkg -L "$pkg" 2>/dev/null | grep -E '^(/usr)?/s?bin/' >>"$work/hidden" || true
done
[ -s "$work/hidden" ] || fail "found no program of the tests' packages to hide"

# Each hidden program becomes /dev/null, which is no program; make's own
# package check only asks dpkg-query, which belongs to the program's side.
unshare --mount --propagation private bash -euo pipefail -c '
    while read -r file; do
        [ -f "$file" ] && [ ! -L "$file" ] && mount --bind /dev/null "$file"
    done <"$1/hidden"
    if command -v xvfb-run >/dev/null && [ -x "$(command -v xvfb-run)" ] && [ ! -c "$(command -v xvfb-run)" ]; then
        echo "xvfb-run is still there" >&2; exit 1
    fi
    make -C "$2" configure-program BUILD="$1/build" >"$1/configure.log" 2>&1
' hide "$work" "$source_dir" || fail "the program alone did not configure: $(tail -n 20 "$work/configure.log")"

grep -q '^LUMBO_TESTS:BOOL=OFF$' "$work/build/CMakeCache.txt" || fail "the tests were not switched off"
[ ! -e "$work/build/tests" ] || fail "the tests were configured"
[ ! -e "$work/build/bench" ] || fail "the benchmarks were configured"
echo "the program alone: ok ($(wc -l <"$work/hidden") programs of the tests' packages hidden)"
