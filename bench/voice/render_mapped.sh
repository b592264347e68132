#!/bin/sh
# render_mapped.sh MAP PHONEMES JOIN WAV TEXT: renders TEXT by the allophones that MAP (made by
# say_cmudict.py --map-for) gives it, without starting Python for every item.
map=$1 phonemes=$2 join=$3 wav=$4 text=$5
names=$(awk -F '\t' -v t="$text" '$1 == t { print $2; exit }' "$map")
[ -n "$names" ] || { echo "render_mapped: \"$text\" is not in $map" >&2; exit 1; }
exec "$join" "$phonemes" "$wav" $names
