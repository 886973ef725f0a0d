// The printer reached through a path, on real files, devices and FIFOs.
#include "runtime/printer_device.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <linux/fs.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "runtime/errors.h"
#include "runtime/visible_text.h"
#include "tests/support/device_node.h"
#include "tests/support/printer_page.h"
#include "tests/support/scratch_folder.h"

namespace kestora {
namespace {

namespace fs = std::filesystem;

// Drives FilePrinterDevice through real files, links, FIFOs, device nodes and pseudo-terminals,
// and checks the error number, the reason told and the bytes that arrived. A device goes through
// open, writeByte and close; refuse, where used, comes before open. A refusal by open carries
// error::PrinterOpen and one by writeByte error::PrinterWrite, while failure() holds the sentence
// for the user. A path with nothing there yet can pass open and is then made at the first byte, so
// several tests change the path between the two. Tests that need special rights or devices skip
// where the machine does not give them.
class PrinterDeviceTest : public test::ScratchFolderTest {
protected:
    // Opens the file anew on each call, so it can look at a printer file the device still holds
    // open. A file that cannot be opened gives a marker text, which a check cannot mistake for an
    // empty file.
    static std::string contents(const std::string& file)
    {
        std::string out;
        int fd = ::open(file.c_str(), O_RDONLY);
        if (fd < 0) return "<cannot read>";
        char buffer[256];
        ssize_t n;
        while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
        ::close(fd);
        return out;
    }

    // The ASSERT macros return from this helper alone, so after a failure here the calling test
    // still runs on. They also require the helper to return void.
    static void append(const std::string& file, std::string_view text)
    {
        int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        ::close(fd);
    }

    static void send(PrinterDevice& device, std::string_view text)
    {
        // A refused byte throws out of the loop, so the characters after it are not sent.
        for (char c : text) device.writeByte(static_cast<std::uint8_t>(c));
    }

    // Runs what, which must raise the given error with "PRINTER FILE".
    template <class F>
    static void expectError(int number, F what)
    {
        // An exception of another type is not caught here and fails the test through GoogleTest.
        // ADD_FAILURE is not fatal, so the caller's later checks and its cleanup still run.
        try {
            what();
            ADD_FAILURE() << "expected error " << number;
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.number(), number);
            EXPECT_EQ(e.detail(), "PRINTER FILE");
        }
    }
};

TEST_F(PrinterDeviceTest, DefaultPathIsLpt1) { EXPECT_EQ(FilePrinterDevice().path(), "LPT1"); }

TEST_F(PrinterDeviceTest, AnUnopenableUncreatablePathIsError22)
{
    // The folder is missing, not just the file, so the file could not be made later either. That
    // is why open must refuse now instead of waiting for the first byte.
    FilePrinterDevice device(path("missing/LPT1"));
    expectError(error::PrinterOpen, [&] { device.open(); });
    EXPECT_EQ(device.failure(), "cannot open the printer file \"" + path("missing/LPT1") +
                                    "\": No such file or directory (set KESTORA_PRINTER to a writable path)");
    EXPECT_FALSE(device.isOpen());
    // Refusing must not make the missing folder on the way.
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    // Closing a device that failed to open, and closing it twice, must raise nothing.
    device.close();
    device.close();
}

TEST_F(PrinterDeviceTest, DirectoryIsNotAPrinter)
{
    FilePrinterDevice device(dir_.string());
    expectError(error::PrinterOpen, [&] { device.open(); });
    EXPECT_EQ(device.failure(), "cannot open the printer file \"" + dir_.string() +
                                    "\": Is a directory (set KESTORA_PRINTER to a writable path)");
}

TEST_F(PrinterDeviceTest, ARelativePathIsNamedFromTheRoot)
{
    // The working folder belongs to the whole process, so it is put back before the message is
    // checked. The message must still name the scratch folder then, although the relative path
    // would by now resolve elsewhere.
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    FilePrinterDevice device("missing/LPT1");
    expectError(error::PrinterOpen, [&] { device.open(); });
    fs::current_path(before);
    EXPECT_EQ(device.failure(), "cannot open the printer file \"" + path("missing/LPT1") +
                                    "\": No such file or directory (set KESTORA_PRINTER to a writable path)");
}

TEST_F(PrinterDeviceTest, AMissingFileIsMadeByTheFirstByte)
{
    const std::string file = path("LPT1");
    FilePrinterDevice device(file);
    device.open();
    device.close();
    EXPECT_FALSE(fs::exists(file)) << "a run that prints nothing leaves no printer file";

    // The same device is opened a second time after a close. With no file there, open succeeds but
    // isOpen() stays false until a byte has made the file.
    device.open();
    EXPECT_FALSE(device.isOpen());
    EXPECT_FALSE(fs::exists(file));
    send(device, "\r\n Loan\b\bXY\r\f");
    EXPECT_TRUE(device.isOpen());
    // The count takes in control bytes: CR LF and a blank are 3, "Loan" 4, two backspaces 2, "XY"
    // 2, CR FF 2, together 13.
    EXPECT_EQ(device.bytesTaken(), 13u);
    EXPECT_TRUE(test::samePrintout(contents(file), "\r\n Loan\b\bXY\r\f"));
    device.close();
    device.close();
}

// Two runs printing into one new file: the one that prints second finds the file the first
// one made, and its bytes go after those already there.
TEST_F(PrinterDeviceTest, AFileMadeAfterTheStartIsAppendedTo)
{
    const std::string file = path("LPT1");
    FilePrinterDevice device(file);
    device.open();
    // The file appears after open found none. Making it at the first byte must therefore accept an
    // existing file and neither fail nor truncate it.
    append(file, "OTHER\r\n");
    send(device, "ab");
    device.close();
    EXPECT_TRUE(test::samePrintout(contents(file), "OTHER\r\nab"));
}

TEST_F(PrinterDeviceTest, PathsWhereNoFileCanBeMadeAreRefusedAtStart)
{
    append(path("plain"), "OLD");
    // The link's target lies in a folder that does not exist, so nothing could be made through it.
    // A dangling link whose target folder exists is accepted, as the next test shows.
    ASSERT_EQ(::symlink(path("missing/target").c_str(), path("dangling").c_str()), 0);
    struct Case {
        std::string path;
        const char* why;
    };
    // Each path fails for a reason of its own: a missing folder, a plain file used as a folder, a
    // link into a missing folder, and a trailing slash, which can only name a directory.
    const Case cases[] = {
        {path("missing/LPT1"), "No such file or directory"},
        {path("plain/LPT1"), "Not a directory"},
        {path("dangling"), "No such file or directory"},
        {path("NEW") + "/", "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FilePrinterDevice device(c.path);
        expectError(error::PrinterOpen, [&] { device.open(); });
        EXPECT_EQ(device.failure(), "cannot open the printer file \"" + c.path + "\": " + c.why +
                                        " (set KESTORA_PRINTER to a writable path)");
        // A byte after a refused open gets the write error.
        expectError(error::PrinterWrite, [&] { device.writeByte('A'); });
    }
    // The refusals must leave the plain file's bytes alone and make neither the folder nor the
    // file.
    EXPECT_EQ(contents(path("plain")), "OLD");
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
    EXPECT_FALSE(fs::exists(dir_ / "NEW"));
}

// A link to a file not made yet is a printer file like any other: the first byte makes the
// file the link names.
TEST_F(PrinterDeviceTest, ADanglingLinkMakesItsTargetAtTheFirstByte)
{
    ASSERT_EQ(::mkdir(path("spool").c_str(), 0755), 0);
    // A relative link target is resolved from the folder holding the link, not from the working
    // folder, so this names spool/target inside the scratch folder.
    ASSERT_EQ(::symlink("spool/target", path("LPT1").c_str()), 0);
    FilePrinterDevice device(path("LPT1"));
    device.open();
    EXPECT_FALSE(fs::exists(path("spool/target")));
    send(device, "AB");
    device.close();
    // The bytes must go through the link; replacing the link by a file would leave the target
    // unmade.
    EXPECT_TRUE(fs::is_symlink(path("LPT1")));
    EXPECT_EQ(contents(path("spool/target")), "AB");
}

// The path of a printer file not made yet that changes before the first byte: the byte is
// refused with error 26 and the reason, and nothing is made.
TEST_F(PrinterDeviceTest, APathChangedBeforeTheFirstByteIsError26)
{
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture and get the folder
        // as their argument.
        void (*change)(const std::string& folder);
        std::string said;
    };
    const std::string folder = path("spool");
    const std::string file = folder + "/LPT1";
    const Case cases[] = {
        {"the folder removed", [](const std::string& f) { ASSERT_EQ(::rmdir(f.c_str()), 0); },
         "cannot create the printer file \"" + file +
             "\" for the first printed byte: No such file or directory (set KESTORA_PRINTER to a writable path)"},
        {"a FIFO without reader put there",
         [](const std::string& f) { ASSERT_EQ(::mkfifo((f + "/LPT1").c_str(), 0600), 0); },
         "the named pipe \"" + file + "\" has no reader (start the spooler first)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        FilePrinterDevice device(file);
        device.open();
        // The change must come after open, which accepted the path, and before the first byte,
        // which has to meet the new state.
        c.change(folder);
        expectError(error::PrinterWrite, [&] { device.writeByte('A'); });
        EXPECT_EQ(device.failure(), c.said);
        EXPECT_EQ(device.bytesTaken(), 0u);
        // A second byte is refused too, and its own failure must not replace the reason first
        // recorded.
        expectError(error::PrinterWrite, [&] { device.writeByte('B'); });
        EXPECT_EQ(device.failure(), c.said) << "the first failure is the one told";
        struct stat st {};
        // In the first case stat finds nothing at the path; in the second it finds the FIFO the
        // case put there. A regular file would fail both halves.
        EXPECT_TRUE(::stat(file.c_str(), &st) != 0 || S_ISFIFO(st.st_mode)) << "no file was made";
        // Each case begins with a mkdir that must succeed, so the folder and what is in it go
        // before the next one.
        fs::remove_all(folder);
    }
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

// The devices are private nodes of the machine's own, made in the test's folder.
TEST_F(PrinterDeviceTest, DevNullPrintsWithoutError)
{
    const std::string null = path("null");
    // makeDeviceLike hands back a reason when it could not make the node and an empty string when
    // it could, so a machine without the rights skips the test.
    if (std::string why = test::makeDeviceLike(null, "null"); !why.empty()) GTEST_SKIP() << why;
    FilePrinterDevice device(null);
    device.open();
    EXPECT_NO_THROW(send(device, "\r\n Amount\b\b12\r\f"));
    device.close();
}

TEST_F(PrinterDeviceTest, DevFullRefusesTheFirstByteWithError26)
{
    const std::string full = path("full");
    if (std::string why = test::makeDeviceLike(full, "full"); !why.empty()) GTEST_SKIP() << why;
    FilePrinterDevice device(full);
    // A node like /dev/full opens for writing without complaint and fails each write with ENOSPC.
    // The error can therefore come no earlier than the first byte, and the message counts 0 bytes.
    device.open();
    expectError(error::PrinterWrite, [&] { device.writeByte('A'); });
    EXPECT_EQ(device.failure(),
              "the printer \"" + full + "\" stopped taking output after 0 bytes: No space left on device");
    // The device was opened again after the failure and keeps refusing.
    EXPECT_TRUE(device.isOpen());
    expectError(error::PrinterWrite, [&] { device.writeByte('B'); });
    device.close();
}

TEST_F(PrinterDeviceTest, FifoWithoutReaderFailsAndDoesNotHang)
{
    const std::string fifo = path("LPT1");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    FilePrinterDevice device(fifo);
    // A hang here would be cut short by the alarm, which ends the test program.
    ::alarm(10);
    // Opening a FIFO for writing normally waits until someone opens it for reading. The device
    // must fail at once instead, with a reason that tells the user what to start.
    expectError(error::PrinterOpen, [&] { device.open(); });
    ::alarm(0);
    EXPECT_EQ(device.failure(), "the named pipe \"" + fifo + "\" has no reader (start the spooler first)");
    EXPECT_FALSE(device.isOpen());
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO must not be replaced by a file";
}

TEST_F(PrinterDeviceTest, FifoWhoseReaderClosesGivesError26)
{
    const std::string fifo = path("LPT1");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    // O_NONBLOCK lets the reading end open although no writer exists yet. It must be open before
    // the device is, or open would refuse the FIFO.
    int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << std::strerror(errno);

    FilePrinterDevice device(fifo);
    device.open();
    send(device, "AB");
    char got[4] = {};
    // Both bytes are already in the pipe before the device is closed, so nothing is held back in a
    // buffer.
    ASSERT_EQ(::read(reader, got, sizeof got), 2);
    EXPECT_EQ(std::string(got, 2), "AB");

    ::close(reader);
    // The only reader is gone, so this write fails with EPIPE. "AB" stays counted and 'C' does
    // not, hence 2 bytes in the message and in bytesTaken().
    expectError(error::PrinterWrite, [&] { device.writeByte('C'); });
    EXPECT_EQ(device.failure(), "the printer \"" + fifo + "\" stopped taking output after 2 bytes: Broken pipe");
    EXPECT_EQ(device.bytesTaken(), 2u);
    // Still alive: the broken pipe was reported as an error, not as a signal. With no
    // reader the FIFO cannot be opened again, so the device stays closed and refuses.
    EXPECT_FALSE(device.isOpen());
    expectError(error::PrinterWrite, [&] { device.writeByte('D'); });
    device.close();
}

TEST_F(PrinterDeviceTest, TheCountOfBytesTakenIsGroupedByThousands)
{
    struct Case {
        std::size_t bytes;
        const char* said;
    };
    // The cases sit on both sides of the wording's changes: 1 takes the singular, 999 has no
    // comma, 1234 becomes 1,234 and 60000 becomes 60,000.
    for (Case c : {Case{1, "after 1 byte: "}, Case{999, "after 999 bytes: "}, Case{1234, "after 1,234 bytes: "},
                   Case{60000, "after 60,000 bytes: "}}) {
        // Each round reuses the path, so the FIFO of the round before is unlinked first; mkfifo
        // fails on a name that exists.
        const std::string fifo = path("spool");
        ::unlink(fifo.c_str());
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
        int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
        ASSERT_GE(reader, 0) << std::strerror(errno);
        FilePrinterDevice device(fifo);
        device.open();
        // Fewer bytes than a pipe holds, so that none of the writes waits for the reader.
        send(device, std::string(c.bytes, 'x'));
        ::close(reader);
        // The bytes sent before were taken by the pipe though nobody read them, so this failing
        // byte reports exactly c.bytes.
        expectError(error::PrinterWrite, [&] { device.writeByte('y'); });
        EXPECT_EQ(device.failure(), "the printer \"" + fifo + "\" stopped taking output " + c.said + "Broken pipe");
    }
}

TEST_F(PrinterDeviceTest, EveryByteIsOneWriteOfItsOwn)
{
    // The system's count of write calls made by this process.
    auto writes = [] {
        // Where the file cannot be read, contents gives its marker text, the search finds nothing
        // and the result is -1, which skips the test.
        std::string io = contents("/proc/self/io");
        std::size_t at = io.find("syscw: ");
        // The label "syscw: " is 7 characters long, so the digits start at at + 7.
        return at == std::string::npos ? -1L : std::atol(io.c_str() + at + 7);
    };
    if (writes() < 0) GTEST_SKIP() << "/proc/self/io does not count write calls here";
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "AddressSanitizer probes memory with write calls of its own";
#endif
    const std::string file = path("LPT1");
    FilePrinterDevice device(file);
    device.open();
    // Taken after open and before close, so the difference covers the printing alone. Reading the
    // counter adds no write calls of its own.
    const long before = writes();
    send(device, std::string(1000, 'x'));
    const long after = writes();
    device.close();
    // Fewer than 1000 calls would mean bytes were gathered in a buffer, more that something
    // besides the bytes was written.
    EXPECT_EQ(after - before, 1000);
    EXPECT_EQ(contents(file).size(), 1000u);
}

TEST_F(PrinterDeviceTest, AReadOnlyFileSystemIsError22KeepingBytes)
{
    const std::string mountPoint = path("readonly");
    ASSERT_EQ(::mkdir(mountPoint.c_str(), 0755), 0);
    // Mounting needs rights an ordinary user lacks. The small tmpfs gives the test a file system
    // it can turn read-only without touching the one the scratch folder is on.
    if (::mount("kestora", mountPoint.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here: " << std::strerror(errno);
    const std::string file = mountPoint + "/LPT1";
    // Written while the mount still takes writes, so that the read-only part has an existing file
    // to refuse.
    append(file, "OLD");
    const bool readOnly = ::mount(nullptr, mountPoint.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    // Kept at once because later calls may change errno. It is used only when the remount failed.
    const std::string why = std::strerror(errno);
    if (readOnly) {
        FilePrinterDevice existing(file);
        expectError(error::PrinterOpen, [&] { existing.open(); });
        EXPECT_EQ(existing.failure(), "cannot open the printer file \"" + file +
                                          "\": Read-only file system (set KESTORA_PRINTER to a writable path)");
        // A file that is not there yet is refused at open as well, not at the first byte, since a
        // read-only file system could not take it.
        FilePrinterDevice created(mountPoint + "/NEW");
        expectError(error::PrinterOpen, [&] { created.open(); });
        EXPECT_EQ(created.failure(), "cannot open the printer file \"" + mountPoint +
                                         "/NEW\": Read-only file system (set KESTORA_PRINTER to a writable path)");
        EXPECT_EQ(contents(file), "OLD");
    }
    ::umount2(mountPoint.c_str(), MNT_DETACH);
    // The skip comes after the unmount because GTEST_SKIP returns from the test, and the mount
    // would otherwise stay behind.
    if (!readOnly) GTEST_SKIP() << "cannot remount the tmpfs read-only here: " << why;
}

TEST_F(PrinterDeviceTest, AnImmutableFileIsError22AndKeepsItsBytes)
{
    const std::string file = path("LPT1");
    append(file, "OLD");
    // This descriptor is opened before the flag is set and kept, because the flag is taken off
    // through it at the end.
    int fd = ::open(file.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    int flags = 0;
    bool immutable = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    if (immutable) {
        // The flag is added to those read from the file, so the others are written back unchanged.
        flags |= FS_IMMUTABLE_FL;
        immutable = ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    }
    const std::string why = std::strerror(errno);
    if (!immutable) {
        ::close(fd);
        GTEST_SKIP() << "cannot make a file immutable here: " << why;
    }
    FilePrinterDevice device(file);
    expectError(error::PrinterOpen, [&] { device.open(); });
    // The flag has to come off before the test ends: an immutable file can be neither changed nor
    // deleted, so the scratch folder could not be cleared.
    flags &= ~FS_IMMUTABLE_FL;
    ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    ::close(fd);
    EXPECT_EQ(device.failure(), "cannot open the printer file \"" + file +
                                    "\": Operation not permitted (set KESTORA_PRINTER to a writable path)");
    EXPECT_EQ(contents(file), "OLD");
}

// A pseudo-terminal standing for the program's own terminal.
struct Pty {
    // -1 means not open. If openpty fails, both stay so and the destructor closes nothing.
    int master = -1;
    int slave = -1;
    std::string name;
    // On failure the name stays empty, which the tests take as the sign to skip.
    Pty()
    {
        char buffer[64];
        if (::openpty(&master, &slave, buffer, nullptr, nullptr) == 0) name = buffer;
    }
    ~Pty()
    {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
};

TEST_F(PrinterDeviceTest, OwnTerminalIsRefusedAnotherIsNot)
{
    Pty own;
    Pty other;
    if (own.name.empty() || other.name.empty()) GTEST_SKIP() << "no pseudo-terminals here";

    FilePrinterDevice device(own.name);
    // The terminal is given by the identity of an open descriptor, while the device knows it by
    // path; the two must be matched when the device opens.
    device.refuse(identityOf(own.slave));
    expectError(error::PrinterOpen, [&] { device.open(); });
    EXPECT_EQ(device.failure(), "the printer file is this program's terminal");
    EXPECT_FALSE(device.isOpen());

    // The same refusal with another pseudo-terminal as printer: being a terminal is no reason to
    // refuse, being this one is.
    FilePrinterDevice elsewhere(other.name);
    elsewhere.refuse(identityOf(own.slave));
    elsewhere.open();
    send(elsewhere, "A");
    char got = 0;
    // What is written to the slave side comes out at the master side, so reading the master shows
    // the byte arrived.
    EXPECT_EQ(::read(other.master, &got, 1), 1);
    EXPECT_EQ(got, 'A');
}

// The program's terminal put at the path of a printer file not made yet: refused at the first
// byte, which reaches neither the terminal nor a file.
TEST_F(PrinterDeviceTest, OwnTerminalLinkedInBeforeByteOneIsRefused)
{
    Pty own;
    if (own.name.empty()) GTEST_SKIP() << "no pseudo-terminals here";
    FilePrinterDevice device(path("LPT1"));
    device.refuse(identityOf(own.slave));
    device.open();
    // Nothing was at the path when open looked, so the terminal can be recognised only if the
    // check is made again at the first byte.
    ASSERT_EQ(::symlink(own.name.c_str(), path("LPT1").c_str()), 0);
    expectError(error::PrinterWrite, [&] { device.writeByte('A'); });
    EXPECT_EQ(device.failure(), "the printer file is this program's terminal");
    EXPECT_FALSE(device.isOpen());
    // The read is meant to find nothing, and on a blocking master it would wait without end.
    // Non-blocking, it returns -1 at once.
    ASSERT_EQ(::fcntl(own.master, F_SETFL, O_NONBLOCK), 0);
    char got = 0;
    EXPECT_EQ(::read(own.master, &got, 1), -1) << "the terminal got " << got;
}

TEST_F(PrinterDeviceTest, DevTtyIsRefusedAsTheProgramsOwnTerminal)
{
    Pty own;
    if (own.name.empty()) GTEST_SKIP() << "no pseudo-terminals here";
    // /dev/tty is the controlling terminal of whoever opens it, so the check runs in a child
    // whose controlling terminal is the pseudo-terminal. A private node of its kind opens the
    // same way.
    const std::string tty = path("tty");
    if (std::string why = test::makeDeviceLike(tty, "tty"); !why.empty()) GTEST_SKIP() << why;
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // setsid puts the child in a session without a controlling terminal, and TIOCSCTTY then
        // gives it the pseudo-terminal as one. A process that leads its group cannot call setsid,
        // but a freshly forked child does not.
        if (::setsid() < 0 || ::ioctl(own.slave, TIOCSCTTY, 0) != 0) ::_exit(3);
        // The node's own device number differs from that of the pseudo-terminal behind it, so
        // comparing the node with the refused identity is not enough to recognise it.
        FilePrinterDevice device(tty);
        device.refuse(identityOf(own.slave));
        try {
            device.open();
        } catch (const RuntimeError& e) {
            ::_exit(e.number() == error::PrinterOpen &&
                            device.failure() == "the printer file is this program's terminal"
                        ? 0
                        : 2);
        }
        ::_exit(1);
    }
    int status = 0;
    // The child leaves by _exit, which skips the parent's GoogleTest and folder cleanup, so its
    // exit status is the one thing it reports.
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: the node like /dev/tty was taken as the printer, 2: wrong error, 3: no controlling terminal";
}

// Where the bytes went, as the user is told at the end: for a printer file how to make pages of
// it, for a pipe or a device only where; the path from the root, escaped for the terminal, and
// in the command as a shell takes it.
TEST_F(PrinterDeviceTest, TheAccountNamesTheBytesAndWhereTheyWent)
{
    const std::string fifo = path("spool");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0) << std::strerror(errno);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0) << std::strerror(errno);
    const std::string d = dir_.string();
    // Too long to be shown whole: 520 characters or more, which the line shortens.
    const std::string folder = path(std::string(250, 'p').c_str());
    ASSERT_TRUE(fs::create_directory(folder));
    // Each of the two names has 250 characters, within the 255 Linux file systems commonly allow,
    // while the path as a whole is long enough to be shortened.
    const std::string longPath = folder + "/" + std::string(250, 'q');
    // The mark for the part left out depends on the user's encoding: one ellipsis character in
    // UTF-8, three dots otherwise.
    const char* gap = userEncoding() == TextEncoding::Utf8 ? "\u2026" : "...";
    struct Case {
        std::string path;
        std::size_t bytes;
        std::string said;
    };
    // The shown path and the one in the command are escaped differently. A blank calls for single
    // quotes; an apostrophe closes them, stands in double quotes and opens them again. Control
    // characters need the $'...' form, in which \e and \n are understood. A backslash is doubled
    // where shown but stays single within single quotes. The long path shows its first and last
    // 200 characters and its full length, and gets no ready command. No bytes give an empty
    // account.
    const Case cases[] = {
        {path("LPT1"), 2145,
         "printed 2,145 bytes to \"" + d + "/LPT1\"; for a PDF of its pages: kestora --pdf " + d +
             "/LPT1 out.pdf; for its figures: kestora --csv " + d + "/LPT1 out.csv"},
        {path("one"), 1,
         "printed 1 byte to \"" + d + "/one\"; for a PDF of its pages: kestora --pdf " + d +
             "/one out.pdf; for its figures: kestora --csv " + d + "/one out.csv"},
        {path("my pages"), 3,
         "printed 3 bytes to \"" + d + "/my pages\"; for a PDF of its pages: kestora --pdf '" + d +
             "/my pages' out.pdf; for its figures: kestora --csv '" + d + "/my pages' out.csv"},
        {path("it's"), 3,
         "printed 3 bytes to \"" + d + "/it's\"; for a PDF of its pages: kestora --pdf '" + d +
             "/it'\"'\"'s' out.pdf; for its figures: kestora --csv '" + d + "/it'\"'\"'s' out.csv"},
        {path("x\x1b]2;T\a\ny"), 3,
         "printed 3 bytes to \"" + d + "/x\\e]2;T\\a\\ny\"; for a PDF of its pages: kestora --pdf $'" + d +
             "/x\\e]2;T\\a\\ny' out.pdf; for its figures: kestora --csv $'" + d + "/x\\e]2;T\\a\\ny' out.csv"},
        {path("back\\slash"), 3,
         "printed 3 bytes to \"" + d + "/back\\\\slash\"; for a PDF of its pages: kestora --pdf '" + d +
             "/back\\slash' out.pdf; for its figures: kestora --csv '" + d + "/back\\slash' out.csv"},
        {longPath, 3,
         "printed 3 bytes to \"" + longPath.substr(0, 200) + gap + longPath.substr(longPath.size() - 200) + "\" (" +
             std::to_string(longPath.size()) +
             " characters, shortened); for a PDF of its pages, run kestora --pdf with its whole path and out.pdf; "
             "for its figures, kestora --csv with its whole path and out.csv"},
        {fifo, 1000, "printed 1,000 bytes to the named pipe \"" + fifo + "\""},
        {path("nothing"), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FilePrinterDevice device(c.path);
        device.open();
        send(device, std::string(c.bytes, 'x'));
        device.close();
        EXPECT_EQ(device.printedAccount(), c.said);
    }
    ::close(reader);
    // The device for this path was opened and closed without a byte, so no file may exist.
    EXPECT_FALSE(fs::exists(path("nothing")));
}

// A device is named as one, by the path it was given (a private node like /dev/null, which only
// root may make).
TEST_F(PrinterDeviceTest, ThePrintedAccountNamesADeviceAsOne)
{
    const std::string null = path("null");
    if (std::string why = test::makeDeviceLike(null, "null"); !why.empty()) GTEST_SKIP() << why;
    FilePrinterDevice device(null);
    device.open();
    send(device, std::string(60000, 'x'));
    device.close();
    EXPECT_EQ(device.printedAccount(), "printed 60,000 bytes to the printer device \"" + null + "\"");
}

// A printer file is never truncated: a run that prints into one that held bytes says how many
// of them are its own, that the earlier ones are still there and how to start afresh.
TEST_F(PrinterDeviceTest, ThePrintedAccountTellsOfEarlierBytes)
{
    const std::string lpt1 = path("LPT1");
    const std::string printed = "printed 5 bytes to \"" + lpt1 + "\"";
    const std::string command =
        " kestora --pdf " + lpt1 + " out.pdf; for its figures: kestora --csv " + lpt1 + " out.csv";
    const std::string afresh = " (remove the file to start afresh)";
    // Each run prints 5 bytes with a new device, so the earlier count must come from the file:
    // none, then 5, then 10. Once the file held bytes the text says "all its pages", since a PDF
    // would show the earlier runs too.
    const std::string runs[] = {
        printed + "; for a PDF of its pages:" + command,
        printed + " after the 5 bytes it already held, which are still in it" + afresh +
            "; for a PDF of all its pages:" + command,
        printed + " after the 10 bytes it already held, which are still in it" + afresh +
            "; for a PDF of all its pages:" + command,
    };
    for (const std::string& said : runs) {
        FilePrinterDevice device(lpt1);
        device.open();
        send(device, "ABC\r\f");
        device.close();
        EXPECT_EQ(device.printedAccount(), said);
    }
    const std::string one = path("one");
    // A single earlier byte checks the singular: "the 1 byte" and "is still in it".
    append(one, "\f");
    FilePrinterDevice device(one);
    device.open();
    send(device, "A");
    // Read before close, so the account does not depend on the device being closed.
    EXPECT_EQ(device.printedAccount(), "printed 1 byte to \"" + one +
                                           "\" after the 1 byte it already held, which is still in it" + afresh +
                                           "; for a PDF of all its pages: kestora --pdf " + one +
                                           " out.pdf; for its figures: kestora --csv " + one + " out.csv");
}

TEST_F(PrinterDeviceTest, UnopenedDeviceRefusesBytes)
{
    // The path could be made, but the first byte makes the file only after open; without open it
    // is refused.
    FilePrinterDevice device(path("LPT1"));
    expectError(error::PrinterWrite, [&] { device.writeByte('A'); });
}

}  // namespace
}  // namespace kestora
