#pragma once

// The Slider's value model, free of any platform header.
//
// A Slider's one piece of state is `position`, a double from 0 to 1. What the user sees and
// types is derived from it through a scale (how position maps onto the range minValue..maxValue)
// and a display kind (how a value is written and read back). The Windows Slider derives from
// this class and supplies the two platform hooks: a synchronous request to the parent window
// and a repaint request. Everything that changes the value here goes through quantize(), which
// snaps and clamps the position, rewrites valueText and asks for a repaint.
//
// User-interface thread only; nothing here takes a lock.

#include <cstdint>
#include <optional>
#include <string_view>

#include "script/widget_text.h"

namespace corvane {

class PropertySet;

// Mapping between position and value; the numbers are the script constants of the same names.
struct SliderScale {
    enum : std::int32_t {
        Linear = 1,
        Logarithmic = 2,
        Squared = 3,
        Curve = 4,  // maps exactly like Linear
        InverseLinear = 5,
        InverseLogarithmic = 6,
        InverseSquared = 7,
        InverseCurve = 8,  // maps exactly like Linear, not inverted
    };
};

// How a value is shown, typed and preset; chosen by "$" tags in the script. The numbers are
// the low byte of the effect parameters' flags word (0x1008 room: Percent, 0x1004 gain: Volume).
struct SliderKind {
    enum : std::int32_t {
        None = 0,  // texts and parsing are asked of the parent window
        Volume = 4,
        Pan = 5,
        Frequency = 7,
        Percent = 8,
        QFactor = 9,
        Time = 10,
        Numeric = 11,
    };
};

// High word of the WM_COMMAND that a Slider sends to its parent.
enum class SliderRequest : std::uint16_t {
    Changed = 0,         // the value changed; the parent reads currentValue()
    ValueText = 1,       // no display kind: the parent should set valueText
    EditValue = 2,       // no display kind: the parent should set editValue
    ParseEditValue = 3,  // no display kind: the parent should read editValue
};

class SliderModel {
public:
    // VOLUME shows "-INF" below this position; its edit text says "-INF" below this value.
    static constexpr double kSilence = 1.0 / 32768.0;

    SliderModel();
    virtual ~SliderModel() = default;
    SliderModel(const SliderModel&) = delete;
    SliderModel& operator=(const SliderModel&) = delete;

    // Applies the script's "$" tags (presets), then its properties, which override them. The
    // script's "value" and "snap" are in value units and become positions with the scale and
    // range that the script leaves. Ends with quantize(). A null script is an empty one.
    void configure(const char* script);
    // Binds the script properties, in their order, and the scale constants (readScript()).
    void bindTo(PropertySet& set);

    double currentValue() const { return positionToValue(position); }
    double positionToValue(double p) const;
    // Not clamped: a value beyond the range gives a position beyond 0..1.
    double valueToPosition(double v) const;

    // Puts position on the gran grid (halfway goes up), clamps it to 0..1, rewrites valueText
    // and asks for a repaint.
    void quantize();
    void updateValueText();
    // Writes the current value as plain text into editValue (no fineMode distinction).
    void makeEditValue();
    // Reads editValue into position. Accepted: editValue is emptied, quantize, notifyChanged.
    // Text without a leading number changes nothing and keeps editValue.
    void parseEditValue();
    void notifyChanged() { sendRequest(SliderRequest::Changed); }
    // Range, scale, default (snap) and key step of displayKind; with colours also its colours.
    void applyKind(bool colours);

    // --- Steps of the interaction, the same on every platform ---

    // Switches fineMode; a change is followed by quantize() so that the value text follows.
    void setFineMode(bool on);
    // One plus (+1) or minus (-1) key: keyStep (a tenth in fineMode), quantize, notify, repaint.
    void keyStepBy(int direction);
    // A wheel motion of delta units: ten key steps for every started 120 units.
    void wheelBy(int delta);
    // D key, double click, "Reset to &default": position = snap, quantize, repaint, notify.
    void resetToDefault();
    // "&Set default to current": snap = position, quantize, repaint; no notification.
    void setDefaultToCurrent();

    // Horizontal pointer travel dx (pixels) since the drag began. When it makes at least one
    // whole mouse step, moves position by the steps (not yet quantized) and returns where the
    // hidden cursor goes, as an x offset from its anchor: the leftover pixels in the direction
    // of travel. Returns nothing, and changes nothing, for a motion below one step.
    std::optional<int> dragBy(int dx);

    // --- Value-model fields; the script properties of the same names set them ---
    WidgetText title = "Slider";
    WidgetText valueText;  // drawn at the right of the bar
    WidgetText editValue;  // exchanged with the edit popup
    WidgetText nfmt = "%.0lf";   // NUMERIC value format
    WidgetText nfmtp = "%.1lf";  // NUMERIC value format in fineMode
    WidgetText nfmte = "%.1lf";  // NUMERIC edit text format
    std::int32_t scale = SliderScale::Linear;
    std::int32_t displayKind = SliderKind::None;  // set only by the tags
    double position;  // the state, 0..1
    double snap;      // the default position
    double minValue = 0.0;    // value at position 0 (at 1 for the inverse scales)
    double maxValue = 127.0;  // value at position 1 (at 0 for the inverse scales)
    double gran = 0.0;        // quantize step in position units; 0 is off
    double mouseStep = 1.0 / 768.0;  // position change per mouse step
    double keyStep = 1.0 / 256.0;    // position change per plus or minus key
    std::int32_t mousePixels = 1;    // pointer travel per mouse step; 0 counts as 1
    std::int32_t editable = 1;       // non-zero: the edit popup may open
    bool fineMode = false;           // a tenth of every step, more decimals in the text
    std::int32_t backColor = 0x96979C;    // empty part, shaded from 75 % of it at the left
    std::int32_t darkColor = 0x226D9B;    // filled part at the left end of the bar
    std::int32_t blendColor = 0x5EACDB;   // filled part's colour at the right end of the bar
    std::int32_t foreColor = 0xFFFFFF;    // title
    std::int32_t valueColor = 0x000000;   // value text
    std::int32_t borderColor = 0xADAEB3;  // frame without the focus (black with it)

protected:
    // Sent synchronously to the parent window; the parent may read or write the fields.
    virtual void sendRequest(SliderRequest) {}
    // The look changed; the platform schedules a paint.
    virtual void repaint() {}

private:
    double stepSize(double step) const { return fineMode ? step * 0.1 : step; }
};

// Reads a number the way sscanf's "%lf" does - leading white space, an optional sign, the
// longest number prefix, text after it ignored - but independently of the process locale. NaN
// counts as no number (it can be neither shown nor stored as a parameter value), and so does
// a number beyond the range of a double.
std::optional<double> leadingNumber(std::string_view text);

// True when format is a printf format that takes exactly one double: one conversion among
// f F e E g G a A, with flags, a width, a precision and an "l", but no "*"; "%%" anywhere.
bool isOneDoubleFormat(std::string_view format);

}  // namespace corvane
