// zlib's deflate calls (web/zlib/zlib.h) on the page's pako.
#include <zlib.h>

#include <emscripten.h>

// clang-format off
EM_JS(int, kestora_page_deflate, (const unsigned char* source, int length, int level, int windowBits, int memLevel,
                                  unsigned char* into, int room), {
    const deflated = pako.deflate(HEAPU8.subarray(source, source + length),
                                  {level: level, windowBits: windowBits, memLevel: memLevel});
    if (deflated.length > room) return -1;
    HEAPU8.set(deflated, into);
    return deflated.length;
});
// clang-format on

namespace {

// zlib's defaults: the level Z_DEFAULT_COMPRESSION stands for, the window and memory deflateInit
// takes.
constexpr int DefaultLevel = 6;
constexpr int DefaultWindowBits = 15;
constexpr int DefaultMemLevel = 8;
// These settings are kept for the whole program, not in a z_stream: the last accepted deflateInit2
// decides them for every later deflate, whichever stream is passed.
int level = DefaultLevel;
int windowBits = DefaultWindowBits;
int memLevel = DefaultMemLevel;

}  // namespace

int deflateInit(z_stream* stream, int chosen)
{
    return deflateInit2(stream, chosen, Z_DEFLATED, DefaultWindowBits, DefaultMemLevel, Z_DEFAULT_STRATEGY);
}

int deflateInit2(z_stream* stream, int chosen, int method, int window, int memory, int strategy)
{
    // Checked before anything is stored, so a refused call leaves the settings and the stream's
    // totals as they were.
    if (method != Z_DEFLATED || window < 8 || window > 15 || memory < 1 || memory > 9 || strategy != Z_DEFAULT_STRATEGY)
        return Z_STREAM_ERROR;
    // -1 becomes 6; any other level goes on to pako unchanged.
    level = chosen == Z_DEFAULT_COMPRESSION ? DefaultLevel : chosen;
    windowBits = window;
    memLevel = memory;
    return deflateReset(stream);
}

// Clears only the totals: the settings stay, and the caller sets the buffers for the next page.
int deflateReset(z_stream* stream)
{
    stream->total_in = 0;
    stream->total_out = 0;
    return Z_OK;
}

// zlib's own bound for a stream whose settings it does not assume.
uLong deflateBound(z_stream*, uLong n) { return n + ((n + 7) >> 3) + ((n + 63) >> 6) + 5 + 6; }

int deflate(z_stream* stream, int flush)
{
    if (flush != Z_FINISH) return Z_STREAM_ERROR;
    const int n = kestora_page_deflate(stream->next_in, static_cast<int>(stream->avail_in), level, windowBits, memLevel,
                                       stream->next_out, static_cast<int>(stream->avail_out));
    // The result did not fit in avail_out; nothing was written and the stream has not moved.
    if (n < 0) return Z_BUF_ERROR;
    // The counts are used before they are cleared: 1000 bytes deflated to 300 with room for 1100
    // leave avail_in 0, total_out 300 more and avail_out 800.
    stream->total_in += stream->avail_in;
    stream->next_in += stream->avail_in;
    stream->avail_in = 0;
    stream->total_out += static_cast<uLong>(n);
    stream->next_out += n;
    stream->avail_out -= static_cast<uInt>(n);
    return Z_STREAM_END;
}

// No stream holds memory between calls, so there is nothing to release.
int deflateEnd(z_stream*) { return Z_OK; }
