#include "platform/terminfo_input.h"

#include <array>
#include <cstddef>

// terminfo defines macros (lines, columns, ...) that clash with ordinary names, so it is
// included last.
#include <ncursesw/curses.h>
#include <term.h>

#include "platform/terminfo_capability.h"

namespace kestora {

namespace {

std::string_view present(const char* value)
{
    const char* text = capability(value);
    return text == nullptr ? std::string_view() : std::string_view(text);
}

}  // namespace

void addTerminfoKeys(KeyDecoder& decoder)
{
    // Read through terminfo's own variables, never by name (see capability()).
    // clang-format off
    const std::array<KeyDecoder::TerminalKey, 38> keys = {{
        {present(key_up), KeyCode::Up},           {present(key_down), KeyCode::Down},
        {present(key_left), KeyCode::Left},       {present(key_right), KeyCode::Right},
        {present(key_home), KeyCode::Home},       {present(key_end), KeyCode::End},
        {present(key_ic), KeyCode::Ins},          {present(key_dc), KeyCode::Del},
        {present(key_ppage), KeyCode::PgUp},      {present(key_npage), KeyCode::PgDn},
        {present(key_f1), KeyCode::F1},           {present(key_f2), KeyCode::F2},
        {present(key_f3), KeyCode::F3},           {present(key_f4), KeyCode::F4},
        {present(key_f5), KeyCode::F5},           {present(key_f6), KeyCode::F6},
        {present(key_f7), KeyCode::F7},           {present(key_f8), KeyCode::F8},
        {present(key_f9), KeyCode::F9},           {present(key_f10), KeyCode::F10},
        {present(key_f11), KeyCode::F11},         {present(key_f12), KeyCode::F12},
        {present(key_backspace), KeyCode::Backspace},
        {present(key_btab), KeyCode::ShiftTab},
        {present(key_enter), KeyCode::Enter},
        // The keypad's corners and centre.
        {present(key_a1), KeyCode::Home},         {present(key_a3), KeyCode::PgUp},
        {present(key_b2), KeyCode::Center},
        {present(key_c1), KeyCode::End},          {present(key_c3), KeyCode::PgDn},
        // Shift leaves the PC's cursor and editing keys as they are.
        {present(key_sleft), KeyCode::Left},      {present(key_sright), KeyCode::Right},
        {present(key_shome), KeyCode::Home},      {present(key_send), KeyCode::End},
        {present(key_sic), KeyCode::Ins},         {present(key_sdc), KeyCode::Del},
        {present(key_sprevious), KeyCode::PgUp},  {present(key_snext), KeyCode::PgDn},
    }};
    // clang-format on
    decoder.addTerminalKeys(keys);
}

bool terminfoReportsMouse(std::string_view type) { return !present(key_mouse).empty() && !type.starts_with("linux"); }

}  // namespace kestora
