#pragma once
// The program's exit statuses, for the full-screen program and the --pdf command alike: a
// script that runs either tells the outcomes apart by the same numbers. A run ended by a signal
// gets the shell's 128 + N from the signal itself.
namespace kestora {

constexpr int ExitNormal = 0;
constexpr int ExitAfterError = 1;
constexpr int ExitNoMemory = 2;
// A command line the program does not take: sysexits' EX_USAGE.
constexpr int ExitBadUsage = 64;

}  // namespace kestora
