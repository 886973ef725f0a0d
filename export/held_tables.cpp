/*
 * Collects the tables of a stream back to back in one nameless temporary file and notes the byte
 * range each takes. A table arrives as begin, its writes, then end; the bytes gather in buffer_
 * until flush moves them to the file. The first failure stays in failure_, and later writes and
 * flushes do nothing.
 */
#include "export/held_tables.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "output/temporary_file.h"

namespace kestora {

namespace {

constexpr std::size_t BufferSize = 65536;

}  // namespace

HeldTables::~HeldTables()
{
    if (fd_ >= 0) ::close(fd_);
}

std::string HeldTables::error() const { return std::strerror(failure_); }

void HeldTables::begin(std::size_t number, ReportKind kind)
{
    keeping_ = only_ == 0 || only_ == number;
    if (!keeping_) return;
    // The start counts bytes still in the buffer: with 70000 written out and 500 waiting, the
    // table begins at 70500.
    tables_.push_back({number, kind, written_ + static_cast<long long>(buffer_.size()), 0});
}

void HeldTables::write(std::string_view bytes)
{
    if (!keeping_ || failed()) return;
    buffer_ += bytes;
    if (buffer_.size() >= BufferSize) flush();
}

void HeldTables::end()
{
    if (!keeping_) return;
    tables_.back().end = written_ + static_cast<long long>(buffer_.size());
    keeping_ = false;
}

bool HeldTables::flush()
{
    if (failed()) return false;
    if (buffer_.empty()) return true;
    if (fd_ < 0) fd_ = temporary_file::createNameless();
    if (fd_ < 0) {
        failure_ = errno;
        return false;
    }
    std::string_view rest = buffer_;
    while (!rest.empty()) {
        ssize_t n = ::pwrite(fd_, rest.data(), rest.size(), written_);
        if (n < 0) {
            if (errno == EINTR) continue;
            failure_ = errno;
            return false;
        }
        rest.remove_prefix(static_cast<std::size_t>(n));
        // Moves on by what was taken, so after a short write the next pwrite continues at the
        // right offset.
        written_ += n;
    }
    buffer_.clear();
    return true;
}

bool HeldTables::readAt(long long offset, std::string& piece)
{
    std::size_t got = 0;
    while (got < piece.size()) {
        ssize_t n = ::pread(fd_, piece.data() + got, piece.size() - got, offset + static_cast<long long>(got));
        if (n < 0 && errno == EINTR) continue;
        // Zero bytes means the file ends before the range does; errno says nothing then, so EIO is
        // recorded.
        if (n <= 0) {
            failure_ = n < 0 ? errno : EIO;
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace kestora
