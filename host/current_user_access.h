#pragma once
// An access list that admits the current user alone, for the kernel objects that the
// processes of one user share (the control block's file mapping). Nobody else, not even
// Everyone with read access, may open such an object.

#include <windows.h>

#include <memory>

namespace corvane {

class CurrentUserAccess {
public:
    // Builds the list for the user of this process's token; `valid()` is false when the
    // token cannot be read or memory runs out.
    explicit CurrentUserAccess(DWORD rights) noexcept;
    CurrentUserAccess(const CurrentUserAccess&) = delete;
    CurrentUserAccess& operator=(const CurrentUserAccess&) = delete;

    bool valid() const { return acl != nullptr; }
    // For the creation of an object: null when the list could not be built, which then gives
    // the default security of the token (also the current user's, on this system).
    SECURITY_ATTRIBUTES* attributes() noexcept { return valid() ? &security : nullptr; }
    // Replaces the access list of an object through its handle (which needs WRITE_DAC),
    // inheriting nothing from a parent. Setting it by name is not used on purpose: Wine ignores
    // that for kernel objects, while through the handle the list is kept.
    bool applyTo(HANDLE object) const noexcept;

private:
    std::unique_ptr<unsigned char[]> userToken;  // TOKEN_USER with the user's SID
    std::unique_ptr<unsigned char[]> aclStorage;
    ACL* acl = nullptr;
    SECURITY_DESCRIPTOR descriptor{};
    SECURITY_ATTRIBUTES security{};
};

}  // namespace corvane
