#!/bin/sh
# The package's metadata as the tools that read it see it:
# package_metadata_test.sh LTKCTL METAINFO MANUAL-PAGE...
# AppStream metadata without error or warning (no network); each manual page
# with a NAME line lexgrog can read and rendered by man without warning; and
# ltkctl(1) describing every command and option that `ltkctl --help` lists.
set -u
failed=0
ltkctl=$1
metainfo=$2
shift 2

if ! appstreamcli validate --no-net "$metainfo"; then
    echo "FAIL: appstreamcli finds errors or warnings in $metainfo"
    failed=1
fi

for page in "$@"; do
    if ! lexgrog "$page"; then
        echo "FAIL: lexgrog cannot read the NAME section of $page"
        failed=1
    fi
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        printf 'FAIL: man warns about %s:\n%s\n' "$page" "$warnings"
        failed=1
    fi
    if ! LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null | grep -q '^SYNOPSIS'; then
        echo "FAIL: man -l $page renders no SYNOPSIS"
        failed=1
    fi
    case "$page" in
        */ltkctl.1*)
            rendered=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)
            # The first word of each line under "commands:", and every --option.
            help=$("$ltkctl" --help)
            words=$(printf '%s\n' "$help" | sed -n '/^commands:/,/^$/s/^  \([a-z-]*\).*/\1/p')
            options=$(printf '%s\n' "$help" | grep -o -- '--[a-z]\{2,\}' | sort -u)
            for word in $words; do
                if ! printf '%s\n' "$rendered" | grep -q "^       $word\b"; then
                    echo "FAIL: ltkctl(1) has no entry for the command $word"
                    failed=1
                fi
            done
            for option in $options; do
                if ! printf '%s\n' "$rendered" | grep -q -- "^       $option\b"; then
                    echo "FAIL: ltkctl(1) has no entry for the option $option"
                    failed=1
                fi
            done
            ;;
    esac
done
exit $failed
