#pragma once

#include <array>
#include <cstddef>

// The four value lists of a colour table, one per channel: red, green, blue
// and alpha, in the order an entry's values stand in a file.
enum class ValueList { Rouge, Vert, Bleu, Alpha };

inline constexpr std::array<ValueList, 4> valueLists{ValueList::Rouge, ValueList::Vert, ValueList::Bleu,
                                                     ValueList::Alpha};

// The lists that follow red on an entry's line: green, blue, alpha.
inline constexpr std::array<ValueList, valueLists.size() - 1> valuesAfterRed = {valueLists[1], valueLists[2],
                                                                                valueLists[3]};
