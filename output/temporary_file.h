#pragma once
// The temporary file beside OUT while a converter's output is written into it. No way the
// command ends leaves it behind. Where the file system has files without a name (O_TMPFILE) it
// has none until it is complete, and its name is given and renamed over OUT at once with every
// signal held back, so that only SIGKILL in that instant could leave it. Elsewhere it is named
// at once, and every signal that would end the program (SIGINT, SIGTERM, SIGHUP, SIGQUIT,
// SIGPIPE, SIGALRM, SIGUSR1 and all the others whose default is to end it) removes it before
// the program ends by that signal, as it would have without the file; a file-size limit is a
// write error (SIGXFSZ is ignored) rather than the end of the program; a shortage of memory
// removes it too.
#include <string>

namespace kestora::temporary_file {

// Once, before any temporary file is made.
void guardAgainstSignals();

// A new file for writing, to be renamed to `target` once complete: in the target's folder,
// nameless where the file system allows. -1 with errno set when it cannot be made.
int createFor(const std::string& target);

// A new file from `pattern` (ending in XXXXXX, replaced by its name), open for writing, or -1
// with errno set. It is removed by a signal from the moment it exists.
int createNamed(std::string& pattern);

// A new file without a name, open for reading and writing, that holds output until it is
// complete; nothing can leave it behind. In the folder for temporary files (TMPDIR, or /tmp);
// where that file system has no nameless files, a file named there whose name is removed
// before any signal can end the program (the name a signal would remove, of createFor or
// createNamed, stays as it was). -1 with errno set when none can be made.
int createNameless();
// The same in `folder` ("" for the current one) where its file system allows, so that the
// room it takes is taken where the output goes; else as createNameless.
int createNamelessIn(const std::string& folder);

// The name beside `target` that its temporary file takes: "." before the name, six letters
// after it, the name cut short (at a character's start) where the whole would be longer than
// the folder takes (`longest` bytes).
std::string nameBeside(const std::string& target, long longest);

// The file made last, open as `fd`, is closed (a late write error tells there) and becomes
// `target`: no signal comes between giving it its name (for a nameless one) and the rename.
// False with errno set when it cannot; a named file is still there then, for remove().
bool closeAndRenameTo(int fd, const std::string& target);

// Removed now, as after a failure; nothing when there is none. Safe in a signal handler.
void remove();

}  // namespace kestora::temporary_file
