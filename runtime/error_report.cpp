// The error report with which every runtime error ends the program: the error number, its
// message from ERROR.TXT, the detail, and, when ERROR.TXT is present, a status report of the
// call chain and the variables.
#include <cstdio>
#include <dirent.h>
#include <strings.h>

#include "runtime/runtime.h"
#include "runtime/templates.h"

namespace kestora {

namespace {

constexpr std::string_view MessageFile = "ERROR.TXT";
constexpr std::size_t MessageRecord = 80;
constexpr std::string_view MessageMissing = "@@@@ File : ERROR.TXT or message not found";

// The message file in the current directory, found whatever the letter case of its name.
bool findMessageFile(char (&name)[256])
{
    DIR* dir = opendir(".");
    if (dir == nullptr) return false;
    bool found = false;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, MessageFile.data()) == 0) {
            std::snprintf(name, sizeof name, "%s", entry->d_name);
            found = true;
            break;
        }
    }
    closedir(dir);
    return found;
}

// Record number k - 1 of the message file, without its trailing blanks.
bool readMessage(const char* fileName, int number, FixedText<MessageRecord>& out)
{
    if (number < 1) return false;
    std::FILE* file = std::fopen(fileName, "rb");
    if (file == nullptr) return false;
    char record[MessageRecord];
    bool ok = std::fseek(file, static_cast<long>((number - 1) * MessageRecord), SEEK_SET) == 0 &&
              std::fread(record, 1, MessageRecord, file) == MessageRecord;
    std::fclose(file);
    if (!ok) return false;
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

void Runtime::showErrorReport(const RuntimeError& error)
{
    Console& c = console_;
    // A printer that fails while it echoes the report must not hide the report itself.
    auto text = [&](std::string_view s) {
        try {
            c.streamText(s);
        } catch (const RuntimeError&) {
            c.settings().set(STREAM_TO_PRINTER, false);
        }
    };
    auto newLine = [&](int n = 1) {
        for (int i = 0; i < n; ++i) {
            try {
                c.streamNewLine();
            } catch (const RuntimeError&) {
                c.settings().set(STREAM_TO_PRINTER, false);
            }
        }
    };
    char buffer[128];

    c.settings().set(ESC_BREAK, false);
    c.settings().set(STREAM_TO_SCREEN, true);
    newLine();
    std::snprintf(buffer, sizeof buffer, "ERROR %03d", error.number());
    text(buffer);
    newLine();
    char fileName[256] = {};
    bool haveFile = findMessageFile(fileName);
    FixedText<MessageRecord> message;
    text(haveFile && readMessage(fileName, error.number(), message) ? message.view() : MessageMissing);
    newLine();
    if (!error.detail().empty()) {
        text("---> ");
        text(error.detail());
    }
    newLine();
    c.writeChar(7);
    newLine();

    if (haveFile) {
        for (int level = calls_.level(); level >= 1; --level) {
            text("Called from - ");
            text(calls_.at(level).name);
            newLine();
        }
        text("Called from - ");
        text(program_->mainModule);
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
            variables_.forEach([&](std::string_view name, const Value& value, int owner) {
                FixedText<255> line;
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
                    FixedText<255> shown;
                    formatShown(value, nullptr, shown);
                    std::string_view s = shown.view();
                    while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
                    line.append(s);
                }
                line.append("  (");
                line.append(owner == 0 ? program_->mainModule : calls_.at(owner).name.view());
                line.append(")");
                text(line);
                newLine();
            });
            std::snprintf(buffer, sizeof buffer, "Total : %6d", variables_.count());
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
    text(program_->mainModule);
    text(" !!   >>++++++");
    newLine(2);
    // No data or alternate files are ever open, so there is nothing to close here; the
    // printer stays open until the program's end.
    text("                    ...Type any key");
    while (c.readKey() == KeyCode::CtrlS) {
    }
}

}  // namespace kestora
