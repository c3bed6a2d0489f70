#pragma once
// The property page of a registered jetAudio plug-in object: a thread of its own that polls the
// control block's pageRequest every 100 ms and, when the request names the object's slot,
// shows the effect's editor panel in the modal frame dialog 30010 until the page is closed.
// The thread ends by itself once the object's slotIndex is negative, writing
// kPageThreadEnded as its very last access to the object.
//
// The frame and the panel belong to the page thread. Other threads reach them only by
// posting: WM_CLOSE ends the page, and the two messages below change the caption and read
// the effect's values back into the panel.

#include <windows.h>

#include <cstdint>

#include "host/resource_ids.h"

namespace corvane {

class JetAudioPlugin;

class PropertyPage {
public:
    static constexpr DWORD kThreadStackBytes = 131072;
    static constexpr DWORD kPollMilliseconds = 100;
    static constexpr WORD kFrameTemplate = CORVANE_IDD_PAGE_FRAME;
    // Posted to the frame: show the caption the plug-in's titleState names.
    static constexpr UINT kShowTitleMessage = WM_APP + 1;
    // Posted to the frame: the effect changed elsewhere; refresh the panel.
    static constexpr UINT kRefreshMessage = WM_APP + 2;

    // Starts the page thread for a registered object; null when it cannot be started.
    static HANDLE startThread(JetAudioPlugin& plugin) noexcept;

private:
    static DWORD WINAPI threadMain(void* plugin) noexcept;
    static void pollRequests(JetAudioPlugin& plugin) noexcept;
    // Shows the page until it is closed; nothing when no editor can be made.
    static void showPage(JetAudioPlugin& plugin) noexcept;
    // The frame's dialog procedure: WM_INITDIALOG, WM_CLOSE and the two posted messages;
    // everything else gets the default dialog handling.
    static INT_PTR CALLBACK frameProcedure(HWND frame, UINT message, WPARAM wParam,
                                           LPARAM lParam) noexcept;
    // WM_INITDIALOG: caption, size, the panel inside.
    static INT_PTR openFrame(HWND frame, JetAudioPlugin& plugin) noexcept;
};

}  // namespace corvane
