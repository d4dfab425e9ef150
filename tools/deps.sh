# Sourced by tools/run and tools/test: makes sure the Debian packages the build,
# the programs and the tests need are installed.
VIEWERS_PACKAGES=(
  cmake make g++ pkg-config
  libgl1-mesa-dev libglu1-mesa-dev freeglut3-dev libgl1-mesa-dri
  libx11-dev libxtst-dev libpng-dev libgtest-dev
  xvfb valgrind
  libassimp-dev libtinygltf-dev nlohmann-json3-dev nodejs
)

viewers_install_deps() {
  local missing=()
  for p in "${VIEWERS_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # npm comes with some builds of nodejs and as its own package with Debian's.
  command -v npm >/dev/null 2>&1 || missing+=(npm)
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    echo "Missing packages. Run:"
    echo "  sudo apt-get install -y ${missing[*]}"
    return 1
  fi
}
