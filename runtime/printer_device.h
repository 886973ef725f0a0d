#pragma once
// Where printed bytes go. The printer is written one byte at a time, each byte handed to the
// operating system at once, so that a printer that stops taking bytes is noticed at the byte
// that failed. A printer file that is not there yet is made only by the first printed byte, so
// that a run that prints nothing leaves no file behind.
#include <cstdint>
#include <string>

#include "runtime/file_identity.h"

namespace kestora {

class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    // At program start. Failure: RuntimeError(22, "PRINTER FILE").
    virtual void open() = 0;
    // One byte, at once. Failure: RuntimeError(26, "PRINTER FILE"), also when the printer file
    // that the first byte makes cannot be made after all.
    virtual void writeByte(std::uint8_t b) = 0;
    // At the program's end; safe to call twice.
    virtual void close() = 0;
};

// The printer reached through a path: a character device, a FIFO to a spooler, or a plain
// file that collects the printout.
class FilePrinterDevice : public PrinterDevice {
public:
    explicit FilePrinterDevice(std::string path = "LPT1");
    ~FilePrinterDevice() override;
    FilePrinterDevice(const FilePrinterDevice&) = delete;
    FilePrinterDevice& operator=(const FilePrinterDevice&) = delete;

    // The program's own terminal: a path that turns out to be it is refused at open, since
    // printed bytes would be drawn over a screen that is never repainted from them.
    void refuse(const FileIdentity& terminal) { terminal_ = terminal; }

    void open() override;
    void writeByte(std::uint8_t b) override;
    void close() override;

    const std::string& path() const { return path_; }
    // Whether the path itself is open; a printer file still to be made by the first byte is not.
    bool isOpen() const { return fd_ >= 0; }
    // Bytes the device has taken since it was opened.
    std::uint64_t bytesTaken() const { return taken_; }
    // After error 22 or 26, what went wrong for the user: the path, the system's reason and
    // what to do. Empty while nothing has failed.
    const std::string& failure() const { return failure_; }
    // After a run that printed, where the bytes went and, for a printer file, what it held
    // before them and how to make pages of it; empty while nothing has been printed.
    std::string printedAccount() const;

private:
    // What the path turned out to be once open, for telling the user where the bytes went.
    enum class Kind { File, Pipe, Device };

    // The path opened write-only, never truncated; the descriptor or -1 with errno set.
    int openPath(bool create) const;
    bool isTerminal(int fd) const;
    [[noreturn]] void failOpen(std::string why);
    // Why the path could not be opened, for the user: `cannot` and the system's reason, or that
    // a FIFO has no reader.
    std::string openFailure(const std::string& cannot, int why) const;
    // Whether a printer file could be made at the path, asked without making it; what the
    // system would refuse it with, or 0.
    int whyNotCreatable() const;
    // The printer file made for the first byte; fails with error 26.
    void create();
    // The path as a standard-error line names it: in quotes, every byte a terminal would act on
    // shown as an escape.
    std::string named() const;
    // The open path becomes the printer.
    void take(int fd);
    // After a failed byte: the device is closed and the path opened afresh, so that the
    // descriptor is in a known state again; whether that succeeds is not reported.
    void reopen();

    std::string path_;
    std::string shownPath_;  // the path as the user is told it: from the root
    FileIdentity terminal_;
    int fd_ = -1;
    bool createAtFirstByte_ = false;
    Kind kind_ = Kind::File;
    std::uint64_t taken_ = 0;
    std::uint64_t heldBefore_ = 0;  // a printer file's bytes ahead of this run's first one
    std::string failure_;
};

}  // namespace kestora
