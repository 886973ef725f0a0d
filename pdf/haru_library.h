#pragma once
// libharu, loaded the first time a PDF is drawn rather than when the program starts: only
// --pdf uses it, and loading it with its own libraries (libpng, zlib) at every start was a
// good part of the time before the first screen.
#include <hpdf.h>

#include <string>

namespace kestora {

struct HaruLibrary {
    decltype(&HPDF_New) New;
    decltype(&HPDF_Free) Free;
    decltype(&HPDF_SetCompressionMode) SetCompressionMode;
    decltype(&HPDF_GetFont) GetFont;
    decltype(&HPDF_AddPage) AddPage;
    decltype(&HPDF_Page_SetWidth) Page_SetWidth;
    decltype(&HPDF_Page_SetHeight) Page_SetHeight;
    decltype(&HPDF_Page_BeginText) Page_BeginText;
    decltype(&HPDF_Page_EndText) Page_EndText;
    decltype(&HPDF_Page_SetFontAndSize) Page_SetFontAndSize;
    decltype(&HPDF_Page_TextOut) Page_TextOut;
    decltype(&HPDF_SaveToStream) SaveToStream;
    decltype(&HPDF_GetStreamSize) GetStreamSize;
    decltype(&HPDF_ReadFromStream) ReadFromStream;
};

// The library's entry points, loaded once; null with `error` set to one line if it cannot be.
const HaruLibrary* haruLibrary(std::string& error);

}  // namespace kestora
