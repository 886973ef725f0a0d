#pragma once
// The part of zlib's interface that the PDF writer uses (one whole page deflated at a time, in
// one call with Z_FINISH), for the page, where zlib is not to be had: the page's JavaScript
// deflates with pako, a port of zlib's own deflate, so the PDF's pages are compressed as
// zlib compresses them. Only the web build puts this folder on its include path.
#include <cstddef>

using Bytef = unsigned char;
using uInt = unsigned int;
using uLong = unsigned long;

struct z_stream {
    Bytef* next_in = nullptr;
    uInt avail_in = 0;
    uLong total_in = 0;
    Bytef* next_out = nullptr;
    uInt avail_out = 0;
    uLong total_out = 0;
};

inline constexpr int Z_OK = 0;
inline constexpr int Z_STREAM_END = 1;
inline constexpr int Z_STREAM_ERROR = -2;
inline constexpr int Z_MEM_ERROR = -4;
inline constexpr int Z_BUF_ERROR = -5;
inline constexpr int Z_FINISH = 4;
inline constexpr int Z_DEFAULT_COMPRESSION = -1;
inline constexpr int Z_NO_COMPRESSION = 0;
inline constexpr int Z_DEFLATED = 8;
inline constexpr int Z_DEFAULT_STRATEGY = 0;

int deflateInit(z_stream* stream, int level);
// Only the deflate method, zlib's stream format (windowBits 8 to 15) and the default strategy.
int deflateInit2(z_stream* stream, int level, int method, int windowBits, int memLevel, int strategy);
int deflateReset(z_stream* stream);
uLong deflateBound(z_stream* stream, uLong sourceLength);
// Only with Z_FINISH and room for the whole result (deflateBound's), as the writer calls it.
int deflate(z_stream* stream, int flush);
int deflateEnd(z_stream* stream);
