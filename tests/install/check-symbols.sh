#!/bin/sh
# check-symbols.sh LIBRARY SYMBOLS: the library exports what debian/libtellora2.symbols lists,
# no more and no less, so that a new or lost export is seen here and not first when the packages
# are made (dpkg-gensymbols fails there on any difference). A new export belongs in the file with
# the version that brings it; a lost one means a new soname.
set -eu
library=$1 symbols=$2

exported=$(mktemp) listed=$(mktemp)
trap 'rm -f "$exported" "$listed"' EXIT
nm -D --defined-only "$library" | awk '{print $NF}' | sort >"$exported"
sed -n 's/^ \([^ @]*\)@Base .*/\1/p' "$symbols" | sort >"$listed"
if ! diff -u "$listed" "$exported"; then
  echo "the exports of $library differ from $symbols (- listed only, + exported only)"
  exit 1
fi
echo "$(wc -l <"$exported") exports, as listed"
