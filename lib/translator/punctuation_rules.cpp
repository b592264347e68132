// Rule list 0: the word-end pause, the pause of each punctuation mark, and 'S after a voiced sound.
#include "translator/rules.h"

namespace tellora {

// clang-format off
const TRule kPunctuationRules[] = {
    // left    match   right  output
    {"",      " ",    "",    " P4P3 "},
    {"",      "-",    "",    " P4 "},
    {".",     "'S",   "",    "z"},
    {"#:.E",  "'S",   "",    "z"},
    {"#",     "'S",   "",    "z"},
    {"",      "'",    "",    " P1 "},
    {"",      ";",    "",    " P5 "},
    {"",      ":",    "",    " P5 "},
    {"",      ",",    "",    " P5 "},
    {"",      ".",    "#",   ""},
    {"",      ".",    "^",   ""},
    {"",      ".",    "",    " P5P5P4 "},
    {"",      "?",    "",    " P5P5P4 "},
    {"",      "!",    "",    " P5P5P4 "},
    {"",      nullptr, "",   ""},
};
// clang-format on

}  // namespace tellora
