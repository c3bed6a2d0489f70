/*
 * Turns a slider position between 0 and 1 into a value, a display text and an edit text, and turns
 * typed text and key, wheel and drag steps back into a position. positionToValue() and
 * valueToPosition() hold the scale arithmetic; the text methods switch on displayKind around them.
 * A new position stays raw until quantize() rounds and clamps it, and notifyChanged() follows
 * that, so that the parent reads the final value. A script tag brings a preset range and scale,
 * which must be in place before values are converted. Without a display kind, the texts are asked
 * of the parent through sendRequest().
 */
#include "widgets/slider_model.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "script/property_set.h"
#include "widgets/property_script.h"

namespace corvane {
namespace {

// The value texts use fixed decimals only. std::to_chars writes them exactly rounded like
// printf's "%.Nf", but never with the decimal comma of a locale a host may have set.
// The unit, if any, follows the number.
WidgetText fixed(double v, int decimals, std::string_view unit = {}) {
    char buffer[400];  // the widest double in fixed notation has 309 integer digits
    const auto [end, error] =
        std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, decimals);
    if (error != std::errc{}) return {};
    WidgetText text(buffer, end);
    text.append(unit);
    return text;
}

// A printf format of one double, checked by isOneDoubleFormat(); any other format gives the
// fallback instead, so that a script cannot make the conversion read arguments that are not
// there.
WidgetText formatted(const WidgetText& format, const char* fallback, double v) {
    const char* f = isOneDoubleFormat(format) ? format.c_str() : fallback;
    // The call without a buffer only measures, so a wide format such as "%500.1f" still gets all
    // the room it needs.
    const int length = std::snprintf(nullptr, 0, f, v);
    if (length <= 0) return {};
    WidgetText text(static_cast<std::size_t>(length), '\0');
    // The size passed is one more than the text's length because snprintf counts the terminating
    // zero.
    std::snprintf(text.data(), text.size() + 1, f, v);
    return text;
}

double linearPosition(double v, double min, double max) { return (v - min) / (max - min); }

bool contains(std::string_view text, std::string_view tag) {
    return text.find(tag) != std::string_view::npos;
}

struct KindPreset {
    std::int32_t kind;
    std::int32_t scale;
    // In value units; applyKind() turns defaultValue into a position.
    double minValue, maxValue, defaultValue;
    double keyStep;  // 0: unchanged
    std::int32_t darkColor, blendColor;
};

constexpr KindPreset kKindPresets[] = {
    {SliderKind::Volume, SliderScale::Squared, 0, 2, 1.0, 0, 0x016CAD, 0x6FC0F0},
    {SliderKind::Pan, SliderScale::Linear, -1, 1, 0, 0.005, 0xA64307, 0xEA9F73},
    {SliderKind::Frequency, SliderScale::Logarithmic, 20, 20000, 20000, 0, 0x897E58, 0xDCDEAF},
    {SliderKind::Percent, SliderScale::Linear, 0, 1, 1.0, 0.01, 0x687870, 0xE8F3FF},
    {SliderKind::QFactor, SliderScale::Logarithmic, 0.1, 12, 0.707, 0, 0xA88343, 0xE5B7B7},
    {SliderKind::Time, SliderScale::Logarithmic, 0.0005, 5, 0.1, 0, 0x328960, 0xB0DED4},
    {SliderKind::Numeric, SliderScale::Linear, 0, 10, 1.0, 0, 0x003D9B, 0x4EBCEB},
};

// Tags of the kinds, searched in this order; the first one found wins. "$n" is looked for on
// its own afterwards and overrides any of these.
struct KindTag {
    const char* tag;
    std::int32_t kind;
};
// Pan and Percent need a second letter because both begin with "$p". The search covers the whole
// script, so a tag inside a property's text counts too.
constexpr KindTag kKindTags[] = {
    {"$v", SliderKind::Volume},   {"$pa", SliderKind::Pan},      {"$b", SliderKind::Pan},
    {"$f", SliderKind::Frequency}, {"$pe", SliderKind::Percent}, {"$%", SliderKind::Percent},
    {"$q", SliderKind::QFactor},  {"$d", SliderKind::Time},
};

}  // namespace

SliderModel::SliderModel() {
    // After the range members have their defaults: the value 64 on 0..127.
    position = valueToPosition(64.0);
    // Position and default both start at 64 / 127, about 0.504. No text is made here; valueText
    // stays empty until updateValueText() first runs.
    snap = position;
}

// Several properties have two names for one field, such as "gran" and "granularity" or "min" and
// "minValue"; both names write the same member.
void SliderModel::bindTo(PropertySet& set) {
    set.bindText("title", &title);
    set.bindText("nfmt", &nfmt);
    set.bindText("nfmtp", &nfmtp);
    set.bindText("nfmte", &nfmte);
    set.bindText("valueText", &valueText);
    set.bindInt("mousePixels", &mousePixels);
    set.bindDouble("gran", &gran);
    set.bindInt("backColor", &backColor);
    set.bindInt("blendColor", &blendColor);
    set.bindInt("foreColor", &foreColor);
    set.bindInt("valueColor", &valueColor);
    set.bindInt("darkColor", &darkColor);
    set.bindInt("editable", &editable);
    set.bindText("editValue", &editValue);
    set.bindInt("borderColor", &borderColor);
    set.bindDouble("granularity", &gran);
    set.bindDouble("mouseStep", &mouseStep);
    set.bindDouble("keyStep", &keyStep);
    set.bindDouble("minValue", &minValue);
    set.bindDouble("min", &minValue);
    set.bindDouble("maxValue", &maxValue);
    set.bindDouble("max", &maxValue);
    set.bindDouble("snap", &snap);
    // Like "snap", this field holds a value in range units only while configure() reads a script;
    // at other times it is a position.
    set.bindDouble("value", &position);
    set.bindInt("scale", &scale);
    set.defineConstant("LINEAR", SliderScale::Linear);
    set.defineConstant("LOGARITHMIC", SliderScale::Logarithmic);
    set.defineConstant("SQUARED", SliderScale::Squared);
    set.defineConstant("CURVE", SliderScale::Curve);
    set.defineConstant("INVERSE_LINEAR", SliderScale::InverseLinear);
    set.defineConstant("INVERSE_LOGARITHMIC", SliderScale::InverseLogarithmic);
    set.defineConstant("INVERSE_SQUARED", SliderScale::InverseSquared);
    set.defineConstant("INVERSE_CURVE", SliderScale::InverseCurve);
    set.defineConstant("LOG", SliderScale::Logarithmic);
    set.defineConstant("INVERSE_LOG", SliderScale::InverseLogarithmic);
}

void SliderModel::configure(const char* script) {
    const std::string_view text = script ? script : "";

    // "$c" has no effect alone: it is passed on to applyKind(), which runs only when a kind tag is
    // found.
    const bool colours = contains(text, "$c");
    for (const KindTag& t : kKindTags) {
        if (contains(text, t.tag)) {
            displayKind = t.kind;
            applyKind(colours);
            break;
        }
    }
    // The preset of an earlier tag has already been applied, and what Numeric leaves unchanged
    // survives: "$pa" with "$n" keeps Pan's keyStep of 0.005.
    if (contains(text, "$n")) {
        displayKind = SliderKind::Numeric;
        applyKind(colours);
    }

    // While the script is read, the fields bound to "snap" and "value" hold values, so that a
    // script that changes only the range keeps the value and moves the position.
    snap = positionToValue(snap);
    // This uses the scale and range from before the script, the conversion back uses those after
    // it. Position 0.504 on 0..127 becomes 64; if the script raises maxValue to 254, 64 goes back
    // as about 0.252.
    position = positionToValue(position);
    readScript(*this, text.data());
    snap = valueToPosition(snap);
    position = valueToPosition(position);

    // quantize() rewrites the text again, so without a display kind the parent gets two ValueText
    // requests, the first before rounding and clamping. No Changed request is sent.
    updateValueText();
    quantize();
    repaint();
}

// Position 0.5 gives 0.5 on a squared 0..2 range and about 632 on a logarithmic 20..20000 range.
// The logarithmic scales need both ends non-zero and of the same sign, since they work with the
// ratio of the ends.
double SliderModel::positionToValue(double p) const {
    const double min = minValue, max = maxValue;
    switch (scale) {
    case SliderScale::Logarithmic:
        p = std::fmin(std::fmax(p, 0.0), 1.0);
        return min * std::pow(max / min, p);
    case SliderScale::Squared:
        return min + (max - min) * p * p;
    case SliderScale::InverseLinear:
        return min + (max - min) * (1.0 - p);
    case SliderScale::InverseLogarithmic:
        p = std::fmin(std::fmax(p, 0.0), 1.0);
        return max * std::pow(min / max, p);
    case SliderScale::InverseSquared:
        return min + (max - min) * (1.0 - p) * (1.0 - p);
    default:  // Linear, Curve, InverseCurve and unknown numbers
        return min + (max - min) * p;
    }
}

double SliderModel::valueToPosition(double v) const {
    const double min = minValue, max = maxValue;
    switch (scale) {
    case SliderScale::Logarithmic:
        // Keeps zero and negative input away from the logarithm. Both ends are compared so that a
        // range running downwards still maps its inner values: with min 20000 and max 20, 200
        // gives 2/3. Values above the range are not cut: 40000 on 20..20000 gives about 1.1.
        if (v < min && v < max) return 0.0;
        return std::log10(v / min) / std::log10(max / min);
    case SliderScale::Squared:
        return std::sqrt(std::fabs(linearPosition(v, min, max)));
    case SliderScale::InverseLinear:
        return 1.0 - linearPosition(v, min, max);
    case SliderScale::InverseLogarithmic:
        // A value below both ends takes the minValue end, as on the logarithmic scale; on this
        // scale that end is position 1.
        if (v < min && v < max) return 1.0;
        return std::log10(v / max) / std::log10(min / max);
    case SliderScale::InverseSquared:
        return 1.0 - std::sqrt(std::fabs(linearPosition(v, min, max)));
    default:
        return linearPosition(v, min, max);
    }
}

void SliderModel::quantize() {
    // The grid starts at position 0. With gran 0.25, 0.375 becomes floor(1.5 + 0.5) * 0.25 = 0.5.
    // Rounding must come before the clamp because it can leave the range: with gran 0.4, position
    // 1 rounds to 1.2.
    if (gran != 0.0) position = std::floor(position / gran + 0.5) * gran;
    if (position < 0.0) position = 0.0;
    if (position > 1.0) position = 1.0;
    updateValueText();
    repaint();
}

void SliderModel::updateValueText() {
    const double v = currentValue();
    switch (displayKind) {
    case SliderKind::Volume:
        // Tests the position, while makeEditValue() tests the value. On the 0..2 squared range,
        // position 0.001 is the value 0.000002, shown as "-114.0dB" but offered for editing as
        // "-INF".
        valueText = position < kSilence ? WidgetText("-INF")
                                        : fixed(20.0 * std::log10(v), fineMode ? 3 : 1, "dB");
        break;
    case SliderKind::Pan:
        // The sign becomes a letter, so -0.25 reads "25% L". The narrow band around zero lets a
        // tiny rounding residue still read "C".
        if (v < -0.001) {
            valueText = fixed(-v * 100.0, 0, "% L");
        } else if (v > 0.001) {
            valueText = fixed(v * 100.0, 0, "% R");
        } else {
            valueText = WidgetText("C");
        }
        break;
    case SliderKind::Percent:
        valueText = fixed(v * 100.0, fineMode ? 1 : 0, "%");
        break;
    case SliderKind::Frequency:
        valueText = fixed(v, fineMode ? 1 : 0, "Hz");
        break;
    case SliderKind::Numeric:
        valueText = fineMode ? formatted(nfmtp, "%.1lf", v) : formatted(nfmt, "%.0lf", v);
        break;
    case SliderKind::Time:
        // Times up to 5 ms get a decimal even outside fineMode: 0.0005 s reads "0.5ms", 0.1 s
        // reads "100ms".
        valueText = fixed(v * 1000.0, (fineMode || v <= 0.005) ? 1 : 0, "ms");
        break;
    case SliderKind::QFactor:
        valueText = fixed(v, fineMode ? 3 : 2);
        break;
    default:
        // The request is synchronous, so the parent's text is in place before quantize() asks for
        // the repaint. A parent that answers it by calling quantize() or updateValueText() would
        // come back here without end.
        sendRequest(SliderRequest::ValueText);
        break;
    }
}

// Writes the units that parseEditValue() reads back: dB, Hz, ms and percent, without the suffix.
// Pan keeps its sign here instead of a letter. A change of unit must be made in both methods.
void SliderModel::makeEditValue() {
    const double v = currentValue();
    switch (displayKind) {
    case SliderKind::Volume:
        editValue = v < kSilence ? WidgetText("-INF") : fixed(20.0 * std::log10(v), 3);
        break;
    case SliderKind::Frequency:
        editValue = fixed(v, 1);
        break;
    case SliderKind::Pan:
        editValue = fixed(v * 100.0, 0);
        break;
    case SliderKind::Percent:
        editValue = fixed(v * 100.0, 2);
        break;
    case SliderKind::QFactor:
        editValue = fixed(v, 4);
        break;
    case SliderKind::Time:
        editValue = fixed(v * 1000.0, 1);
        break;
    case SliderKind::Numeric:
        editValue = formatted(nfmte, "%.1lf", v);
        break;
    default:
        sendRequest(SliderRequest::EditValue);
        break;
    }
}

void SliderModel::parseEditValue() {
    double newPosition = 0.0;
    switch (displayKind) {
    case SliderKind::Volume: {
        // "-INF", or -1000 dB, is silence: the value 0.
        const std::optional<double> dB =
            editValue == "-INF" ? std::optional<double>(-1000.0) : leadingNumber(editValue);
        if (!dB) return;
        // -1000 gives exactly 0 instead of the tiny value the power would yield. Otherwise -6 dB
        // becomes about 0.501, which is position 0.5006 on the 0..2 squared range.
        newPosition = *dB == -1000.0 ? valueToPosition(0.0)
                                     : valueToPosition(std::pow(10.0, *dB / 20.0));
        break;
    }
    case SliderKind::Frequency:
    case SliderKind::QFactor:
    case SliderKind::Numeric: {
        const std::optional<double> x = leadingNumber(editValue);
        if (!x) return;
        newPosition = valueToPosition(*x);
        break;
    }
    case SliderKind::Time: {
        const std::optional<double> ms = leadingNumber(editValue);
        if (!ms) return;
        newPosition = valueToPosition(*ms * 0.001);
        break;
    }
    case SliderKind::Percent:
    case SliderKind::Pan: {  // a signed percentage; negative PAN is left
        const std::optional<double> percent = leadingNumber(editValue);
        if (!percent) return;
        // On the Pan range, -25 becomes the value -0.25 and so position 0.375.
        newPosition = valueToPosition(*percent * 0.01);
        break;
    }
    default:
        // The parent does the whole job here: position, editValue, quantizing and notification are
        // left to it.
        sendRequest(SliderRequest::ParseEditValue);
        return;
    }
    // Reached only with a number in hand. It may lie outside 0..1, as 50000 typed for a 20..20000
    // range does, until quantize() clamps it.
    position = newPosition;
    editValue.clear();
    quantize();
    notifyChanged();
}

// Leaves position alone, so the same position stands for another value afterwards. A displayKind
// without a preset changes nothing.
void SliderModel::applyKind(bool colours) {
    for (const KindPreset& k : kKindPresets) {
        if (k.kind != displayKind) continue;
        gran = 0.0;
        scale = k.scale;
        minValue = k.minValue;
        maxValue = k.maxValue;
        // Needs the new scale and range, so it must follow them. Time's default 0.1 on 0.0005..5
        // becomes log10(200) / 4, about 0.575.
        snap = valueToPosition(k.defaultValue);
        if (k.keyStep != 0.0) keyStep = k.keyStep;
        if (colours) {
            darkColor = k.darkColor;
            blendColor = k.blendColor;
        }
        return;
    }
}

void SliderModel::setFineMode(bool on) {
    // A held Ctrl key repeats its key-down message; the repeats end here without a new text or
    // repaint.
    if (fineMode == on) return;
    fineMode = on;
    quantize();
}

void SliderModel::keyStepBy(int direction) {
    // May pass the ends until quantize() clamps it; the parent is notified even if the position
    // then stays at its end.
    position += direction * stepSize(keyStep);
    quantize();
    notifyChanged();
    repaint();
}

void SliderModel::wheelBy(int delta) {
    const int direction = delta > 0 ? 1 : -1;
    // Widened before the sign change, because the smallest int has no positive counterpart.
    const long long travel = delta > 0 ? delta : -static_cast<long long>(delta);
    // Counts started notches: 30 and 120 both give one pass, 130 gives two, 0 gives none. Every
    // key step inside sends its own Changed request.
    for (long long k = 0; k < travel; k += 120) {
        for (int i = 0; i < 10; ++i) keyStepBy(direction);
    }
}

void SliderModel::resetToDefault() {
    position = snap;
    quantize();
    repaint();
    notifyChanged();
}

void SliderModel::setDefaultToCurrent() {
    // Taken before rounding, so snap may lie off the gran grid; resetToDefault() rounds the
    // position it copies from it.
    snap = position;
    quantize();
    repaint();
}

std::optional<int> SliderModel::dragBy(int dx) {
    // Prevents a division by zero below, and the corrected count stays in the field.
    if (mousePixels == 0) mousePixels = 1;
    // A negative pixel count from a script is taken by its size: a step still needs that many
    // pixels and still follows the pointer's direction.
    const long long pixels = std::llabs(static_cast<long long>(mousePixels));
    const long long distance = std::llabs(static_cast<long long>(dx));
    if (distance < pixels) return std::nullopt;
    const long long steps = distance / pixels;
    // With mousePixels 4 and dx -11 there are 2 steps and 3 pixels left: position falls by 2 *
    // mouseStep and -3 is returned. With the cursor put there, one more pixel to the left
    // completes the next step.
    const int rest = static_cast<int>(distance - steps * pixels);
    const double move = static_cast<double>(steps) * stepSize(mouseStep);
    if (dx > 0) {
        position += move;
        return rest;
    }
    position -= move;
    return -rest;
}

// from_chars skips no white space and takes no '+', so both are handled by hand: " +12.5dB" gives
// 12.5, while "--5" gives nothing.
std::optional<double> leadingNumber(std::string_view text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p != end && (*p == ' ' || (*p >= '\t' && *p <= '\r'))) ++p;
    bool negative = false;
    if (p != end && (*p == '+' || *p == '-')) {
        negative = *p == '-';
        ++p;
    }
    // from_chars takes a '-' of its own; after the sign it would accept a second one.
    if (p == end || *p == '+' || *p == '-') return std::nullopt;
    double value = 0.0;
    // The general format reads exponents but no hexadecimal: "1e3" is 1000, "0x10" stops at the x
    // and is 0.
    const auto [stop, error] = std::from_chars(p, end, value, std::chars_format::general);
    // A number beyond the range of a double (1e400, 1e-400) is not taken either.
    if (stop == p || error != std::errc{} || std::isnan(value)) return std::nullopt;
    return negative ? -value : value;
}

// Walks each conversion in printf's order: flags, width, precision, length, letter. "%5.2lf dB"
// passes; "%s", "%*f" and "%Lf" are refused because they would read an argument other than one
// double.
bool isOneDoubleFormat(std::string_view format) {
    int conversions = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        ++i;
        if (i < format.size() && format[i] == '%') continue;
        while (i < format.size() && std::string_view("-+ #0").find(format[i]) != std::string_view::npos) ++i;
        while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        if (i < format.size() && format[i] == '.') {
            ++i;
            while (i < format.size() && format[i] >= '0' && format[i] <= '9') ++i;
        }
        if (i < format.size() && format[i] == 'l') ++i;
        // Also refuses a format that ends inside a conversion, such as a lone "%" at the end.
        if (i >= format.size() || std::string_view("fFeEgGaA").find(format[i]) == std::string_view::npos) {
            return false;
        }
        ++conversions;
    }
    // Plain text without a conversion fails as well, and so does a second one, for which
    // formatted() passes no argument.
    return conversions == 1;
}

}  // namespace corvane
