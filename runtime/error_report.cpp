// The error report with which every runtime error ends the program: the error number, its
// message from ERROR.TXT, the detail, and, when ERROR.TXT is present, a status report of the
// call chain and the variables.
#include "runtime/error_report.h"

#include <cerrno>
#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/shown_value.h"

namespace kestora {

namespace {

constexpr std::string_view MessageFile = "ERROR.TXT";
constexpr std::size_t MessageRecord = 80;
constexpr std::string_view MessageMissing = "@@@@ File : ERROR.TXT or message not found";

// The message file in the current directory, found whatever the letter case of its name and
// opened for reading, or -1. Only a regular file counts: the open never waits (a FIFO without a
// writer would hold the report before anything is shown) and never takes a terminal, and
// anything else of that name is no message file.
int openMessageFile()
{
    DIR* dir = opendir(".");
    if (dir == nullptr) return -1;
    int fd = -1;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, MessageFile.data()) != 0) continue;
        fd = ::openat(dirfd(dir), entry->d_name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) break;
        ::close(fd);
        fd = -1;
    }
    closedir(dir);
    return fd;
}

// Record number k - 1 of the message file, without its trailing blanks.
bool readMessage(int fd, int number, FixedText<MessageRecord>& out)
{
    if (number < 1) return false;
    char record[MessageRecord];
    const off_t at = static_cast<off_t>(number - 1) * static_cast<off_t>(MessageRecord);
    std::size_t got = 0;
    while (got < MessageRecord) {
        const ssize_t n = ::pread(fd, record + got, MessageRecord - got, at + static_cast<off_t>(got));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<std::size_t>(n);
    }
    std::size_t length = MessageRecord;
    while (length > 0 && (record[length - 1] == ' ' || record[length - 1] == '\0' || record[length - 1] == '\r' ||
                          record[length - 1] == '\n'))
        --length;
    out.assign({record, length});
    return true;
}

char typeLetter(const Value& v)
{
    switch (v.kind()) {
    case Value::Kind::Character: return 'C';
    case Value::Kind::Number: return 'N';
    case Value::Kind::Logical: return 'L';
    case Value::Kind::Undefined: break;
    }
    return 'U';
}

}  // namespace

void showErrorReport(Console& c, const RuntimeError& error, const CallStack& calls, const VariableStore& variables,
                     std::string_view mainModule)
{
    // A printer that fails while it echoes the report must not hide the report itself.
    // Each character reaches the screen before the printer, so catching the printer's failure
    // character by character loses nothing on the screen, even when a Ctrl-P typed ahead
    // switches the echo on again in the middle of the report.
    auto put = [&](char ch) {
        try {
            c.streamChar(static_cast<std::uint8_t>(ch));
        } catch (const RuntimeError&) {
            c.settings().set(STREAM_TO_PRINTER, false);
        }
    };
    auto text = [&](std::string_view s) {
        for (char ch : s) put(ch);
        c.pollKeyboard();
    };
    auto newLine = [&](int n = 1) {
        for (int i = 0; i < n; ++i) {
            put('\r');
            put('\n');
        }
    };
    char buffer[128];

    c.settings().set(ESC_BREAK, false);
    c.settings().set(STREAM_TO_SCREEN, true);
    newLine();
    std::snprintf(buffer, sizeof buffer, "ERROR %03d", error.number());
    text(buffer);
    newLine();
    const int messageFile = openMessageFile();
    const bool haveFile = messageFile >= 0;
    FixedText<MessageRecord> message;
    const bool haveMessage = haveFile && readMessage(messageFile, error.number(), message);
    if (haveFile) ::close(messageFile);
    text(haveMessage ? message.view() : MessageMissing);
    newLine();
    if (!error.detail().empty()) {
        text("---> ");
        text(error.detail());
    }
    newLine();
    c.beep();
    newLine();

    if (haveFile) {
        for (int level = calls.level(); level >= 1; --level) {
            text("Called from - ");
            text(calls.at(level).name);
            newLine();
        }
        text("Called from - ");
        text(mainModule);
        newLine(2);
        text(" ******** INTERNAL STATUS REPORT : ");
        newLine(2);
        text("          type ^P to turn on/off the printer, ^C to abort");
        KeyCode key = c.readKey();
        if (key == KeyCode::CtrlP) c.settings().set(STREAM_TO_PRINTER, true);
        if (key != KeyCode::CtrlC) {
            newLine(3);
            text("Memory variables contents :");
            newLine(2);
            variables.forEach([&](std::string_view name, const Value& value, int owner) {
                ValueText line;
                line.assign(name);
                line.resize(11, ' ');
                line.append("Pri ");
                line.push_back(typeLetter(value));
                line.push_back(' ');
                if (value.isText()) {
                    line.push_back('"');
                    line.append(value.chars());
                    line.push_back('"');
                } else {
                    ValueText shown;
                    formatShown(value, nullptr, c.settings().test(GLOBAL_DECIMALS), shown);
                    std::string_view s = shown.view();
                    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
                    line.append(s);
                }
                line.append("  (");
                line.append(owner == 0 ? mainModule : calls.at(owner).name);
                line.append(")");
                text(line);
                newLine();
            });
            std::snprintf(buffer, sizeof buffer, "Total : %6d", variables.count());
            text(buffer);
            newLine();
            newLine(3);
            std::snprintf(buffer, sizeof buffer, "*** Selected working area : %4d", 1);
            text(buffer);
            newLine(2);
            text("Data base information :");
            newLine(2);
            text("            None");
        }
        newLine(3);
    }

    text("          ++++++<<   ");
    text("ABORTING");
    text("  ");
    text(mainModule);
    text(" !!   >>++++++");
    newLine(2);
    // No data or alternate files are ever open, so there is nothing to close here; the
    // printer stays open until the program's end.
    text("                    ...Type any key");
    while (c.readKey() == KeyCode::CtrlS) {
    }
}

}  // namespace kestora
