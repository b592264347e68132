// WAV rendering with sample files that the tests write.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>

#include "sp0256emulator.h"
#include "speech/allophones.h"
#include "wav_fixtures.h"

namespace tellora {
namespace {

using testing::Pcm;
using testing::ReadFile;
using testing::TBytes;
using testing::TTempFolder;
using testing::TWavFormat;
using testing::WriteFile;
using testing::WriteWav;

// Turns strings of allophone codes into WAV files through TSP0256Emulator and compares the bytes
// on disk with PCM from the shared fixtures. The fixture writes a voice folder before a test
// starts; a test may then change sample files, but only before the voice is loaded, since
// LoadedVoice takes the folder as it is at that moment. Render expects success and passes the file
// through ParseWav, which checks the header and returns format and data. Tests of failures call
// RenderWav themselves, then look at the error, the old target and the folder.
constexpr TWavFormat kVoiceFormat{22050, 1, 16};
constexpr std::size_t kVoiceFrames = 300;
// Codes count from 0, but a code string holds each code plus 1, so that 0 can end the string: EH
// is 7 here and \x08 in the strings, BB2 is 63 here and \x40 there.
constexpr int kEH = 7, kIY = 19, kAO = 23, kAA = 24, kBB2 = 63;

// Goes from the last byte down, so that the first ends up lowest: 0x22 0x56 gives 0x56, then
// 0x5622, which is 22050. The caller keeps size within 4 and at + size within bytes.
std::uint32_t Le(const TBytes& bytes, std::size_t at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
  return value;
}

struct TWav {
  TWavFormat format;
  TBytes data;
};

// Checks every field of the 44-byte header against the file and returns format and data.
TWav ParseWav(const TBytes& file) {
  EXPECT_GE(file.size(), 44u);
  // EXPECT_GE only records the failure and goes on, so this return keeps the reads below inside
  // the file.
  if (file.size() < 44) return {};
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  // The RIFF size leaves out the tag and the size field, 8 bytes: a file with 600 bytes of data is
  // 644 long and holds 636 here.
  EXPECT_EQ(Le(file, 4, 4), file.size() - 8);
  EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(Le(file, 16, 4), 16u);
  EXPECT_EQ(Le(file, 20, 2), 1u);
  const TWavFormat format{Le(file, 24, 4), Le(file, 22, 2), Le(file, 34, 2)};
  // Bytes in one frame over all channels: 16-bit mono gives 2, stereo 4. At 22050 Hz mono the byte
  // rate checked below is then 44100.
  const std::uint32_t blockAlign = format.channels * format.bitsPerSample / 8;
  EXPECT_EQ(Le(file, 32, 2), blockAlign);
  EXPECT_EQ(Le(file, 28, 4), format.rateHz * blockAlign);
  EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
  EXPECT_EQ(Le(file, 40, 4), file.size() - 44);
  return {format, TBytes(file.begin() + 44, file.end())};
}

TBytes Concat(std::initializer_list<TBytes> parts) {
  TBytes all;
  for (const TBytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

const unsigned char* Codes(const char* bytes) {
  return reinterpret_cast<const unsigned char*>(bytes);
}

std::string Name(int code) { return std::string(kAllophoneNames[code]) + ".wav"; }

// Has to equal what WriteVoice stores for the code, as tests compare renderings with it. 300
// frames of 16-bit mono are 600 bytes.
TBytes VoiceData(int code) { return Pcm(kVoiceFormat, kVoiceFrames, code); }

class WavRenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directory(voice);
    testing::WriteVoice(voice, kVoiceFormat, kVoiceFrames);
  }
  void Replace(int code, const TWavFormat& format, const TBytes& data) const {
    WriteWav(voice + "/" + Name(code), format, data);
  }
  std::shared_ptr<const Voice> LoadedVoice() const {
    return std::make_shared<const SampleVoice>(SampleVoice::Load(voice));
  }
  // Loads the voice anew on each call, so a test may change samples between two renderings.
  TWav Render(const unsigned char* codes) {
    TSP0256Emulator engine(LoadedVoice());
    const std::error_code ec = engine.RenderWav(out.c_str(), codes);
    EXPECT_FALSE(ec) << ec.message();
    return ParseWav(ReadFile(out));
  }
  std::vector<std::string> FilesInOutFolder() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path())) {
      names.push_back(e.path().filename().string());
    }
    // directory_iterator promises no order, so the names are sorted to compare with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  // Stays ahead of the two paths: members are initialised in the order of declaration, and both
  // are built from it.
  TTempFolder folder;
  const std::string voice = folder / "phonemes";
  const std::string out = folder / "out.wav";
};

TEST_F(WavRenderTest, WritesTheSamplesOfTheCodesEndToEndUnderTheTemplatesFormat) {
  struct Case {
    const char* codes;
    TBytes data;
  };
  // clang-format off
  const Case cases[] = {
      {"", {}},
      {"\x08", VoiceData(kEH)},
      {"\x08\x08", Concat({VoiceData(kEH), VoiceData(kEH)})},
      {"\x19", VoiceData(kAA)},  // the template's own sound, like any other
      {"\x01\x40\x19\x14", Concat({VoiceData(0), VoiceData(kBB2), VoiceData(kAA), VoiceData(kIY)})},
  };
  // clang-format on
  for (const Case& c : cases) {
    const TWav wav = Render(Codes(c.codes));
    EXPECT_EQ(wav.format, kVoiceFormat);
    EXPECT_EQ(wav.data, c.data) << "codes of length " << std::strlen(c.codes);
  }
}

// 50000 is no multiple of 20000, so the last portion is a partial one. AA behind it would show
// bytes lost or left over at the seam.
TEST_F(WavRenderTest, CopiesASampleLongerThanOneBufferWhole) {
  const TBytes longData = Pcm(kVoiceFormat, 25000, 99);  // 50000 bytes, three 20000-byte reads
  Replace(kEH, kVoiceFormat, longData);
  EXPECT_EQ(Render(Codes("\x08\x19")).data, Concat({longData, VoiceData(kAA)}));
}

TEST_F(WavRenderTest, ReplacesAnExistingFileAndLeavesNoTemporaryFile) {
  // Far longer than the 644 bytes that replace it: a tail of the old file would break the size
  // checks in ParseWav.
  WriteFile(out, std::string(100000, 'x'));
  EXPECT_EQ(Render(Codes("\x08")).data, VoiceData(kEH));
  EXPECT_EQ(FilesInOutFolder(), (std::vector<std::string>{"out.wav", "phonemes"}));
}

TEST_F(WavRenderTest, WritesInTheVoicesFormatAs16BitPcm) {
  const TWavFormat stereo44{44100, 2, 16};
  // Only EH changes. AA still sets the format, so this sample has to be brought to 22050 Hz mono.
  Replace(kEH, stereo44, Pcm(stereo44, 4410, 1));  // 100 ms
  const TWav wav = Render(Codes("\x08"));
  EXPECT_EQ(wav.format, kVoiceFormat);
  // 4410 frames at 44100 Hz last as long as 2205 at 22050 Hz, with 2 bytes for each mono frame.
  EXPECT_EQ(wav.data.size(), 2205u * 2);

  // AA in 8 bits gives the voice its rate and channels; the file is 16-bit all the same.
  const TWavFormat eightBit{11025, 1, 8};
  Replace(kAA, eightBit, Pcm(eightBit, kVoiceFrames, kAA));
  const TWav narrow = Render(Codes("\x19\x14"));  // AA IY
  EXPECT_EQ(narrow.format, (TWavFormat{11025, 1, 16}));
  const TBytes aa = testing::Bytes(testing::Decoded(eightBit, kVoiceFrames, kAA));
  // ASSERT ends the test here, because the range below would run past the end of shorter data.
  ASSERT_GE(narrow.data.size(), aa.size());
  EXPECT_EQ(TBytes(narrow.data.begin(), narrow.data.begin() + aa.size()), aa);
  // IY's 300 frames become 150 at 11025 Hz, and 150 frames of 2 bytes are 300 bytes, the same
  // number as kVoiceFrames.
  EXPECT_EQ(narrow.data.size(), aa.size() + kVoiceFrames);  // IY at half the rate
}

TEST_F(WavRenderTest, FindsSampleFilesWhateverTheCaseOfTheirNames) {
  std::filesystem::rename(voice + "/AA.wav", voice + "/aa.wav");
  std::filesystem::rename(voice + "/EH.wav", voice + "/Eh.WAV");
  EXPECT_EQ(Render(Codes("\x19\x08")).data, Concat({VoiceData(kAA), VoiceData(kEH)}));
}

TEST_F(WavRenderTest, ABadSampleFileIsSilentAndTheRestIsWritten) {
  // Read before the file is overwritten; the 30 bytes kept of it end inside the 44-byte header.
  const TBytes whole = ReadFile(voice + "/" + Name(kAO));
  WriteFile(voice + "/" + Name(kEH), "");
  WriteFile(voice + "/" + Name(kIY), "RIFF is not enough: this is text\n");
  WriteFile(voice + "/" + Name(kAO), std::string(whole.begin(), whole.begin() + 30));
  std::filesystem::remove(voice + "/" + Name(kBB2));
  // In order: EH is empty, AA good, IY text, AO cut short, BB2 missing, AA good. The bad ones add
  // not even a pause, so the two AA samples touch.
  EXPECT_EQ(Render(Codes("\x08\x19\x14\x18\x40\x19")).data,
            Concat({VoiceData(kAA), VoiceData(kAA)}));
}

TEST_F(WavRenderTest, WithoutAVoiceWritesAnEmptyWav) {
  TSP0256Emulator engine;
  // An error_code is false when it holds no error, so this asks for success even with no voice.
  ASSERT_FALSE(engine.RenderWav(out.c_str(), Codes("\x08")));
  const TWav wav = ParseWav(ReadFile(out));
  EXPECT_EQ(wav.format, (TWavFormat{22050, 1, 16}));
  EXPECT_TRUE(wav.data.empty());
}

TEST_F(WavRenderTest, ReportsProgressAsItGoesUpToTheLastCode) {
  // Samples of 80000 frames, each longer than a chunk of the rendering, so that it takes
  // several.
  for (int code : {kEH, kAA}) Replace(code, kVoiceFormat, Pcm(kVoiceFormat, 80000, code));
  TSP0256Emulator engine(LoadedVoice());
  std::vector<std::pair<std::size_t, std::size_t>> reports;
  ASSERT_FALSE(engine.RenderWav(out.c_str(), Codes("\x08\x50\x19"),
                                [&](std::size_t d, std::size_t t) { reports.emplace_back(d, t); }));
  // A report at the start, one on the way and one at the end make three; ASSERT also guards
  // front() and back() below.
  ASSERT_GE(reports.size(), 3u);
  for (std::size_t i = 0; i < reports.size(); ++i) {
    // 0x50 would be code 79, past the 64 allophones, so the total is 2 for a string of 3 bytes.
    EXPECT_EQ(reports[i].second, 2u);  // 0x50 is no code, and is passed over
    EXPECT_GE(reports[i].first, i > 0 ? reports[i - 1].first : 0u);
  }
  EXPECT_EQ(reports.front().first, 0u);
  EXPECT_EQ(reports.back().first, 2u);
}

// Failures: a clear reason, and whatever was at the target before is still there.
TEST_F(WavRenderTest, AnOutputFolderThatIsMissingGivesAnErrorAndNoFile) {
  TSP0256Emulator engine(LoadedVoice());
  const std::string missing = folder / "missing/out.wav";
  // Comparing with std::errc goes by meaning, so the system's own ENOENT matches.
  EXPECT_EQ(engine.RenderWav(missing.c_str(), Codes("\x08")), std::errc::no_such_file_or_directory);
  EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST_F(WavRenderTest, AReadOnlyFolderGivesAnErrorAndKeepsTheFileThere) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write into read-only folders";
  WriteFile(out, "precious");
  ::chmod(folder.Path().c_str(), 0555);
  TSP0256Emulator engine(LoadedVoice());
  // The old file itself may be written, so the error comes from creating a file in the folder.
  // EXPECT lets the test go on to restore the mode, where ASSERT would return with the folder
  // still read-only.
  EXPECT_EQ(engine.RenderWav(out.c_str(), Codes("\x08")), std::errc::permission_denied);
  ::chmod(folder.Path().c_str(), 0755);
  EXPECT_EQ(ReadFile(out), TBytes({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
}

TEST_F(WavRenderTest, AFailedWriteKeepsTheFileThereAndLeavesNoTemporaryFile) {
  WriteFile(out, "precious");
  TSP0256Emulator engine(LoadedVoice());
  // Files may grow to 2000 bytes only: the render fails part way, as on a full disk.
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  // A write past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets the
  // write fail with EFBIG, which is file_too_large.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Only the soft limit drops; with the hard limit untouched, an ordinary user may raise it again.
  small.rlim_cur = 2000;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // Five EH samples need 44 + 5 * 600 = 3044 bytes, well over the 2000 allowed.
  const std::error_code ec = engine.RenderWav(out.c_str(), Codes("\x08\x08\x08\x08\x08"));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  // Limit and handler are both back before the checks, so that output from a failing check is not
  // held to 2000 bytes.
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(ec, std::errc::file_too_large);
  EXPECT_EQ(ReadFile(out), TBytes({'p', 'r', 'e', 'c', 'i', 'o', 'u', 's'}));
  EXPECT_EQ(FilesInOutFolder(), (std::vector<std::string>{"out.wav", "phonemes"}));
}

TEST_F(WavRenderTest, AFolderInTheWayOfTheOutputIsAnErrorAndStays) {
  std::filesystem::create_directory(out);
  TSP0256Emulator engine(LoadedVoice());
  EXPECT_TRUE(engine.RenderWav(out.c_str(), Codes("\x08")));
  EXPECT_TRUE(std::filesystem::is_directory(out));
  EXPECT_EQ(FilesInOutFolder(), (std::vector<std::string>{"out.wav", "phonemes"}));
}

}  // namespace
}  // namespace tellora
