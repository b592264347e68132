// The English letter rules, lists 1 to 26 (placeholder: each letter's catch-all only).
#include "translator/rules.h"

namespace tellora {
namespace {

// Each list holds one rule with empty contexts, which fits its letter wherever it stands, and then
// the nullptr match at which MatchRuleList stops. A more specific rule for a letter has to stand
// before the catch-all, since the first fit wins.
#define CATCH_ALL(name, letter, out) \
  const TRule name[] = {{"", letter, "", out}, {"", nullptr, "", ""}};
CATCH_ALL(kA, "A", "AE") CATCH_ALL(kB, "B", "b") CATCH_ALL(kC, "C", "k") CATCH_ALL(kD, "D", "d")
CATCH_ALL(kE, "E", "EH") CATCH_ALL(kF, "F", "f") CATCH_ALL(kG, "G", "G3") CATCH_ALL(kH, "H", "")
CATCH_ALL(kI, "I", "IH") CATCH_ALL(kJ, "J", "j") CATCH_ALL(kK, "K", "k") CATCH_ALL(kL, "L", "l")
CATCH_ALL(kM, "M", "m") CATCH_ALL(kN, "N", "n") CATCH_ALL(kO, "O", "AO") CATCH_ALL(kP, "P", "p")
CATCH_ALL(kQ, "Q", "k") CATCH_ALL(kR, "R", "r") CATCH_ALL(kS, "S", "s") CATCH_ALL(kT, "T", "t")
CATCH_ALL(kU, "U", "yUW") CATCH_ALL(kV, "V", "v") CATCH_ALL(kW, "W", "w") CATCH_ALL(kX, "X", "ks")
CATCH_ALL(kY, "Y", "IH") CATCH_ALL(kZ, "Z", "z")
#undef CATCH_ALL

}  // namespace

// Indexed by letter minus 'A', so the order must stay alphabetical: 'C' - 'A' is 2 and picks kC.
const TRule* const kLetterRules[26] = {kA, kB, kC, kD, kE, kF, kG, kH, kI, kJ, kK, kL, kM,
                                       kN, kO, kP, kQ, kR, kS, kT, kU, kV, kW, kX, kY, kZ};

}  // namespace tellora
