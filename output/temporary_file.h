#pragma once
// The temporary file beside OUT while a converter's output is written into it. No way the command ends
// leaves it behind: SIGINT, SIGTERM and SIGHUP remove it before the program ends with the
// signal's own status, a file-size limit is a write error (SIGXFSZ is ignored) rather than the
// end of the program, and a shortage of memory removes it too.
#include <string>

namespace kestora::temporary_file {

// Once, before any temporary file is made.
void guardAgainstSignals();

// A new file from `pattern` (ending in XXXXXX, replaced by its name), open for writing, or -1
// with errno set. It is removed by a signal from the moment it exists.
int create(std::string& pattern);

// Renamed to `target`: no signal comes between the rename and the end of the guard. False with
// errno set when the rename fails; the file is still there then.
bool renameTo(const std::string& target);

// Removed now, as after a failure; nothing when there is none. Safe in a signal handler.
void remove();

}  // namespace kestora::temporary_file
