#!/bin/sh
# demo_script_test.sh SOURCE-DIR: scripts/demo.sh answers --help (usage on
# standard output, status 0) and a wrong option (usage on standard error,
# status 2) before it installs or builds anything: apt's package query and
# cmake are stand-ins here that only note that they were called.
set -u
source_dir=$1
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
for tool in dpkg-query apt-get sudo cmake; do
    printf '#!/bin/sh\necho %s >> "%s/called"\nexit 1\n' "$tool" "$stubs" > "$stubs/$tool"
    chmod +x "$stubs/$tool"
done
failed=0
check() {  # check WHAT EXPECTED-STATUS STREAM ARG...
    what=$1 expected=$2 stream=$3
    shift 3
    PATH="$stubs:$PATH" bash "$source_dir/scripts/demo.sh" "$@" > "$stubs/out" 2> "$stubs/err"
    status=$?
    if [ "$status" -ne "$expected" ]; then
        echo "FAIL: $what: status $status, not $expected"; failed=1
    fi
    if ! head -n 1 "$stubs/$stream" | grep -q '^usage: bash scripts/demo.sh'; then
        echo "FAIL: $what: no usage on standard $stream"; cat "$stubs/out" "$stubs/err"; failed=1
    fi
    if [ -e "$stubs/called" ]; then
        echo "FAIL: $what: called $(sort -u "$stubs/called" | tr "\n" " ")before answering"; failed=1
        rm -f "$stubs/called"
    fi
}
check "--help" 0 out --help
check "-h" 0 out -h
check "a wrong option" 2 err --bogus
exit $failed
