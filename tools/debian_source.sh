#!/usr/bin/env bash
# tools/debian_source.sh PACKAGE DIR: downloads the source of a Debian package
# (the version of its installed -dev package where there is one) into DIR and
# unpacks its upstream tarball there; prints the unpacked folder. For builds
# that Debian ships no binary of, such as the web build's WebAssembly. apt's
# state stays in DIR (no sources list of the machine is changed, no root needed).
set -euo pipefail
package=$1
dir=$2
mkdir -p "$dir/apt/lists/partial"
dir=$(cd "$dir" && pwd)
codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
echo "deb-src http://deb.debian.org/debian $codename main" >"$dir/apt/sources.list"
apt_options=(-o "Dir::Etc::SourceList=$dir/apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
             -o "Dir::State::Lists=$dir/apt/lists" -o "Dir::Cache=$dir/apt/cache" -o APT::Sandbox::User=)
mkdir -p "$dir/apt/cache/archives/partial"
apt-get "${apt_options[@]}" update -qq >&2
wanted=$package
version=$(dpkg-query -W -f='${source:Version}' "lib$package-dev" 2>/dev/null || true)
[ -n "$version" ] && wanted="$package=$version"
cd "$dir"
apt-get "${apt_options[@]}" source --download-only -qq "$wanted" >&2
tarballs=("$dir/${package}"_*.orig.tar.*)
tarball=${tarballs[0]}
top=$(tar -tf "$tarball" | sed -n '1s|/.*||p')
tar -xf "$tarball" -C "$dir"
echo "$dir/$top"
