#pragma once
// Allophone codes written out for people and for firmware: the hex list, the names, a C array,
// an Arduino sketch fragment that sends them as the Hardware command does, the raw bytes, JSON.

#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "serial_settings.h"
#include "tellora/codes.hpp"

namespace tellora {

enum class TListingFormat { Hex, Names, C, Arduino, Bin, Json };

// "hex", "names", "c", "arduino", "bin", "json".
std::optional<TListingFormat> ListingFormatByName(std::string_view name);

// An identifier made of the words of a text, for an array: "Hello, world!" gives hello_world.
// At most 32 characters; never a keyword of C or C++ nor a name that an Arduino sketch has.
std::string ListingName(std::string_view text);

// Whether name can be an array's name as given: letters, digits and underscores, not beginning
// with a digit, and not a word that ListingName steps around.
bool IsListingName(std::string_view name);

// Writes one listing: Head() once, then an Entry() for each text. The texts' arrays get names
// of their own, so that a listing of many texts compiles.
class TCodeListing {
 public:
  // settings give the Arduino fragment its waits and its bit rate.
  explicit TCodeListing(TListingFormat format, const TSerialSettings& settings = {});

  // What comes before the first entry: the C listing's include line; empty for the others.
  std::string Head() const;
  // The codes of one text. The array is called name, or after the text when name is empty. The
  // Arduino fragment throws EConvertError when the settings' bit rate is no number, as sending
  // would.
  std::string Entry(std::string_view text, std::span<const Code> codes, std::string name = {});

 private:
  TListingFormat FFormat;
  TSerialSettings FSettings;
  std::set<std::string> FNames;

  std::string UniqueName(std::string name);
};

}  // namespace tellora
