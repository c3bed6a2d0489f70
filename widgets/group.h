#pragma once
// Group: a flat framed panel with a title, without any interaction; its frame never shows the
// focus. Script properties as Push: "title", "backColor", "foreColor", "borderColor".
//
// Message map:
//   WM_PAINT   face, frame in borderColor, title at (3, 0)   handled, 0
//
// A screen reader reads a grouping named by the title.

#include "widgets/button_properties.h"
#include "widgets/widget.h"

namespace corvane {

class Group : public Widget, public AccessibleAnswers {
public:
    Group() { answerScreenReadersWith(*this); }

    bool processMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                        LRESULT& result, DWORD tableId) override;
    void configure(const char* script);

    const FaceProperties& properties() const { return properties_; }
    AccessibleFacts accessibleFacts() const override;

private:
    MessageResult onPaint(MessageId, WordParam, LongParam, bool& handled);

    static const MessageEntry<Group> kMessageMap[];

    FaceProperties properties_{"Group"};
    WidgetText fontFace_{kWidgetFont.face};
    std::int32_t fontSize_ = kWidgetFont.size;
};

}  // namespace corvane
