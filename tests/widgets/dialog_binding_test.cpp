#include "widgets/dialog_binding.h"
#include "widgets/dialog_template.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace corvane {
namespace {

// An object behind a dialog window; it records every message that reaches it.
struct Recorder {
    std::vector<UINT> messages;
    // Set while WM_INITDIALOG is handled, so it already holds the handle when the create call
    // returns.
    HWND window = nullptr;
    // When set, creates this child dialog for its own object while handling WM_INITDIALOG.
    Recorder* nestedChild = nullptr;

    // Defined after createBound, which it calls for the nested dialog; createBound in turn needs
    // Recorder to be complete.
    INT_PTR dialogMessage(HWND dialog, UINT message, WPARAM, LPARAM);
};

// A 60 by 20 frame at the origin with no caption and no font, so the template header has no font
// part.
DialogFrame plainFrame(DWORD style) { return {style, 0, 0, 0, 60, 20, "", 0, nullptr}; }

// Creates a dialog whose messages go to object, or returns null if the template or the window
// cannot be made. The object must outlive the window, since it is called up to WM_NCDESTROY.
HWND createBound(Recorder& object, HWND parent, DWORD style = WS_POPUP) {
    DialogTemplate dialog;
    if (!dialog.write(plainFrame(style),
                      {{WS_CHILD | WS_VISIBLE, 0, 2, 2, 40, 10, 150, 0x0081, "text"}})) {
        return nullptr;
    }
    // Must come before the create call, because the dialog procedure already runs inside it and
    // needs the object by then. It ends with this function, yet the window keeps its object.
    PendingDialog pending(&object);
    HWND window = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog.get(), parent,
                                             boundDialogProc<Recorder>, 0);
    EXPECT_EQ(pending.claimed(), window != nullptr);
    return window;
}

INT_PTR Recorder::dialogMessage(HWND dialog, UINT message, WPARAM, LPARAM) {
    messages.push_back(message);
    if (message == WM_INITDIALOG) {
        window = dialog;
        // By now the outer window has claimed its own object, so the registration made in here is
        // left for the child.
        if (nestedChild) createBound(*nestedChild, dialog, WS_CHILD);
        return TRUE;
    }
    return FALSE;
}

// Every call of this procedure, with the object it found.
std::vector<std::pair<UINT, void*>> seenByProbe;

INT_PTR CALLBACK probeProc(HWND dialog, UINT message, WPARAM, LPARAM) {
    void* object = dialogObject(dialog);
    // Logged before the release below, so the WM_NCDESTROY entry still carries the object.
    seenByProbe.emplace_back(message, object);
    if (message == WM_NCDESTROY) releaseDialogObject(dialog);
    return message == WM_INITDIALOG;
}

// Registers nothing itself: the window gets whatever object the caller has pending, or none.
HWND createProbe(HWND parent = nullptr) {
    DialogTemplate dialog;
    EXPECT_TRUE(dialog.write(plainFrame(WS_POPUP), {}));
    return CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog.get(), parent, probeProc, 0);
}

TEST(DialogBinding, TheObjectIsThereFromTheFirstMessageToTheLast) {
    int object = 0;
    seenByProbe.clear();
    // Declared outside the scope so that the window is destroyed after the registration has ended;
    // the object must still be found then.
    HWND window;
    {
        PendingDialog pending(&object);
        window = createProbe();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(pending.claimed());
    }
    DestroyWindow(window);
    ASSERT_FALSE(seenByProbe.empty());
    bool sawInit = false;
    for (const auto& [message, found] : seenByProbe) {
        EXPECT_EQ(found, &object) << "message " << message;
        sawInit = sawInit || message == WM_INITDIALOG;
    }
    EXPECT_TRUE(sawInit);
    EXPECT_EQ(seenByProbe.back().first, UINT{WM_NCDESTROY});
}

TEST(DialogBinding, BoundProcedureHandsEveryMessageToTheOwner) {
    Recorder owner;
    HWND window = createBound(owner, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(owner.window, window);
    // Recorder answers FALSE, so the result is the dialog's default for an unknown message, 0.
    EXPECT_EQ(SendMessageA(window, WM_USER + 7, 0, 0), 0);
    DestroyWindow(window);
    ASSERT_FALSE(owner.messages.empty());
    EXPECT_NE(std::find(owner.messages.begin(), owner.messages.end(), UINT{WM_INITDIALOG}),
              owner.messages.end());
    EXPECT_NE(std::find(owner.messages.begin(), owner.messages.end(), UINT{WM_USER + 7}),
              owner.messages.end());
    EXPECT_EQ(owner.messages.back(), UINT{WM_NCDESTROY});
}

TEST(DialogBinding, AFailedCreationLeavesNothingForTheNextWindow) {
    int object = 0;
    {
        PendingDialog pending(&object);
        // An owner that is no window: the dialog is never created, nothing claims the object.
        EXPECT_EQ(createProbe(reinterpret_cast<HWND>(static_cast<INT_PTR>(0x7FF0))), nullptr);
        // Still unclaimed here, so the registration has to be withdrawn when pending goes out of
        // scope. Otherwise the probe created next, which registers nothing, would pick up &object.
        EXPECT_FALSE(pending.claimed());
    }
    seenByProbe.clear();
    HWND window = createProbe();
    ASSERT_NE(window, nullptr);
    DestroyWindow(window);
    ASSERT_FALSE(seenByProbe.empty());
    for (const auto& seen : seenByProbe) EXPECT_EQ(seen.second, nullptr);
}

TEST(DialogBinding, AWindowWithoutObjectNeverTakesALaterRegistration) {
    seenByProbe.clear();
    // Created with nothing pending, so it is settled as having no object. Later messages must not
    // make it look for one again.
    HWND unowned = createProbe();
    ASSERT_NE(unowned, nullptr);
    int object = 0;
    {
        PendingDialog pending(&object);
        SendMessageA(unowned, WM_USER, 0, 0);  // a message between registration and creation
        // createBound adds a second registration on top of the waiting one. The newest is claimed
        // first, and the older one is left untouched.
        Recorder owner;
        HWND window = createBound(owner, nullptr);
        ASSERT_NE(window, nullptr);  // ... the new window claims the latest registration
        DestroyWindow(window);
        EXPECT_FALSE(pending.claimed());  // ... and the older one is still waiting
    }
    DestroyWindow(unowned);
    // The other window uses boundDialogProc, so this log holds only the messages of the unowned
    // one, its destruction included.
    for (const auto& seen : seenByProbe) EXPECT_EQ(seen.second, nullptr);
}

TEST(DialogBinding, ADialogCreatedWhileAnotherInitialisesGetsItsOwnObject) {
    Recorder outer, inner;
    outer.nestedChild = &inner;
    HWND window = createBound(outer, nullptr);
    ASSERT_NE(window, nullptr);
    ASSERT_NE(inner.window, nullptr);
    EXPECT_EQ(GetParent(inner.window), window);
    SendMessageA(window, WM_USER + 1, 0, 0);
    SendMessageA(inner.window, WM_USER + 2, 0, 0);
    auto count = [](const Recorder& r, UINT message) {
        return std::count(r.messages.begin(), r.messages.end(), message);
    };
    EXPECT_EQ(count(outer, WM_USER + 1), 1);
    EXPECT_EQ(count(outer, WM_USER + 2), 0);
    EXPECT_EQ(count(inner, WM_USER + 1), 0);
    EXPECT_EQ(count(inner, WM_USER + 2), 1);
    EXPECT_EQ(count(inner, WM_INITDIALOG), 1);
    // Destroying the parent destroys its child window too, so both recorders must end with
    // WM_NCDESTROY.
    DestroyWindow(window);
    EXPECT_EQ(inner.messages.back(), UINT{WM_NCDESTROY});
    EXPECT_EQ(outer.messages.back(), UINT{WM_NCDESTROY});
}

TEST(DialogBinding, ThreadsCreatingAtTheSameTimeEachGetTheirOwn) {
    constexpr int kThreads = 4, kRounds = 25;
    std::atomic<int> registered{0};
    std::atomic<int> mismatches{0}, failures{0};
    auto worker = [&](int) {
        for (int round = 0; round < kRounds; ++round) {
            Recorder owner;
            DialogTemplate dialog;
            const int target = kThreads * (round + 1);
            if (!dialog.write(plainFrame(WS_POPUP), {})) {
                ++failures;
                ++registered;  // the others need not wait for this one
                continue;
            }
            PendingDialog pending(&owner);
            // Every thread registers before any of them creates its window (within a bound:
            // a thread that is stuck must not hold the others forever).
            ++registered;
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (registered.load() < target && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::yield();
            }
            if (registered.load() < target) ++failures;
            HWND window = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialog.get(),
                                                     nullptr, boundDialogProc<Recorder>, 0);
            if (!window) {
                ++failures;
                continue;
            }
            if (owner.window != window) ++mismatches;
            DestroyWindow(window);
        }
    };
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i) threads.emplace_back(worker, i);
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(DialogTemplate, WritesTheClassicLayout) {
    DialogTemplate dialog(1024);
    ASSERT_TRUE(dialog.write({WS_POPUP, 0, 0, 0, 36, 10, "", 8, "Tahoma"},
                             {{0x50000080, WS_EX_STATICEDGE, 0, 0, 36, 10, 150, 0x0081, "?"}}));
    const auto* bytes = reinterpret_cast<const BYTE*>(dialog.get());
    // Offsets are in bytes from the start of the template, also for the 16-bit fields.
    auto word = [&](std::size_t at) { return *reinterpret_cast<const WORD*>(bytes + at); };
    auto dword = [&](std::size_t at) { return *reinterpret_cast<const DWORD*>(bytes + at); };
    // The frame passed only WS_POPUP; DS_SETFONT was added by write because a font was given.
    EXPECT_EQ(dword(0), 0x80000040u);  // WS_POPUP | DS_SETFONT
    EXPECT_EQ(dword(4), 0u);
    EXPECT_EQ(word(8), 1);                                // one item
    EXPECT_EQ(word(14), 36);                              // cx
    EXPECT_EQ(word(16), 10);                              // cy
    EXPECT_EQ(word(18), 0);                               // no menu
    EXPECT_EQ(word(20), 0);                               // the standard class
    EXPECT_EQ(word(22), 0);                               // empty caption
    EXPECT_EQ(word(24), 8);                               // points
    const wchar_t tahoma[] = L"Tahoma";
    EXPECT_EQ(std::memcmp(bytes + 26, tahoma, sizeof tahoma), 0);
    // The name takes 14 bytes with its terminator, so it ends at 26 + 14 = 40, and (40 + 3) / 4 *
    // 4 is 40 again.
    const std::size_t item = (26 + sizeof tahoma + 3) / 4 * 4;  // aligned to 4 bytes
    EXPECT_EQ(dword(item), 0x50000080u);
    EXPECT_EQ(dword(item + 4), DWORD{WS_EX_STATICEDGE});
    EXPECT_EQ(word(item + 16), 150);
    // 0xFFFF says that a class number follows instead of a class name; 0x0081 is the edit control.
    EXPECT_EQ(word(item + 18), 0xFFFF);
    EXPECT_EQ(word(item + 20), 0x0081);
    EXPECT_EQ(word(item + 22), L'?');
    EXPECT_EQ(word(item + 24), 0);
    EXPECT_EQ(word(item + 26), 0);  // no creation data

    // Item texts are cut to 50 characters; a block that is too small is refused.
    const std::string longText(80, 'x');
    ASSERT_TRUE(dialog.write(plainFrame(WS_POPUP), {{0, 0, 0, 0, 1, 1, 1, 0x0082, longText.c_str()}}));
    // The header is 18 fixed bytes plus three empty words, 24 in all and already aligned. The item
    // has 18 bytes plus 4 for its class, so the text starts at 46.
    const std::size_t text = 24 + 22;  // header without font, then the item's fixed part
    EXPECT_EQ(word(text + 49 * 2), L'x');
    EXPECT_EQ(word(text + 50 * 2), 0);
    // Less than the 24 bytes of the bare header, so even a dialog without items does not fit, and
    // get() then gives null.
    DialogTemplate tiny(16);
    EXPECT_FALSE(tiny.write(plainFrame(WS_POPUP), {}));
    EXPECT_EQ(tiny.get(), nullptr);
}

}  // namespace
}  // namespace corvane
