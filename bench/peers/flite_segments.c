/* flite's text to segments, without durations, pitch or speech: each line of the file given
   through the kal voice's text analysis, words and lexicon, the segment names to standard
   output. Built by bench/compare.py against Debian's flite1-dev, as a yardstick for
   `tellora hex`. */
#include <flite/flite.h>
#include <stdio.h>

cst_voice *register_cmu_us_kal(const char *voxdir);

static cst_utterance *Nothing(cst_utterance *u) { return u; }

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: flite_segments FILE\n");
    return 2;
  }
  FILE *in = fopen(argv[1], "r");
  flite_init();
  cst_voice *voice = register_cmu_us_kal(NULL);
  if (in == NULL || voice == NULL) {
    fprintf(stderr, "flite_segments: cannot start\n");
    return 1;
  }
  const char *const kLeftOut[] = {"intonation_func", "duration_model_func", "f0_model_func",
                                  "wave_synth_func", "post_synth_hook_func"};
  for (size_t i = 0; i < sizeof kLeftOut / sizeof kLeftOut[0]; ++i)
    feat_set(voice->features, kLeftOut[i], uttfunc_val(Nothing));
  char line[65536];
  while (fgets(line, sizeof line, in) != NULL) {
    cst_utterance *u = flite_synth_text(line, voice);
    for (cst_item *s = relation_head(utt_relation(u, "Segment")); s != NULL; s = item_next(s)) {
      fputs(item_feat_string(s, "name"), stdout);
      putchar(' ');
    }
    putchar('\n');
    delete_utterance(u);
  }
  return 0;
}
