// The printer reached through a path, on real files, devices and FIFOs.
#include "runtime/printer_device.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "tests/support/printer_page.h"

namespace kestora {
namespace {

namespace fs = std::filesystem;

// A fresh directory for one test, removed with everything in it afterwards.
class PrinterDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "kestora-printer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr) << std::strerror(errno);
        dir_ = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    std::string path(const char* name) const { return (dir_ / name).string(); }

    static std::string contents(const std::string& file)
    {
        std::string out;
        int fd = ::open(file.c_str(), O_RDONLY);
        if (fd < 0)
            return "<cannot read>";
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
            out.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        return out;
    }

    static void append(const std::string& file, std::string_view text)
    {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }

    static void send(PrinterDevice& device, std::string_view text)
    {
        for (char c : text)
            device.writeByte(static_cast<std::uint8_t>(c));
    }

    // Runs what, which must raise the given error with "PRINTER FILE".
    template <class F>
    static void expectError(int number, F what)
    {
        try {
            what();
            ADD_FAILURE() << "expected error " << number;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), number);
            EXPECT_EQ(e.detail(), "PRINTER FILE");
        }
    }

    fs::path dir_;
};

TEST_F(PrinterDeviceTest, DefaultPathIsLpt1)
{
    EXPECT_EQ(FilePrinterDevice().path(), "LPT1");
}

TEST_F(PrinterDeviceTest, PathThatCanBeNeitherOpenedNorCreatedIsError22)
{
    FilePrinterDevice device(path("missing/LPT1"));
    expectError(error::PrinterOpen, [&] { device.open(); });
    EXPECT_FALSE(device.isOpen());
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    device.close();
    device.close();
}

TEST_F(PrinterDeviceTest, DirectoryIsNotAPrinter)
{
    FilePrinterDevice device(dir_.string());
    expectError(error::PrinterOpen, [&] { device.open(); });
}

TEST_F(PrinterDeviceTest, MissingFileIsCreatedAndReceivesBytesInOrder)
{
    const std::string file = path("LPT1");
    FilePrinterDevice device(file);
    device.open();
    ASSERT_TRUE(device.isOpen());
    send(device, "\r\n Loan\b\bXY\r\f");
    EXPECT_TRUE(test::samePrintout(contents(file), "\r\n Loan\b\bXY\r\f"));
    device.close();
    device.close();
}

TEST_F(PrinterDeviceTest, ExistingFileIsAppendedTo)
{
    const std::string file = path("LPT1");
    append(file, "OLD\r\n");
    FilePrinterDevice device(file);
    device.open();
    send(device, "ab");
    // Someone else adds to the file meanwhile: the next byte still goes to the end.
    append(file, "<other>");
    send(device, "c");
    device.close();
    EXPECT_TRUE(test::samePrintout(contents(file), "OLD\r\nab<other>c"));
}

TEST_F(PrinterDeviceTest, DevNullPrintsWithoutError)
{
    FilePrinterDevice device("/dev/null");
    device.open();
    EXPECT_NO_THROW(send(device, "\r\n Amount\b\b12\r\f"));
    device.close();
}

TEST_F(PrinterDeviceTest, DevFullRefusesTheFirstByteWithError26)
{
    if (::access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "/dev/full not available";
    FilePrinterDevice device("/dev/full");
    device.open();
    expectError(error::PrinterWrite, [&] { device.writeByte('A'); });
    // The device was opened again after the failure and keeps refusing.
    EXPECT_TRUE(device.isOpen());
    expectError(error::PrinterWrite, [&] { device.writeByte('B'); });
    device.close();
}

TEST_F(PrinterDeviceTest, FifoWithoutReaderCannotBeOpenedAndDoesNotHang)
{
    const std::string fifo = path("LPT1");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    FilePrinterDevice device(fifo);
    // A hang here would be cut short by the alarm, which ends the test program.
    ::alarm(10);
    expectError(error::PrinterOpen, [&] { device.open(); });
    ::alarm(0);
    EXPECT_FALSE(device.isOpen());
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO must not be replaced by a file";
}

TEST_F(PrinterDeviceTest, FifoWhoseReaderClosesGivesError26)
{
    const std::string fifo = path("LPT1");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << std::strerror(errno);

    FilePrinterDevice device(fifo);
    device.open();
    send(device, "AB");
    char got[4] = {};
    ASSERT_EQ(::read(reader, got, sizeof got), 2);
    EXPECT_EQ(std::string(got, 2), "AB");

    ::close(reader);
    expectError(error::PrinterWrite, [&] { device.writeByte('C'); });
    // Still alive: the broken pipe was reported as an error, not as a signal. With no
    // reader the FIFO cannot be opened again, so the device stays closed and refuses.
    EXPECT_FALSE(device.isOpen());
    expectError(error::PrinterWrite, [&] { device.writeByte('D'); });
    device.close();
}

TEST_F(PrinterDeviceTest, UnopenedDeviceRefusesBytes)
{
    FilePrinterDevice device(path("LPT1"));
    expectError(error::PrinterWrite, [&] { device.writeByte('A'); });
}

}  // namespace
}  // namespace kestora
