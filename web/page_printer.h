#pragma once
// The printer of the page: the printed bytes kept in the page's memory, for the page to offer
// as a file or as a PDF. It never fails: there is no device to go off line.
#include <cstdint>
#include <vector>

#include "runtime/printer_device.h"

namespace kestora {

class PagePrinter final : public PrinterDevice {
public:
    void open() override {}
    void writeByte(std::uint8_t b) override { bytes_.push_back(b); }
    void close() override {}

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace kestora
