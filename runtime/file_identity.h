#pragma once
// What tells two open files apart, so that a path can be recognised as a file the program
// already has open under another name (the printer given as the program's own terminal).
#include <cstdint>

namespace kestora {

struct FileIdentity {
    bool known = false;
    std::uint64_t device = 0;  // the file system the file is on
    std::uint64_t inode = 0;
    // For a terminal, the number of the terminal device itself, 0 for anything else. A
    // descriptor opened through /dev/tty has the inode of /dev/tty, not that of the terminal
    // it stands for; only the terminal driver knows which one that is.
    std::uint64_t terminal = 0;

    bool sameFileAs(const FileIdentity& other) const;
};

// The identity of an open descriptor; `known` is false when the system cannot tell.
FileIdentity identityOf(int fd);

}  // namespace kestora
