#!/usr/bin/env bash
# Fails when a file includes a header of a layer above its own. Each folder
# may include the layers listed for it; a test folder those of the layer it
# tests, and tests/support. A folder's subfolders follow its rule. Both
# spellings count ("dir/x.h" and <dir/x.h>), with any spaces around the '#'.
set -euo pipefail
root=${1:?usage: layer-includes.sh <source folder>}
layers="core settings countdown actions ui app"
declare -A may_use=(
    [core]="core"
    [settings]="core settings"
    [countdown]="core countdown"
    [actions]="core countdown actions"
    [ui]="core settings countdown actions ui"
    [app]="core settings countdown actions ui app"
    [tests/core]="core"
    [tests/settings]="core settings"
    [tests/countdown]="core countdown"
    [tests/actions]="core countdown actions"
    [tests/ui]="core settings countdown actions ui"
    [tests/app]="core settings countdown actions ui app"
    [tests/support]="core settings countdown actions ui"
    [tests/fuzz]="core settings countdown actions ui"
    [bench]="core settings countdown actions ui app"
    [packaging]="core settings countdown actions ui app"
)
include_pattern='^[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^/">]+)/'
status=0
checked=0
for folder in "${!may_use[@]}"; do
    [ -d "$root/$folder" ] || continue
    while IFS= read -r file; do
        checked=$((checked + 1))
        line_number=0
        while IFS= read -r line; do
            line_number=$((line_number + 1))
            [[ $line =~ $include_pattern ]] || continue
            included=${BASH_REMATCH[1]}
            case " $layers " in *" $included "*) ;; *) continue ;; esac # <QtCore/...>, <sys/...>
            case " ${may_use[$folder]} " in
                *" $included "*) ;;
                *) echo "${file#"$root"/}:$line_number: $folder/ may not include $included/" >&2; status=1 ;;
            esac
        done <"$file"
    done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \))
done
# Every folder of the table that exists holds sources: a check that read nothing proves nothing.
if [ $checked -eq 0 ]; then
    echo "layers: no source found under $root" >&2
    exit 1
fi
[ $status -eq 0 ] && echo "layers: every include of $checked files looks down"
exit $status
