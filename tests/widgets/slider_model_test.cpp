#include "widgets/slider_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "resources/panel_scripts.h"

namespace corvane {
namespace {

constexpr const char* kOutputGain = panel_scripts::kGain;
constexpr const char* kVirtualRoom = panel_scripts::kRoom;

// A Slider without a window: records what it asks of its parent and how often it repaints.
class RecordingSlider : public SliderModel {
public:
    // Configuring can itself repaint and send requests, so both records are cleared afterwards and
    // a test sees only what its own calls cause. With a null script configure is not called at all
    // and the fields keep their initial defaults.
    explicit RecordingSlider(const char* script = nullptr) {
        if (script) configure(script);
        requests.clear();
        repaints = 0;
    }
    int count(SliderRequest r) const {
        int n = 0;
        for (SliderRequest q : requests) n += q == r;
        return n;
    }
    // Shows value v the way the editor panel does.
    void show(double v) {
        // valueToPosition may give a position outside 0 to 1; quantize then clamps it and rewrites
        // valueText. No Changed request is sent on this path, so showing a value does not echo
        // back to the parent.
        position = valueToPosition(v);
        quantize();
    }
    std::vector<SliderRequest> requests;
    int repaints = 0;

protected:
    void sendRequest(SliderRequest r) override { requests.push_back(r); }
    void repaint() override { ++repaints; }
};

TEST(SliderConfigure, PanelScriptsGiveKindRangeDefaultAndColours) {
    RecordingSlider gain(kOutputGain);
    EXPECT_EQ(gain.title, "Output Gain");
    EXPECT_EQ(gain.displayKind, SliderKind::Volume);
    EXPECT_EQ(gain.scale, SliderScale::Squared);
    EXPECT_EQ(gain.minValue, 0.0);
    EXPECT_EQ(gain.maxValue, 1.0);
    EXPECT_EQ(gain.snap, 1.0);
    // snap holds a position, not a value, so it is converted before it is compared with a value.
    EXPECT_EQ(gain.positionToValue(gain.snap), 1.0);
    EXPECT_EQ(gain.darkColor, 0x016CAD);
    EXPECT_EQ(gain.blendColor, 0x6FC0F0);
    EXPECT_EQ(gain.borderColor, 0x226D9B);
    EXPECT_EQ(gain.keyStep, 1.0 / 256.0);

    RecordingSlider room(kVirtualRoom);
    EXPECT_EQ(room.title, "Virtual Room");
    EXPECT_EQ(room.displayKind, SliderKind::Percent);
    EXPECT_EQ(room.scale, SliderScale::Linear);
    EXPECT_EQ(room.minValue, 0.0);
    EXPECT_EQ(room.maxValue, 1.0);
    EXPECT_EQ(room.keyStep, 0.01);
    EXPECT_EQ(room.snap, 0.30000001192092896);  // the script's 0.3, read in single precision
    EXPECT_EQ(room.darkColor, 0x0395C8);        // the script overrides "$c"
    EXPECT_EQ(room.blendColor, 0x96D5F5);
    EXPECT_EQ(room.borderColor, 0x0395C8);
}

TEST(SliderConfigure, DefaultsWithoutScript) {
    RecordingSlider s;
    EXPECT_EQ(s.title, "Slider");
    // The default is the value 64 on a range that ends at 127, stored as a fraction of the travel.
    EXPECT_EQ(s.position, 64.0 / 127.0);
    EXPECT_EQ(s.snap, 64.0 / 127.0);
    EXPECT_EQ(s.displayKind, SliderKind::None);
    EXPECT_EQ(s.mousePixels, 1);
    EXPECT_EQ(s.mouseStep, 1.0 / 768.0);
}

TEST(SliderConfigure, TagsAnywhereInTheScriptAndTheirOrder) {
    struct Case {
        const char* script;
        std::int32_t kind;
        std::int32_t scale;
        double keyStep;
    };
    // A tag counts wherever it stands, even inside a quoted title, and when several kinds are
    // named the order in which the model applies them decides, not their order in the script. Pan
    // steps by 0.005 because its range from -1 to 1 is 2 wide, so one percent of value is half a
    // percent of travel.
    const Case cases[] = {
        {"/*$n$v*/", SliderKind::Numeric, SliderScale::Linear, 1.0 / 256.0},  // "$n" runs last
        {"/*$pa$b*/", SliderKind::Pan, SliderScale::Linear, 0.005},
        {"/*$b*/", SliderKind::Pan, SliderScale::Linear, 0.005},
        {"title 'Cutoff $f'", SliderKind::Frequency, SliderScale::Logarithmic, 1.0 / 256.0},
        {"/*$pe*/", SliderKind::Percent, SliderScale::Linear, 0.01},
        {"/*$d$q*/", SliderKind::QFactor, SliderScale::Logarithmic, 1.0 / 256.0},
        {"/*$d*/", SliderKind::Time, SliderScale::Logarithmic, 1.0 / 256.0},
        {"/*$c*/", SliderKind::None, SliderScale::Linear, 1.0 / 256.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RecordingSlider s(c.script);
        EXPECT_EQ(s.displayKind, c.kind);
        EXPECT_EQ(s.scale, c.scale);
        EXPECT_EQ(s.keyStep, c.keyStep);
    }
    // Without "$c" the kind keeps the default colours.
    RecordingSlider plain("/*$v*/");
    EXPECT_EQ(plain.darkColor, 0x226D9B);
    EXPECT_EQ(plain.blendColor, 0x5EACDB);
}

TEST(SliderConfigure, ValuesTravelThroughTheScriptInValueUnits) {
    // Only the range changes: the value 64 stays, its position moves.
    RecordingSlider range("maxValue=256;");
    // 64 / 256 = 0.25, where the same value stood at 64 / 127 before. Position and snap both have
    // to be recomputed when the range changes, or the slider would silently change its value.
    EXPECT_EQ(range.position, 0.25);
    EXPECT_EQ(range.snap, 0.25);

    // On a logarithmic scale from 1 to 100 the value 10 lies at ln 10 / ln 100 = 0.5, and the snap
    // value 100 at the far end, 1.0.
    RecordingSlider log("scale=LOG;min=1;max=100;value=10;snap=100;");
    EXPECT_EQ(log.scale, SliderScale::Logarithmic);
    EXPECT_NEAR(log.position, 0.5, 1e-12);
    EXPECT_NEAR(log.snap, 1.0, 1e-12);

    // A script error keeps what was read before it and the defaults after it.
    RecordingSlider broken("/*$pe*/title 'A'; foo=1; title 'B';");
    EXPECT_EQ(broken.title, "A");
    EXPECT_EQ(broken.displayKind, SliderKind::Percent);
    EXPECT_EQ(broken.snap, 1.0);
}

TEST(SliderConfigure, QuantizesAndWritesTheValueTextAtTheEnd) {
    // Built without a script and configured afterwards, because the constructor would wipe the
    // repaint count that is checked below. The value 1.5 lies beyond the end of the percent range
    // and comes out as position 1.0.
    RecordingSlider s;
    s.configure("/*$pe*/value=1.5;");
    EXPECT_EQ(s.position, 1.0);
    EXPECT_EQ(s.valueText, "100%");
    EXPECT_GE(s.repaints, 1);
}

// What a value shows in both modes and offers as edit text.
struct TextCase {
    const char* script;
    double value;
    const char* text;
    const char* fineText;
    const char* editText;
};

TEST(SliderTexts, ValueAndEditTextsOfEveryKind) {
    // Decibels come from the value, not the position: 20 * log10(0.5) = -6.021, although 0.5 sits
    // at position 0.7071. Pan reads "C" up to some point between 0.0009 and 0.0011 on either side.
    // Its edit text has no such zone, and a tiny negative keeps its sign when rounded, hence "-0".
    const TextCase cases[] = {
        {kOutputGain, 0.5, "-6.0dB", "-6.021dB", "-6.021"},
        {kOutputGain, 1.0, "0.0dB", "0.000dB", "0.000"},
        {kOutputGain, 0.0, "-INF", "-INF", "-INF"},
        {kVirtualRoom, 0.30000001192092896, "30%", "30.0%", "30.00"},
        {"/*$pa*/", -0.25, "25% L", "25% L", "-25"},
        {"/*$pa*/", -0.0011, "0% L", "0% L", "-0"},
        {"/*$pa*/", -0.0009, "C", "C", "-0"},
        {"/*$pa*/", 0.0009, "C", "C", "0"},
        {"/*$pa*/", 0.0011, "0% R", "0% R", "0"},
        {"/*$pa*/", 0.5, "50% R", "50% R", "50"},
        {"/*$d*/", 0.004, "4.0ms", "4.0ms", "4.0"},
        {"/*$d*/", 0.005, "5.0ms", "5.0ms", "5.0"},
        {"/*$d*/", 0.25, "250ms", "250.0ms", "250.0"},
        {"/*$f*/", 1000.0, "1000Hz", "1000.0Hz", "1000.0"},
        {"/*$q*/", 0.707, "0.71", "0.707", "0.7070"},
        {"/*$n*/", 2.5, "2", "2.5", "2.5"},  // "%.0lf" rounds half to even, like printf
        {"/*$n*/nfmt '%.2lf V';nfmtp '%.3f V';nfmte '%g';", 2.5, "2.50 V", "2.500 V", "2.5"},
        // A format that does not take exactly one double is not used: the default serves.
        {"/*$n*/nfmt '%s';nfmtp '%d';nfmte '%.1lf %.1lf';", 2.5, "2", "2.5", "2.5"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " at " + std::to_string(c.value));
        RecordingSlider s(c.script);
        s.show(c.value);
        EXPECT_EQ(s.valueText, c.text);
        // Switching the mode rewrites valueText by itself, so no second show is needed. The edit
        // text is the same in either mode's table column because makeEditValue fills a separate
        // field.
        s.setFineMode(true);
        EXPECT_EQ(s.valueText, c.fineText);
        s.makeEditValue();
        EXPECT_EQ(s.editValue, c.editText);
        // A slider with a kind formats its own texts; only one without a kind has to ask its
        // parent.
        EXPECT_TRUE(s.requests.empty());
    }
}

TEST(SliderTexts, VolumeSilenceThresholds) {
    RecordingSlider s("/*$v*/");  // 0 to 2, squared
    // The value text goes by the position, the edit text by the value.
    s.position = std::nextafter(SliderModel::kSilence, 0.0);
    // updateValueText is called directly because quantize is not needed here: the position is set
    // to exactly the threshold or to the next double below it.
    s.updateValueText();
    EXPECT_EQ(s.valueText, "-INF");
    s.position = SliderModel::kSilence;
    s.updateValueText();
    // The value here is 2 * position squared. With kSilence at about 3.05e-5 that is roughly
    // 1.9e-9, or -174.6 dB. The position has reached the threshold, so a number is shown, while
    // the value is far below it and the edit text says "-INF".
    EXPECT_EQ(s.valueText, "-174.6dB");
    s.makeEditValue();
    EXPECT_EQ(s.editValue, "-INF");

    // Now the value itself is put on the threshold, which gives 20 * log10(3.05e-5) = -90.309. The
    // next double below it already reads as silence.
    s.position = s.valueToPosition(SliderModel::kSilence);
    s.makeEditValue();
    EXPECT_EQ(s.editValue, "-90.309");
    s.position = s.valueToPosition(std::nextafter(SliderModel::kSilence, 0.0));
    s.makeEditValue();
    EXPECT_EQ(s.editValue, "-INF");
}

TEST(SliderTexts, WithoutKindTheParentIsAsked) {
    // The recorder answers no request, so both texts stay as they were set. The requests are
    // compared as a list, which fixes their order as well as their number.
    RecordingSlider s("valueText 'given';");
    s.updateValueText();
    s.makeEditValue();
    s.editValue = "12";
    s.parseEditValue();
    EXPECT_EQ(s.requests, (std::vector<SliderRequest>{SliderRequest::ValueText,
                                                      SliderRequest::EditValue,
                                                      SliderRequest::ParseEditValue}));
    EXPECT_EQ(s.valueText, "given");
    EXPECT_EQ(s.editValue, "12");  // nobody read it
}

TEST(SliderScales, PositionsOfTheKindPresets) {
    struct Case {
        const char* script;
        double value;
        double position;
    };
    // Gain is squared with a maximum of 1, so 0.5 lies at sqrt(0.5) = 0.7071. Frequency is
    // logarithmic from 20 to 20000, so 1000 lies at ln 50 / ln 1000 = 0.5663.
    const Case cases[] = {
        {kOutputGain, 0.5, 0.7071},
        {"/*$f*/", 1000.0, 0.5663},
        {"/*$q*/", 0.707, 0.4085},
        {"/*$d*/", 0.1, 0.5753},
        {"/*$pa*/", -0.25, 0.375},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        RecordingSlider s(c.script);
        // The table gives four decimals, hence the wide tolerance here; the round trip on the next
        // line is held to nearly full double precision.
        EXPECT_NEAR(s.valueToPosition(c.value), c.position, 5e-5);
        EXPECT_NEAR(s.positionToValue(s.valueToPosition(c.value)), c.value, 1e-12 * std::fabs(c.value));
    }
}

TEST(SliderScales, EveryScaleBothWays) {
    struct Case {
        std::int32_t scale;
        double min, max;
        double position, value;
    };
    // Inverse scales use 1 - position: InverseSquared at 0.25 gives 4 * 0.75 * 0.75 = 2.25, and
    // InverseLogarithmic gives 100 to the power 0.75, about 31.62. Both Curve scales and an
    // unknown number such as 99 fall back to plain linear, 10 + 0.25 * 10 = 12.5.
    const Case cases[] = {
        {SliderScale::Linear, 10, 20, 0.25, 12.5},
        {SliderScale::Logarithmic, 1, 100, 0.5, 10},
        {SliderScale::Squared, 0, 4, 0.5, 1},
        {SliderScale::Curve, 10, 20, 0.25, 12.5},
        {SliderScale::InverseLinear, 10, 20, 0.25, 17.5},
        {SliderScale::InverseLogarithmic, 1, 100, 0.25, 31.6227766016838},
        {SliderScale::InverseSquared, 0, 4, 0.25, 2.25},
        {SliderScale::InverseCurve, 10, 20, 0.25, 12.5},  // not inverted
        {99, 10, 20, 0.25, 12.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        RecordingSlider s;
        s.scale = c.scale;
        s.minValue = c.min;
        s.maxValue = c.max;
        EXPECT_NEAR(s.positionToValue(c.position), c.value, 1e-12);
        EXPECT_NEAR(s.valueToPosition(c.value), c.position, 1e-12);
    }
}

TEST(SliderScales, ValuesOutsideTheRange) {
    RecordingSlider s;
    s.minValue = 1;
    s.maxValue = 100;

    s.scale = SliderScale::Linear;
    // (127 - 1) / 99 is about 1.27.
    EXPECT_GT(s.valueToPosition(127.0), 1.0);  // not clamped ...
    s.show(127.0);
    EXPECT_EQ(s.position, 1.0);  // ... until quantize

    s.scale = SliderScale::Logarithmic;
    EXPECT_EQ(s.positionToValue(-1.0), 1.0);  // the position is clamped first
    EXPECT_EQ(s.positionToValue(2.0), 100.0);
    EXPECT_EQ(s.valueToPosition(0.5), 0.0);  // below both ends: the minValue end
    // Zero and negative values have no logarithm, so they must be caught before the formula and
    // sent to the minValue end.
    EXPECT_EQ(s.valueToPosition(0.0), 0.0);
    EXPECT_EQ(s.valueToPosition(-3.0), 0.0);

    s.scale = SliderScale::InverseLogarithmic;
    EXPECT_EQ(s.positionToValue(-1.0), 100.0);
    EXPECT_EQ(s.valueToPosition(0.5), 1.0);  // the minValue end, which is position 1 here
    EXPECT_EQ(s.valueToPosition(0.0), 1.0);

    s.scale = SliderScale::Squared;  // below minValue mirrors
    s.minValue = 0;
    s.maxValue = 4;
    // The root is taken of the magnitude: sqrt(1 / 4) = 0.5, the same position as for the value
    // +1.
    EXPECT_EQ(s.valueToPosition(-1.0), 0.5);
}

TEST(SliderQuantize, GranularityGridAndClamp) {
    struct Case {
        double gran, before, after;
    };
    // With a granularity, position / gran is rounded to the nearest whole step and the result
    // clamped: 0.374 / 0.25 = 1.496 gives step 1, 0.375 / 0.25 = 1.5 gives step 2, and -0.2 rounds
    // to -0.25 before the clamp makes it 0. A granularity of zero means no grid, only the clamp.
    const Case cases[] = {
        {0.25, 0.125, 0.25},  // halfway goes up
        {0.25, 0.1, 0.0},     {0.25, 0.374, 0.25}, {0.25, 0.375, 0.5},
        {0.25, 0.62, 0.5},    {0.25, 0.9, 1.0},    {0.25, 1.1, 1.0},
        {0.25, -0.2, 0.0},    {0.0, 0.3, 0.3},     {0.0, 1.5, 1.0},
        {0.0, -0.5, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        RecordingSlider s;
        s.gran = c.gran;
        s.position = c.before;
        s.quantize();
        EXPECT_EQ(s.position, c.after);
        // One repaint per call, even in the row where 0.3 stays 0.3.
        EXPECT_EQ(s.repaints, 1);
    }
}

// What typing into the edit popup does, for every kind.
struct TypedCase {
    const char* script;
    const char* typed;
    bool accepted;
    double value;  // the value afterwards, when accepted
};

TEST(SliderParseEditValue, TypedInputsOfEveryKind) {
    // Text is read in the unit the slider displays, then clamped to its range: -25 dB is 10 to the
    // power -25/20 = 0.0562, "4ms" is 0.004, and 250 percent ends at 1.0. Trailing text is
    // ignored, leading text is not, so "10 R" works and "L10" fails. Negative infinity means the
    // low end for every kind, while "nan" and the overflowing "1e400" are refused.
    const TypedCase cases[] = {
        {kOutputGain, "-INF", true, 0.0},
        {kOutputGain, "-1000", true, 0.0},
        {kOutputGain, "-25", true, 0.056234132519034911},
        {kOutputGain, "250", true, 1.0},  // clamped to the end
        {kOutputGain, "-6 dB", true, 0.50118723362727224},
        {kOutputGain, "-inf", true, 0.0},
        {kOutputGain, "loud", false, 0},
        {kOutputGain, "", false, 0},
        {kVirtualRoom, "-INF", true, 0.0},
        {kVirtualRoom, "-1000", true, 0.0},
        {kVirtualRoom, "-25", true, 0.0},
        {kVirtualRoom, "250", true, 1.0},
        {kVirtualRoom, "  42.5%", true, 0.425},
        {kVirtualRoom, "+50", true, 0.5},
        {kVirtualRoom, "half", false, 0},
        {kVirtualRoom, "--5", false, 0},
        {kVirtualRoom, "nan", false, 0},
        {kVirtualRoom, "1e400", false, 0},
        {"/*$pa*/", "-25", true, -0.25},
        {"/*$pa*/", "250", true, 1.0},
        {"/*$pa*/", "-1000", true, -1.0},
        {"/*$pa*/", "-INF", true, -1.0},
        {"/*$pa*/", "10 R", true, 0.1},
        {"/*$pa*/", "L10", false, 0},
        {"/*$d*/", "250", true, 0.25},
        {"/*$d*/", "4ms", true, 0.004},
        {"/*$d*/", "-25", true, 0.0005},  // below the range: the low end
        {"/*$d*/", "-1000", true, 0.0005},
        {"/*$d*/", "-INF", true, 0.0005},
        {"/*$d*/", "ms", false, 0},
        {"/*$f*/", "250", true, 250.0},
        {"/*$f*/", "1000Hz", true, 1000.0},
        {"/*$f*/", "-25", true, 20.0},
        {"/*$f*/", "-INF", true, 20.0},
        {"/*$f*/", "1e9", true, 20000.0},
        {"/*$f*/", "Hz", false, 0},
        {"/*$q*/", "0.5q", true, 0.5},
        {"/*$q*/", "250", true, 12.0},
        {"/*$q*/", "-25", true, 0.1},
        {"/*$q*/", "-1000", true, 0.1},
        {"/*$q*/", "q", false, 0},
        {"/*$n*/", "5 apples", true, 5.0},
        {"/*$n*/", "250", true, 10.0},
        {"/*$n*/", "-25", true, 0.0},
        {"/*$n*/", "-INF", true, 0.0},
        {"/*$n*/", ".5", true, 0.5},
        {"/*$n*/", "apples", false, 0},
    };
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " typed '" + c.typed + "'");
        RecordingSlider s(c.script);
        // An arbitrary start that no accepted row expects, so a refused input can be recognised by
        // the position not having moved.
        s.position = 0.6;
        s.editValue = c.typed;
        s.parseEditValue();
        if (c.accepted) {
            // The 1 + |value| makes the tolerance absolute near zero and relative for large
            // values: about 1e-12 for silence, about 2e-8 for 20000 Hz.
            EXPECT_NEAR(s.currentValue(), c.value, 1e-12 * (1 + std::fabs(c.value)));
            EXPECT_EQ(s.editValue, "");
            EXPECT_EQ(s.requests, std::vector<SliderRequest>{SliderRequest::Changed});
            EXPECT_GE(s.repaints, 1);
        } else {
            EXPECT_EQ(s.position, 0.6);
            EXPECT_EQ(s.editValue, c.typed);
            EXPECT_TRUE(s.requests.empty());
        }
    }
}

TEST(SliderSteps, DragStepsAndWhereTheCursorGoes) {
    struct Case {
        std::int32_t mousePixels;
        bool fine;
        int dx;
        bool step;
        double moved;  // in mouse steps of 1/768
        int cursor;    // offset from the anchor
    };
    // The division truncates toward zero and the remainder stays in the cursor offset: 10 pixels
    // at 3 per step make 3 steps and leave 1, and -10 make -3 and leave -1. A pixel count of 0
    // acts as 1 and a negative one as its magnitude. Fine mode divides the movement by ten but
    // leaves the cursor arithmetic alone, so -9 at 4 gives -0.2 steps and offset -1.
    const Case cases[] = {
        {1, false, 10, true, 10, 0},   {3, false, 10, true, 3, 1},  {3, false, -10, true, -3, -1},
        {3, false, 2, false, 0, 0},    {3, false, -2, false, 0, 0}, {3, false, 0, false, 0, 0},
        {1, false, 0, false, 0, 0},    {0, false, 4, true, 4, 0},   {-3, false, 10, true, 3, 1},
        {-3, false, -7, true, -2, -1}, {-3, false, 2, false, 0, 0}, {1, true, 10, true, 1, 0},
        {4, true, -9, true, -0.2, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mousePixels " << c.mousePixels << " dx " << c.dx);
        RecordingSlider s;
        s.position = 0.5;
        s.mousePixels = c.mousePixels;
        s.fineMode = c.fine;
        const std::optional<int> cursor = s.dragBy(c.dx);
        // Has to be an ASSERT: the loop body dereferences the optional next, and an empty one
        // means the motion was shorter than one step.
        ASSERT_EQ(cursor.has_value(), c.step);
        if (c.step) {
            EXPECT_EQ(*cursor, c.cursor);
        }
        EXPECT_NEAR(s.position, 0.5 + c.moved / 768.0, 1e-15);
        EXPECT_TRUE(s.requests.empty());  // the caller quantizes and notifies
    }
    RecordingSlider zero;
    zero.mousePixels = 0;
    // Even a drag of no distance writes the corrected pixel count back into the field.
    zero.dragBy(0);
    EXPECT_EQ(zero.mousePixels, 1);  // for good
}

TEST(SliderSteps, WheelAndKeys) {
    struct Case {
        int delta;
        bool fine;
        double keySteps;
    };
    // Every started notch of 120 counts in full, away from zero: 1 acts like 120, and 121 makes
    // two notches, 20 steps. Fine mode shrinks each step to a tenth but keeps their number, so
    // -240 moves only 2 key steps yet still notifies 20 times.
    const Case cases[] = {
        {120, false, 10}, {1, false, 10},   {-240, false, -20}, {-1, false, -10},
        {0, false, 0},    {121, false, 20}, {120, true, 1},     {-240, true, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        RecordingSlider s;
        s.position = 0.5;
        s.fineMode = c.fine;
        s.wheelBy(c.delta);
        EXPECT_NEAR(s.position, 0.5 + c.keySteps / 256.0, 1e-12);
        // Each of the single steps quantizes and notifies.
        EXPECT_EQ(s.count(SliderRequest::Changed), static_cast<int>(std::fabs(c.keySteps) * (c.fine ? 10 : 1)));
    }

    RecordingSlider room(kVirtualRoom);
    room.position = 0.995;
    // 0.995 + 0.01 overshoots and is clamped to 1.0. The excess is not remembered, so the step
    // back lands on 0.99 and not on 0.995.
    room.keyStepBy(+1);
    EXPECT_EQ(room.position, 1.0);
    EXPECT_EQ(room.valueText, "100%");
    room.keyStepBy(-1);
    EXPECT_NEAR(room.position, 0.99, 1e-15);
    EXPECT_EQ(room.count(SliderRequest::Changed), 2);
}

TEST(SliderSteps, DefaultStoredAndRestored) {
    RecordingSlider room(kVirtualRoom);
    room.position = 0.8;
    // Only the stored default changes, not the current value, so the parent is not told.
    // resetToDefault does move the slider and therefore notifies and rewrites the text.
    room.setDefaultToCurrent();
    EXPECT_EQ(room.snap, 0.8);
    EXPECT_TRUE(room.requests.empty());
    room.position = 0.1;
    room.resetToDefault();
    EXPECT_EQ(room.position, 0.8);
    EXPECT_EQ(room.valueText, "80%");
    EXPECT_EQ(room.requests, std::vector<SliderRequest>{SliderRequest::Changed});
}

TEST(SliderSteps, FineModeSwitchRewritesTheText) {
    RecordingSlider gain(kOutputGain);
    gain.show(0.5);
    // Drops the repaint caused by show, so that the count below covers the two setFineMode(true)
    // calls alone.
    gain.repaints = 0;
    gain.setFineMode(true);
    EXPECT_EQ(gain.valueText, "-6.021dB");
    gain.setFineMode(true);  // no change, no repaint
    EXPECT_EQ(gain.repaints, 1);
    gain.setFineMode(false);
    EXPECT_EQ(gain.valueText, "-6.0dB");
}

TEST(SliderText, LeadingNumberAndFormats) {
    struct NumberCase {
        const char* text;
        std::optional<double> number;
    };
    // Reading stops at the first character that cannot continue the number: "1e" gives 1 because
    // an exponent without digits is not part of it, and "3,5" gives 3 because only a point
    // separates decimals. Only one sign is allowed.
    const NumberCase numbers[] = {
        {"12", 12.0},     {" \t-1.5e2x", -150.0}, {"+.5", 0.5},     {"5.", 5.0},
        {"1e", 1.0},      {"-inf", -INFINITY},   {"x1", std::nullopt}, {"-", std::nullopt},
        {"+-1", std::nullopt}, {"nan", std::nullopt}, {"", std::nullopt}, {"3,5", 3.0},
    };
    for (const NumberCase& c : numbers) {
        SCOPED_TRACE(c.text);
        // Comparing optionals checks presence as well as value, so a refused text cannot pass as
        // 0.
        EXPECT_EQ(leadingNumber(c.text), c.number);
    }
    // A doubled percent sign is literal and takes no argument, so "%%%g" still takes one double
    // while "100%%" takes none.
    for (const char* good : {"%.2lf V", "%5.2f%%", "%%%g", "%+08.3e", "x%a"}) {
        EXPECT_TRUE(isOneDoubleFormat(good)) << good;
    }
    // Each of these would make printf read something other than one double, which is undefined
    // behaviour, or read none at all: "%*f" also wants an int for the width, "%Lf" a long double,
    // and "%n" writes through a pointer.
    for (const char* bad : {"%s", "%d", "%.1lf %.1lf", "100%%", "%*f", "%Lf", "%", "%n", ""}) {
        EXPECT_FALSE(isOneDoubleFormat(bad)) << bad;
    }
}

}  // namespace
}  // namespace corvane
