#!/bin/sh
# ./make TARGET is make TARGET on a machine that may not have make yet: when make is missing it
# first installs every Debian package the build needs (make and the compiler among them, as root
# or through sudo), then hands over to make. `./make demo` and `./make check` are the two
# commands a fresh Debian 12 needs.
set -e
cd "$(dirname "$0")"
command -v make >/dev/null 2>&1 || scripts/install-deps.sh
exec make "$@"
