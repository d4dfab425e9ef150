# Sourced by the tools: the Debian packages each kind of work needs, and
# viewers_install_deps, which installs those of the given lists that are missing.
# Building the programs and running them on a display.
VIEWERS_BUILD_PACKAGES=(
  cmake make g++ pkg-config
  libgl1-mesa-dev libglu1-mesa-dev freeglut3-dev libgl1-mesa-dri
  libtinygltf-dev nlohmann-json3-dev libpng-dev libzip-dev zlib1g-dev
  python3-dev python3-numpy pybind11-dev
  libmuparser-dev
)
# The screenshot tool: running a program without a display (tools/run, tools/gallery).
VIEWERS_SCREENSHOT_PACKAGES=(
  xvfb libx11-dev libxtst-dev
)
# The tests and the reliability checks, beyond the two lists above.
VIEWERS_TEST_PACKAGES=(
  libgtest-dev valgrind lib3mf-dev
  dpkg-dev groff-base
  libassimp-dev nodejs chromium emscripten
  prusa-slicer admesh blender f3d python3-numpy libcgal-dev openscad
  python3-pytest
)

# viewers_install_deps PACKAGE...
viewers_install_deps() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  # npm comes with some builds of nodejs and as its own package with Debian's.
  if [[ " $* " == *" nodejs "* ]] && ! command -v npm >/dev/null 2>&1; then missing+=(npm); fi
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

viewers_install_all_deps() {
  viewers_install_deps "${VIEWERS_BUILD_PACKAGES[@]}" "${VIEWERS_SCREENSHOT_PACKAGES[@]}" \
    "${VIEWERS_TEST_PACKAGES[@]}"
}
