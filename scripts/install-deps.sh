#!/usr/bin/env bash
# Installs the Debian packages that building and testing Tellora need, when they are missing.
# Prints each package it installs; prints nothing else when all are present.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  qt6-base-dev qt6-svg-dev libgl-dev
  libsdl2-dev
  libcli11-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  groff-base
  python3 python3-numpy sox
  speech-dispatcher
  appstream desktop-file-utils
  debhelper dh-python
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Installing them needs root: run this again as root, or install sudo." >&2
    exit 1
  fi
  sudo="sudo"
fi
echo "Installing with apt-get (a few minutes on a bare system): ${missing[*]}"
# sudo leaves the caller's environment behind, so the setting goes on apt-get's command line.
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "${missing[@]}" >/dev/null
