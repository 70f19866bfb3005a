# Shared by the scripts of this folder. Everything here writes to standard error only.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
toolchain=(g++ cmake ninja-build)

# Installs those of the given Debian packages that are missing.
need() {
  local package missing=() as_root=()
  for package; do
    [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
      missing+=("$package")
  done
  ((${#missing[@]})) || return 0

  echo "Installing missing packages: ${missing[*]}"
  ((EUID == 0)) || as_root=(sudo)
  "${as_root[@]}" apt-get update
  "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
    apt-get install --yes --no-install-recommends "${missing[@]}"
} >&2

# configure PRESET
configure() { (cd "$root" && cmake --preset "$1" >/dev/null); } >&2

# build PRESET [CMAKE BUILD ARGS]
build() {
  [[ -f $root/build/$1/build.ninja ]] || configure "$1"
  (cd "$root" && cmake --build --preset "$@")
} >&2
