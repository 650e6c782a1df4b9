# Sourced by the scripts: the tree's root, the job count, the install step,
# the two builds and the paths of the programs they give.
#   build_windows [targets...]   the Windows build (all targets when none named)
#   build_host [targets...]      the host build, which finds the Windows build
#   build_preset NAME            any other preset, all targets
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${ORB_JOBS:-$(nproc)}

orb_exe="$root/build/windows/src/win32/orb.exe"
orbdrive_exe="$root/build/windows/tests/e2e/orbdrive.exe"
regsim_bin="$root/build/host/tools/regsim/regsim"

install_deps() { "$root/scripts/install-deps.sh"; }

_targets() { local t; for t in "$@"; do printf -- '--target\n%s\n' "$t"; done; }

build_windows() {
  cmake --preset windows >/dev/null
  # shellcheck disable=SC2046
  cmake --build --preset windows -j "$jobs" $(_targets "$@")
}

build_host() {
  cmake --preset host -DORB_WINDOWS_BUILD_DIR="$root/build/windows" >/dev/null
  # shellcheck disable=SC2046
  cmake --build --preset host -j "$jobs" $(_targets "$@")
}

# Any other preset of CMakePresets.json (host-asan, host-tsan), all targets.
build_preset() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
}

# The programs a Wine run needs, as arguments of the Python runners.
program_arguments() {
  printf -- '--orb\n%s\n--driver\n%s\n--regsim\n%s\n' "$orb_exe" "$orbdrive_exe" "$regsim_bin"
}
