#!/usr/bin/env bash
# Installs, only where missing and without prompts, what a fresh Debian
# machine lacks to build ORB, run its simulator and run its tests under Wine;
# then makes sure the ru_RU.UTF-8 and en_US.UTF-8 locales exist (Wine gives
# programs code page 1251 under the first, 1252 under the second).
set -euo pipefail

packages=(cmake ninja-build g++ libgtest-dev libbenchmark-dev python3
          mingw-w64 wine wine64 xvfb xauth x11-utils socat locales imagemagick
          chromium  # renders the shift report to PDF and PNG in the end-to-end suite
          clang-format  # the layout check of the sources
          clang libclang-rt-dev)  # clang's runtime brings libFuzzer and its sanitizers

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
    missing+=("$package")
done

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  as_root apt-get update -qq
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}" >/dev/null
fi

# ru_RU.UTF-8 for the suite, en_US.UTF-8 for its group under a western code
# page (without it that group runs under C.UTF-8, the same code page 1252).
for name in ru_RU en_US; do
  if ! locale -a 2>/dev/null | grep -qi "^${name}\.utf-\?8$"; then
    echo "Generating the ${name}.UTF-8 locale"
    as_root sed -i "s/^# *\(${name}\.UTF-8 UTF-8\)/\1/" /etc/locale.gen
    grep -q "^${name}.UTF-8 UTF-8" /etc/locale.gen || echo "${name}.UTF-8 UTF-8" | as_root tee -a /etc/locale.gen >/dev/null
    as_root locale-gen >/dev/null
  fi
done
