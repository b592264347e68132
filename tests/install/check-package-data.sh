#!/bin/sh
# check-package-data.sh SOURCE VERSION LIBRARY: the packaging data agree with the build. The
# version of debian/changelog and of the AppStream release is the project's; the symbols file
# lists exactly what LIBRARY exports (so a change of the API changes it, and a removed symbol
# needs a new soname); the metainfo and the desktop entry pass their validators.
set -eu
source=$1 version=$2 library=$3

changelog=$(sed -n '1s/^tellora (\([^)]*\)).*/\1/p' "$source/debian/changelog")
[ "$changelog" = "$version" ] ||
  { echo "debian/changelog is at version '$changelog', the project at $version"; exit 1; }
metainfo=$source/app/org.tellora.tellora.metainfo.xml
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$release" = "$version" ] ||
  { echo "the metainfo's latest release is '$release', the project is at $version"; exit 1; }

soname=$(objdump -p "$library" | sed -n 's/^ *SONAME *//p')
package=$(echo "$soname" | sed 's/^\(lib[a-z]*\)\.so\.\([0-9]*\)$/\1\2/')
symbols=$source/debian/$package.symbols
[ -f "$symbols" ] || { echo "no debian/$package.symbols for the soname $soname"; exit 1; }
dpkg-gensymbols -p"$package" -v"$version" -e"$library" -I"$symbols" -O/dev/null -c4 ||
  { echo "debian/$package.symbols differs from what $library exports (dpkg-gensymbols above)"; exit 1; }

appstreamcli validate --no-net --pedantic "$metainfo"
desktop-file-validate "$source/app/tellora.desktop"
echo "version $version, $(grep -c '@Base' "$symbols") exported symbols, metainfo and desktop entry valid"
