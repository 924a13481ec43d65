#!/bin/sh
# The programs and libraries that must run where no Qt is installed link none of it:
# ldd of each binary given lists no libQt6 (nor any other library that pulls it in).
set -u
status=0
for bin in "$@"; do
    [ -x "$bin" ] || { echo "FAIL: $bin is not a program"; status=1; continue; }
    libs=$(ldd "$bin") || { echo "FAIL: ldd $bin"; status=1; continue; }
    if printf '%s\n' "$libs" | grep -i 'libQt6'; then
        echo "FAIL: $(basename "$bin") links Qt (above)"
        status=1
    else
        echo "ok: $(basename "$bin") links no Qt ($(printf '%s\n' "$libs" | wc -l) libraries)"
    fi
done
exit "$status"
