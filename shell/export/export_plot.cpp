// Picture export of a plot.
#include "shell/export/export_plot.h"

#include <string>
#include <vector>

#include "alerts/alerts.h"
#include "shell/base/atomic_file.h"
#include "shell/base/pstring.h"
#include "shell/plot/drawing.h"
#include "shell/plot/frame.h"
#include "shell/plot/plot_record.h"
#include "toolbox/draw.h"
#include "toolbox/export.h"

namespace shell {

namespace {

constexpr const char* kCantWrite = "Can't write file";

// The right and bottom edges serve as width and height, which holds only while plotRect starts at
// 0, 0.
int PlotWidth(int plot) { return AppPlotRecords().pData[plot].plotRect.right; }
int PlotHeight(int plot) { return AppPlotRecords().pData[plot].plotRect.bottom; }

// The document title: the plot's title, which its window carries and the printed job is
// named after.
void Title(int plot, unsigned char* title) { StrCopy(AppPlotRecords().pData[plot].title, title); }

// Writes the rendered picture to path; "Can't write file" when it was not rendered or
// cannot be written (the old file then stays as it was).
bool WritePicture(const char* path, bool rendered, const std::string& bytes) {
    std::string why;
    // The name is checked first, so a null path never reaches std::string or WriteFileAtomic, and
    // a missing name is the failure reported even when the drawing failed too.
    if (path == nullptr || *path == '\0') {
        why = "No file name was given";
    } else if (!rendered) {
        why = "Can't write '" + std::string(path) + "': the picture could not be drawn";
    } else if (WriteFileAtomic(path, bytes, &why)) {
        return true;
    }
    WarningAlert(kCantWrite, why);
    return false;
}

}  // namespace

void DrawPlotPicture(int plot, toolbox::ContextRef ctx) {
    CheckPlotNumber(plot);
    PlotRecord& d = AppPlotRecords().pData[plot];
    // Kept by value so the loop at the end can put the counters back after DrawFromTable. A plot
    // without a tableDrawn array gives an empty copy, and nothing is restored.
    std::vector<int32_t> drawn(d.tableDrawn, d.tableDrawn + (d.tableDrawn ? d.numberOfTables : 0));

    DrawFrame(d, ctx);  // no port: a picture leaves the windows as they are
    toolbox::CGContextBeginPath(ctx);
    for (int t = 0; t < d.numberOfTables; ++t) {
        int end = d.tableTotal[t];
        // tableTotal also counts items dropped once the table was full, so it can pass the
        // capacity: with a total of 1200 and a capacity of 1000, entries 0 to 999 are drawn. An
        // empty table is skipped.
        if (end > d.tableCapacity[t]) end = d.tableCapacity[t];
        if (end > 0) DrawFromTable(plot, t, 0, end, ctx);
    }
    toolbox::CGContextFlush(ctx);

    for (size_t t = 0; t < drawn.size(); ++t) d.tableDrawn[t] = drawn[t];
}

namespace {

// PDF and SVG: a document context of the plot's size titled after the window.
template <typename Create>
bool RenderDocument(int plot, Create create, std::string* bytes) {
    Str255 title;
    Title(plot, title);
    toolbox::ContextRef ctx = create(PlotWidth(plot), PlotHeight(plot), title);
    if (ctx == nullptr) return false;
    DrawPlotPicture(plot, ctx);
    // Closing the context is what yields the document's bytes, so it must follow all drawing; its
    // result is the result of the rendering.
    return toolbox::CloseDocumentContext(ctx, bytes);
}

}  // namespace

bool RenderPlotPicture(int plot, PictureFormat format, double scale, std::string* bytes) {
    CheckPlotNumber(plot);
    // The scale matters to PNG alone; PDF and SVG return here without using it.
    switch (format) {
    case PictureFormat::kPdf: return RenderDocument(plot, toolbox::CreatePDFContext, bytes);
    case PictureFormat::kSvg: return RenderDocument(plot, toolbox::CreateSVGContext, bytes);
    case PictureFormat::kPng: break;
    }
    toolbox::ContextRef ctx = toolbox::CreateImageContext(PlotWidth(plot), PlotHeight(plot), scale);
    if (ctx == nullptr) return false;
    DrawPlotPicture(plot, ctx);
    // The encoding reads the context, so it has to come before the release, with its result held
    // until after.
    const bool encoded = toolbox::ImageContextPNG(ctx, bytes);
    toolbox::ReleaseContext(ctx);
    return encoded;
}

int PlotPictures::Add(int plot) {
    CheckPlotNumber(plot);
    Picture picture;
    // PDF and SVG are finished here, while PNG is only drawn and then handed to the encoder, its
    // bytes following in Take. If no image context can be made, the picture keeps encoding -1 and
    // rendered false.
    if (format_ != PictureFormat::kPng) {
        picture.rendered = RenderPlotPicture(plot, format_, scale_, &picture.bytes);
    } else if (toolbox::ContextRef ctx =
                   toolbox::CreateImageContext(PlotWidth(plot), PlotHeight(plot), scale_)) {
        DrawPlotPicture(plot, ctx);
        picture.encoding = encoder_.Start(ctx);
    }
    // A failed picture is stored too, so numbers follow the order of the calls: the third Add
    // returns 2 whatever became of the first two.
    pictures_.push_back(std::move(picture));
    return static_cast<int>(pictures_.size()) - 1;
}

bool PlotPictures::Take(int k, std::string* bytes) {
    if (k < 0 || k >= static_cast<int>(pictures_.size())) return false;
    Picture& picture = pictures_[static_cast<size_t>(k)];
    // Only a PNG whose encoding was started has a number here. Resetting it to -1 keeps Finish to
    // one call per picture.
    if (picture.encoding >= 0) {
        picture.rendered = encoder_.Finish(picture.encoding, &picture.bytes);
        picture.encoding = -1;
    }
    *bytes = std::move(picture.bytes);
    return picture.rendered;
}

bool ExportPlotPNG(int plot, const char* path, int scale) {
    // Any other scale falls back to 1, so 3 gives a picture at window size.
    if (scale != 1 && scale != 2 && scale != 4) scale = 1;
    std::string bytes;
    // The picture is rendered before the path is looked at; WritePicture reports either failure.
    const bool rendered = RenderPlotPicture(plot, PictureFormat::kPng, scale, &bytes);
    return WritePicture(path, rendered, bytes);
}

bool ExportPlotPDF(int plot, const char* path) {
    std::string bytes;
    // The 1 only fills the scale parameter, which a document ignores.
    const bool rendered = RenderPlotPicture(plot, PictureFormat::kPdf, 1, &bytes);
    return WritePicture(path, rendered, bytes);
}

bool ExportPlotSVG(int plot, const char* path) {
    std::string bytes;
    const bool rendered = RenderPlotPicture(plot, PictureFormat::kSvg, 1, &bytes);
    return WritePicture(path, rendered, bytes);
}

bool ExportPlot(int plot, int kind, const char* path) {
    // The kind is not the scale: kExportPNG4x is 3 but asks for scale 4. An unknown kind returns
    // false with no warning, unlike a failed write.
    switch (kind) {
    case kExportPNG1x: return ExportPlotPNG(plot, path, 1);
    case kExportPNG2x: return ExportPlotPNG(plot, path, 2);
    case kExportPNG4x: return ExportPlotPNG(plot, path, 4);
    case kExportPDF: return ExportPlotPDF(plot, path);
    case kExportSVG: return ExportPlotSVG(plot, path);
    default: return false;
    }
}

bool ExportPlot(int plot, int kind, const char* path, PlotStyle style) {
    if (style == PlotStyle::kScreen) return ExportPlot(plot, kind, path);
    CheckPlotNumber(plot);
    // The figure's layout for the picture only: the window's is put back after.
    PlotRecord& pd = AppPlotRecords().pData[plot];
    // Must be copied before LayOutPaperFigure changes the record. Only the layout fields are put
    // back from it, one by one, so whatever else changes in the record during the export stays.
    const PlotRecord window = pd;
    LayOutPaperFigure(pd, static_cast<int16_t>(PlotWidth(plot)),
                      static_cast<int16_t>(PlotHeight(plot)));
    // The drawing reads the live record, so the export has to run between the new layout and the
    // restore. Holding the result lets the window's layout return after a failed export as well.
    const bool written = ExportPlot(plot, kind, path);
    // A further field that LayOutPaperFigure comes to change needs a line here, or the window
    // would keep the figure's value.
    pd.style = window.style;
    pd.lineScale = window.lineScale;
    pd.marginLeft = window.marginLeft;
    pd.marginRight = window.marginRight;
    pd.marginTop = window.marginTop;
    pd.marginBottom = window.marginBottom;
    pd.xScale = window.xScale;
    pd.yScale = window.yScale;
    pd.originH = window.originH;
    pd.originV = window.originV;
    pd.originCGX = window.originCGX;
    pd.originCGY = window.originCGY;
    return written;
}

}  // namespace shell
