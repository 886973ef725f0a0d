#pragma once
// Asking the terminal for the 25 rows the screen needs, as xterm's window operations allow:
// most terminals open at 80x24, and the xterm-compatible ones (xterm itself, where its window
// operations are allowed, and the VTE terminals) resize their window when asked.
//
// Whether the terminal takes such a request is learnt from whether it answers the matching
// report: its text area's size (CSI 18 t, answered CSI 8 ; rows ; cols t). The primary device
// attributes (CSI c), which nearly every terminal answers, follow it, so that their answer says
// that no size report is coming. Neither is waited for: a terminal that answers nothing (a
// serial line, some terminals) is simply never asked to grow.
#include <string>
#include <string_view>

namespace kestora::size_request {

constexpr std::string_view Probe = "\x1b[18t\x1b[c";

// The request for a text area of `rows` by `cols` characters: CSI 8 ; rows ; cols t.
std::string resizeTo(int rows, int cols);

struct Answers {
    bool sizeReported = false;        // the answer to CSI 18 t came
    bool attributesReported = false;  // the answer to CSI c came
};

// Takes the answers out of `input`, the bytes read from the terminal so far, and leaves the
// rest (keys typed meanwhile, or an answer not yet complete) in it.
Answers takeAnswers(std::string& input);

}  // namespace kestora::size_request
