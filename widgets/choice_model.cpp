/*
 * Maps menu commands and steps to an item index, refusing commands that name no current item.
 */
#include "widgets/choice_model.h"

namespace corvane {

const WidgetText* ChoiceModel::selectedText() const {
    if (selected < 0 || static_cast<std::size_t>(selected) >= items.size()) return nullptr;
    return &items[static_cast<std::size_t>(selected)];
}

bool ChoiceModel::choose(std::uint32_t command) {
    if (command < kFirstCommand || command - kFirstCommand >= items.size()) return false;
    selected = static_cast<std::int32_t>(command - kFirstCommand);
    return true;
}

void ChoiceModel::step(int direction) {
    const auto count = static_cast<std::int32_t>(items.size());
    if (count == 0 || selected < 0) return;
    // Adding count keeps the dividend from going negative: with 3 items, minus at 0 gives 2 and
    // plus at 2 gives 0.
    selected = direction > 0 ? (selected + 1) % count : (selected + count - 1) % count;
}

}  // namespace corvane
