#!/bin/sh
# check-install-tree.sh BUILD LISTING LIBDIR PYTHONDIR MODULEDIR CONFIGDIR [PYTHON]: installs the build
# with DESTDIR into another prefix than the one it was configured for, as
# `DESTDIR=... cmake --install BUILD --prefix DIR` does, and checks that exactly the files of
# LISTING land there and nothing outside DIR; then that the installed programs, the module and
# (when PYTHON is given, which runs it) the Python module find the library of that prefix.
set -eu
build=$1 listing=$2 libdir=$3 pythondir=$4 moduledir=$5 configdir=$6 python=${7:-}
root=$(realpath "$(mktemp -d)")
trap 'rm -rf "$root"' EXIT
prefix=/opt/tellora-test

DESTDIR=$root cmake --install "$build" --prefix "$prefix" >/dev/null

outside=$(cd "$root" && find . ! -type d | grep -v "^\.$prefix/" || true)
if [ -n "$outside" ]; then
  echo "installed outside $prefix:"; echo "$outside"; exit 1
fi
samples=$(find "$root$prefix/share/tellora/phonemes" -name '*.wav' | wc -l)
[ "$samples" -eq 64 ] || { echo "the voice has $samples samples, not 64"; exit 1; }

grep -v '^#' "$listing" | sed "s|^LIBDIR/|$libdir/|; s|^PYTHONDIR/|$pythondir/|;
  s|^MODULEDIR/|$moduledir/|; s|^CONFIGDIR/|$configdir/|" | sort >"$root/expected"
(cd "$root$prefix" && find . ! -type d | sed 's|^\./||; s|^share/tellora/phonemes/.*\.wav$|share/tellora/phonemes/PHONEMES|' |
  sort -u) >"$root/installed"
if ! diff -u "$root/expected" "$root/installed"; then
  echo "the installed files differ from $listing (- expected, + installed)"; exit 1
fi

# The module finds libtellora in its own prefix, wherever that is. (The command and the window
# link the core in.)
for program in "$moduledir/sd_tellora"; do
  found=$(ldd "$root$prefix/$program" | sed -n 's/^[[:space:]]*libtellora\.so\.[0-9]* => \([^ ]*\).*/\1/p')
  case $(realpath "$found") in
    "$root$prefix/$libdir/"*) ;;
    *) echo "$program finds libtellora at '$found', not in its prefix"; exit 1 ;;
  esac
done
if [ -n "$python" ]; then
  PYTHONPATH=$root$prefix/$pythondir PYTHONDONTWRITEBYTECODE=1 "$python" -c '
import os, sys, tellora
sys.exit(0 if os.path.realpath(tellora._lib._name).startswith(sys.argv[1]) and tellora.hex("hi") else 1)
' "$root$prefix/" || { echo "the installed Python module does not load the library of its prefix"; exit 1; }
fi
echo "$(wc -l <"$root/installed") kinds of file installed under $prefix, as listed, and nothing outside"
