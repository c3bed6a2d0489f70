#include "widgets/group.h"

#include <oleacc.h>

#include "widgets/palette.h"

namespace corvane {

const MessageEntry<Group> Group::kMessageMap[] = {
    {WM_PAINT, &Group::onPaint},
};

bool Group::processMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                           DWORD) {
    return runMessageMap(*this, kMessageMap, message, wParam, lParam, result);
}

void Group::configure(const char* script) { configureFrom(properties_, script); }

AccessibleFacts Group::accessibleFacts() const {
    AccessibleFacts facts;
    facts.name = properties_.title;
    facts.role = ROLE_SYSTEM_GROUPING;
    return facts;
}

MessageResult Group::onPaint(MessageId, WordParam, LongParam, bool&) {
    return paint([this](Canvas& canvas) {
        const Palette palette = Palette::current(window());
        canvas.setColor(palette.face(properties_.backColor));
        canvas.fillRect(1, 1, canvas.width() - 2, canvas.height() - 2);
        canvas.setColor(palette.ink(properties_.borderColor));
        canvas.frameRect(0, 0, canvas.width(), canvas.height());
        canvas.setFont(fontSize_, fontFace_.c_str());
        canvas.setColor(palette.ink(properties_.foreColor));
        canvas.drawText(3, 0, properties_.title.c_str());
    });
}

}  // namespace corvane
