// The plug-in DLL, loaded by slot position like jetAudio loads it, meeting managers that fail:
// none at all, a published handle that is no window, test doubles that answer with slots out
// of range or stop answering, and programs named veduvuvu.exe where the plug-in must not look.
// Each test loads a copy of the DLL from a folder without veduvuvu.exe (its name has a blank),
// so nothing but the test's own double can answer.

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <string>
#include <vector>

#include "tests/jetaudio/preset_registry.h"
#include "tests/manager/manager_test_support.h"
#include "tests/manager/thread_census.h"
#include "tools/common/beside_this_program.h"
#include "tools/jetaudio_host/jetaudio_client.h"

namespace corvane {
namespace {

using jetaudio_host::JetAudioClient;
using test::FakeManager;
using test::MessageBoxWatcher;
using test::SharedBlock;

// Drives the plug-in DLL through JetAudioClient while the test owns the control block and decides
// what stands in for the manager. The fixture loads a lone copy of the DLL, and each fault is set
// up before client.create, by a value in the block's managerWindow, by a FakeManager that
// publishes itself there, or by planted programs. Tests then check the block, the recorded
// commands, the elapsed time and whether audio is still processed. Where a message box is
// expected, a MessageBoxWatcher must be running before create, because the box holds up the call
// until its OK button is pressed.
std::string tempFolder(const std::string& name) {
    char base[MAX_PATH];
    GetTempPathA(MAX_PATH, base);
    const std::string folder = std::string(base) + "corvane manager " +
                               std::to_string(GetCurrentProcessId()) + "\\" + name + "\\";
    CreateDirectoryA((std::string(base) + "corvane manager " +
                      std::to_string(GetCurrentProcessId())).c_str(), nullptr);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// The DLL copied alone into a folder of its own.
std::string loneDll() {
    // The static makes the copy once per test process; later calls return the same path and do not
    // try to overwrite a DLL that may be loaded.
    static const std::string path = [] {
        const std::string copy = tempFolder("lone plugin") + kPluginDllName;
        CopyFileA(besideThisProgram(kPluginDllName).c_str(), copy.c_str(), FALSE);
        return copy;
    }();
    return path;
}

// Processes a block of silence-free samples; true when the plug-in took it.
bool processesAudio(JetAudioClient& client) {
    // 2 * 512 samples of two bytes make 2048 bytes, which is both the size passed to process and
    // the answer that counts as taken.
    std::vector<int16_t> samples(2 * 512, 1000);
    return client.process(samples.data(), static_cast<int32_t>(samples.size() * 2)) ==
           static_cast<int32_t>(samples.size() * 2);
}

class Faults : public ::testing::Test {
protected:
    void SetUp() override {
        CORVANE_REQUIRE_PRIVATE_REGISTRY();
        // Checked before anything else touches the block, since operator-> and managerWindow() use
        // the mapped view without a test for null.
        ASSERT_TRUE(block);
        // No manager of any kind runs while these tests hold the manager lock.
        ASSERT_EQ(block.managerWindow(), nullptr);
        std::string error;
        ASSERT_TRUE(client.load(loneDll(), &error)) << error;
    }
    // Withdraws a handle that a test stored by hand, so that the next test does not find it if the
    // mapping is still held elsewhere.
    void TearDown() override { block->managerWindow.store(0); }

    // Declared before client, so it is destroyed after it and the mapping outlives the client
    // object.
    SharedBlock block;
    JetAudioClient client;
};

TEST_F(Faults, NoManagerAnywhereShowsTheMessageAtOnceAndAudioStillWorks) {
    ULONGLONG took = 0;
    {
        MessageBoxWatcher watcher;
        const ULONGLONG start = GetTickCount64();
        ASSERT_TRUE(client.create(0));
        took = GetTickCount64() - start;
        EXPECT_EQ(watcher.count(), 1);
        EXPECT_EQ(watcher.text(), test::kNoManagerText);
        // The bound tells giving up at once from waiting several seconds for a manager to appear.
        EXPECT_LT(watcher.millisecondsToFirst(), 2000u);
        std::printf("message box after %llu ms, construction took %llu ms\n",
                    watcher.millisecondsToFirst(), took);
    }
    EXPECT_TRUE(processesAudio(client));
    // Unregistered: the toggle asks for nothing.
    block->pageRequest.store(5);
    EXPECT_EQ(client.togglePropertyPage(0), 0);
    // The 5 stored before the toggle makes this check meaningful: a -1 left from earlier would
    // otherwise pass without any write.
    EXPECT_EQ(block->pageRequest.load(), -1);
    client.destroy();
}

TEST_F(Faults, PublishedHandleThatIsNoWindowIsNotSentTo) {
    const uint32_t bogus = 0x00FEDCBA;
    // If the number happened to belong to a real window, the test would exercise another case and
    // could send messages to an unrelated program.
    ASSERT_FALSE(IsWindow(managerWindowFromValue(bogus)));
    block->managerWindow.store(bogus);
    MessageBoxWatcher watcher;
    const ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(client.create(0));
    EXPECT_LT(GetTickCount64() - start, 3000u);
    EXPECT_EQ(watcher.count(), 1);
    EXPECT_TRUE(processesAudio(client));
    const ULONGLONG destroyStart = GetTickCount64();
    client.destroy();
    EXPECT_LT(GetTickCount64() - destroyStart, 1000u);
}

TEST_F(Faults, SlotAnswersOutOfRangeWriteNothing) {
    for (const LRESULT answer : {LRESULT{200}, LRESULT{-1}, LRESULT{128}}) {
        // A recognisable value, so that a write to pageRequest during create shows up in the
        // comparison below.
        block->pageRequest.store(9);
        std::vector<unsigned char> before(sizeof(ControlBlock));
        std::memcpy(before.data(), &*block, before.size());
        FakeManager manager(*block, answer);
        // The snapshot predates the double, whose constructor then stored its window in the first
        // four bytes. Only those are taken again; the rest still shows the block as it was before.
        std::memcpy(before.data(), &*block, 4);  // the double's own window
        {
            MessageBoxWatcher watcher;
            ASSERT_TRUE(client.create(0));
            EXPECT_EQ(watcher.count(), 0) << answer;
        }
        // Compared while the double is alive, because its destructor sets managerWindow to 0 and
        // would change the first bytes.
        EXPECT_EQ(std::memcmp(before.data(), &*block, before.size()), 0) << answer;
        EXPECT_TRUE(processesAudio(client)) << answer;
        client.destroy();
        // Read after destroy, so that a release sent by mistake would be in the list.
        const std::vector<FakeManager::Command> commands = manager.commands();
        ASSERT_EQ(commands.size(), 1u) << answer;  // no release for a slot never had
        EXPECT_EQ(commands[0].code, WPARAM{CMD_ALLOCATE_SLOT});
        EXPECT_EQ(commands[0].argument, 0);
    }
}

// A window whose thread never takes a message: IsWindow says yes, and it never answers.
class FrozenWindow {
public:
    FrozenWindow() {
        // Both events are manual-reset and exist before the thread starts, since the thread uses
        // them. A signal set early therefore stays set until it is waited for.
        release = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        created = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread = CreateThread(nullptr, 0, &FrozenWindow::run, this, 0, nullptr);
        WaitForSingleObject(created, 5000);
    }
    ~FrozenWindow() {
        SetEvent(release);
        // The thread has to end before the handles are closed, because it waits on release and
        // destroys its own window.
        WaitForSingleObject(thread, 10000);
        CloseHandle(thread);
        CloseHandle(created);
        CloseHandle(release);
    }
    // Written by the thread before it signals created and read after the constructor's wait. It
    // stays null if the window could not be made, which the test's IsWindow check catches.
    HWND window = nullptr;

private:
    static DWORD WINAPI run(void* argument) {
        auto* self = static_cast<FrozenWindow*>(argument);
        self->window = CreateWindowExA(0, "STATIC", "frozen", WS_POPUP, 0, 0, 0, 0, nullptr,
                                       nullptr, nullptr, nullptr);
        SetEvent(self->created);
        // A plain wait does not dispatch messages, so whatever another thread sends to this window
        // stays unanswered. The time limit lets the thread end even if release is never set.
        WaitForSingleObject(self->release, test::kLongestHangMilliseconds);
        DestroyWindow(self->window);
        return 0;
    }
    HANDLE release = nullptr;
    HANDLE created = nullptr;
    HANDLE thread = nullptr;
};

TEST_F(Faults, ManagerThatNeverAnswersCostsABoundedWait) {
    FrozenWindow frozen;
    ASSERT_TRUE(IsWindow(frozen.window));
    block->managerWindow.store(managerWindowValue(frozen.window));
    MessageBoxWatcher watcher;
    const ULONGLONG start = GetTickCount64();
    ASSERT_TRUE(client.create(0));
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_LT(took, 4000u);
    std::printf("construction against a frozen manager took %llu ms\n", took);
    // A window that exists but does not answer is not reported as a missing manager.
    EXPECT_EQ(watcher.count(), 0);
    EXPECT_TRUE(processesAudio(client));
    client.destroy();
}

TEST_F(Faults, ManagerThatHangsWhileRegisteredCostsDestructionABoundedWait) {
    // Removes any stored preset first, so that the value found at the end can only come from this
    // test.
    test::deletePresetKey();
    // The double answers CMD_SLOTS_CHANGED and hangs on a message it posts to itself, so create
    // can finish normally and the hang meets destroy.
    FakeManager manager(*block, 4, /*hangAfterNames=*/true);
    ASSERT_TRUE(client.create(0));
    EXPECT_STREQ(block->slots[4].name, test::kSlotName);
    EXPECT_TRUE(processesAudio(client));
    const ULONGLONG start = GetTickCount64();
    client.destroy();
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_LT(took, 4000u);
    std::printf("destruction against a hung manager took %llu ms\n", took);
    // The name is cleared and the preset saved although the manager never replies to the release.
    EXPECT_EQ(block->slots[4].name[0], '\0');
    EXPECT_TRUE(test::readPresetValue().has_value());
}

TEST_F(Faults, LeavingSavesClearsEndsThePageThreadThenReleasesInThatOrder) {
    test::deletePresetKey();
    FakeManager manager(*block, 6);
    // Taken after the double has started its thread and before the plug-in object exists, so the
    // only new thread should be the page thread.
    const std::set<DWORD> before = test::threadsOfThisProcess();
    ASSERT_TRUE(client.create(0));
    const std::vector<DWORD> added = test::newThreads(before, test::threadsOfThisProcess());
    ASSERT_EQ(added.size(), 1u);
    // An open handle keeps the thread object valid after the thread ends, so its end can still be
    // tested and its id is not reused.
    const HANDLE pageThread = OpenThread(SYNCHRONIZE, FALSE, added[0]);
    ASSERT_NE(pageThread, nullptr);

    // What the manager sees when the release comes.
    bool presetSaved = false, nameCleared = false, threadEnded = false;
    LPARAM releaseArgument = 0;
    // Set only after create has returned, so the earlier commands do not pass through it. It runs
    // on the double's thread before the command is answered; the zero wait only asks whether the
    // page thread has already ended.
    manager.onCommand = [&](const FakeManager::Command& command) {
        if (command.code != CMD_RELEASE_SLOT) return;
        presetSaved = test::readPresetValue().has_value();
        nameCleared = block->slots[6].name[0] == '\0';
        threadEnded = WaitForSingleObject(pageThread, 0) == WAIT_OBJECT_0;
        releaseArgument = command.argument;
    };
    // The preset is written before the name is cleared: a watcher that sees the name go
    // looks for the preset at once.
    std::atomic<bool> stop{false};
    // -1 means the cleared name was never seen, 0 that it was seen without a preset, 1 that the
    // preset was already there.
    std::atomic<int> presetWhenNameWent{-1};
    std::thread watcher([&] {
        // Loops without sleeping, because the time between clearing the name and the end of
        // destroy may be short.
        while (!stop.load()) {
            if (block->slots[6].name[0] == '\0') {
                presetWhenNameWent.store(test::readPresetValue().has_value() ? 1 : 0);
                return;
            }
        }
    });
    client.destroy();
    stop.store(true);
    watcher.join();

    EXPECT_EQ(presetWhenNameWent.load(), 1);
    EXPECT_TRUE(presetSaved);
    EXPECT_TRUE(nameCleared);
    EXPECT_TRUE(threadEnded);
    EXPECT_EQ(releaseArgument, reinterpret_cast<LPARAM>(manager.handle()));
    // Only the first character is cleared: the slot still holds "orvane Headphones (JetAudio)"
    // from index 1 on.
    EXPECT_STREQ(block->slots[6].name + 1, test::kSlotName + 1);
    const std::vector<FakeManager::Command> commands = manager.commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].code, WPARAM{CMD_ALLOCATE_SLOT});
    EXPECT_EQ(commands[1].code, WPARAM{CMD_SLOTS_CHANGED});
    EXPECT_EQ(commands[2].code, WPARAM{CMD_RELEASE_SLOT});
    CloseHandle(pageThread);
}

TEST_F(Faults, VeduvuvuInTheCurrentFolderOrOnThePathNeverRuns) {
    const std::string probe = besideThisProgram("manager_planted_probe.exe");
    const std::string current = tempFolder("current folder");
    const std::string onPath = tempFolder("on path");
    for (const std::string& folder : {current, onPath}) {
        // A marker left by an earlier run would look like a probe started now.
        DeleteFileA((folder + "planted_probe_ran").c_str());
        ASSERT_TRUE(CopyFileA(probe.c_str(), (folder + kTrayManagerProgram).c_str(), FALSE));
    }
    char oldFolder[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, oldFolder);
    char oldPath[32768];
    GetEnvironmentVariableA("PATH", oldPath, sizeof oldPath);
    SetCurrentDirectoryA(current.c_str());
    // The planted folder goes in front of the old PATH, so a search along it would meet the probe
    // first. PATH and the current folder belong to the whole process, so both are saved and put
    // back for later tests.
    SetEnvironmentVariableA("PATH", (onPath + ";" + oldPath).c_str());
    {
        MessageBoxWatcher watcher;
        ASSERT_TRUE(client.create(0));
        // One box means that the plug-in found no manager, although a program of the right name
        // lay in both places.
        EXPECT_EQ(watcher.count(), 1);
    }
    client.destroy();
    SetCurrentDirectoryA(oldFolder);
    SetEnvironmentVariableA("PATH", oldPath);
    Sleep(200);  // a probe started by mistake would have left its file by now
    for (const std::string& folder : {current, onPath}) {
        // The probe writes its marker beside its own program, so the folder in the message tells
        // which copy was started.
        EXPECT_EQ(GetFileAttributesA((folder + "planted_probe_ran").c_str()),
                  INVALID_FILE_ATTRIBUTES)
            << folder;
    }
}

}  // namespace
}  // namespace corvane
