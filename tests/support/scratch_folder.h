#pragma once
// A fresh folder for each test of a fixture, removed with everything in it afterwards: printer
// files, named pipes and PDFs that a test makes stay out of each other's way.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <stdlib.h>

namespace kestora::test {

// A new folder under the system's temporary folder; empty, with errno set, when none was made.
inline std::filesystem::path makeScratchFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "kestora-test-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern;
}

inline void removeScratchFolder(const std::filesystem::path& dir)
{
    std::error_code ignored;
    if (!dir.empty()) std::filesystem::remove_all(dir, ignored);
}

class ScratchFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir_ = makeScratchFolder();
        ASSERT_FALSE(dir_.empty()) << std::strerror(errno);
    }
    void TearDown() override { removeScratchFolder(dir_); }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    std::filesystem::path dir_;
};

// The same folder for one test of a suite that has no fixture of its own.
class ScratchFolder {
public:
    ScratchFolder() : dir_(makeScratchFolder()) {}
    ~ScratchFolder() { removeScratchFolder(dir_); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Empty when no folder could be made.
    std::string path(const char* name) const { return dir_.empty() ? std::string() : (dir_ / name).string(); }

private:
    std::filesystem::path dir_;
};

}  // namespace kestora::test
