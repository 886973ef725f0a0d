#pragma once
// Printed sheets written as a PDF, page by page as each sheet is finished: the printer's form
// of 80 columns and 66 lines in Courier, inside a margin of a quarter inch on every side of the
// sheet (the edge most printers cannot ink), centred, at 10 characters and 6 lines an inch
// where that fits and scaled down evenly where it does not; each character struck drawn where
// it was struck, so an overprinted place carries its characters as the paper did, and the text
// stays selectable.
//
// The file is written as it is made: a page's content is compressed and written out once its
// sheet is drawn, and all the writer keeps of it is the offsets of its objects for the file's
// cross-reference table (a few bytes a page), so a printout of any length is written in the
// memory of one page. (A PDF library that builds the whole document before writing it keeps
// some 9 KB a page until the end: a gigabyte for 100,000 sheets.)
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pdf/paper_size.h"
#include "pdf/printer_paper.h"

namespace kestora {

// The printer's form.
inline constexpr std::size_t FormColumns = 80;
inline constexpr std::size_t FormLines = 66;

// Where the form stands on the sheet, in points from the sheet's lower left corner.
struct FormLayout {
    float scale;        // 1 at 10 characters and 6 lines an inch, less where that does not fit
    float left;         // the left edge of the first column
    float top;          // the top edge of the first line
    float columnPitch;  // points a column
    float linePitch;    // points a line
    float fontSize;     // Courier's advance is 0.6 of its size: one column
};

FormLayout formLayout(const PaperSize& paper);

// Where the file's bytes go; false when they cannot be taken (the sink knows why).
using PdfSink = std::function<bool(std::string_view)>;

// How the file is made. The command's files are compressed as zlib does by default, and a
// node of their page tree holds up to 1,024 pages (readers handle a node's list of kids best
// when it is short, and two levels of 1,024 hold a million pages). The fuzz target makes many
// small documents and keeps none: their pages are stored in deflate's blocks uncompressed, with
// the smallest state zlib has (compression took most of its run), and their nodes are small, so
// that a few pages reach every shape of the tree. Either is a valid PDF, made by the same steps.
enum class PageCompression { Default, Stored };

struct PdfMaking {
    PageCompression compression = PageCompression::Default;
    std::size_t pagesANode = 1024;
};

// The document's information, as readers show it in their properties: the title and the
// program that made it as text (UTF-8; what is not valid UTF-8, and controls, show as U+FFFD),
// the date it was made as a PDF date ("D:20270104083000Z"). An empty one is left out.
struct DocumentInfo {
    std::string title;
    std::string producer;
    std::string creationDate;
};

class PdfDocument {
public:
    PdfDocument(const PaperSize& paper, PdfSink sink, DocumentInfo info = {}, PdfMaking making = {});
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;

    // Each step is false once the document has failed, for want of memory or because the sink
    // refused its bytes; every later step then does nothing. The first sheet starts the file.
    bool addSheet(const PrintedSheet& sheet);
    // The file's end: its page tree, cross-reference table and trailer.
    bool finish();

    std::size_t pages() const { return pages_; }
    bool noMemory() const { return noMemory_; }
    bool failed() const { return failed_; }

private:
    using Object = std::uint32_t;
    struct Compressor;

    Object newObject();
    bool begin(Object object);
    bool put(std::string_view bytes);
    bool closeNode();
    std::string_view pageObject(Object contents);
    std::string infoObject() const;
    bool fail(bool noMemory);

    PaperSize paper_;
    DocumentInfo info_;
    std::size_t pagesANode_;
    FormLayout layout_;
    PdfSink sink_;
    std::uint64_t written_ = 0;
    std::vector<std::uint64_t> offsets_;  // by object number, from 1
    std::vector<Object> nodes_;           // the page tree's nodes under its root
    std::vector<Object> nodeKids_;        // the pages of the node being filled
    std::size_t pages_ = 0;
    bool failed_ = false;
    bool noMemory_ = false;
    std::unique_ptr<Compressor> compressor_;
    std::string content_;
    std::string compressed_;
    std::string layer_;
    std::string text_;
    std::string page_;
    std::string pageMiddle_;
};

}  // namespace kestora
