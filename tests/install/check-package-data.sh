#!/bin/sh
# check-package-data.sh SOURCE VERSION: the packaging data agree with the project. The version
# of debian/changelog and of the AppStream release is the project's, and the metainfo and the
# desktop entry pass their validators. (The symbols file is checked where the packages are
# made, and by check-symbols.sh.)
set -eu
source=$1 version=$2

changelog=$(sed -n '1s/^tellora (\([^)]*\)).*/\1/p' "$source/debian/changelog")
[ "$changelog" = "$version" ] ||
  { echo "debian/changelog is at version '$changelog', the project at $version"; exit 1; }
metainfo=$source/app/org.tellora.tellora.metainfo.xml
release=$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$metainfo" | head -n 1)
[ "$release" = "$version" ] ||
  { echo "the metainfo's latest release is '$release', the project is at $version"; exit 1; }

appstreamcli validate --no-net --pedantic "$metainfo"
desktop-file-validate "$source/app/tellora.desktop"
echo "version $version; the metainfo and the desktop entry are valid"
