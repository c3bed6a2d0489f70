// corvane_validate: hammers the plug-in DLL the way a host's validator does, through its two
// exports and its tables by position only. Each family of checks runs in a child process of
// its own, so that a crash fails that family instead of ending the run.
//
//   corvane_validate [--level 1..10] [--seed N] [--family N] DLL
//
// Prints one line of figures per family; exits 1 when a family fails (naming the family, the
// case and the seed that replays it), 2 on a wrong command line.
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/validator/family.h"
#include "tools/validator/validation_report.h"

namespace {

using namespace corvane::validator;

// Fifteen minutes, or 900000 ms, for one family; a child still running then counts as hung.
constexpr DWORD kFamilyTimeoutMs = 15 * 60 * 1000;
// The parent takes 0 and this value as a child's own verdict and reports any other exit code as a
// crash, so runChild must not return a third value.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// A child rebuilds these from its command line, so a new option that affects the checks must also
// go into the command in runFamilyInChild and into replayCommand.
struct Options {
    int level = kDefaultLevel;
    uint64_t seed = 1;
    int family = 0;      // 0: all
    bool child = false;  // run one family in this process
    std::string dll;
    bool help = false;
};

void printUsage() {
    std::printf(
        "Usage: corvane_validate [--level 1..10] [--seed N] [--family N] DLL\n"
        "\n"
        "Loads the Corvane Headphones DLL and validates it through its exports and slot\n"
        "tables, one family of checks per child process. Higher levels run more cases and\n"
        "longer (default level %d). The seed chooses every random case; a failure prints\n"
        "the command that replays it.\n"
        "\n"
        "Families:\n",
        kDefaultLevel);
    for (int i = 0; i < familyCount(); ++i)
        std::printf("  %d %-12s %s\n", families()[i].number, families()[i].name,
                    families()[i].proves);
    std::printf("\nExit status: 0 all passed, 1 a family failed, 2 wrong command line.\n");
}

// Base 0 lets the prefix choose, so "0x10" is 16 and "010" is 8. errno is cleared first because
// strtoull sets it on overflow but does not reset it on success. The end tests refuse "" and
// "12x", and "-1" is refused because strtoull would wrap it to the largest value.
bool parseNumber(const char* text, uint64_t& value) {
    char* end = nullptr;
    errno = 0;
    value = std::strtoull(text, &end, 0);
    return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

std::string parseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Moves the loop's own i past the value, so that it is not read again as an option or a
        // DLL path. With no argument left it fails before touching argv.
        auto value = [&](uint64_t& out) -> bool {
            return i + 1 < argc && parseNumber(argv[++i], out);
        };
        uint64_t n = 0;
        if (a == "--help" || a == "-h") {
            options.help = true;
        } else if (a == "--level") {
            // value(n) has to run first, since the range tests read the n it fills.
            if (!value(n) || n < kMinLevel || n > kMaxLevel) return "--level needs 1 to 10";
            options.level = static_cast<int>(n);
        } else if (a == "--seed") {
            if (!value(n)) return "--seed needs a whole number";
            options.seed = n;
        } else if (a == "--family") {
            if (!value(n) || findFamily(static_cast<int>(n)) == nullptr)
                return "--family needs a family number (see --help)";
            options.family = static_cast<int>(n);
        } else if (a == "--child") {
            options.child = true;
        } else if (!a.empty() && a[0] == '-') {
            // Comes before the path branches, so a path that starts with '-' is refused. An empty
            // argument passes on to them and leaves the path empty, which the check after the loop
            // catches.
            return "unknown option '" + a + "'";
        } else if (options.dll.empty()) {
            options.dll = a;
        } else {
            return "more than one DLL given";
        }
    }
    if (!options.help && options.dll.empty()) return "no DLL given";
    return {};
}

// Leaves out --child, so a replay goes through the parent again and a crash is still reported.
std::string replayCommand(const Options& options, int family) {
    return "corvane_validate --level " + std::to_string(options.level) + " --seed " +
           std::to_string(options.seed) + " --family " + std::to_string(family) + " " +
           options.dll;
}

// The child's side: one family in this process, its line on stdout.
int runChild(const Options& options) {
    const Family* family = findFamily(options.family);
    ValidationReport report;
    FamilyContext context{options.dll, options.level, options.seed, &report};
    const DWORD start = GetTickCount();
    family->run(context);
    // The tick count wraps after about 49.7 days, but the unsigned subtraction still gives the
    // right span across one wrap.
    report.figure("seconds", (GetTickCount() - start) / 1000.0, 1);
    std::printf("family %d %-11s %s %s\n", family->number, family->name,
                report.passed() ? "ok    " : "FAILED", report.figuresLine().c_str());
    if (!report.passed()) {
        std::printf("  %lld failing case(s); the first:\n",
                    static_cast<long long>(report.failures()));
        for (const std::string& f : report.keptFailures()) std::printf("    %s\n", f.c_str());
        std::printf("  replay: %s\n", replayCommand(options, family->number).c_str());
    }
    std::fflush(stdout);
    return report.passed() ? 0 : kExitFailed;
}

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// The parent's side: each family in a child process; a crash or a hang is that family's
// failure.
bool runFamilyInChild(const Options& options, const Family& family) {
    char self[MAX_PATH];
    GetModuleFileNameA(nullptr, self, MAX_PATH);
    // Both paths are quoted so that spaces do not split them. The application name passed below is
    // null, so CreateProcessA takes the program from the first quoted part.
    std::string command = quoted(self) + " --child --family " + std::to_string(family.number) +
                          " --level " + std::to_string(options.level) + " --seed " +
                          std::to_string(options.seed) + " " + quoted(options.dll);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Handle inheritance lets the child's line reach the parent's output, also when that is
    // redirected.
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        std::printf("family %d %-11s FAILED cannot start a child process (error %lu)\n",
                    family.number, family.name, GetLastError());
        return false;
    }
    const DWORD waited = WaitForSingleObject(process.hProcess, kFamilyTimeoutMs);
    DWORD code = 0;
    if (waited != WAIT_OBJECT_0) {
        TerminateProcess(process.hProcess, 3);
        // TerminateProcess only starts the ending; this waits until the process is gone, so that
        // two families do not overlap.
        WaitForSingleObject(process.hProcess, INFINITE);
        std::printf("family %d %-11s FAILED did not finish within %lu s\n  replay: %s\n",
                    family.number, family.name, kFamilyTimeoutMs / 1000,
                    replayCommand(options, family.number).c_str());
        // Without this, code would still be 0 and the hung family would count as passed.
        code = kExitFailed;
    } else {
        GetExitCodeProcess(process.hProcess, &code);
        // For 0 or 1 the child has printed its own line and the parent adds nothing. An access
        // violation, for example, arrives here as 0xC0000005.
        if (code != 0 && code != static_cast<DWORD>(kExitFailed)) {
            std::printf("family %d %-11s FAILED crashed (exit code 0x%08lX)\n  replay: %s\n",
                        family.number, family.name, code,
                        replayCommand(options, family.number).c_str());
        }
    }
    // Both handles are the parent's to close, and not earlier, as the waits and the exit code need
    // the process handle.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    std::fflush(stdout);
    return code == 0;
}

}  // namespace

// The same program is parent and child. With --child it runs one family and returns its verdict;
// otherwise it starts the chosen families one after another and returns 1 if any of them failed.
int main(int argc, char** argv) {
    // A crash in a family must end its child with an exit code, not a dialog.
    SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOGPFAULTERRORBOX | SEM_NOOPENFILEERRORBOX);
    Options options;
    const std::string error = parseOptions(argc, argv, options);
    if (!error.empty()) {
        std::fprintf(stderr, "corvane_validate: %s (try --help)\n", error.c_str());
        return kExitUsage;
    }
    if (options.help) {
        printUsage();
        return 0;
    }
    if (options.child) return runChild(options);

    std::printf("corvane_validate level %d seed %llu: %s\n", options.level,
                static_cast<unsigned long long>(options.seed), options.dll.c_str());
    // Each process has its own output buffer, so without this flush the heading could land after
    // the children's lines when the output goes to a file.
    std::fflush(stdout);
    int failed = 0;
    for (int i = 0; i < familyCount(); ++i) {
        const Family& family = families()[i];
        if (options.family != 0 && family.number != options.family) continue;
        // A failure is only counted, so the remaining families still run.
        if (!runFamilyInChild(options, family)) ++failed;
    }
    if (failed != 0) {
        std::printf("corvane_validate: %d family(ies) FAILED\n", failed);
        return kExitFailed;
    }
    std::printf("corvane_validate: all passed\n");
    return 0;
}
