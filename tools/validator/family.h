#pragma once
// What every validator family sees: the DLL under test, the strictness level, the seed, and
// the report it fills. A family runs in a child process of its own (main.cpp), so a crash
// ends only that family.
#include <cstdint>
#include <string>

#include "tools/validator/plugin_dll.h"
#include "tools/validator/validation_report.h"

namespace corvane::validator {

inline constexpr int kMinLevel = 1;
inline constexpr int kMaxLevel = 10;
inline constexpr int kDefaultLevel = 3;

// The jetAudio plug-in registers with the tray manager when it is created, and shows a
// message box when it finds none; the families that make jetAudio objects run the manager
// beside this program for their lifetime, as the jetAudio tests do.
inline constexpr const char* kNeedsTrayManager =
    "veduvuvu.exe beside corvane_validate did not start; the jetAudio rows need it";

struct FamilyContext {
    std::string dllPath;
    int level = kDefaultLevel;
    uint64_t seed = 1;
    ValidationReport* report = nullptr;
};

// Loads the DLL under test into `dll`; a failure is reported as the family's "loading" step.
inline bool loadDllUnderTest(FamilyContext& context, PluginDll& dll) {
    std::string error;
    if (dll.load(context.dllPath, &error)) return true;
    context.report->fail("loading", error);
    return false;
}

struct Family {
    int number;
    const char* name;     // short, for the figures line and failure messages
    const char* proves;   // one line for --help
    void (*run)(FamilyContext& context);
};

// The families in the order they run.
const Family* families();
int familyCount();
const Family* findFamily(int number);

// Each family's entry (families/*.cpp).
void runFormats(FamilyContext& context);
void runCrossThread(FamilyContext& context);
void runHostileRecords(FamilyContext& context);
void runState(FamilyContext& context);
void runLifetimes(FamilyContext& context);
void runPresets(FamilyContext& context);
void runOddArguments(FamilyContext& context);
void runAllocations(FamilyContext& context);

}  // namespace corvane::validator
