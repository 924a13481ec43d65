#!/bin/sh
# Installs what piriform needs on Debian 12, by need:
#   scripts/setup-deps.sh run    building and running the programs (the default)
#   scripts/setup-deps.sh test   that, and the tools of the test suite and the package test
# Safe to run repeatedly: it only installs packages that are missing.
set -eu

# Building and running: compiler and CMake, Qt 6 (with its Wayland platform, for desktops
# without X), the fonts the plots draw with, help2man for the manual pages and pandoc for
# the user manual, both made at build time.
RUN_PACKAGES="cmake g++ make pkg-config qt6-base-dev qt6-svg-dev qt6-wayland libgl-dev \
fonts-liberation fonts-urw-base35 fontconfig help2man pandoc libcli11-dev libhdf5-dev \
nlohmann-json3-dev"

# Tests only: GoogleTest and Benchmark, the real-X tools (Xvfb, five window managers and a
# session bus for those that want one, weston and Xwayland for Wayland, xdotool and wmctrl,
# screenshots, the clipboard), PDF and picture readers, the package and file-type checks,
# clang with its runtime for the fuzz targets, locales for a decimal-comma locale, and the
# Python module with what its tests and examples use (pybind11, numpy, pytest, matplotlib,
# a Jupyter kernel and nbconvert to run the notebook headless).
TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool x11-utils \
openbox xfwm4 metacity fluxbox icewm weston xwayland wmctrl dbus imagemagick poppler-utils \
dpkg-dev file lintian desktop-file-utils man-db shared-mime-info xdg-utils libfile-mimeinfo-perl \
hdf5-tools python3 python3-h5py python3-pandas python3-numpy python3-matplotlib xclip \
pybind11-dev python3-dev python3-pytest python3-nbconvert python3-ipykernel \
python3-jupyter-client \
slurmctld slurmd slurm-client munge clang libclang-rt-14-dev locales"

case "${1:-run}" in
run) PACKAGES="$RUN_PACKAGES" ;;
test) PACKAGES="$RUN_PACKAGES $TEST_PACKAGES" ;;
*)
    echo "usage: $0 [run|test]" >&2
    exit 2
    ;;
esac

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
if [ -n "$missing" ]; then
    echo "setup: installing$missing" >&2
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
fi

# A decimal-comma locale, for the tests that check numbers stay in the C locale.
if [ "${1:-run}" = test ] && ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not make de_DE.UTF-8" >&2
fi
