#include "pdf/pdf_writer.h"

#include "pdf/haru_library.h"

#include <cstdio>

namespace kestora {

namespace {

constexpr float PointsPerInch = 72.0f;
constexpr float FontSize = 12.0f;                     // Courier's advance at 12 pt is 7.2 pt:
constexpr float ColumnPitch = PointsPerInch / 10.0f;  // 10 characters an inch
constexpr float LinePitch = PointsPerInch / 6.0f;     // 6 lines an inch
constexpr std::size_t PrinterColumns = 80;
// From the top of a line to its baseline: Courier's capitals and descenders both fit in the line.
constexpr float BaselineDrop = 9.0f;

constexpr PaperSize Papers[] = {
    {"letter", 8.5f * PointsPerInch, 11.0f * PointsPerInch},
    {"a4", 210.0f / 25.4f * PointsPerInch, 297.0f / 25.4f * PointsPerInch},
};

// libharu reports a failure through this handler and then returns an error status from the
// call; the first failure is kept for the message.
struct HaruErrors {
    HPDF_STATUS first = HPDF_OK;
    HPDF_STATUS detail = 0;
};

void onHaruError(HPDF_STATUS error, HPDF_STATUS detail, void* user)
{
    auto* errors = static_cast<HaruErrors*>(user);
    if (errors->first == HPDF_OK) {
        errors->first = error;
        errors->detail = detail;
    }
}

// The document, released however the drawing ends.
class Document {
public:
    Document(const HaruLibrary* library, HaruErrors& errors) : haru(library), doc_(haru->New(onHaruError, &errors)) {}
    ~Document()
    {
        if (doc_ != nullptr) haru->Free(doc_);
    }
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    HPDF_Doc get() const { return doc_; }

private:
    const HaruLibrary* haru;
    HPDF_Doc doc_;
};

// One printed line as texts laid over each other: the first character struck at a column is
// in the first text, the second in the second, and so on; blanks elsewhere, so that Courier's
// fixed advance puts every character at its column.
void layLine(const std::vector<const Strike*>& strikes, std::vector<std::string>& layers)
{
    layers.clear();
    for (const Strike* s : strikes) {
        std::size_t depth = 0;
        while (depth < layers.size() && layers[depth].size() > s->column && layers[depth][s->column] != ' ') ++depth;
        if (depth == layers.size()) layers.emplace_back();
        std::string& layer = layers[depth];
        if (layer.size() <= s->column) layer.resize(s->column + 1, ' ');
        layer[s->column] = s->ch;
    }
}

void drawSheet(const HaruLibrary* haru, HPDF_Page page, HPDF_Font font, const PrintedSheet& sheet,
               const PaperSize& paper, std::size_t& beyondRightEdge)
{
    const float left = (paper.width - static_cast<float>(PrinterColumns) * ColumnPitch) / 2.0f;
    const float top = paper.height - (paper.height - static_cast<float>(linesPerSheet(paper)) * LinePitch) / 2.0f;

    std::vector<std::vector<const Strike*>> lines(sheet.lines());
    for (const Strike& s : sheet.strikes) {
        if (s.column >= PrinterColumns) ++beyondRightEdge;
        else lines[s.line].push_back(&s);
    }

    haru->Page_BeginText(page);
    haru->Page_SetFontAndSize(page, font, FontSize);
    std::vector<std::string> layers;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        layLine(lines[i], layers);
        const float baseline = top - static_cast<float>(i) * LinePitch - BaselineDrop;
        for (std::string& layer : layers) {
            std::size_t first = layer.find_first_not_of(' ');
            haru->Page_TextOut(page, left + static_cast<float>(first) * ColumnPitch, baseline, layer.c_str() + first);
        }
    }
    haru->Page_EndText(page);
}

std::string haruMessage(const HaruErrors& errors)
{
    char text[64];
    std::snprintf(text, sizeof text, "PDF library error 0x%04X (detail %u)", static_cast<unsigned>(errors.first),
                  static_cast<unsigned>(errors.detail));
    return text;
}

}  // namespace

std::optional<PaperSize> paperNamed(std::string_view name)
{
    for (const PaperSize& paper : Papers)
        if (paper.name == name) return paper;
    return std::nullopt;
}

const PaperSize& defaultPaper() { return Papers[0]; }

std::size_t linesPerSheet(const PaperSize& paper) { return static_cast<std::size_t>(paper.height / LinePitch); }

PdfResult writePdf(const std::vector<PrintedSheet>& sheets, const PaperSize& paper)
{
    PdfResult result;
    const HaruLibrary* haru = haruLibrary(result.error);
    if (haru == nullptr) return result;
    HaruErrors errors;
    Document doc(haru, errors);
    if (doc.get() == nullptr) {
        result.error = "not enough memory for the PDF";
        return result;
    }
    haru->SetCompressionMode(doc.get(), HPDF_COMP_ALL);
    // Courier is one of the fonts every PDF reader has, so nothing is embedded.
    HPDF_Font font = haru->GetFont(doc.get(), "Courier", nullptr);
    for (const PrintedSheet& sheet : sheets) {
        if (errors.first != HPDF_OK) break;
        HPDF_Page page = haru->AddPage(doc.get());
        haru->Page_SetWidth(page, paper.width);
        haru->Page_SetHeight(page, paper.height);
        drawSheet(haru, page, font, sheet, paper, result.beyondRightEdge);
    }
    if (errors.first == HPDF_OK) haru->SaveToStream(doc.get());
    if (errors.first == HPDF_OK) {
        HPDF_UINT32 size = haru->GetStreamSize(doc.get());
        result.bytes.resize(size);
        HPDF_UINT32 read = size;
        haru->ReadFromStream(doc.get(), reinterpret_cast<HPDF_BYTE*>(result.bytes.data()), &read);
        result.bytes.resize(read);
    }
    // Reading the stream to its end reports HPDF_STREAM_EOF, which is not a failure.
    if (errors.first != HPDF_OK && errors.first != HPDF_STREAM_EOF) {
        result.error = haruMessage(errors);
        return result;
    }
    result.ok = true;
    return result;
}

}  // namespace kestora
