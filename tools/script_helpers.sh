# Sourced by the tools: their usage and argument errors, the six viewers, and
# configuring a build tree.
VIEWERS_PROGRAMS=(conicview globeview luneview bandview ringview superquadric)
# Every program with a window: the six and the parameter explorer.
VIEWERS_WINDOWED=("${VIEWERS_PROGRAMS[@]}" primview)

# The script's usage: its opening comment, without the "# ".
viewers_usage() {
  sed -n '2,/^[^#]/s/^# \{0,1\}//p' "$0"
}

# One line on standard error, status 2.
viewers_usage_error() {
  echo "tools/${0##*/}: $1 (tools/${0##*/} --help shows the usage)" >&2
  exit 2
}

# viewers_whole_number MIN OPTION [VALUE]: VALUE must be there and a whole number from MIN up.
viewers_whole_number() {
  [ $# -ge 3 ] || viewers_usage_error "$2 needs a value"
  [[ $3 =~ ^[0-9]{1,9}$ ]] && [ "$((10#$3))" -ge "$1" ] ||
    viewers_usage_error "$2 takes a whole number from $1 up, not '$3'"
}

# For a script that takes no arguments but --help.
viewers_no_arguments() {
  case "${1:-}" in
    "") ;;
    --help|-h) viewers_usage; exit 0 ;;
    *) viewers_usage_error "unknown argument '$1'" ;;
  esac
}

viewers_is_program() {
  local p
  for p in "${VIEWERS_PROGRAMS[@]}"; do [ "$p" = "$1" ] && return 0; done
  return 1
}

viewers_is_windowed() {
  local p
  for p in "${VIEWERS_WINDOWED[@]}"; do [ "$p" = "$1" ] && return 0; done
  return 1
}

viewers_program_path() {
  case "$1" in
    superquadric|primview|primgen) echo "build/$1/$1" ;;
    *) echo "build/viewers/$1" ;;
  esac
}

# viewers_configure PRESET [CMAKE OPTIONS...]: quiet unless it fails.
viewers_configure() {
  local log
  log=$(mktemp)
  if ! cmake --preset "$@" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    return 1
  fi
  rm -f "$log"
}
