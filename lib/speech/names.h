#pragma once
// Names typed by people: compared without regard to case, and the nearest of a list found for
// a name that is none of them.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tellora {

// How many letters must be put in, taken out, changed or swapped with their neighbour to make one
// word the other, letters compared without regard to case.
std::size_t EditDistance(std::string_view a, std::string_view b);

// The name of names that word is most likely a slip for: the first of the nearest by
// EditDistance, when it is near enough to be meant (about a third of its letters changed at
// most: one in "sya", none in a word of one letter); empty when none is.
std::string NearestName(std::string_view word, const std::vector<std::string>& names);

}  // namespace tellora
