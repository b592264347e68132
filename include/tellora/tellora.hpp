#pragma once
#if __cplusplus < 202002L
#error \
    "The C++ headers of libtellora need C++20: compile with -std=c++20 (C and older C++ can use the C API of <tellora/tellora.h>)"
#endif
// libtellora: English text to SP0256-AL2 allophone codes, and the codes to speech.

#include "tellora/allophones.hpp"
#include "tellora/codes.hpp"
#include "tellora/diagnostics.hpp"
#include "tellora/player.hpp"
#include "tellora/render.hpp"
#include "tellora/ssml.hpp"
#include "tellora/translator.hpp"
#include "tellora/version.h"
#include "tellora/voice.hpp"
