#!/bin/sh
# SPDX-License-Identifier: MIT
# Completes options of both commands in a bash that has loaded the completion file, as
# bash-completion loads it: by sourcing it.
set -eu
file=$1
complete() {  # complete WORDS...: what bash offers for the last word
    bash --norc --noprofile -c '
        . "$0"
        COMP_WORDS=("$@")
        COMP_CWORD=$(($# - 1))
        spec=$(complete -p "$1")
        function=${spec#*-F }
        ${function%% *}
        printf "%s\n" "${COMPREPLY[@]}"' "$file" "$@"
}
expect() {  # expect WANTED WORDS...
    wanted=$1
    shift
    got=$(complete "$@" | tr '\n' ' ')
    if [ "$got" != "$wanted" ]; then
        echo "completing '$*': got '$got', wanted '$wanted'" >&2
        exit 1
    fi
}
expect '--dry-run ' moe2bmp --dr
expect '--no-clobber --name= --null ' moe2bmp --n
expect 'first-dot full ' moe2bmp --name=f
expect 'png ' moe2bmp -f p
expect '-s --help ' moe-thumbnailer -
