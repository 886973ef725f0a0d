#include "pdf/pdf_writer.h"

#include <zlib.h>

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <new>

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
constexpr std::uint32_t FixedObjects = 3;
// A page tree node holds this many pages; the root holds the nodes. Readers handle a node's
// list of kids best when it is short, and two levels of 1,024 hold a million pages.
constexpr std::size_t PagesANode = 1024;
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

// A number as a PDF operand: four decimals at most, no trailing zeros.
std::string number(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", static_cast<double>(value));
    std::string out = text;
    out.erase(out.find_last_not_of('0') + 1);
    if (out.back() == '.') out.pop_back();
    return out == "-0" ? "0" : out;
}

std::string reference(std::uint32_t object) { return std::to_string(object) + " 0 R"; }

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
    z_stream stream{};
    bool ready = false;

    ~Compressor()
    {
        if (ready) deflateEnd(&stream);
    }

    // `text` compressed into `into`; the zlib status, Z_OK when done.
    int compress(const std::string& text, std::string& into)
    {
        if (!ready) {
            int status = deflateInit(&stream, Z_DEFAULT_COMPRESSION);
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

PdfDocument::PdfDocument(const PaperSize& paper, PdfSink sink)
    : paper_(paper), layout_(formLayout(paper)), sink_(std::move(sink)), compressor_(std::make_unique<Compressor>())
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
    return put(std::to_string(object) + " 0 obj\n");
}

bool PdfDocument::addSheet(const PrintedSheet& sheet)
{
    if (failed_) return false;
    try {
        if (offsets_.empty()) {
            offsets_.resize(FixedObjects);
            if (!put(Header) || !begin(Font) || !put(FontObject) || !begin(Catalog) ||
                !put("<< /Type /Catalog /Pages " + reference(PageTree) + " >>\nendobj\n"))
                return false;
        }
        // A line is drawn as texts laid over each other: the oldest character struck at each
        // place in the first, the next in the second, and so on, blanks elsewhere, so that
        // Courier's fixed advance puts every character at its column.
        content_ = "BT\n/F1 " + number(layout_.fontSize) + " Tf\n";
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
                content_ += "1 0 0 1 " + number(x) + " " + number(baseline) + " Tm ";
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
        if (!begin(contents) || !put("<< /Length " + std::to_string(length) + " /Filter /FlateDecode >>\nstream\n") ||
            !put(compressed_) || !put("\nendstream\nendobj\n") || !begin(page) ||
            !put("<< /Type /Page /Parent " + reference(nodes_.back()) + " /MediaBox [0 0 " + number(paper_.width) +
                 " " + number(paper_.height) + "] /Resources << /Font << /F1 " + reference(Font) + " >> >> /Contents " +
                 reference(contents) + " >>\nendobj\n"))
            return false;
        nodeKids_.push_back(page);
        ++pages_;
        if (nodeKids_.size() == PagesANode) return closeNode();
        return true;
    } catch (const std::bad_alloc&) {
        return fail(true);
    }
}

bool PdfDocument::closeNode()
{
    if (nodeKids_.empty()) return true;
    std::string node =
        "<< /Type /Pages /Parent " + reference(PageTree) + " /Count " + std::to_string(nodeKids_.size()) + " /Kids [";
    for (Object kid : nodeKids_) node += reference(kid) + " ";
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
        for (Object node : nodes_) root += reference(node) + " ";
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
                " >>\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
        if (!put(xref)) return false;
        if (!sink_(text_)) return fail(false);
        text_.clear();
        return true;
    } catch (const std::bad_alloc&) {
        return fail(true);
    }
}

}  // namespace kestora
