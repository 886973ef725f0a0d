#pragma once
// A runtime error never returns to the application: it unwinds to the program's entry point,
// which shows the error report and ends with status 1.
#include <cstring>
#include <exception>
#include <string_view>

namespace kestora {

class RuntimeError : public std::exception {
public:
    RuntimeError(int number, std::string_view detail = {}) : number_(number)
    {
        length_ = detail.size() < sizeof detail_ - 1 ? detail.size() : sizeof detail_ - 1;
        // An empty detail may have no data at all, and memcpy must never be given a null pointer.
        if (length_ > 0) std::memcpy(detail_, detail.data(), length_);
        detail_[length_] = '\0';
    }
    int number() const { return number_; }
    std::string_view detail() const { return {detail_, length_}; }
    const char* what() const noexcept override { return detail_; }

private:
    int number_;
    std::size_t length_;
    // As long as the longest character value, so that a name is always shown whole.
    char detail_[256];
};

// The error numbers the runtime raises.
namespace error {
constexpr int LibraryNotFound = 3;
constexpr int ModuleNotFound = 5;
constexpr int VariableStorageFull = 8;
constexpr int NoFreeVariable = 9;
constexpr int PrinterOpen = 22;
constexpr int PrinterWrite = 26;
constexpr int PrinterSeek = 27;
constexpr int NameTooLong = 44;
constexpr int BadBox = 63;
// Ours to choose: more pending fields than the work area holds, and calls nested too deep.
constexpr int FieldAreaFull = 70;
constexpr int CallsTooDeep = 71;
}  // namespace error

}  // namespace kestora

namespace kestora {

// Unwinds to the program's entry point for a normal end from deep inside (the terminate
// prompt answered with Y).
class NormalEnd : public std::exception {
public:
    const char* what() const noexcept override { return "normal end"; }
};

}  // namespace kestora
