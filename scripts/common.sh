# Shared by the scripts: package checks and the build. Source it; do not run it.

FCFW_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
FCFW_JOBS=${FCFW_JOBS:-$(nproc)}

# Packages that building and running the program and its tests need. libhbalinux2 is a real
# vendor HBA API library (for FCoE adapters) that the end-to-end tests list in a simulated
# /etc/hba.conf; valgrind checks the HBA layer with libraries loaded and unloaded. xmllint
# (libxml2-utils) checks catalogues and documents against the schemas, groff and man-db the
# manual page, and logrotate runs the installed snippet on the simulated machine.
FCFW_BUILD_PACKAGES=(build-essential cmake pkg-config libxml2-dev libgtest-dev zip unzip
                     util-linux mount libhbalinux2 valgrind
                     libxml2-utils groff man-db logrotate)
# The portable build (scripts/build-portable.sh) makes Debian userlands with debootstrap, and
# scripts/check-portable.sh reads executables with binutils' readelf and objdump.
FCFW_PORTABLE_PACKAGES=(debootstrap binutils)
# The fuzzer build needs clang and its runtime libraries.
FCFW_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
# The Ansible collection's tests (ansible/tests): Ansible itself, an sshd per simulated host and
# the SSH client, a browser for the report page, and pytest.
FCFW_FLEET_PACKAGES=(ansible-core openssh-server openssh-client chromium python3-pytest)

# Installs the Debian packages given that are missing (as root), or names them and fails.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" != 0 ]; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root: apt-get install ${missing[*]}" >&2
    return 1
  fi
  echo "Installing ${missing[*]}..."
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# configure_and_build BUILD_DIR [CMAKE_ARGS...]: configures (once) and builds everything.
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$FCFW_ROOT" -B "$dir" "$@" >/dev/null &&
    cmake --build "$dir" -j "$FCFW_JOBS"
}
