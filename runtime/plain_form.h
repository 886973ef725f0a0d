#pragma once
// The plain form of a number: the text it shows as without a template, built from its own
// width and decimals. Every shown number passes through it, the templated ones too (they are
// rounded a second time from it), so each step is exact: the decimal digits come from the
// binary value itself, never from a library's rounding. The text is built in a fixed buffer,
// so it never allocates.
#include "runtime/fixed_text.h"

namespace kestora {

// The longest plain form; wider numbers are padded only up to here, and an overflow shows
// at most this many asterisks.
constexpr int PlainRoom = 40;
// The most decimals a plain form shows.
constexpr int PlainMaxDecimals = 16;

// Added to a number (away from zero) before it is cut to D decimals, indexed by D: about
// 10^-(D+7), so that a decimal half that binary64 holds just below the half still rounds up.
// The values are the runtime's own powers of ten, several a unit or two below the double
// nearest to the power, and must stay exactly these doubles.
// clang-format off
inline constexpr double PlainNudge[PlainMaxDecimals + 1] = {
    1e-07, 9.999999999999999e-09, 9.999999999999999e-10, 9.999999999999999e-11,
    1e-11, 1e-12, 9.999999999999999e-14, 9.999999999999998e-15,
    9.999999999999999e-16, 1e-16, 9.999999999999999e-18, 9.999999999999999e-19,
    1e-19, 1e-20, 1e-21, 9.999999999999999e-23,
    1e-23,
};
// clang-format on

// The plain form of x with width `width` and `decimals` decimals.
ValueText plain(double x, int width, int decimals);

}  // namespace kestora
