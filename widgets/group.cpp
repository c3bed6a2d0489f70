/*
 * Paints a titled panel from the script's properties: configure() fills them, and WM_PAINT, the
 * one message in the table, draws them.
 */
#include "widgets/group.h"

namespace corvane {

const MessageEntry<Group> Group::kMessageMap[] = {
    {WM_PAINT, &Group::onPaint},
};

bool Group::processMessage(HWND, UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result,
                           DWORD) {
    return runMessageMap(*this, kMessageMap, message, wParam, lParam, result);
}

void Group::configure(const char* script) { configureFrom(properties_, script); }

MessageResult Group::onPaint(MessageId, WordParam, LongParam, bool&) {
    return paint([this](Canvas& canvas) {
        canvas.setColor(properties_.backColor);
        // The inset leaves a one-pixel rim for the frame drawn below: a 100 by 20 canvas is filled
        // 98 by 18.
        canvas.fillRect(1, 1, canvas.width() - 2, canvas.height() - 2);
        canvas.setColor(properties_.borderColor);
        canvas.frameRect(0, 0, canvas.width(), canvas.height());
        canvas.setFont(fontSize_, fontFace_.c_str());
        canvas.setColor(properties_.foreColor);
        canvas.drawText(3, 0, properties_.title.c_str());
    });
}

}  // namespace corvane
