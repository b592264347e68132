#pragma once
// The voice's parameter table: one row per allophone, read from voice/allophones.txt.

#include <istream>
#include <stdexcept>
#include <string>
#include <vector>

#include "voice/voice_frame.h"

namespace tellora::voice {

enum class TSoundKind {
  Pause,
  Vowel,
  Nasal,
  Liquid,
  Fricative,
  Aspirate,
  AspiratedGlide,
  Stop,
  Affricate
};

struct TAllophoneRow {
  int code = 0;
  std::string name;
  TSoundKind kind = TSoundKind::Pause;
  int durationMs = 0;  // the data sheet's duration
  int playedMs = 0;    // how long the sample plays where the tempo does not fit; 0: by the tempo
  TFormant onset[3];   // F1 to F3 at the start (stops: the burst and its locus)
  TFormant offset[3];  // F1 to F3 at the end (stops, glides: toward the following vowel)
  double moveFromPercent = 0.0;  // the glide from onset to offset runs over this part
  double moveToPercent = 100.0;
  double nasalZeroHz = 0.0;  // 0 for sounds without a nasal murmur
  double voicingDb = 0.0, quasiSineDb = 0.0, fricationDb = 0.0, aspirationDb = 0.0;
  double parallelDb[5] = {};  // A2 to A6
  double bypassDb = 0.0;
  int releaseMs = 0, aspirationMs = 0, tailMs = 0;  // stops and affricates
  int leadMs = 0;        // stops and nasals: a voiced approach from a neutral vowel at the start
  double levelDb = 0.0;  // loudness relative to the vowels
  std::string source;
};

class ETableError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the table; a malformed row throws ETableError naming its line.
std::vector<TAllophoneRow> ReadAllophoneTable(std::istream& in);
std::vector<TAllophoneRow> LoadAllophoneTable(const std::string& path);

}  // namespace tellora::voice
