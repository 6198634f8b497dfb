#!/usr/bin/env bash
# The include check catches an upward include in every spelling it may take,
# in sources and tests and in their subfolders, and lets the allowed ones pass.
set -euo pipefail
check=${1:?usage: layer-includes-selftest.sh <layer-includes.sh>}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# expect <pass|fail> <file> <line>: a tree with one allowed file and this one.
expect() {
    local want=$1 file=$2 line=$3
    rm -rf "$work/tree"
    mkdir -p "$work/tree/core" "$work/tree/$(dirname "$file")"
    printf '#include "core/Exceptions.h"\n#include <QString>\n#include <sys/stat.h>\n' >"$work/tree/core/Allowed.cpp"
    printf '%s\n' "$line" >>"$work/tree/$file"
    local got=pass
    bash "$check" "$work/tree" >/dev/null 2>&1 || got=fail
    if [ "$got" != "$want" ]; then
        echo "expected $want, got $got: $file: $line" >&2
        failures=$((failures + 1))
    fi
}

expect pass core/Store.cpp '#include "core/Exceptions.h"'
expect pass ui/mainform.h '#include <countdown/Countdown.h>'
expect pass tests/settings/tst_x.cpp '#include "settings/UFile.h"'
expect pass tests/ui/tst_x.cpp '#include "PrivateBus.h"'
expect pass core/Store.cpp '#include <linux/fs.h>'
expect fail core/Store.cpp '#include "settings/UFile.h"'
expect fail core/Store.cpp '#include <settings/UFile.h>'
expect fail countdown/Countdown.cpp '  #include "ui/mainform.h"'
expect fail countdown/Countdown.cpp '#  include <ui/mainform.h>'
expect fail actions/ExpirySequence.h $'\t#include "ui/ExceptionReport.h"'
expect fail tests/actions/tst_x.cpp '#include "ui/ExceptionReport.h"'
expect fail tests/core/tst_x.cpp '#include <settings/UFile.h>'
expect fail tests/ui/tst_x.cpp '#include "app/Startup.h"'
# A subfolder keeps its folder's rule, at any depth.
expect pass ui/widgets/Dial.cpp '#include "countdown/Countdown.h"'
expect fail core/linux/Store.cpp '#include "settings/UFile.h"'
expect fail countdown/clock/deep/Clock.h '#include <ui/mainform.h>'
expect fail tests/settings/helpers/Files.h '#include "ui/mainform.h"'

# A tree without sources is an error, not a pass.
rm -rf "$work/tree" && mkdir -p "$work/tree"
if bash "$check" "$work/tree" >/dev/null 2>&1; then
    echo "expected fail for a tree without sources" >&2
    failures=$((failures + 1))
fi

[ $failures -eq 0 ] && echo "layer check: every case as expected"
exit $((failures > 0))
