#pragma once
// libxlsxwriter, mapped only when a workbook is to be written. Linked to the program, it and the
// libraries it needs (minizip and libcrypto, thousands of relocations) would be mapped and
// relocated at every start, a larger part of the time to the first screen than all the rest;
// and Debian ships it as a shared library only, so it cannot be linked in as terminfo, libpaper
// and zlib are. The workbook calls the functions of libxlsxwriter's own header, which
// xlsxwriter_library.cpp defines as calls into the mapped library.
#include <string>

namespace kestora::xlsxwriter_library {

// Maps the library (by the soname of the header the program is built with) and finds every
// function the workbook calls, the first time it is asked; after that nothing. Empty when they
// are ready, else why not, in one line.
std::string load();

}  // namespace kestora::xlsxwriter_library
