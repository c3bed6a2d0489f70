#pragma once
// What a Choice knows apart from its window: the items, the chosen one, the activation key
// waiting for its release, and how menu commands and the plus and minus keys change them.

#include <cstdint>
#include <vector>

#include "script/widget_text.h"

namespace corvane {

class ChoiceModel {
public:
    // Menu item i carries the command identifier kFirstCommand + i.
    static constexpr std::uint32_t kFirstCommand = 30000;
    static constexpr std::int32_t kNoKey = -1;

    std::vector<WidgetText> items;
    std::int32_t selected = 0;  // -1: none
    std::int32_t pendingKey = kNoKey;

    // The chosen item's text, or null while selected names no item.
    const WidgetText* selectedText() const;

    // A menu command: true when it names an item, which becomes the selection.
    bool choose(std::uint32_t command);

    // Plus (+1) and minus (-1) step around the list; nothing moves when the list is empty or
    // nothing is selected. The parent is told in every case.
    void step(int direction);

    static constexpr bool isPlusKey(std::uint32_t key) { return key == 0x6B || key == 0xBB; }
    static constexpr bool isMinusKey(std::uint32_t key) { return key == 0x6D || key == 0xBD; }
};

}  // namespace corvane
