#pragma once
// A private device node: a character device of the same kind as one of the machine's own under
// /dev (null, full, tty), made with mknod in a test's scratch folder. A test that writes into a
// device aims at such a node, never at the machine's own, which one wrong rename or chmod by the
// program under test would replace for every program on the machine.
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace kestora::test {

// The machine's own device of that name, which a test only reads the numbers of.
inline std::string machineDevice(const std::string& name) { return "/dev/" + name; }

// Makes at `node` a character device with the major and minor numbers of the machine's device
// `name` ("null" for /dev/null), read with stat. Returns "" when it is made, else one line
// saying why not, for the test's skip: only root may make device nodes.
inline std::string makeDeviceLike(const std::string& node, const std::string& name)
{
    const std::string like = machineDevice(name);
    struct stat real {};
    if (::stat(like.c_str(), &real) != 0 || !S_ISCHR(real.st_mode))
        return "this machine has no character device " + like + " to make a private one like";
    struct statvfs folder {};
    const std::string folderPath = std::filesystem::path(node).parent_path().string();
    if (::statvfs(folderPath.c_str(), &folder) == 0 && (folder.f_flag & ST_NODEV) != 0)
        return "the scratch folder's file system is mounted nodev, so a device node there cannot be opened";
    if (::mknod(node.c_str(), S_IFCHR | 0600, real.st_rdev) != 0)
        return errno == EPERM ? "making a device node like " + like + " needs root"
                              : "cannot make a device node like " + like + ": " + std::strerror(errno);
    return "";
}

// Whether `node` is still a character device of the kind of the machine's device `name`.
inline bool isDeviceLike(const std::string& node, const std::string& name)
{
    struct stat made {};
    struct stat real {};
    return ::stat(node.c_str(), &made) == 0 && ::stat(machineDevice(name).c_str(), &real) == 0 &&
           S_ISCHR(made.st_mode) && made.st_rdev == real.st_rdev;
}

}  // namespace kestora::test
