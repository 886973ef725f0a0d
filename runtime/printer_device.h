#pragma once
// Where printed bytes go. The printer is written one byte at a time, each byte handed to the
// operating system at once, so that a printer that stops taking bytes is noticed at the byte
// that failed.
#include <cstdint>
#include <string>

namespace kestora {

class PrinterDevice {
public:
    virtual ~PrinterDevice() = default;
    // At program start. Failure: RuntimeError(22, "PRINTER FILE").
    virtual void open() = 0;
    // One byte, at once. Failures: RuntimeError 26 (not written) or 27 (no move to the end),
    // both with "PRINTER FILE".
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

    void open() override;
    void writeByte(std::uint8_t b) override;
    void close() override;

    const std::string& path() const { return path_; }
    bool isOpen() const { return fd_ >= 0; }

private:
    // One attempt at opening the path, create or not; the descriptor or -1.
    int openOnce(bool create) const;
    void adopt(int fd);
    // After a failed byte: the device is closed and the path opened afresh, so that the
    // descriptor is in a known state again; whether that succeeds is not reported.
    void reopen();

    std::string path_;
    int fd_ = -1;
    bool seekable_ = false;
};

}  // namespace kestora
