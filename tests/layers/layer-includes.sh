#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own.
# Each folder may include its own headers and those of the folders listed.
set -euo pipefail
root=${1:?usage: layer-includes.sh <source folder>}
declare -A may_use=(
    [core]="core"
    [settings]="core settings"
    [countdown]="core countdown"
    [actions]="core actions"
    [ui]="core settings countdown actions ui"
    [app]="core settings countdown actions ui app"
)
status=0
for layer in "${!may_use[@]}"; do
    while IFS= read -r line; do
        file=${line%%:*}
        included=$(sed -E 's/.*#include "([^/"]+)\/.*/\1/' <<<"$line")
        case " ${may_use[$layer]} " in
            *" $included "*) ;;
            *) echo "$line: $layer/ may not include $included/" >&2; status=1 ;;
        esac
    done < <(cd "$root" && grep -HnE '^#include "[^/"]+/' "$layer"/*.h "$layer"/*.cpp 2>/dev/null || true)
done
[ $status -eq 0 ] && echo "layers: every include looks down"
exit $status
