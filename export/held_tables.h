#pragma once
// The tables of a printout held until the stream is read: only then is it known whether OUT
// takes one table or is numbered for several. They are held in a file without a name, which no
// way the command ends can leave behind, so a printout of any length is held in the memory of
// a buffer.
#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "export/csv_tables.h"

namespace kestora {

class HeldTables : public TableOutput {
public:
    struct Held {
        std::size_t number;
        ReportKind kind;
        long long begin;
        long long end;
    };

    // only: the one report kept (its number from 1), or 0 for all of them.
    explicit HeldTables(std::size_t only) : only_(only) {}
    ~HeldTables() override;
    HeldTables(const HeldTables&) = delete;
    HeldTables& operator=(const HeldTables&) = delete;

    void begin(std::size_t number, ReportKind kind) override;
    void write(std::string_view bytes) override;
    void end() override;

    // False once the holding file could not be made or written; `error` is the system's reason.
    bool failed() const { return failure_ != 0; }
    std::string error() const;
    const std::vector<Held>& tables() const { return tables_; }
    // A held table's bytes, piece by piece, to `take`; false when it cannot be read back or
    // `take` refuses them.
    template <typename Take>
    bool copy(const Held& table, Take take);

private:
    bool flush();
    bool readAt(long long offset, std::string& piece);

    std::size_t only_;
    int fd_ = -1;
    bool keeping_ = false;
    long long written_ = 0;
    int failure_ = 0;
    std::string buffer_;
    std::vector<Held> tables_;
};

template <typename Take>
bool HeldTables::copy(const Held& table, Take take)
{
    if (!flush()) return false;
    std::string piece;
    for (long long at = table.begin; at < table.end;) {
        piece.resize(static_cast<std::size_t>(std::min<long long>(table.end - at, 65536)));
        if (!readAt(at, piece)) return false;
        if (!take(std::string_view(piece))) return false;
        at += static_cast<long long>(piece.size());
    }
    return true;
}

}  // namespace kestora
