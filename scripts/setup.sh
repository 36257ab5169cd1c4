# Shared set-up of the run and test commands: installs the Debian packages that are missing,
# then configures and builds, JOBS jobs at a time when it is set. Sourced by scripts/run and
# scripts/test with BUILD_DIR and CMAKE_FLAGS set, and BUILD_TARGETS when only those targets are
# to be built.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev libieee1284-3-dev libgtest-dev
          libgmock-dev libbenchmark-dev fonts-dejavu-core clang libclang-rt-dev
          librsvg2-bin dpkg-dev desktop-file-utils appstream shared-mime-info bash-completion
          man-db file libpng-dev tshark libusb-1.0-0-dev qt6-tools-dev qt6-l10n-tools
          qt6-translations-l10n libxcb1-dev libsndfile1-dev libaubio-dev qt6-multimedia-dev
          pulseaudio)

missing=()
for package in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing missing packages: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then
    sudo=()
  elif command -v sudo >/dev/null 2>&1; then
    sudo=(sudo)
  else
    echo "These Debian packages are missing and there is no sudo to install them:" >&2
    echo "  ${missing[*]}" >&2
    echo "Install them as root (apt-get install ${missing[*]}) and run this again." >&2
    exit 1
  fi
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends \
    "${missing[@]}"
fi

# JOBS=N limits the build to N jobs at a time; all cores by default.
jobs="${JOBS:-$(nproc 2>/dev/null || echo 2)}"
if ! [[ "$jobs" =~ ^[1-9][0-9]*$ ]]; then
  echo "JOBS must be a whole number of at least 1, not '$jobs'." >&2
  exit 2
fi
cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja $CMAKE_FLAGS
targets=()
if [ -n "${BUILD_TARGETS:-}" ]; then
  read -ra names <<<"$BUILD_TARGETS"
  targets=(--target "${names[@]}")
fi
cmake --build "$BUILD_DIR" -j "$jobs" "${targets[@]}"
