#!/bin/sh
# Installs what building, testing and running piriform need on Debian 12.
# Safe to run repeatedly: it only installs packages that are missing.
set -eu

PACKAGES="cmake g++ make pkg-config qt6-base-dev libgl-dev libgtest-dev libgmock-dev \
libbenchmark-dev xvfb xauth xdotool x11-utils openbox fonts-liberation fontconfig \
poppler-utils fonts-urw-base35 qt6-svg-dev imagemagick \
locales python3 xclip \
libcli11-dev libhdf5-dev hdf5-tools python3-h5py python3-pandas python3-numpy \
nlohmann-json3-dev slurmctld slurmd slurm-client munge"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    if [ "$(id -u)" -eq 0 ]; then SUDO=""; else SUDO="sudo"; fi
    echo "setup: installing$missing" >&2
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 update -qq
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends $missing
fi
