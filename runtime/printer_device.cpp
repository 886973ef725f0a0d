#include "runtime/printer_device.h"

#include <cerrno>
#include <csignal>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/errors.h"

namespace kestora {

namespace {

constexpr const char* PrinterFile = "PRINTER FILE";

// A printer file created because none was there: readable and writable by everyone the
// umask allows, like any file the user's programs make.
constexpr mode_t CreatedFileMode = 0666;

int openRetrying(const char* path, int flags)
{
    for (;;) {
        int fd = ::open(path, flags, CreatedFileMode);
        if (fd >= 0 || errno != EINTR)
            return fd;
    }
}

// A printer on a pipe whose reader has gone must end the run with a write error, not with
// the signal the system sends for it. Only the default action is replaced: a handler that
// someone else has installed stays.
void ignoreBrokenPipe()
{
    struct sigaction current {};
    if (::sigaction(SIGPIPE, nullptr, &current) != 0)
        return;
    if ((current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, nullptr);
    }
}

}  // namespace

FilePrinterDevice::FilePrinterDevice(std::string path) : path_(std::move(path)) {}

FilePrinterDevice::~FilePrinterDevice() { close(); }

int FilePrinterDevice::openOnce(bool create) const
{
    // Opening never waits: a device that would make us wait (a serial line without carrier,
    // a FIFO nobody reads) is a printer that is not there.
    const int common = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = openRetrying(path_.c_str(), O_RDWR | common | (create ? O_CREAT : 0));
    if (fd < 0)
        return -1;

    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return -1;
    }
    if (S_ISFIFO(st.st_mode)) {
        // Opened for reading and writing, a FIFO always opens, because we would be our own
        // reader, and the bytes would pile up unread. Write-only, a FIFO without a reader
        // refuses to open (ENXIO), which is the answer we want.
        ::close(fd);
        fd = openRetrying(path_.c_str(), O_WRONLY | common);
        if (fd < 0)
            return -1;
    }

    // The writes themselves block: a printer that is busy or a spooler that reads slowly
    // makes the program wait for it, as a printer does; only a byte the system refuses is
    // an error.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

void FilePrinterDevice::adopt(int fd)
{
    fd_ = fd;
    struct stat st {};
    // Character devices, pipes and sockets have no end to move to; anything else is a file
    // that may have grown since the last byte and is written at its end.
    seekable_ = ::fstat(fd, &st) == 0 && !S_ISCHR(st.st_mode) && !S_ISFIFO(st.st_mode) &&
                !S_ISSOCK(st.st_mode);
}

void FilePrinterDevice::open()
{
    close();
    ignoreBrokenPipe();

    int fd = openOnce(false);
    if (fd < 0)
        fd = openOnce(true);
    if (fd >= 0) {
        adopt(fd);
        return;
    }
    // One last try at the plain open before giving up, so that a device that has turned up
    // meanwhile is at least held (and closed at the end); the run is told it has no printer
    // either way.
    fd = openOnce(false);
    if (fd >= 0)
        adopt(fd);
    throw RuntimeError(error::PrinterOpen, PrinterFile);
}

void FilePrinterDevice::reopen()
{
    close();
    int fd = openOnce(false);
    if (fd >= 0)
        adopt(fd);
}

void FilePrinterDevice::writeByte(std::uint8_t b)
{
    if (seekable_ && ::lseek(fd_, 0, SEEK_END) < 0) {
        reopen();
        throw RuntimeError(error::PrinterSeek, PrinterFile);
    }
    ssize_t written;
    do {
        written = ::write(fd_, &b, 1);
    } while (written < 0 && errno == EINTR);
    if (written != 1) {
        reopen();
        throw RuntimeError(error::PrinterWrite, PrinterFile);
    }
}

void FilePrinterDevice::close()
{
    if (fd_ >= 0) {
        // Not retried on EINTR: the descriptor is released either way.
        ::close(fd_);
    }
    fd_ = -1;
    seekable_ = false;
}

}  // namespace kestora
