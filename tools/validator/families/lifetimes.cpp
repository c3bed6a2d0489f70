// Family 5: lifetimes. Many create / prepare / process / destroy cycles of the effect (with
// its factory) and of the jetAudio object, and editor open/close cycles (createEditor,
// attachEffect, createPanel in a host window, the window destroyed, destroy). From cycle 10
// on, the process's handles, GDI and USER objects and pagefile-backed memory must stay within
// a small slack of their level then: what a cycle takes, it gives back.
#include <windows.h>

#include <string>
#include <vector>

#include "tests/support/gui/message_pump.h"
#include "tools/common/tray_manager_process.h"
#include "tools/jetaudio_host/jetaudio_client.h"
#include "tools/validator/family.h"
#include "tools/validator/guarded_audio.h"
#include "tools/validator/plugin_dll.h"
#include "tools/validator/preset_registry.h"
#include "tools/validator/process_figures.h"
#include "tools/validator/wave_format.h"

namespace corvane::validator {
namespace {

constexpr int kBaselineCycle = 10;
constexpr int kHandleSlack = 4;
constexpr int kObjectSlack = 4;
// Less than two effects (each holds a megabyte of delay memory): a leak of one per cycle
// shows many times over, heap growth from fragmentation does not.
constexpr int64_t kMemorySlack = 2 * 1024 * 1024;

struct Drift {
    int handles = 0;
    int gdi = 0;
    int user = 0;
    int64_t memory = 0;

    void take(const ProcessFigures& base, const ProcessFigures& now) {
        handles = std::max(handles, now.handles - base.handles);
        gdi = std::max(gdi, now.gdiObjects - base.gdiObjects);
        user = std::max(user, now.userObjects - base.userObjects);
        memory = std::max(memory, now.pagefileBytes - base.pagefileBytes);
    }
    void check(ValidationReport& report, const std::string& what) const {
        report.check(handles <= kHandleSlack, what,
                     "handles grew by " + std::to_string(handles) + " after cycle 10");
        report.check(gdi <= kObjectSlack && user <= kObjectSlack, what,
                     "GDI/USER objects grew by " + std::to_string(gdi) + "/" +
                         std::to_string(user) + " after cycle 10");
        report.check(memory <= kMemorySlack, what,
                     "memory grew by " + std::to_string(memory) + " bytes after cycle 10");
    }
};

void effectCycle(const PluginDll& dll, GuardedStereo& audio, ValidationReport& report, int n) {
    RawEffect effect(dll);
    if (!report.check(effect.valid() && effect.prepare(48000.0f, 2, 1024),
                      "effect cycle " + std::to_string(n), "no effect at 48000 Hz stereo"))
        return;
    for (int64_t position = 0; position < 4 * 1024; position += 1024) {
        audio.arm();
        effect.processEvents(position, audio.inputPointers(), 1, audio.outputPointers(), 1,
                             nullptr, 1024);
    }
    report.check(audio.verify(1024).empty(), "effect cycle " + std::to_string(n),
                 audio.verify(1024));
}

void jetAudioCycle(jetaudio_host::JetAudioClient& client, std::vector<int16_t>& samples,
                   ValidationReport& report, int n) {
    const std::string name = "jetAudio cycle " + std::to_string(n);
    if (!report.check(client.create(0), name, "JPluginCreate gave null")) return;
    const WAVEFORMATEX format = pcmFormat(2, 44100);
    report.check(client.setFormat(&format) == 1, name, "44100 Hz stereo PCM refused");
    client.reset();
    const auto bytes = static_cast<int32_t>(samples.size() * sizeof(int16_t));
    for (int k = 0; k < 4; ++k)
        report.check(client.process(samples.data(), bytes) == bytes, name,
                     "process did not take the block");
    client.destroy();
}

// A plain top-level window for the panel, as a host's own frame.
HWND createHostWindow() {
    static const char* const kClass = [] {
        WNDCLASSA c{};
        c.lpfnWndProc = DefWindowProcA;
        c.hInstance = GetModuleHandleA(nullptr);
        c.lpszClassName = "corvane_validate_host";
        RegisterClassA(&c);
        return "corvane_validate_host";
    }();
    return CreateWindowExA(0, kClass, "corvane_validate", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN,
                           0, 0, 420, 260, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

void editorCycle(void* factory, RawEffect& effect, ValidationReport& report, int n) {
    const std::string name = "editor cycle " + std::to_string(n);
    void* editor = callSlot<void*>(factory, factory_slot::createEditor);
    if (!report.check(editor != nullptr, name, "createEditor gave null")) return;
    callSlot<int32_t>(editor, editor_slot::attachEffect, effect.object());
    HWND host = createHostWindow();
    report.check(host != nullptr, name, "no host window");
    report.check(callSlot<int32_t>(editor, editor_slot::createPanel, host, int32_t{0}, int32_t{0},
                                   int32_t{0}, int32_t{0}) == 1,
                 name, "createPanel did not answer 1");
    UpdateWindow(host);
    gui_test::pumpPending();
    report.check(callSlot<int32_t>(editor, editor_slot::refresh) == 1, name,
                 "refresh did not answer 1");
    gui_test::pumpPending();
    if (host != nullptr) DestroyWindow(host);
    callSlot<void*>(editor, editor_slot::destroy, int32_t{1});
    gui_test::pumpPending();
}

}  // namespace

void runLifetimes(FamilyContext& context) {
    ValidationReport& report = *context.report;
    PluginDll dll;
    if (!loadDllUnderTest(context, dll)) return;
    const int cycles = 200 + 100 * (context.level - 1) / 3;

    GuardedStereo audio(1024);
    for (int c = 0; c < 2; ++c)
        for (int32_t f = 0; f < 1024; ++f) audio.input(c)[f] = (f % 100) < 50 ? 0.5f : -0.5f;
    // The first count makes what counting itself needs (the window station's objects for
    // the GDI and USER walks); only later counts are compared.
    ProcessFigures base = takeProcessFigures();
    Drift effectDrift;
    for (int n = 1; n <= cycles; ++n) {
        effectCycle(dll, audio, report, n);
        if (n == kBaselineCycle) base = takeProcessFigures();
        if (n > kBaselineCycle && (n % 10 == 0 || n == cycles))
            effectDrift.take(base, takeProcessFigures());
    }
    effectDrift.check(report, "effect cycles");

    // The editor: only with a screen to open it on.
    const int editorCycles = cycles / 2;
    Drift editorDrift;
    int editorsRun = 0;
    if (GetSystemMetrics(SM_CXSCREEN) > 0) {
        void* editorFactory = dll.createFactory();
        RawEffect edited(dll);
        for (int n = 1; editorFactory != nullptr && edited.valid() && n <= editorCycles; ++n) {
            editorCycle(editorFactory, edited, report, n);
            ++editorsRun;
            if (n == kBaselineCycle) base = takeProcessFigures();
            if (n > kBaselineCycle && (n % 10 == 0 || n == editorCycles))
                editorDrift.take(base, takeProcessFigures());
        }
        if (editorFactory != nullptr)
            callSlot<void*>(editorFactory, factory_slot::destroy, int32_t{1});
        editorDrift.check(report, "editor cycles");
    }

    // The jetAudio object saves its preset at every destruction: keep the user's own.
    const PresetRegistry registry(dll.pluginId());
    PresetGuard keepPreset(registry);

    // jetAudio objects register with the tray manager; this family runs one of its own.
    TrayManagerProcess manager;
    if (!report.check(manager.start(), "set-up", kNeedsTrayManager)) return;
    jetaudio_host::JetAudioClient client;
    std::string error;
    if (!client.load(context.dllPath, &error)) return report.fail("loading for jetAudio", error);
    std::vector<int16_t> samples(2 * 1152);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>((i % 200) * 100 - 10000);
    Drift jetDrift;
    for (int n = 1; n <= cycles; ++n) {
        jetAudioCycle(client, samples, report, n);
        if (n == kBaselineCycle) base = takeProcessFigures();
        if (n > kBaselineCycle && (n % 10 == 0 || n == cycles))
            jetDrift.take(base, takeProcessFigures());
    }
    jetDrift.check(report, "jetAudio cycles");

    report.figure("effect_cycles", static_cast<int64_t>(cycles));
    report.figure("jetaudio_cycles", static_cast<int64_t>(cycles));
    report.figure("editor_cycles", static_cast<int64_t>(editorsRun));
    for (const auto& [what, drift] : {std::pair{"effect", &effectDrift}, std::pair{"jetaudio", &jetDrift},
                                      std::pair{"editor", &editorDrift}}) {
        report.figure(std::string(what) + "_drift", std::to_string(drift->handles) + "h/" +
                                                        std::to_string(drift->gdi) + "g/" +
                                                        std::to_string(drift->user) + "u/" +
                                                        std::to_string(drift->memory / 1024) + "kB");
    }
    report.figure("gui_resources", static_cast<int64_t>(base.guiResourcesGdi + base.guiResourcesUser));
}

}  // namespace corvane::validator
