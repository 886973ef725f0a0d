/*
 * Opens the PDF library at run time and fills one static table with the addresses of the functions
 * the program calls. The first successful call does the work, and later ones return the same table
 * at once. A failed call sets error and leaves loaded false, so the next call starts again from
 * dlopen.
 */
#include "pdf/haru_library.h"

#include <dlfcn.h>

namespace kestora {

namespace {

template <typename Function>
bool find(void* library, const char* name, Function& function)
{
    // dlsym gives an untyped pointer and the field's type decides the cast, so each name must be
    // paired with its own field.
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

}  // namespace

const HaruLibrary* haruLibrary(std::string& error)
{
    static HaruLibrary haru{};
    static bool loaded = false;
    if (loaded) return &haru;
    // RTLD_NOW resolves the library's functions here, so a missing one fails this call and not a
    // later one in mid-document.
    void* library = dlopen(KESTORA_HARU_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = dlerror();
        error =
            std::string("cannot load the PDF library ") + KESTORA_HARU_LIBRARY + (why ? std::string(": ") + why : "");
        return nullptr;
    }
    const bool all = find(library, "HPDF_New", haru.New) && find(library, "HPDF_Free", haru.Free) &&
                     find(library, "HPDF_SetCompressionMode", haru.SetCompressionMode) &&
                     find(library, "HPDF_GetFont", haru.GetFont) && find(library, "HPDF_AddPage", haru.AddPage) &&
                     find(library, "HPDF_Page_SetWidth", haru.Page_SetWidth) &&
                     find(library, "HPDF_Page_SetHeight", haru.Page_SetHeight) &&
                     find(library, "HPDF_Page_BeginText", haru.Page_BeginText) &&
                     find(library, "HPDF_Page_EndText", haru.Page_EndText) &&
                     find(library, "HPDF_Page_SetFontAndSize", haru.Page_SetFontAndSize) &&
                     find(library, "HPDF_Page_TextOut", haru.Page_TextOut) &&
                     find(library, "HPDF_SaveToStream", haru.SaveToStream) &&
                     find(library, "HPDF_GetStreamSize", haru.GetStreamSize) &&
                     find(library, "HPDF_ReadFromStream", haru.ReadFromStream);
    if (!all) {
        error = std::string("the PDF library ") + KESTORA_HARU_LIBRARY + " lacks a function the program uses";
        dlclose(library);
        return nullptr;
    }
    // The handle stays open from here on: the table's pointers are valid only while the library is
    // loaded.
    loaded = true;
    return &haru;
}

}  // namespace kestora
