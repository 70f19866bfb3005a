# Shared by the scripts of this folder. Everything here writes to standard error only.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain=(g++ cmake ninja-build)

# Installs those of the given Debian packages that are missing. Without root and without sudo it
# can only say what to run.
need() {
  local package missing=() as_root=()
  for package; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  local install=(apt-get install --yes --no-install-recommends "${missing[@]}")
  if ((EUID != 0)); then
    if ! command -v sudo >/dev/null; then
      echo "Missing packages: ${missing[*]}"
      echo "Install them as root with: apt-get update && ${install[*]}"
      exit 2
    fi
    as_root=(sudo)
  fi
  echo "Installing missing packages: ${missing[*]}"
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive "${install[@]}"
} >&2

# configure PRESET
configure() { (cd "$root" && cmake --preset "$1" >/dev/null); } >&2

# build PRESET [CMAKE BUILD ARGS]
build() {
  [[ -f $root/build/$1/build.ninja ]] || configure "$1"
  (cd "$root" && cmake --build --preset "$@")
} >&2
