#pragma once
/* What tellora-sdl-output.so exports: the sound output behind plain C functions. The command
   carries its own C++ runtime, linked in so that it starts quickly, while the module uses the
   system's; two runtimes live side by side in one process only if no C++ object or exception
   passes between them. Each call that can fail returns 0, or non-zero with the reason in error
   (cut to errorSize bytes, NUL-terminated). */
#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct tellora_sound_output tellora_sound_output;

/* Bumped whenever a function below changes, so that a stale module is refused, not misused. */
#define TELLORA_SOUND_OUTPUT_ABI 1

typedef struct tellora_sound_output_functions {
  int abi;
  tellora_sound_output* (*create)(void);
  void (*destroy)(tellora_sound_output* output);
  int (*open)(tellora_sound_output* output, uint32_t rateHz, uint32_t channels, char* error,
              size_t errorSize);
  int (*write)(tellora_sound_output* output, const int16_t* samples, size_t count, char* error,
               size_t errorSize);
  int (*drain)(tellora_sound_output* output, char* error, size_t errorSize);
  void (*stop)(tellora_sound_output* output); /* from any thread */
} tellora_sound_output_functions;

/* The module's one export. */
const tellora_sound_output_functions* tellora_sound_output_module(void);

#ifdef __cplusplus
}
#endif
