/*
 * Stands in for libxlsxwriter at link time: it defines the library's functions under their own
 * names, each passing its arguments on through a pointer. load() opens the shared library and
 * fills those pointers from a table of names, so it must have succeeded before any of the
 * functions is called; until then the pointers are null. A function newly needed by the workbook
 * takes both an entry in the table and a definition at the end.
 */
#include "export/xlsxwriter_library.h"

#include <dlfcn.h>
#include <xlsxwriter.h>

namespace {

// The library as the loader finds it.
constexpr const char* Soname = "libxlsxwriter.so." LXW_SOVERSION;

// Each function's address in the mapped library, kept for the function of the same name below.
template <auto Function>
decltype(Function) mapped = nullptr;

// Gives the untyped address the type declared in the library's header. The template argument is
// the address of the function defined below, used as a key, so each function has its own pointer.
template <auto Function>
void keep(void* address)
{
    mapped<Function> = reinterpret_cast<decltype(Function)>(address);
}

// Joins a symbol's name to the keep() of its function, so load() can treat functions of different
// types in one loop. The compiler cannot compare the two: a name beside the wrong function would
// build and then be called with the wrong arguments.
struct Wanted {
    const char* name;
    void (*keep)(void*);
};

// Every function of libxlsxwriter that the workbook calls, each defined below: a call of one
// not defined there fails to link, as the library itself is not linked.
// clang-format off
constexpr Wanted Functions[] = {
    {"lxw_strerror", keep<&lxw_strerror>},
    {"workbook_new_opt", keep<&workbook_new_opt>},
    {"workbook_close", keep<&workbook_close>},
    {"workbook_add_format", keep<&workbook_add_format>},
    {"workbook_add_worksheet", keep<&workbook_add_worksheet>},
    {"workbook_add_chart", keep<&workbook_add_chart>},
    {"format_set_num_format", keep<&format_set_num_format>},
    {"format_set_bold", keep<&format_set_bold>},
    {"worksheet_write_number", keep<&worksheet_write_number>},
    {"worksheet_write_string", keep<&worksheet_write_string>},
    {"worksheet_write_formula_num", keep<&worksheet_write_formula_num>},
    {"worksheet_set_column", keep<&worksheet_set_column>},
    {"worksheet_freeze_panes", keep<&worksheet_freeze_panes>},
    {"worksheet_insert_chart", keep<&worksheet_insert_chart>},
    {"chart_add_series", keep<&chart_add_series>},
    {"chart_series_set_categories", keep<&chart_series_set_categories>},
    {"chart_series_set_values", keep<&chart_series_set_values>},
    {"chart_series_set_name", keep<&chart_series_set_name>},
    {"chart_title_set_name", keep<&chart_title_set_name>},
    {"chart_axis_set_name", keep<&chart_axis_set_name>},
    {"chart_legend_set_position", keep<&chart_legend_set_position>},
    {"chart_show_blanks_as", keep<&chart_show_blanks_as>},
};
// clang-format on

std::string loaderError()
{
    // dlerror() clears the message as it returns it, so this is asked once for each failure. It
    // can return null, and then the text names the library.
    const char* why = ::dlerror();
    return why != nullptr ? why : std::string(Soname) + " cannot be loaded";
}

}  // namespace

namespace kestora::xlsxwriter_library {

// The handle is kept for the life of the process and is set only when all functions are found, so
// a failed call is tried in full the next time. After a failure none of the functions may be
// called, since pointers already filled belong to a library that has been closed.
std::string load()
{
    static void* library = nullptr;
    if (library != nullptr) return {};
    // RTLD_NOW resolves what the library itself needs here, so a missing symbol is an error to
    // report and not an end of the program in a later call. RTLD_LOCAL keeps its names from being
    // used to resolve those of libraries loaded later.
    void* opened = ::dlopen(Soname, RTLD_NOW | RTLD_LOCAL);
    if (opened == nullptr) return loaderError();
    for (const Wanted& function : Functions) {
        void* address = ::dlsym(opened, function.name);
        if (address == nullptr) {
            // The message is copied before dlclose(), which may replace it.
            std::string why = loaderError();
            ::dlclose(opened);
            return why;
        }
        function.keep(address);
    }
    // Set last, as it marks the pointers as complete.
    library = opened;
    return {};
}

}  // namespace kestora::xlsxwriter_library

// The header's functions, each a call of the mapped library's own (found by load(), which the
// workbook asks before its first call). The program does not export them, so the library's
// calls among its own functions stay its own.
char* lxw_strerror(lxw_error error) { return mapped<&lxw_strerror>(error); }

// The options are a structure laid out by the header, one reason why the soname loaded must be
// that of the header.
lxw_workbook* workbook_new_opt(const char* filename, lxw_workbook_options* options)
{
    // The name inside the angle brackets selects the pointer and is not called, so the function
    // does not call itself.
    return mapped<&workbook_new_opt>(filename, options);
}

// Writes the file and frees the workbook with its sheets, formats and charts; pointers to them are
// dead afterwards, whatever is returned.
lxw_error workbook_close(lxw_workbook* workbook) { return mapped<&workbook_close>(workbook); }

lxw_format* workbook_add_format(lxw_workbook* workbook) { return mapped<&workbook_add_format>(workbook); }

lxw_worksheet* workbook_add_worksheet(lxw_workbook* workbook, const char* name)
{
    return mapped<&workbook_add_worksheet>(workbook, name);
}

// The chart belongs to the workbook, and shows once it is inserted in a sheet.
lxw_chart* workbook_add_chart(lxw_workbook* workbook, uint8_t type)
{
    return mapped<&workbook_add_chart>(workbook, type);
}

void format_set_num_format(lxw_format* format, const char* numberFormat)
{
    mapped<&format_set_num_format>(format, numberFormat);
}

void format_set_bold(lxw_format* format) { mapped<&format_set_bold>(format); }

lxw_error worksheet_write_number(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format)
{
    return mapped<&worksheet_write_number>(sheet, row, col, number, format);
}

lxw_error worksheet_write_string(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const char* string,
                                 lxw_format* format)
{
    return mapped<&worksheet_write_string>(sheet, row, col, string, format);
}

// The result is stored with the formula; the library does not calculate it.
lxw_error worksheet_write_formula_num(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, const char* formula,
                                      lxw_format* format, double result)
{
    return mapped<&worksheet_write_formula_num>(sheet, row, col, formula, format, result);
}

// Both columns are included, so one column is given as first and last alike.
lxw_error worksheet_set_column(lxw_worksheet* sheet, lxw_col_t first, lxw_col_t last, double width, lxw_format* format)
{
    return mapped<&worksheet_set_column>(sheet, first, last, width, format);
}

// The row is the first that scrolls; a column of 0 freezes no columns.
void worksheet_freeze_panes(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col)
{
    mapped<&worksheet_freeze_panes>(sheet, row, col);
}

lxw_error worksheet_insert_chart(lxw_worksheet* sheet, lxw_row_t row, lxw_col_t col, lxw_chart* chart)
{
    return mapped<&worksheet_insert_chart>(sheet, row, col, chart);
}

// The two ranges may be null when they are set afterwards by the functions below.
lxw_chart_series* chart_add_series(lxw_chart* chart, const char* categories, const char* values)
{
    return mapped<&chart_add_series>(chart, categories, values);
}

// Rows and columns count from 0 and the last ones are included, unlike the names in a formula,
// whose rows count from 1.
void chart_series_set_categories(lxw_chart_series* series, const char* sheet, lxw_row_t firstRow, lxw_col_t firstCol,
                                 lxw_row_t lastRow, lxw_col_t lastCol)
{
    mapped<&chart_series_set_categories>(series, sheet, firstRow, firstCol, lastRow, lastCol);
}

void chart_series_set_values(lxw_chart_series* series, const char* sheet, lxw_row_t firstRow, lxw_col_t firstCol,
                             lxw_row_t lastRow, lxw_col_t lastCol)
{
    mapped<&chart_series_set_values>(series, sheet, firstRow, firstCol, lastRow, lastCol);
}

void chart_series_set_name(lxw_chart_series* series, const char* name) { mapped<&chart_series_set_name>(series, name); }

void chart_title_set_name(lxw_chart* chart, const char* name) { mapped<&chart_title_set_name>(chart, name); }

// The workbook takes the axis straight from the chart structure, so here too the header's layout
// must be that of the mapped library.
void chart_axis_set_name(lxw_chart_axis* axis, const char* name) { mapped<&chart_axis_set_name>(axis, name); }

void chart_legend_set_position(lxw_chart* chart, uint8_t position)
{
    mapped<&chart_legend_set_position>(chart, position);
}

// Concerns blank cells within a series' range: a gap, a zero or a joined line.
void chart_show_blanks_as(lxw_chart* chart, uint8_t option) { mapped<&chart_show_blanks_as>(chart, option); }
