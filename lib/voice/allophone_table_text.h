#pragma once
// The allophone table (allophones.txt) as the build found it, for voices made at run time.

namespace tellora::voice {

extern const char kAllophoneTableText[];

}  // namespace tellora::voice
