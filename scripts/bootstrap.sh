#!/usr/bin/env bash
# Installs the Debian packages that building and testing need. Quick when they are all there:
# apt-get runs only when dpkg reports a package missing.
set -euo pipefail

packages=(
  cmake
  ninja-build
  g++
  clang-14
  clang-tidy  # make tidy
  libclang-rt-14-dev
  make
  pkg-config
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  nlohmann-json3-dev
  rapidjson-dev  # bench/dump_export only: the RapidJSON floor it measures against
  libssh-dev
  libgit2-dev  # the history of visits (src/history/)
  libcurl4-openssl-dev
  libssl-dev
  libcpp-httplib-dev
  libboost-url1.81-dev
  libcli11-dev
  qt6-base-dev
  openssh-client
  openssh-server
  git  # the shop's server (git-receive-pack) in the ssh:// push test; the tool itself never runs git
  sshpass
  python3-paramiko
  xvfb
  xauth
  fonts-liberation2
  chromium
  # make package and make package-check: the package's tools and the checks on it
  dpkg-dev
  file
  lintian
  desktop-file-utils
  devscripts  # hardening-check
  librsvg2-bin  # scripts/render_icon.sh
  man-db
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

sudo=""
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
fi

echo "bootstrap: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
