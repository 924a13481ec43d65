#!/bin/sh
# The programs and libraries that must run where no Qt is installed link none of it:
# ldd of each binary given lists no libQt6 (nor any other library that pulls it in).
# With --widgets, the programs that draw pictures without windows: ldd lists no part of
# Qt's widget toolkit (Widgets, nor PrintSupport or OpenGLWidgets, which link it).
#
#   links_no_qt_test.sh [--widgets] BINARY...
set -u
pattern='libQt6'
what='Qt'
if [ "${1:-}" = "--widgets" ]; then
    pattern='libQt6(Widgets|PrintSupport|OpenGLWidgets)'
    what="Qt's widgets"
    shift
fi
status=0
for bin in "$@"; do
    [ -x "$bin" ] || { echo "FAIL: $bin is not a program"; status=1; continue; }
    libs=$(ldd "$bin") || { echo "FAIL: ldd $bin"; status=1; continue; }
    if printf '%s\n' "$libs" | grep -iE "$pattern"; then
        echo "FAIL: $(basename "$bin") links $what (above)"
        status=1
    else
        echo "ok: $(basename "$bin") links no $what ($(printf '%s\n' "$libs" | wc -l) libraries)"
    fi
done
exit "$status"
