#!/bin/sh
# The Debian package: cpack -G DEB from the build folder, then
#  - its file list (dpkg-deb -c) holds the installed layout (the user manual with its
#    screenshots and the examples too) and nothing from the build;
#  - Depends names the shared libraries' packages (dpkg-shlibdeps) and the font;
#  - lintian reports no error;
#  - unpacked into a scratch root (dpkg -x), its piriform-batch answers --version and
#    runs a trial from another working directory with the packaged resource file;
#  - with PIRIFORM_PYTHON_DIR: the package holds the Python module, Depends names python3
#    and python3-numpy, and python3 imports the unpacked module from another folder and
#    runs the same trial.
#   deb_test.sh <build-dir> <man pages...>
set -eu
unset PIRIFORM_RESOURCES
build=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 || {
    cat "$scratch/cpack.log" >&2
    fail "cpack -G DEB"
}
deb=$(ls "$scratch"/out/piriform_*.deb)
echo "package: $(basename "$deb")"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's#^\./#/#' >"$scratch/files.txt"
for f in /usr/bin/piriform /usr/bin/piriform-batch /usr/share/piriform/resources.json \
    /usr/share/applications/piriform.desktop /usr/share/icons/hicolor/scalable/apps/piriform.svg \
    /usr/share/icons/hicolor/48x48/apps/piriform.png /usr/share/icons/hicolor/128x128/apps/piriform.png \
    /usr/share/doc/piriform/copyright /usr/share/doc/piriform/changelog.gz \
    /usr/share/doc/piriform/manual/index.html /usr/share/doc/piriform/manual/images/desktop.png \
    /usr/share/doc/piriform/examples/sweep_summary.py; do
    grep -qxF "$f" "$scratch/files.txt" || fail "$f is not in the package"
done
for page in "$@"; do  # one page per program
    for f in /usr/share/man/man1/$(basename "$page") /usr/bin/$(basename "$page" .1.gz); do
        grep -qxF "$f" "$scratch/files.txt" || fail "$f is not in the package"
    done
done
if grep -v '^/usr/' "$scratch/files.txt" | grep -v '^/$'; then fail "files outside /usr"; fi
if grep -e '_tests$' -e '/CMakeFiles/' -e 'render_icon' "$scratch/files.txt"; then
    fail "build files in the package"
fi
[ "$(grep -c '/resources.json$' "$scratch/files.txt")" -eq 1 ] || fail "more than one resource file"

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for p in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6printsupport6 libqt6svg6 \
    fonts-urw-base35 qt6-wayland; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$p\( \|$\)" || fail "Depends lacks $p"
done
if [ -n "${PIRIFORM_PYTHON_DIR:-}" ]; then
    for p in python3 python3-numpy; do
        echo "$depends" | tr ',' '\n' | grep -q "^ *$p\( \|$\)" || fail "Depends lacks $p"
    done
    grep -qxF "/usr/$PIRIFORM_PYTHON_DIR/piriform/__init__.py" "$scratch/files.txt" ||
        fail "the Python package is not in the package"
    grep -q "^/usr/$PIRIFORM_PYTHON_DIR/piriform/_piriform\..*\.so$" "$scratch/files.txt" ||
        fail "the Python extension is not in the package"
fi
for field in Maintainer Version Section Description; do
    [ -n "$(dpkg-deb -f "$deb" "$field")" ] || fail "no $field"
done

# Every tag goes to the log; only errors fail the test.
lintian --fail-on error --tag-display-limit 0 "$deb" >"$scratch/lintian.txt" 2>&1 || {
    cat "$scratch/lintian.txt" >&2
    fail "lintian reports errors"
}
cat "$scratch/lintian.txt"

dpkg -x "$deb" "$scratch/root"
batch=$scratch/root/usr/bin/piriform-batch
version=$("$batch" --version) || fail "piriform-batch --version"
echo "installed: $version"
echo "$version" | grep -q "$(dpkg-deb -f "$deb" Version | sed 's/-.*//')" ||
    fail "--version says '$version', the package is $(dpkg-deb -f "$deb" Version)"
mkdir "$scratch/elsewhere"
(cd "$scratch/elsewhere" && XDG_DATA_DIRS="$scratch/nodata" "$batch" --seed 1 --trials 1) \
    >"$scratch/run.txt" || fail "the packaged piriform-batch cannot run a trial"
grep -q "% Resp. Pyr." "$scratch/run.txt" || fail "no trial line"
if [ -n "${PIRIFORM_PYTHON_DIR:-}" ]; then
    XDG_DATA_DIRS="$scratch/nodata" sh "$(dirname "$0")/python_trial.sh" \
        "$scratch/root/usr/$PIRIFORM_PYTHON_DIR" "$scratch/elsewhere" >"$scratch/python.txt" ||
        fail "the packaged Python module cannot run a trial"
    cmp "$scratch/run.txt" "$scratch/python.txt" || {
        diff "$scratch/run.txt" "$scratch/python.txt" >&2 || true
        fail "the packaged Python module's console differs from piriform-batch's"
    }
fi
echo "package test passed"
