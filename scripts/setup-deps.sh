#!/bin/sh
# Installs what building, testing and running piriform need on Debian 12.
# Safe to run repeatedly: it only installs packages that are missing.
set -eu

PACKAGES="cmake g++ make pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev \
libbenchmark-dev xvfb xauth xdotool x11-utils openbox fonts-liberation fontconfig \
poppler-utils fonts-urw-base35 qt6-svg-dev imagemagick locales clang libclang-rt-14-dev \
libcli11-dev libhdf5-dev hdf5-tools python3-h5py python3-pandas python3-numpy \
nlohmann-json3-dev slurmctld slurmd slurm-client munge"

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
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
    $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8 || echo "setup: could not make de_DE.UTF-8" >&2
fi
