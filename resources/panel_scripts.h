/* The property scripts of the editor panel's three items: the texts of controls 1000-1002 of
 * dialog template 203 (corvane_headphones.rc), which the widgets that take over those buttons
 * read to configure themselves. The resource script puts them into the DLL; the widget
 * gallery, the benchmarks and the widget tests draw and parse the same ones from here.
 *
 * The "$" tags in the leading comments pick the sliders' display kinds: percent for the room,
 * volume for the gain. Plain #defines of one string literal each: the resource compiler reads
 * this file too, and it does not join adjacent literals.
 */
#ifndef CORVANE_PANEL_SCRIPTS_H
#define CORVANE_PANEL_SCRIPTS_H

#define CORVANE_ROOM_SCRIPT "/*$%$c*/title 'Virtual Room';snap=0.3;darkColor=0x0395C8;borderColor=0x0395C8;blendColor=0x96D5F5;"
#define CORVANE_GAIN_SCRIPT "/*$v$c*/title 'Output Gain';maxValue=1.0;borderColor=0x226D9B;"
#define CORVANE_BYPASS_SCRIPT "title 'Bypass';borderColor=0xFFFFFF;backColor=0xFFFFFF;foreColor=0x000000;litColor=0xFF8888;"

#ifndef RC_INVOKED
namespace corvane::panel_scripts {
inline constexpr const char* kRoom = CORVANE_ROOM_SCRIPT;      /* item 1000, "Virtual Room" */
inline constexpr const char* kGain = CORVANE_GAIN_SCRIPT;      /* item 1001, "Output Gain" */
inline constexpr const char* kBypass = CORVANE_BYPASS_SCRIPT;  /* item 1002, "Bypass" */
}  // namespace corvane::panel_scripts
#endif

#endif
