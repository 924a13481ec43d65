// Pictures of a plot: PNG (at 1, 2 or 4 times the window's pixels), PDF and SVG, drawn
// through the same path as the screen and the printer (StartPlot, then every table
// with DrawFromTable), at the window's size.
#pragma once

#include <string>
#include <vector>

#include "shell/plot/plot_record.h"
#include "toolbox/draw.h"
#include "toolbox/types.h"

namespace shell {

// Kinds of export, as DoExportCommand and the File menu's export items know them.
enum ExportKind : int {
    kExportPNG1x = 1,
    kExportPNG2x = 2,
    kExportPNG4x = 3,
    kExportPDF = 4,
    kExportSVG = 5,
};

// Draws the plot's whole picture into ctx: the frame, then entries 0 .. tableTotal - 1
// of every table (never beyond its capacity). Leaves tableDrawn, tableCount and the
// current port as they were, so a picture taken during a run disturbs nothing.
void DrawPlotPicture(int plot, toolbox::ContextRef ctx);

// The picture of plot at its current layout (plotRect: the window's size, or another
// size the caller laid the plot out for) as the bytes of a file: PNG at scale device
// pixels per unit, or a PDF page or SVG picture of plotRect's size in points. False
// when it cannot be rendered.
enum class PictureFormat { kPng, kPdf, kSvg };
bool RenderPlotPicture(int plot, PictureFormat format, double scale, std::string* bytes);

// Pictures of several plots in one go, as RenderPlotPicture gives them: each is drawn
// when it is added, at the plot's layout then; PNG pictures are encoded on threads of
// their own meanwhile, so nine pictures take about as long as their drawing and the
// largest encoding.
class PlotPictures {
  public:
    PlotPictures(PictureFormat format, double scale) : format_(format), scale_(scale) {}
    // Draws plot's picture now; returns its number for Take.
    int Add(int plot);
    // Waits for picture k: its bytes into *bytes, false when it could not be rendered.
    bool Take(int k, std::string* bytes);

  private:
    struct Picture {
        int encoding = -1;  // the encoder's number (PNG), or -1: rendered into bytes
        bool rendered = false;
        std::string bytes;
    };
    PictureFormat format_;
    double scale_;
    toolbox::PNGEncoder encoder_;
    std::vector<Picture> pictures_;
};

// Each writes the picture of plot to path, replacing any file there only once the new
// one is complete; "Can't write file" (warning) and false when it cannot be written.
bool ExportPlotPNG(int plot, const char* path, int scale);  // scale 1, 2 or 4
bool ExportPlotPDF(int plot, const char* path);  // one page of the window's size in points
bool ExportPlotSVG(int plot, const char* path);
// One of the above by kind; false for an unknown kind.
bool ExportPlot(int plot, int kind, const char* path);
// The same in style: a paper figure of the window's size (PaperMargins, lineScale), the
// plot laid out for its window again afterwards.
bool ExportPlot(int plot, int kind, const char* path, PlotStyle style);
// The export sheet's two choices of style, before the file pattern.
inline constexpr const char* kScreenPictureChoice = "Screen picture";
inline constexpr const char* kPaperFigureChoice = "Paper figure";

// The export command for the front plot: opens the save sheet on its window with the
// window title + ".png", ".pdf" or ".svg"; the picture is written when the user saves.
// Returns 0 when the sheet is up, else the platform's status (or -50 for a bad kind).
int DoExportCommand(int plot, int kind);

}  // namespace shell
