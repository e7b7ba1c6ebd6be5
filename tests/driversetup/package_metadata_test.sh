#!/bin/sh
# The package's metadata as the tools that read it see it:
# package_metadata_test.sh METAINFO MANUAL-PAGE...
# AppStream metadata without error or warning (no network), and each manual
# page with a NAME line lexgrog can read and rendered by man without warning.
set -u
failed=0
metainfo=$1
shift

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
done
exit $failed
