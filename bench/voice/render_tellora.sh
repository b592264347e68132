#!/bin/sh
# render_tellora.sh TELLORA JOIN PHONEMES WAV TEXT: translates TEXT with `tellora hex` and joins
# the samples of its codes with tellora-voicejoin, as `tellora wav` does.
tellora=$1 join=$2 phonemes=$3 wav=$4 text=$5
codes=$("$tellora" hex -- "$text") || exit 1
echo "$codes" | "$join" "$phonemes" "$wav"
