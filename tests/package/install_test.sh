#!/bin/sh
# The installed tree: cmake --install into a scratch prefix, then
#  - the layout (programs in bin/, the resource file in share/piriform/ and not in bin/,
#    desktop entry, icons at their sizes, manual pages, licence, the user manual with its
#    screenshots, the examples);
#  - piriform-batch run through a symbolic link from another working directory gives
#    exactly the build tree's output;
#  - without its resource file piriform-batch runs (pictures too) and the desktop program
#    names every place it searched; PIRIFORM_RESOURCES points the latter at a file anywhere;
#  - desktop-file-validate accepts the desktop entry, which opens session files; the MIME
#    database made from the installed type knows a .piriform file (xdg-mime query filetype,
#    by name and by content), and the type's icon is installed;
#  - man -l renders every page, each with its sections beyond --help (windows, menus, keys,
#    mouse; files, examples);
#  - with PIRIFORM_PYTHON_DIR (the Python module's folder below the prefix): python3
#    imports the installed module from another folder and its trial prints what the
#    installed piriform-batch prints.
#   install_test.sh <build-dir> <build-tree piriform-batch> <man pages...>
set -eu
unset PIRIFORM_RESOURCES
build=$1
batch=$2
shift 2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >"$scratch/install.log" || {
    cat "$scratch/install.log" >&2
    fail "cmake --install"
}

for f in bin/piriform bin/piriform-batch bin/piriform-sweep libexec/piriform/piriform-sweep-figures; do
    [ -x "$prefix/$f" ] || fail "$f is not an installed program"
done
for f in share/piriform/resources.json share/applications/piriform.desktop \
    share/icons/hicolor/scalable/apps/piriform.svg share/doc/piriform/copyright \
    share/doc/piriform/changelog.gz share/doc/piriform/manual/index.html \
    share/doc/piriform/manual/tutorial.html share/doc/piriform/manual/images/desktop.png \
    share/doc/piriform/examples/batch.sh share/doc/piriform/examples/sessions/exercise-2.piriform; do
    [ -s "$prefix/$f" ] || fail "$f is missing or empty"
done
[ ! -e "$prefix/bin/resources.json" ] || fail "the resource file is installed beside the programs"
for size in 48 128; do
    png=$prefix/share/icons/hicolor/${size}x${size}/apps/piriform.png
    file "$png" | grep -q "PNG image data, $size x $size" || fail "icon $png: $(file "$png")"
done
for page in "$@"; do  # one page per program
    name=$(basename "$page")
    [ -s "$prefix/share/man/man1/$name" ] || fail "manual page $name is not installed"
    [ -x "$prefix/bin/${name%.1.gz}" ] || fail "${name%.1.gz} is not an installed program"
done

# Same seed, same output: the installed program through a link, run elsewhere.
mkdir "$scratch/links" "$scratch/elsewhere"
ln -s "$prefix/bin/piriform-batch" "$scratch/links/pb"
(cd "$(dirname "$batch")" && "$batch" --seed 1 --trials 1) >"$scratch/build.txt"
(cd "$scratch/elsewhere" && "$scratch/links/pb" --seed 1 --trials 1) \
    >"$scratch/installed.txt" || fail "the installed piriform-batch failed"
grep -q "% Resp. Pyr." "$scratch/build.txt" || fail "the build tree's run printed no trial"
cmp "$scratch/build.txt" "$scratch/installed.txt" || {
    diff "$scratch/build.txt" "$scratch/installed.txt" >&2 || true
    fail "the installed program's output differs from the build tree's"
}

if [ -n "${PIRIFORM_PYTHON_DIR:-}" ]; then
    site=$prefix/$PIRIFORM_PYTHON_DIR
    sh "$(dirname "$0")/python_trial.sh" "$site" "$scratch/elsewhere" >"$scratch/python.txt" ||
        fail "the installed Python module cannot run a trial"
    cmp "$scratch/build.txt" "$scratch/python.txt" || {
        diff "$scratch/build.txt" "$scratch/python.txt" >&2 || true
        fail "the installed Python module's console differs from piriform-batch's"
    }
fi

# No resource file anywhere: the batch runner needs none, with pictures or without (it
# makes no window); the desktop program's windows need it, so it ends and names the
# places it searched.
mv "$prefix/share/piriform" "$scratch/moved"
(cd "$scratch/elsewhere" && env XDG_DATA_DIRS="$scratch/nodata" \
    "$scratch/links/pb" --seed 1 --trials 1) >"$scratch/bare.txt" ||
    fail "a run without pictures needs the resource file"
cmp "$scratch/build.txt" "$scratch/bare.txt" || fail "a run without the resource file prints otherwise"
(cd "$scratch/elsewhere" && env XDG_DATA_DIRS="$scratch/nodata" \
    "$scratch/links/pb" --seed 1 --trials 1 --plots "$scratch/plots") >"$scratch/plots.txt" ||
    fail "pictures need the resource file"
cmp "$scratch/build.txt" "$scratch/plots.txt" || fail "a run with pictures prints otherwise"
[ "$(ls "$scratch/plots" | wc -l)" = 9 ] || fail "not nine pictures: $(ls "$scratch/plots")"
# The desktop program on the offscreen platform, with a home of its own (no last session).
desktop() {
    (cd "$scratch/elsewhere" && exec env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home" \
        QT_QPA_PLATFORM=offscreen "$@")
}
mkdir "$scratch/home"
if desktop env XDG_DATA_DIRS="$scratch/nodata" "$prefix/bin/piriform" --no-restore \
    >/dev/null 2>"$scratch/err.txt"; then
    fail "the desktop program started without a resource file"
fi
grep -q "Can't open resource file\. Searched: " "$scratch/err.txt" || { cat "$scratch/err.txt" >&2; fail "no alert"; }
for place in "$prefix/bin/resources.json" "$prefix/share/piriform/resources.json" \
    "$scratch/nodata/piriform/resources.json"; do
    grep -qF "$place" "$scratch/err.txt" || { cat "$scratch/err.txt" >&2; fail "$place not named"; }
done
# ... and PIRIFORM_RESOURCES points it at a file anywhere: it starts and writes its console.
# Started as the background job itself (no function or shell around it), so that $! is
# the program's own pid and the kill below ends it: a shell's pid there left the program
# running a continuous run for ever after every test run.
(cd "$scratch/elsewhere" && exec env HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home" \
    QT_QPA_PLATFORM=offscreen PIRIFORM_RESOURCES="$scratch/moved/resources.json" \
    "$prefix/bin/piriform" --no-restore --seed 1 --echo-console) \
    >"$scratch/named.txt" 2>"$scratch/named.err" &
desktopPid=$!
tries=0
while [ ! -s "$scratch/named.txt" ] && kill -0 "$desktopPid" 2>/dev/null && [ "$tries" -lt 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
done
kill "$desktopPid" 2>/dev/null || true
wait "$desktopPid" 2>/dev/null || true
[ -s "$scratch/named.txt" ] || { cat "$scratch/named.err" >&2; fail "PIRIFORM_RESOURCES was not used"; }

desktop-file-validate "$prefix/share/applications/piriform.desktop" || fail "desktop entry"
grep -qx 'MimeType=application/x-piriform-session;' "$prefix/share/applications/piriform.desktop" ||
    fail "the desktop entry does not open session files"
grep -q '^Exec=piriform %f$' "$prefix/share/applications/piriform.desktop" ||
    fail "the desktop entry does not pass the file to piriform"
[ -s "$prefix/share/icons/hicolor/scalable/mimetypes/application-x-piriform-session.svg" ] ||
    fail "no icon for session files"
# The MIME database a package's trigger makes, here in the scratch prefix only.
update-mime-database "$prefix/share/mime" >"$scratch/mime.log" 2>&1 || {
    cat "$scratch/mime.log" >&2
    fail "update-mime-database refused the installed type"
}
printf '{\n  "format": "piriform session",\n  "format_version": 1\n}\n' >"$scratch/lesson1.piriform"
cp "$scratch/lesson1.piriform" "$scratch/lesson1-renamed"  # no extension: by its content
for f in lesson1.piriform lesson1-renamed; do
    type=$(XDG_DATA_DIRS="$prefix/share" XDG_DATA_HOME="$scratch/nodata" XDG_CURRENT_DESKTOP= \
        DE=generic xdg-mime query filetype "$scratch/$f" 2>&1) || fail "xdg-mime on $f: $type"
    [ "$type" = "application/x-piriform-session" ] || fail "xdg-mime takes $f for '$type'"
done

for page in "$@"; do
    name=$(basename "$page" .1.gz)
    # --warnings makes groff report any markup it cannot render.
    MANWIDTH=80 man --warnings -l "$prefix/share/man/man1/$name.1.gz" >"$scratch/$name.txt" \
        2>"$scratch/$name.err" || fail "man -l $name"
    [ ! -s "$scratch/$name.err" ] || { cat "$scratch/$name.err" >&2; fail "man warnings for $name"; }
    grep -q "^NAME" "$scratch/$name.txt" || fail "$name page has no NAME section"
    grep -q "$name" "$scratch/$name.txt" || fail "$name page does not name $name"
    grep -q -- "--help" "$scratch/$name.txt" || fail "$name page lacks the options"
    # Beyond --help: what the program reads and writes, and how to use it.
    case $name in
    piriform) sections="WINDOWS MENUS KEYS MOUSE ENVIRONMENT FILES EXAMPLES" ;;
    *) sections="FILES EXAMPLES" ;;
    esac
    for section in $sections "SEE ALSO"; do
        grep -q "^$section\$" "$scratch/$name.txt" || fail "$name page has no $section section"
    done
done
grep -q "Ctrl+R" "$scratch/piriform.txt" || fail "the piriform page does not name the menu keys"
echo "install test passed"
