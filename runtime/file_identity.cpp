/*
 * Takes a descriptor's identity from fstat and compares two by device and inode, then by terminal
 * number.
 */
#include "runtime/file_identity.h"

#include <sys/ioctl.h>
#include <sys/stat.h>

namespace kestora {

bool FileIdentity::sameFileAs(const FileIdentity& other) const
{
    // Two unknown identities never match, though their zero fields are equal.
    if (!known || !other.known) return false;
    if (device == other.device && inode == other.inode) return true;
    return terminal != 0 && terminal == other.terminal;
}

FileIdentity identityOf(int fd)
{
    FileIdentity id;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return id;
    id.known = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    if (S_ISCHR(st.st_mode)) {
#ifdef TIOCGDEV
        unsigned int number = 0;
        if (::ioctl(fd, TIOCGDEV, &number) == 0) {
            id.terminal = number;
            return id;
        }
#endif
        // Reached where TIOCGDEV is undefined or the ioctl fails.
        id.terminal = st.st_rdev;
    }
    return id;
}

}  // namespace kestora
