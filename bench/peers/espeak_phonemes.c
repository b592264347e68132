/* espeak-ng's own translation, text to phoneme names without speech: each line of the file given
   through espeak_TextToPhonemes, one clause at a time, the names to standard output. Built by
   bench/compare.py against Debian's libespeak-ng-dev, as the yardstick for `tellora hex`. */
#include <espeak-ng/speak_lib.h>
#include <stdio.h>

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: espeak_phonemes FILE\n");
    return 2;
  }
  FILE *in = fopen(argv[1], "r");
  if (in == NULL || espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, NULL, 0) < 0 ||
      espeak_SetVoiceByName("en") != EE_OK) {
    fprintf(stderr, "espeak_phonemes: cannot start\n");
    return 1;
  }
  char line[65536];
  while (fgets(line, sizeof line, in) != NULL) {
    const void *text = line;
    while (text != NULL) {
      fputs(espeak_TextToPhonemes(&text, espeakCHARS_UTF8, 0), stdout);
      putchar(' ');
    }
    putchar('\n');
  }
  return 0;
}
