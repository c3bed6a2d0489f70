// The jetAudio plug-in object linked in, registering with the real tray manager, which this
// program starts and ends (tests/support/tray_manager_environment.h); and the ManagerLink's
// access list on the shared block.

#include <windows.h>
#include <aclapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "host/jetaudio_plugin.h"
#include "host/manager_link.h"
#include "tests/jetaudio/preset_registry.h"
#include "tests/manager/manager_test_support.h"
#include "tests/manager/thread_census.h"
#include "tests/support/tray_manager_environment.h"

namespace corvane {
namespace {

using test::SharedBlock;
using test::waitUntil;

// Ends a plug-in through its own destroy(1) instead of delete. unique_ptr skips the deleter for
// null, so a failed JPluginCreate needs no special case, and an ASSERT that leaves a test early
// still destroys the object.
struct PluginDeleter {
    void operator()(JetAudioPlugin* plugin) const { plugin->destroy(1); }
};
using PluginHandle = std::unique_ptr<JetAudioPlugin, PluginDeleter>;

// The slots that hold `name`.
std::vector<int> slotsNamed(const ControlBlock& block, const char* name) {
    std::vector<int> found;
    for (int slot = 0; slot < ControlBlock::kSlotCount; ++slot) {
        // Compares the whole name up to its terminator, so a slot whose first byte was cleared no
        // longer matches, even with the old letters still behind it.
        if (std::strcmp(block.slots[slot].name, name) == 0) found.push_back(slot);
    }
    return found;
}

// Gives each test a mapped block, a running manager and no slot that already carries the plug-in's
// name. The tests count slots by that name, so one left over from an earlier test would spoil
// their counts.
class Registration : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(block);
        ASSERT_NE(test::TrayManagerEnvironment::process().window(), nullptr);
        ASSERT_TRUE(slotsNamed(*block, test::kSlotName).empty());
    }
    SharedBlock block;
};

TEST_F(Registration, NamesItsSlotResetsTheRequestAndLeavesTheRestOfTheNameBehind) {
    block->pageRequest.store(77);  // pending for some other slot
    PluginHandle plugin(JPluginCreate(0));
    ASSERT_NE(plugin, nullptr);
    const std::vector<int> slots = slotsNamed(*block, test::kSlotName);
    ASSERT_EQ(slots.size(), 1u);
    // Points into the shared block, not into the plug-in. The fixture keeps the block mapped, so
    // the name can still be read after the plug-in is destroyed.
    const char* name = block->slots[slots[0]].name;
    EXPECT_EQ(name[std::strlen(test::kSlotName)], '\0');
    EXPECT_EQ(block->pageRequest.load(), -1);

    plugin.reset();
    EXPECT_EQ(name[0], '\0');
    EXPECT_STREQ(name + 1, test::kSlotName + 1);
}

TEST_F(Registration, TwoObjectsTakeTwoSlotsAndRunTwoPageThreads) {
    // The page threads are found as a difference, so this census must come before the first
    // JPluginCreate.
    const std::set<DWORD> before = test::threadsOfThisProcess();
    PluginHandle first(JPluginCreate(0));
    PluginHandle second(JPluginCreate(0));
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(slotsNamed(*block, test::kSlotName).size(), 2u);
    const std::vector<DWORD> pageThreads = test::newThreads(before, test::threadsOfThisProcess());
    ASSERT_EQ(pageThreads.size(), 2u);

    std::vector<HANDLE> handles;
    // Opened while the threads still run: an open handle keeps the thread object waitable after
    // its end, whereas the bare id could by then be invalid or reused.
    for (const DWORD id : pageThreads) handles.push_back(OpenThread(SYNCHRONIZE, FALSE, id));
    first.reset();
    second.reset();
    // destroy returns only once its page thread has ended.
    for (const HANDLE thread : handles) {
        ASSERT_NE(thread, nullptr);
        // A timeout of 0 only asks whether the thread has already ended; a longer wait would hide
        // a destroy that returns too early.
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    EXPECT_TRUE(slotsNamed(*block, test::kSlotName).empty());
}

TEST_F(Registration, PageThreadTakesOnlyItsOwnSlotsRequest) {
    PluginHandle plugin(JPluginCreate(0));
    ASSERT_NE(plugin, nullptr);
    const int slot = slotsNamed(*block, test::kSlotName).at(0);
    const int other = slot + 1;

    block->pageRequest.store(other);
    Sleep(350);  // more than three polls
    EXPECT_EQ(block->pageRequest.load(), other);

    // togglePropertyPage asks for the object's own slot; its page thread takes the request.
    EXPECT_EQ(plugin->togglePropertyPage(0), 0);
    EXPECT_EQ(block->pageRequest.load(), slot);
    // The value -1 means that no request is pending, so its return shows that the page thread took
    // the request.
    EXPECT_TRUE(waitUntil([&] { return block->pageRequest.load() == -1; }, 1000));
}

// The DACL of a kernel object, as (allowed?, mask, SID) entries.
struct AccessEntry {
    bool allowed;
    ACCESS_MASK mask;
    std::vector<unsigned char> sid;
};

// Copies the entries out of the object's DACL. `present` becomes false both when the query fails
// and when the DACL is null; an empty DACL, which admits nobody, gives true with no entries.
std::vector<AccessEntry> accessList(HANDLE object, bool* present) {
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    std::vector<AccessEntry> entries;
    *present = GetSecurityInfo(object, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                               nullptr, &dacl, nullptr, &descriptor) == ERROR_SUCCESS &&
               dacl != nullptr;
    if (*present) {
        for (DWORD i = 0; i < dacl->AceCount; ++i) {
            void* ace = nullptr;
            if (!GetAce(dacl, i, &ace)) continue;
            const auto* header = static_cast<ACE_HEADER*>(ace);
            // Allow and deny entries share this layout of header, mask and SID, so one cast reads
            // both; the header's type tells them apart.
            const auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
            // SidStart is just the first part of a SID of variable length, so GetLengthSid decides
            // how many bytes to copy.
            const auto* sid = reinterpret_cast<const unsigned char*>(&allowed->SidStart);
            entries.push_back({header->AceType == ACCESS_ALLOWED_ACE_TYPE, allowed->Mask,
                               std::vector<unsigned char>(
                                   sid, sid + GetLengthSid(const_cast<unsigned char*>(sid)))});
        }
    }
    // `dacl` points into this descriptor, so it is freed only after the entries have been copied.
    if (descriptor != nullptr) LocalFree(descriptor);
    return entries;
}

std::vector<unsigned char> currentUserSid() {
    HANDLE token = nullptr;
    OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token);
    unsigned char buffer[256];
    DWORD size = 0;
    GetTokenInformation(token, TokenUser, buffer, sizeof buffer, &size);
    CloseHandle(token);
    // The SID pointer leads back into `buffer`, so its bytes are copied out before the function
    // returns.
    PSID sid = reinterpret_cast<TOKEN_USER*>(buffer)->User.Sid;
    const auto* bytes = static_cast<unsigned char*>(sid);
    return std::vector<unsigned char>(bytes, bytes + GetLengthSid(sid));
}

// Expects exactly one entry, which allows the current user full section access. A failing ASSERT
// leaves only this helper, and the calling test goes on.
void expectCurrentUserOnly(HANDLE mapping) {
    bool present = false;
    const std::vector<AccessEntry> entries = accessList(mapping, &present);
    ASSERT_TRUE(present) << "no access list: anyone may open the block";
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_TRUE(entries[0].allowed);
    EXPECT_EQ(entries[0].sid, currentUserSid());
    // Masking first demands each bit of SECTION_ALL_ACCESS but tolerates further bits in the
    // entry.
    EXPECT_EQ(entries[0].mask & SECTION_ALL_ACCESS, DWORD{SECTION_ALL_ACCESS});
}

// The process id keeps the mapping names of test programs running at the same time apart; `what`
// separates the tests within one program.
std::string uniqueName(const char* what) {
    return std::string("corvane_test_") + what + "_" + std::to_string(GetCurrentProcessId());
}

TEST(ManagerLinkAccess, CreatedBlockAdmitsTheCurrentUserOnly) {
    ManagerLink link;
    const std::string name = uniqueName("created");
    ASSERT_EQ(link.open(name.c_str()), 1);
    EXPECT_EQ(link.mappedSize(), 16396);
    EXPECT_STREQ(link.mappingName(), name.c_str());
    expectCurrentUserOnly(link.mappingHandle());
    // A fresh block is all zeros.
    const auto* bytes = reinterpret_cast<const unsigned char*>(link.view());
    // The count reaches 16396, the size of the layout, only if no byte differs from zero.
    EXPECT_EQ(std::count(bytes, bytes + sizeof(ControlBlock), 0), 16396);
    EXPECT_EQ(link.open(name.c_str()), 1);  // open already: kept as it is
    link.close();
    EXPECT_EQ(link.view(), nullptr);
}

TEST(ManagerLinkAccess, OpenedBlockMadeWithoutAccessListIsRestricted) {
    // Someone made the block first with a null DACL (everyone may do anything).
    SECURITY_DESCRIPTOR open{};
    InitializeSecurityDescriptor(&open, SECURITY_DESCRIPTOR_REVISION);
    // TRUE with a null pointer sets a DACL that is present but null; passing FALSE would mean no
    // DACL was specified, and the mapping would get a default one.
    SetSecurityDescriptorDacl(&open, TRUE, nullptr, FALSE);
    SECURITY_ATTRIBUTES attributes{sizeof attributes, &open, FALSE};
    const std::string name = uniqueName("foreign");
    const HANDLE foreign = CreateFileMappingA(INVALID_HANDLE_VALUE, &attributes, PAGE_READWRITE,
                                              0, sizeof(ControlBlock), name.c_str());
    ASSERT_NE(foreign, nullptr);
    ManagerLink link;
    ASSERT_EQ(link.open(name.c_str()), 1);
    expectCurrentUserOnly(link.mappingHandle());
    // Access lists belong to the mapping object, not to a handle, so the change made through the
    // link must show through this older handle too.
    expectCurrentUserOnly(foreign);  // the same object
    CloseHandle(foreign);
}

TEST(ManagerLinkAccess, RefusesABlockTooSmallForTheLayout) {
    const std::string name = uniqueName("small");
    const HANDLE small = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                            4096, name.c_str());
    // This handle stays open across link.open so that the name leads to the existing 4096-byte
    // mapping, less than the 16396 bytes needed, and not to a new one.
    ASSERT_NE(small, nullptr);
    ManagerLink link;
    EXPECT_EQ(link.open(name.c_str()), 0);
    EXPECT_EQ(link.view(), nullptr);
    CloseHandle(small);
}

}  // namespace
}  // namespace corvane
