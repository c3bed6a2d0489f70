/*
 * Builds an access list with a single entry, granting the given rights to the user of the process
 * token. The list reaches a kernel object either through the security attributes at its creation
 * or later through its handle.
 */
#include "host/current_user_access.h"

#include <aclapi.h>

#include <new>

namespace corvane {

namespace {

std::unique_ptr<unsigned char[]> readTokenUser() noexcept {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return nullptr;
    DWORD size = 0;
    // With no buffer this call fails but leaves the needed byte count in size, since a SID varies
    // in length.
    GetTokenInformation(token, TokenUser, nullptr, 0, &size);
    std::unique_ptr<unsigned char[]> buffer;
    if (size != 0) buffer.reset(new (std::nothrow) unsigned char[size]);
    if (buffer && !GetTokenInformation(token, TokenUser, buffer.get(), size, &size)) {
        buffer.reset();
    }
    CloseHandle(token);
    return buffer;
}

}  // namespace

CurrentUserAccess::CurrentUserAccess(DWORD rights) noexcept {
    userToken = readTokenUser();
    if (!userToken) return;
    PSID user = reinterpret_cast<TOKEN_USER*>(userToken.get())->User.Sid;
    if (!IsValidSid(user)) return;
    // ACCESS_ALLOWED_ACE already counts the SID's first DWORD, so that is taken off: a 28-byte SID
    // needs 8 + 12 - 4 + 28 = 44 bytes.
    const DWORD aclSize = sizeof(ACL) + sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) +
                          GetLengthSid(user);
    aclStorage.reset(new (std::nothrow) unsigned char[aclSize]);
    if (!aclStorage) return;
    auto* list = reinterpret_cast<ACL*>(aclStorage.get());
    if (!InitializeAcl(list, aclSize, ACL_REVISION) ||
        !AddAccessAllowedAce(list, ACL_REVISION, rights, user) ||
        !InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) ||
        !SetSecurityDescriptorDacl(&descriptor, TRUE, list, FALSE)) {
        return;
    }
    security.nLength = sizeof security;
    security.lpSecurityDescriptor = &descriptor;
    security.bInheritHandle = FALSE;
    // Set last, because valid() looks only at this pointer: any early return above leaves the
    // object invalid.
    acl = list;
}

bool CurrentUserAccess::applyTo(HANDLE object) const noexcept {
    if (!valid() || object == nullptr) return false;
    return SetSecurityInfo(object, SE_KERNEL_OBJECT,
                           DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                           nullptr, nullptr, acl, nullptr) == ERROR_SUCCESS;
}

}  // namespace corvane
