#pragma once
// libtellora: English text to SP0256-AL2 allophone codes, and the codes to speech.

#include "tellora/allophones.hpp"
#include "tellora/codes.hpp"
#include "tellora/diagnostics.hpp"
#include "tellora/player.hpp"
#include "tellora/render.hpp"
#include "tellora/translator.hpp"
#include "tellora/version.h"
#include "tellora/voice.hpp"
