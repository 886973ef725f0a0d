#pragma once
// The sheets the paper library (libpaper) knows, in its order, with their sizes in points as
// it gives them, for the page, which has no paper library; tests/pdf/paper_table_test.cpp holds
// the table to the library. And where a locale's paper is letter rather than A4.
#include <string_view>

namespace kestora::paper_table {

struct Sheet {
    std::string_view name;
    float width;
    float height;
};

// clang-format off
inline constexpr Sheet Sheets[] = {
    {"a4", 595.275574f, 841.889771f},
    {"letter", 612.0f, 792.0f},
    {"note", 612.0f, 792.0f},
    {"legal", 612.0f, 1008.0f},
    {"executive", 522.0f, 756.0f},
    {"halfletter", 396.0f, 612.0f},
    {"halfexecutive", 378.0f, 522.0f},
    {"11x17", 792.0f, 1224.0f},
    {"statement", 396.0f, 612.0f},
    {"folio", 612.0f, 936.0f},
    {"quarto", 610.0f, 780.0f},
    {"10x14", 720.0f, 1008.0f},
    {"ledger", 1224.0f, 792.0f},
    {"tabloid", 792.0f, 1224.0f},
    {"a0", 2383.93701f, 3370.3938f},
    {"a1", 1683.77954f, 2383.93701f},
    {"a2", 1190.55115f, 1683.77954f},
    {"a3", 841.889771f, 1190.55115f},
    {"a5", 419.527557f, 595.275574f},
    {"a6", 297.637787f, 419.527557f},
    {"a7", 209.763779f, 297.637787f},
    {"a8", 147.401581f, 209.763779f},
    {"a9", 104.881889f, 147.401581f},
    {"a10", 73.7007904f, 104.881889f},
    {"b0", 2834.64575f, 4008.18896f},
    {"b1", 2004.09448f, 2834.64575f},
    {"b2", 1417.32288f, 2004.09448f},
    {"b3", 1000.62994f, 1417.32288f},
    {"b4", 708.661438f, 1000.62994f},
    {"b5", 498.897644f, 708.661438f},
    {"b6", 354.330719f, 498.897644f},
    {"b7", 249.448822f, 354.330719f},
    {"b8", 175.748032f, 249.448822f},
    {"b9", 124.724411f, 175.748032f},
    {"b10", 87.8740158f, 124.724411f},
    {"c2", 1298.2677f, 1836.85034f},
    {"c3", 918.425171f, 1298.2677f},
    {"c4", 649.13385f, 918.425171f},
    {"c5", 459.212585f, 649.13385f},
    {"c6", 323.149597f, 459.212585f},
    {"c7", 229.606293f, 323.149597f},
    {"c8", 161.574799f, 229.606293f},
    {"DL", 311.811035f, 623.62207f},
    {"Comm10", 297.0f, 684.0f},
    {"Monarch", 279.0f, 540.0f},
    {"archE", 2592.0f, 3456.0f},
    {"archD", 1728.0f, 2592.0f},
    {"archC", 1296.0f, 1728.0f},
    {"archB", 864.0f, 1296.0f},
    {"archA", 648.0f, 864.0f},
    {"flsa", 612.0f, 936.0f},
    {"flse", 612.0f, 936.0f},
    {"csheet", 1224.0f, 1584.0f},
    {"dsheet", 1584.0f, 2448.0f},
    {"esheet", 2448.0f, 3168.0f},
};

// The regions whose paper is letter, as the system's locales have it; everywhere else A4.
inline constexpr std::string_view LetterRegions[] = {
    "US", "CA", "MX", "PH", "PR", "CL", "CO", "CR", "DO", "GT", "NI", "PA", "SV", "VE",
};
// clang-format on

}  // namespace kestora::paper_table
