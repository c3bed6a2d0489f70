/*
 * Holds the table of test families and the ways to reach it. Each row ties a number and a short
 * name to a description of what is tested and the function that runs it. Callers either walk the
 * whole table with families() and familyCount(), or pick one row with findFamily(). The table is
 * constant and lives as long as the program, so the returned pointers stay valid and need no
 * freeing.
 */
#include "tools/validator/family.h"

namespace corvane::validator {
namespace {

const Family kFamilies[] = {
    {1, "formats", "every accepted rate x block x hostile input: finite output in the frames only, "
                   "the tail back below -90 dBFS after 30 s of silence",
     runFormats},
    {2, "threads", "parameters, bypass and commands set from a second thread during 20 s of "
                   "audio: no crash, finite bounded output",
     runCrossThread},
    {3, "records", "hostile records in processEvents (sizes, types, times, indices, NaN): no "
                   "crash, frames only, a valid record after them still applied",
     runHostileRecords},
    {4, "state", "saveState -> loadState -> saveState byte-identical; every truncation and "
                 "seeded mutations of a saved set: no crash, still processes",
     runState},
    {5, "lifetimes", "create/process/destroy cycles of the effect and the jetAudio object, "
                     "editor open/close cycles: handles, GDI/USER objects and memory stay at "
                     "their level",
     runLifetimes},
    {6, "presets", "corrupt \"(autosave_jaud)\" values in the registry: JPluginCreate still "
                   "works and writes a good value back",
     runPresets},
    {7, "arguments", "out-of-range indices, null pointers, odd channel counts: neutral answers, "
                     "nothing changed",
     runOddArguments},
    {8, "allocations", "no heap allocation by the DLL while it processes, after the first "
                       "prepared block",
     runAllocations},
};

}  // namespace

const Family* families() { return kFamilies; }
// Taken from the array's size, so a new row is counted without further change.
int familyCount() { return static_cast<int>(sizeof kFamilies / sizeof kFamilies[0]); }

const Family* findFamily(int number) {
    // Compares the number field, not the row's position, so rows may be reordered; 9 matches no
    // row and gives null.
    for (const Family& f : kFamilies)
        if (f.number == number) return &f;
    return nullptr;
}

}  // namespace corvane::validator
