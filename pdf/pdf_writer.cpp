#include "pdf/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <new>

#include "runtime/number_chars.h"

namespace kestora {

namespace {

constexpr float PointsPerInch = 72.0f;
constexpr float Margin = PointsPerInch / 4.0f;
constexpr float ColumnPitch = PointsPerInch / 10.0f;  // 10 characters an inch
constexpr float LinePitch = PointsPerInch / 6.0f;     // 6 lines an inch
constexpr float FontSize = ColumnPitch / 0.6f;        // Courier's advance is 0.6 of its size
// From the top of a line to its baseline: Courier's ascent (0.629 of the size) and descent
// (0.157) centred in the line, so a line's ink stays inside the line.
constexpr float BaselineDrop = 9.0f;

constexpr float ScaleSteps = 10000.0f;

// The objects every file has, by number; the pages' objects follow.
constexpr std::uint32_t Catalog = 1;
constexpr std::uint32_t PageTree = 2;
constexpr std::uint32_t Font = 3;
constexpr std::uint32_t Info = 4;
constexpr std::uint32_t FixedObjects = 4;
// The bytes gathered before they go to the sink, so that the output sees few large writes.
constexpr std::size_t WritePiece = 65536;

// The first line names the version; the second, with bytes above 127, tells a program that
// copies files that this one is binary.
constexpr std::string_view Header = "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n";
// Courier is one of the fonts every PDF reader has, so nothing is embedded. The printer's
// characters are ASCII, which WinAnsiEncoding maps as ASCII (the standard encoding would show
// ' and ` as curly quotes).
constexpr std::string_view FontObject =
    "<< /Type /Font /Subtype /Type1 /BaseFont /Courier /Encoding /WinAnsiEncoding >>\nendobj\n";

// A number as a PDF operand, put at the end of `out`: four decimals at most, no trailing zeros.
// (to_chars rounds exactly as printf's %.4f does, without its locale and its allocations;
// runtime/number_chars.h gives it where the C++ library lacks it.)
void appendNumber(std::string& out, float value)
{
    char text[48];
    const std::to_chars_result made = number_chars::fixedChars(text, text + sizeof text, static_cast<double>(value), 4);
    std::string_view digits(text, static_cast<std::size_t>(made.ptr - text));
    digits = digits.substr(0, digits.find_last_not_of('0') + 1);
    if (digits.back() == '.') digits.remove_suffix(1);
    out += digits == "-0" ? "0" : digits;
}

void appendReference(std::string& out, std::uint32_t object)
{
    char text[16];
    const std::to_chars_result made = std::to_chars(text, text + sizeof text, object);
    out.append(text, made.ptr);
    out += " 0 R";
}

std::string reference(std::uint32_t object)
{
    std::string out;
    appendReference(out, object);
    return out;
}

// A string operand: the printer's characters are all ASCII graphics, of which only these three
// need a backslash.
void appendString(std::string& out, std::string_view text)
{
    out += '(';
    for (char ch : text) {
        if (ch == '(' || ch == ')' || ch == '\\') out += '\\';
        out += ch;
    }
    out += ')';
}

// What a text of the document's information may not show: controls (a title bar is one line),
// and the marks that reorder what surrounds them.
bool shownAsReplacement(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0) || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
}

constexpr char32_t Replacement = 0xFFFD;

// The next character of UTF-8 `text` from `at`, which it moves past it; a byte that starts no
// valid sequence is one U+FFFD.
char32_t nextCharacter(std::string_view text, std::size_t& at)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length = lead < 0x80                   ? 1
                         : lead >= 0xC2 && lead < 0xE0 ? 2
                         : lead >= 0xE0 && lead < 0xF0 ? 3
                         : lead >= 0xF0 && lead < 0xF5 ? 4
                                                       : 0;
    if (length == 0 || at + length > text.size()) {
        ++at;
        return Replacement;
    }
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) {
            ++at;
            return Replacement;
        }
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // The shortest form only: an overlong one hides what it stands for.
    constexpr char32_t Least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < Least[length]) {
        ++at;
        return Replacement;
    }
    at += length;
    return c;
}

// A text string of the document's information: in parentheses where it is plain ASCII, else in
// UTF-16 (big-endian, with its byte order mark) in hexadecimal, which every reader takes.
void appendText(std::string& out, std::string_view text)
{
    const bool plain = std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    if (plain) {
        appendString(out, text);
        return;
    }
    constexpr char Hex[] = "0123456789ABCDEF";
    const auto unit = [&](std::uint32_t u) {
        for (int shift = 12; shift >= 0; shift -= 4) out += Hex[(u >> shift) & 0xF];
    };
    out += "<FEFF";
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = nextCharacter(text, at);
        if (shownAsReplacement(c)) c = Replacement;
        if (c >= 0x10000) {
            unit(0xD800 + ((c - 0x10000) >> 10));
            unit(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            unit(c);
        }
    }
    out += '>';
}

}  // namespace

FormLayout formLayout(const PaperSize& paper)
{
    const float width = static_cast<float>(FormColumns) * ColumnPitch;
    const float height = static_cast<float>(FormLines) * LinePitch;
    // Rounded down to what the file's numbers carry, so that the rounded form still fits.
    const float fits = std::min((paper.width - 2 * Margin) / width, (paper.height - 2 * Margin) / height);
    const float scale = std::clamp(std::floor(fits * ScaleSteps) / ScaleSteps, 0.0f, 1.0f);
    FormLayout layout{};
    layout.scale = scale;
    layout.columnPitch = ColumnPitch * scale;
    layout.linePitch = LinePitch * scale;
    layout.fontSize = FontSize * scale;
    layout.left = (paper.width - width * scale) / 2.0f;
    layout.top = paper.height - (paper.height - height * scale) / 2.0f;
    return layout;
}

// One deflate state for every page, reset between them: making one costs more than
// compressing a short page.
struct PdfDocument::Compressor {
    explicit Compressor(PageCompression how) : compression(how) {}

    z_stream stream{};
    PageCompression compression;
    bool ready = false;

    int start()
    {
        if (compression == PageCompression::Default) return deflateInit(&stream, Z_DEFAULT_COMPRESSION);
        // zlib's smallest window and memory level: nothing is looked up in them.
        constexpr int SmallestWindow = 9;
        constexpr int SmallestMemory = 1;
        return deflateInit2(&stream, Z_NO_COMPRESSION, Z_DEFLATED, SmallestWindow, SmallestMemory, Z_DEFAULT_STRATEGY);
    }

    ~Compressor()
    {
        if (ready) deflateEnd(&stream);
    }

    // `text` compressed into `into`; the zlib status, Z_OK when done.
    int compress(const std::string& text, std::string& into)
    {
        if (!ready) {
            int status = start();
            if (status != Z_OK) return status;
            ready = true;
        } else if (int status = deflateReset(&stream); status != Z_OK) {
            return status;
        }
        into.resize(deflateBound(&stream, static_cast<uLong>(text.size())));
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
        stream.avail_in = static_cast<uInt>(text.size());
        stream.next_out = reinterpret_cast<Bytef*>(into.data());
        stream.avail_out = static_cast<uInt>(into.size());
        int status = deflate(&stream, Z_FINISH);
        if (status != Z_STREAM_END) return status == Z_OK ? Z_BUF_ERROR : status;
        into.resize(stream.total_out);
        return Z_OK;
    }
};

PdfDocument::PdfDocument(const PaperSize& paper, PdfSink sink, DocumentInfo info, PdfMaking making)
    : paper_(paper), info_(std::move(info)), pagesANode_(std::max<std::size_t>(making.pagesANode, 1)),
      layout_(formLayout(paper)), sink_(std::move(sink)), compressor_(std::make_unique<Compressor>(making.compression))
{}

PdfDocument::~PdfDocument() = default;

bool PdfDocument::fail(bool noMemory)
{
    failed_ = true;
    noMemory_ = noMemory_ || noMemory;
    return false;
}

PdfDocument::Object PdfDocument::newObject()
{
    offsets_.push_back(0);
    return static_cast<Object>(offsets_.size());
}

bool PdfDocument::put(std::string_view bytes)
{
    text_ += bytes;
    written_ += bytes.size();
    if (text_.size() < WritePiece) return true;
    if (!sink_(text_)) return fail(false);
    text_.clear();
    return true;
}

bool PdfDocument::begin(Object object)
{
    offsets_[object - 1] = written_;
    char text[24];
    char* end = std::to_chars(text, text + sizeof text, object).ptr;
    constexpr std::string_view Opening = " 0 obj\n";
    end = std::copy(Opening.begin(), Opening.end(), end);
    return put(std::string_view(text, static_cast<std::size_t>(end - text)));
}

bool PdfDocument::addSheet(const PrintedSheet& sheet)
{
    if (failed_) return false;
    try {
        if (offsets_.empty()) {
            offsets_.resize(FixedObjects);
            if (!put(Header) || !begin(Font) || !put(FontObject) || !begin(Catalog) ||
                !put("<< /Type /Catalog /Pages " + reference(PageTree) + " >>\nendobj\n") || !begin(Info) ||
                !put(infoObject()))
                return false;
        }
        // A line is drawn as texts laid over each other: the oldest character struck at each
        // place in the first, the next in the second, and so on, blanks elsewhere, so that
        // Courier's fixed advance puts every character at its column.
        content_ = "BT\n/F1 ";
        appendNumber(content_, layout_.fontSize);
        content_ += " Tf\n";
        for (std::size_t line = 0; line < sheet.lines.size(); ++line) {
            const std::vector<PrintedPlace>& cells = sheet.lines[line];
            std::size_t depth = 0;
            for (const PrintedPlace& cell : cells) depth = std::max(depth, cell.count());
            const float baseline =
                layout_.top - static_cast<float>(line) * layout_.linePitch - BaselineDrop * layout_.scale;
            for (std::size_t d = 0; d < depth; ++d) {
                layer_.assign(cells.size(), ' ');
                for (std::size_t column = 0; column < cells.size(); ++column)
                    if (cells[column].count() > d) layer_[column] = cells[column][d];
                layer_.erase(layer_.find_last_not_of(' ') + 1);
                const std::size_t first = layer_.find_first_not_of(' ');
                const float x = layout_.left + static_cast<float>(first) * layout_.columnPitch;
                content_ += "1 0 0 1 ";
                appendNumber(content_, x);
                content_ += ' ';
                appendNumber(content_, baseline);
                content_ += " Tm ";
                appendString(content_, std::string_view(layer_).substr(first));
                content_ += " Tj\n";
            }
        }
        content_ += "ET\n";

        if (int status = compressor_->compress(content_, compressed_); status != Z_OK)
            return fail(status == Z_MEM_ERROR);
        const std::size_t length = compressed_.size();

        if (nodeKids_.empty()) nodes_.push_back(newObject());
        const Object contents = newObject();
        const Object page = newObject();
        char lengthText[24];
        const std::string_view lengthDigits(
            lengthText, static_cast<std::size_t>(std::to_chars(lengthText, lengthText + sizeof lengthText, length).ptr -
                                                 lengthText));
        if (!begin(contents) || !put("<< /Length ") || !put(lengthDigits) ||
            !put(" /Filter /FlateDecode >>\nstream\n") || !put(compressed_) || !put("\nendstream\nendobj\n") ||
            !begin(page) || !put(pageObject(contents)))
            return false;
        nodeKids_.push_back(page);
        ++pages_;
        if (nodeKids_.size() == pagesANode_) return closeNode();
        return true;
    } catch (const std::bad_alloc&) {
        return fail(true);
    }
}

// The page's dictionary, in a string kept from page to page.
std::string_view PdfDocument::pageObject(Object contents)
{
    // What every page has alike, the sheet and the font, made once.
    if (pageMiddle_.empty()) {
        pageMiddle_ = " /MediaBox [0 0 ";
        appendNumber(pageMiddle_, paper_.width);
        pageMiddle_ += ' ';
        appendNumber(pageMiddle_, paper_.height);
        pageMiddle_ += "] /Resources << /Font << /F1 ";
        appendReference(pageMiddle_, Font);
        pageMiddle_ += " >> >> /Contents ";
    }
    page_ = "<< /Type /Page /Parent ";
    appendReference(page_, nodes_.back());
    page_ += pageMiddle_;
    appendReference(page_, contents);
    page_ += " >>\nendobj\n";
    return page_;
}

std::string PdfDocument::infoObject() const
{
    std::string info = "<<";
    const auto entry = [&](std::string_view key, const std::string& text) {
        if (text.empty()) return;
        info += " /";
        info += key;
        info += ' ';
        appendText(info, text);
    };
    entry("Title", info_.title);
    entry("Producer", info_.producer);
    entry("CreationDate", info_.creationDate);
    info += " >>\nendobj\n";
    return info;
}

bool PdfDocument::closeNode()
{
    if (nodeKids_.empty()) return true;
    std::string node =
        "<< /Type /Pages /Parent " + reference(PageTree) + " /Count " + std::to_string(nodeKids_.size()) + " /Kids [";
    for (Object kid : nodeKids_) {
        appendReference(node, kid);
        node += ' ';
    }
    node.back() = ']';
    node += " >>\nendobj\n";
    nodeKids_.clear();
    return begin(nodes_.back()) && put(node);
}

bool PdfDocument::finish()
{
    if (failed_ || pages_ == 0) return false;
    try {
        if (!closeNode()) return false;
        std::string root = "<< /Type /Pages /Count " + std::to_string(pages_) + " /Kids [";
        for (Object node : nodes_) {
            appendReference(root, node);
            root += ' ';
        }
        root.back() = ']';
        root += " >>\nendobj\n";
        if (!begin(PageTree) || !put(root)) return false;
        // Each entry of the table is 20 bytes: the offset in ten digits, the generation in five.
        const std::uint64_t table = written_;
        std::string xref = "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
        char entry[24];
        for (std::uint64_t offset : offsets_) {
            std::snprintf(entry, sizeof entry, "%010" PRIu64 " 00000 n \n", offset);
            xref += entry;
            if (xref.size() >= WritePiece) {
                if (!put(xref)) return false;
                xref.clear();
            }
        }
        xref += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " + reference(Catalog) +
                " /Info " + reference(Info) + " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
        if (!put(xref)) return false;
        if (!sink_(text_)) return fail(false);
        text_.clear();
        return true;
    } catch (const std::bad_alloc&) {
        return fail(true);
    }
}

}  // namespace kestora
