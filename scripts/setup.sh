#!/usr/bin/env bash
# Makes sure that this machine has what Talvero needs to build and test.
# As root it installs what is missing; otherwise it prints the line to run.
set -euo pipefail

# dpkg-dev brings dpkg-shlibdeps, which finds the .deb's dependencies (make package);
# zsh is for the test of its completion.
packages=(g++ cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev libbenchmark-dev
          tmux clang libclang-rt-14-dev file util-linux libcli11-dev nlohmann-json3-dev man-db
          dpkg-dev zsh)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq "${missing[@]}"
else
  echo "setup: these packages are missing; install them with:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
