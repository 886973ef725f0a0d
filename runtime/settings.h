#pragma once
// SettingFlags: the numbered on/off settings of the runtime, and the destinations of the
// console text stream that three of them steer.
#include <cstdint>

namespace kestora {

enum Setting : int {
    BEEP = 0,
    FIELD_HIGHLIGHT = 1,
    STREAM_TO_SCREEN = 4,
    ESC_BREAK = 5,
    EJECT_FORM_FEED = 6,
    ROW0_MESSAGES = 7,
    ENTER_TO_LEAVE = 8,
    STREAM_TO_PRINTER = 10,
    STREAM_TO_FILE = 11,
    FIELD_MARKS = 13,
    GLOBAL_DECIMALS = 14,
};

// Destinations of the console text stream.
enum Destination : std::uint8_t { ToAlternateFile = 1, ToPrinter = 2, ToScreen = 4 };

class SettingFlags {
public:
    bool test(int n) const { return n >= 0 && n < 32 && (bits_ >> n & 1u) != 0; }
    void set(int n, bool on)
    {
        if (n < 0 || n >= 32) return;
        bits_ = on ? bits_ | 1u << n : bits_ & ~(1u << n);
        switch (n) {
        case STREAM_TO_SCREEN: steer(ToScreen, on); break;
        case STREAM_TO_PRINTER: steer(ToPrinter, on); break;
        // No alternate file is ever open, so its destination bit stays clear.
        case STREAM_TO_FILE: break;
        default: break;
        }
    }
    std::uint8_t destinations() const { return destinations_; }

private:
    void steer(Destination d, bool on)
    {
        destinations_ = static_cast<std::uint8_t>(on ? destinations_ | d : destinations_ & ~d);
    }

    // Settings 0 to 7, 17 and 18 start on.
    std::uint32_t bits_ = 0xFFu | 1u << 17 | 1u << 18;
    std::uint8_t destinations_ = ToScreen;
};

}  // namespace kestora
