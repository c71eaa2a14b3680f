#pragma once

#include <array>
#include <cstddef>

// The four value lists of a colour table, one per channel.
enum class ValueList { Rouge, Vert, Bleu, Alpha };

// What belongs to each channel, in the order an entry's values stand in a file
// and the editor's rows stand on screen:
//   red   - rouge
//   green - vert
//   blue  - bleu
//   alpha - alpha
struct ChannelInfo
{
    ValueList list;
    const char *field;   // the editor's text field
    const char *slider;  // the editor's slider
    const char *label;   // the editor's caption label
    const char *caption;
};

inline constexpr std::array<ChannelInfo, 4> channels{{
    {ValueList::Rouge, "Text1", "Slider1", "Label1", "Rouge"},
    {ValueList::Vert, "Text2", "Slider2", "Label2", "Vert"},
    {ValueList::Bleu, "Text3", "Slider3", "Label3", "Bleu"},
    {ValueList::Alpha, "Text4", "Slider4", "Label4", "Alpha"},
}};

// The four value lists in that order.
inline constexpr std::array<ValueList, channels.size()> valueLists = [] {
    std::array<ValueList, channels.size()> lists{};
    for (size_t i = 0; i < channels.size(); ++i)
        lists[i] = channels[i].list;
    return lists;
}();

// The lists that follow red on an entry's line: green, blue, alpha.
inline constexpr std::array<ValueList, channels.size() - 1> valuesAfterRed = {valueLists[1], valueLists[2],
                                                                              valueLists[3]};
