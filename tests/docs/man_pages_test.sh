#!/bin/sh
# The man pages format without a single warning (groff's -ww shows them all).
status=0
command -v groff >/dev/null 2>&1 || { echo "no groff: skipped"; exit 0; }
for page in "$1"/docs/man/*.1; do
    warnings=$(groff -man -Tutf8 -ww -z "$page" 2>&1)
    if [ -n "$warnings" ]; then
        echo "$page:"; echo "$warnings"; status=1
    fi
done
exit $status
