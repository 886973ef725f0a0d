#pragma once
// A printer for tests: the bytes it is sent, in order, in a string; optionally it stops
// taking bytes at a given one, as a printer that goes off line does.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "runtime/errors.h"
#include "runtime/printer_device.h"

namespace kestora::test {

class MemoryPrinterDevice : public PrinterDevice {
public:
    // failAtByte: the index (from 0) of the first byte that is refused with error 26.
    explicit MemoryPrinterDevice(std::optional<std::size_t> failAtByte = std::nullopt) : failAt_(failAtByte)
    {
        bytes_.reserve(4096);
    }

    void open() override { ++opens_; }
    void writeByte(std::uint8_t b) override
    {
        if (failAt_ && bytes_.size() >= *failAt_) throw RuntimeError(error::PrinterWrite, "PRINTER FILE");
        bytes_.push_back(static_cast<char>(b));
    }
    void close() override { ++closes_; }

    const std::string& bytes() const { return bytes_; }
    void clear() { bytes_.clear(); }
    int opens() const { return opens_; }
    int closes() const { return closes_; }

private:
    std::optional<std::size_t> failAt_;
    std::string bytes_;
    int opens_ = 0;
    int closes_ = 0;
};

}  // namespace kestora::test
