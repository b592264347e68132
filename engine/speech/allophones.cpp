#include "speech/allophones.h"

namespace tellora {

const char* const kAllophoneNames[kAllophoneCount] = {
    "PA1", "PA2", "PA3", "PA4", "PA5", "OY",  "AY",  "EH",   // 0 to 7
    "KK3", "PP",  "JH",  "NN1", "IH",  "TT2", "RR1", "AX",   // 8 to 15
    "MM",  "TT1", "DH1", "IY",  "EY",  "DD1", "UW1", "AO",   // 16 to 23
    "AA",  "YY2", "AE",  "HH1", "BB1", "TH",  "UH",  "UW2",  // 24 to 31
    "AW",  "DD2", "GG3", "VV",  "GG1", "SH",  "ZH",  "RR2",  // 32 to 39
    "FF",  "KK2", "KK1", "ZZ",  "NG",  "LL",  "WW",  "XR",   // 40 to 47
    "WH",  "YY1", "CH",  "ER1", "ER2", "OW",  "DH2", "SS",   // 48 to 55
    "NN2", "HH2", "OR",  "AR",  "YR",  "GG2", "EL",  "BB2",  // 56 to 63
};

}  // namespace tellora
