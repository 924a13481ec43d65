// Picture exports of a plot and the save sheet that names every saved file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include "alerts/alerts.h"
#include "pdf_info.h"
#include "plot_fixture.h"
#include "shell/export/export_plot.h"
#include "shell/export/save.h"
#include "tests/support/full_disk.h"
#include "toolbox/files.h"

namespace shell::testing {
namespace {

namespace fs = std::filesystem;

// Reads in binary so that comparisons see the exact bytes. A file that cannot be opened gives an
// empty string, not an error.
std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Probe points of the fixture's picture in window pixels, with what each shows.
struct Probe {
    const char* what;
    int h, v;
    // Each kind selects a colour test in Shows; the values are not colours themselves.
    enum { kBack, kGreen, kBlue, kInk } shows;
};

// Built on each call, because the x axis row is read from the plot record as it stands. The
// offsets of 7 are pixels, left of and below the box centre, and test the fill away from its
// middle.
std::vector<Probe> Probes() {
    using T = PlotPictureTest;
    return {
        {"background", T::H(8), T::V(2), Probe::kBack},
        {"box centre", T::H(5), T::V(5), Probe::kGreen},
        {"box inside corner", T::H(5) - 7, T::V(5) + 7, Probe::kGreen},
        {"line", T::H(3), T::V(8), Probe::kBlue},
        {"y axis", 40, T::V(4), Probe::kInk},
        {"x axis", T::H(7), AppPlotRecords().pData[T::kPlot].originV, Probe::kInk},
    };
}

// Background and fills must be near a given colour, written as alpha, red, green, blue. Ink falls
// to the default case, where any dark colour will do.
bool Shows(uint32_t c, int kind) {
    switch (kind) {
    case Probe::kBack: return Near(c, kPaleYellow);
    case Probe::kGreen: return Near(c, 0xFF00FF00);
    case Probe::kBlue: return Near(c, 0xFF0000FF);
    default: return Dark(c);
    }
}

// A picture of the window's size (or scale times it) shows every probe; 1-pixel lines
// are looked for in the scale x scale block of the window pixel.
void ExpectProbes(const QImage& img, int scale) {
    for (const Probe& p : Probes()) {
        SCOPED_TRACE(p.what);
        bool found = false;
        // One matching pixel in the block is enough. At scale 2 a probe at column 40 looks at
        // columns 80 and 81, so a thin line may lie in either. At scale 1 the block is the pixel
        // itself.
        for (int dy = 0; dy < scale && !found; ++dy)
            for (int dx = 0; dx < scale && !found; ++dx)
                found = Shows(img.pixel(p.h * scale + dx, p.v * scale + dy), p.shows);
        // The message prints the block's top left pixel in hex, which need not be the only one
        // examined.
        EXPECT_TRUE(found) << std::hex << img.pixel(p.h * scale, p.v * scale);
    }
}

using ExportTest = PlotPictureTest;

// Checks the probes against the window itself, so a probe that fails here as well as in an export
// points to the drawing rather than to the file format.
TEST_F(ExportTest, WindowPictureShowsTheProbes) {
    ReDrawWindow(kPlot);
    toolbox::SavePortImage(window, Keep("window.png").c_str());
    for (const Probe& p : Probes()) {
        SCOPED_TRACE(p.what);
        EXPECT_TRUE(Shows(toolbox::GetPortPixel(window, p.h, p.v), p.shows));
    }
}

TEST_F(ExportTest, PNGAtEachScaleIsTheWindowPictureScaled) {
    // Draws the window first, since the comparison at scale 2 reads its pixels.
    ReDrawWindow(kPlot);
    PlotRecord& d = AppPlotRecords().pData[kPlot];
    d.tableDrawn[1] = 1;  // a run's incremental state, which an export must not disturb
    d.tableCount[0] = 0;
    for (int scale : {1, 2, 4}) {
        SCOPED_TRACE(scale);
        const std::string path = Keep("export_" + std::to_string(scale) + "x.png");
        // A new recorder for each scale keeps the warnings of one export apart from those of the
        // next.
        AlertRecorder alerts;
        ASSERT_TRUE(ExportPlotPNG(kPlot, path.c_str(), scale));
        EXPECT_TRUE(alerts.warnings().empty());
        QImage img(QString::fromStdString(path));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), kWidth * scale);
        EXPECT_EQ(img.height(), kHeight * scale);
        ExpectProbes(img, scale);
        if (scale == 2) {
            // Pixel for pixel, flat areas match the window's picture at the doubled point.
            for (const Probe& p : Probes()) {
                // Axis lines are one pixel wide, so their edges may be smoothed differently at
                // scale 2. Comparing single pixels makes sense just for flat areas.
                if (p.shows == Probe::kInk) continue;
                // Adding 1 picks the lower right pixel of the 2 x 2 block; the last argument of
                // Near allows small colour differences.
                EXPECT_TRUE(Near(img.pixel(2 * p.h + 1, 2 * p.v + 1),
                                 toolbox::GetPortPixel(window, p.h, p.v), 8))
                    << p.what;
            }
        }
    }
    // Checked after all three exports: drawing into a file must not advance or reset the counters
    // with which the window continues its own drawing.
    EXPECT_EQ(d.tableDrawn[1], 1);
    EXPECT_EQ(d.tableCount[0], 0);
    EXPECT_EQ(d.tableTotal[0], 1);
}

TEST_F(ExportTest, PDFIsOnePageOfTheWindowSizeShowingThePlot) {
    const std::string pdf = Keep("export.pdf");
    ASSERT_TRUE(ExportPlotPDF(kPlot, pdf.c_str()));
    // This test runs the command line tools pdfinfo and pdftoppm, so both have to be installed.
    const std::string info = Output("pdfinfo '" + pdf + "'");
    EXPECT_EQ(Field(info, "Pages"), "1") << info;
    // One window pixel becomes one point, which makes the page size equal to the window size.
    EXPECT_EQ(Field(info, "Page size"), "300 x 200 pts") << info;
    EXPECT_EQ(Field(info, "Title"), "Rates") << info;
    const std::string png = Keep("export_pdf");
    // At 144 dots per inch a point of 1/72 inch covers 2 pixels, so the 300 point page becomes 600
    // pixels wide and the probes apply at scale 2. With -singlefile the output name gets no page
    // number, only the extension added below.
    Output("pdftoppm -r 144 -png -singlefile '" + pdf + "' '" + png + "'");
    QImage img(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(img.isNull());
    EXPECT_EQ(img.width(), 2 * kWidth);
    ExpectProbes(img, 2);
}

TEST_F(ExportTest, SVGIsWellFormedAndRendersThePlot) {
    const std::string svg = Keep("export.svg");
    ASSERT_TRUE(ExportPlotSVG(kPlot, svg.c_str()));
    QFile file(QString::fromStdString(svg));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QXmlStreamReader xml(&file);
    int paths = 0, texts = 0;
    QString root;
    // Reading to the end is what proves the file well formed. The loop also ends on a parse error,
    // which hasError reports afterwards.
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement) {
            if (root.isEmpty()) root = xml.name().toString();
            // Shapes are counted together, because a plot may be written with any of these
            // elements.
            if (xml.name() == QLatin1String("path") || xml.name() == QLatin1String("polyline") ||
                xml.name() == QLatin1String("rect"))
                ++paths;
            if (xml.name() == QLatin1String("text")) ++texts;
        }
    }
    EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
    EXPECT_EQ(root, QLatin1String("svg"));
    EXPECT_GT(paths, 0);
    EXPECT_GT(texts, 0);  // tick numbers

    QSvgRenderer renderer(QString::fromStdString(svg));
    ASSERT_TRUE(renderer.isValid());
    // The view box is in window pixels, so rendering into an image twice that size gives the scale
    // the probes are checked at.
    EXPECT_EQ(renderer.viewBox(), QRect(0, 0, kWidth, kHeight));
    QImage img(kWidth * 2, kHeight * 2, QImage::Format_ARGB32);
    // White differs from the plot's pale yellow, so a background missing from the file would fail
    // its probe.
    img.fill(Qt::white);
    QPainter painter(&img);
    renderer.render(&painter);
    // The painter has to finish before the image is saved and read.
    painter.end();
    img.save(QString::fromStdString(Keep("export_svg.png")));
    ExpectProbes(img, 2);
}

// Pictures taken together are those taken one by one, each as the plot was when it was
// added (later changes reach only later pictures), whatever order they are taken in.
TEST_F(ExportTest, PicturesTakenTogetherAreThoseTakenOneByOne) {
    PlotRecords& plots = AppPlotRecords();
    for (PictureFormat format : {PictureFormat::kPng, PictureFormat::kSvg}) {
        SCOPED_TRACE(format == PictureFormat::kPng ? "png" : "svg");
        plots.pData[kPlot].backColor = ColorRecord{1, 1, 0.8, 1};
        std::string yellow, white;
        // A picture rendered alone is the reference. The same plot is then added to the set before
        // its colour changes.
        ASSERT_TRUE(RenderPlotPicture(kPlot, format, 2, &yellow));
        PlotPictures pictures(format, 2);
        const int first = pictures.Add(kPlot);
        plots.pData[kPlot].backColor = ColorRecord{1, 1, 1, 1};
        ASSERT_TRUE(RenderPlotPicture(kPlot, format, 2, &white));
        // Were the two references equal, the comparisons below could not tell an early picture
        // from a late one.
        ASSERT_NE(white, yellow);
        const int second = pictures.Add(kPlot);
        std::string bytes;
        // Taken in the reverse of the order of adding, so a result that merely followed the order
        // of the calls would be caught.
        ASSERT_TRUE(pictures.Take(second, &bytes));
        EXPECT_EQ(bytes, white);
        ASSERT_TRUE(pictures.Take(first, &bytes));
        EXPECT_EQ(bytes, yellow);
        EXPECT_FALSE(pictures.Take(2, &bytes));  // no such picture
    }
    // Puts the pale background back after the last pass left it white.
    plots.pData[kPlot].backColor = ColorRecord{1, 1, 0.8, 1};
}

TEST_F(ExportTest, UnwritableTargetWarnsAndLeavesNoFile) {
    // The parent folder does not exist, so opening the target fails whatever the format.
    const std::string path = (dir / "missing" / "p.png").string();
    for (int kind : {kExportPNG2x, kExportPDF, kExportSVG}) {
        AlertRecorder alerts;
        EXPECT_FALSE(ExportPlot(kPlot, kind, path.c_str()));
        // Comparing whole lists also checks that one failure gives exactly one warning.
        EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Can't write file"});
        EXPECT_EQ(alerts.details(), std::vector<std::string>{"Can't write '" + path +
                                                             "': No such file or directory"});
    }
    EXPECT_FALSE(fs::exists(dir / "missing"));
    // An unknown kind is refused even though this folder exists and could take a file.
    EXPECT_FALSE(ExportPlot(kPlot, 99, (dir / "x").c_str()));
}

// Every kind of file on a disk with no room: the old file stays whole, no scratch file is
// left and the user is told; once there is room again each is replaced.
TEST_F(ExportTest, FullDiskKeepsEveryOldFile) {
    PlotRecords& plots = AppPlotRecords();
    testsupport::FullDisk disk(dir / "disk");
    struct Kind {
        const char* file;
        // Each writer takes a path and returns true on success, so tables, parameters and pictures
        // share the loops below.
        std::function<bool(const char*)> write;
    };
    const Kind kinds[] = {
        {"tables.txt", [](const char* p) { return WritePlotTableFile(kPlot, p); }},
        {"params.txt", [](const char* p) { return WriteParameterFile(p); }},
        {"one.png", [](const char* p) { return ExportPlot(kPlot, kExportPNG1x, p); }},
        {"two.png", [](const char* p) { return ExportPlot(kPlot, kExportPNG2x, p); }},
        {"four.png", [](const char* p) { return ExportPlot(kPlot, kExportPNG4x, p); }},
        {"plot.pdf", [](const char* p) { return ExportPlot(kPlot, kExportPDF, p); }},
        {"plot.svg", [](const char* p) { return ExportPlot(kPlot, kExportSVG, p); }},
    };
    std::set<std::string> names;
    for (const Kind& k : kinds) {
        // The old files have to be written before the disk is filled. Their text names the file,
        // so a mix-up between files would show.
        std::ofstream(disk.folder() / k.file) << "old " << k.file;
        names.insert(k.file);
    }
    disk.Fill();
    const int readPosition = plots.pData[kPlot].tableCount[0];
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.file);
        AlertRecorder alerts;
        const std::string path = (disk.folder() / k.file).string();
        EXPECT_FALSE(k.write(path.c_str()));
        EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Can't write file"});
        EXPECT_EQ(alerts.details(),
                  std::vector<std::string>{"Can't write '" + path + "': No space left on device"});
        EXPECT_EQ(Slurp(disk.folder() / k.file), std::string("old ") + k.file);
        // The folder must list exactly the original names; a scratch file left by a failed write
        // would appear as an extra one.
        EXPECT_EQ(disk.Names(), names);
    }
    EXPECT_EQ(plots.pData[kPlot].tableCount[0], readPosition);  // a failed save moves no counter
    disk.Free();
    for (const Kind& k : kinds) {
        SCOPED_TRACE(k.file);
        EXPECT_TRUE(k.write((disk.folder() / k.file).c_str()));
        // Success alone is not enough: the old text must be gone as well.
        EXPECT_NE(Slurp(disk.folder() / k.file), std::string("old ") + k.file);
        EXPECT_EQ(disk.Names(), names);
    }
    // Each value is followed by a tab, each row by a line end, and a blank line closes the table.
    EXPECT_EQ(Slurp(disk.folder() / "tables.txt"), "5\t5\t1\t8\t\n0\t0\t9\t8\t\n\n");
    // Reading the width back shows that the replacement is a complete picture at scale 4, not just
    // different bytes.
    EXPECT_EQ(QImage(QString::fromStdString((disk.folder() / "four.png").string())).width(),
              4 * kWidth);
}

// The save sheet: window-modal on the plot window, with the default name; the file is
// written when the answer arrives from the event loop, never before.
TEST_F(ExportTest, SaveSheetWritesInItsCallback) {
    Desk& desk = AppDesk();
    struct Case {
        const char* what;
        // Opens the sheet and returns 0 on success; any other result means that no sheet was
        // opened.
        std::function<int()> command;
        const char* defaultName;
        const char* file;
        const char* title;
    };
    // Plot files take their default name from the plot's title, Rates, plus the format's
    // extension. Parameters belong to no plot, hence the index -1 and a fixed name.
    const Case cases[] = {
        {"plot tables", [] { return mySaveAsCommand(kPlot); }, "Rates.txt", "r.txt",
         "Save Plot Data"},
        {"parameters", [] { return mySaveAsCommand(-1); }, "params.txt", "p.txt",
         "Save Parameters"},
        {"PNG", [] { return DoExportCommand(kPlot, kExportPNG2x); }, "Rates.png", "r.png",
         "Export PNG (2\u00d7)"},
        {"PDF", [] { return DoExportCommand(kPlot, kExportPDF); }, "Rates.pdf", "r.pdf",
         "Export PDF"},
        {"SVG", [] { return DoExportCommand(kPlot, kExportSVG); }, "Rates.svg", "r.svg",
         "Export SVG"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Brings the plot window forward before each command. The sheet is expected on this window
        // even for parameters, whose command names no plot.
        toolbox::SelectWindow(window);
        ASSERT_EQ(c.command(), 0);
        toolbox::NavDialogRef sheet = toolbox::NavFrontSheet();
        ASSERT_NE(sheet, nullptr);
        // The desk holds the open sheet until its answer has been handled, and is checked for null
        // at the end of each pass.
        EXPECT_EQ(desk.theNavDialog, sheet);
        EXPECT_EQ(toolbox::NavSheetParent(sheet), window);
        EXPECT_TRUE(toolbox::NavSheetIsWindowModal(sheet));
        // A Pascal string has a length byte and up to 255 characters, so 256 bytes hold the
        // longest name.
        unsigned char name[256];
        toolbox::NavSheetName(sheet, name);
        EXPECT_EQ(PToString(name), c.defaultName);
        EXPECT_EQ(toolbox::NavSheetTitle(sheet), c.title);
        // One save at a time: a second sheet is refused while this one is up.
        EXPECT_NE(mySaveAsCommand(kPlot), 0);

        const fs::path out = dir / c.file;
        toolbox::NavSheetChoose(sheet, out.c_str());
        EXPECT_FALSE(fs::exists(out));  // not yet: the answer comes from the event loop
        // Delivers the queued answer, which is when the callback writes the file and lets go of
        // the sheet.
        toolbox::ProcessPendingEvents();
        EXPECT_TRUE(fs::exists(out));
        EXPECT_GT(fs::file_size(out), 0u);
        EXPECT_EQ(desk.theNavDialog, nullptr);
        EXPECT_EQ(toolbox::NavFrontSheet(), nullptr);
    }
    EXPECT_EQ(Slurp(dir / "r.txt"), "5\t5\t1\t8\t\n0\t0\t9\t8\t\n\n");
}

// The export sheet's file types offer the screen picture and the paper figure; the paper
// one has the title above the plot area, and the window keeps its own layout.
TEST_F(ExportTest, ExportSheetOffersAPaperFigure) {
    PlotRecords& plots = AppPlotRecords();
    TextCopy("Rates", plots.pData[kPlot].title);
    // A full copy from before the exports, against which the window's layout is compared after
    // each one.
    const PlotRecord before = plots.pData[kPlot];
    for (int pick : {0, 1}) {
        SCOPED_TRACE(pick);
        ASSERT_EQ(DoExportCommand(kPlot, kExportPNG1x), 0);
        QFileDialog* dialog = nullptr;
        // Qt may still hold hidden dialogs from earlier sheets, so only a visible one is taken.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->nameFilters(),
                  QStringList({"Screen picture (*.png)", "Paper figure (*.png)"}));
        // The file type has to be picked before the name is chosen, because choosing gives the
        // sheet its answer.
        toolbox::NavSheetPick(toolbox::NavFrontSheet(), pick);
        const fs::path out = dir / ("pick" + std::to_string(pick) + ".png");
        toolbox::NavSheetChoose(toolbox::NavFrontSheet(), out.c_str());
        toolbox::ProcessPendingEvents();
        QImage img(QString::fromStdString(out.string()));
        ASSERT_FALSE(img.isNull());
        EXPECT_EQ(img.width(), kWidth);
        // Ink over the plot area's middle, in the top rows: the title.
        int ink = 0;
        // Covers rows 0 to 13 of the middle third, columns 100 to 199 at a width of 300. Each dark
        // pixel adds 1.
        for (int y = 0; y < 14; ++y)
            for (int x = kWidth / 3; x < kWidth * 2 / 3; ++x) ink += Dark(img.pixel(x, y));
        if (pick == 0)
            EXPECT_EQ(ink, 0);
        else
            EXPECT_GT(ink, 10);
        // The paper style applies to the exported picture alone, so the record must still have its
        // screen style, line scale, margin and axis scale.
        EXPECT_EQ(plots.pData[kPlot].style, PlotStyle::kScreen);
        EXPECT_EQ(plots.pData[kPlot].lineScale, 1);
        EXPECT_EQ(plots.pData[kPlot].marginLeft, before.marginLeft);
        EXPECT_EQ(plots.pData[kPlot].xScale, before.xScale);
    }
}

// The answer given in Qt's own file dialog (not the test shortcut) writes the file.
TEST_F(ExportTest, NameChosenInTheFileDialogIsWritten) {
    ASSERT_EQ(mySaveAsCommand(kPlot), 0);
    QFileDialog* dialog = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    const fs::path out = dir / "chosen.txt";
    // The folder is set first, because the file is then selected by its bare name.
    dialog->setDirectory(QString::fromStdString(dir.string()));
    dialog->selectFile(QStringLiteral("chosen.txt"));
    // Called by name through Qt's meta-object system, because accept is protected in QFileDialog.
    QMetaObject::invokeMethod(dialog, "accept");  // the Save button
    toolbox::ProcessPendingEvents();
    EXPECT_EQ(AppDesk().theNavDialog, nullptr);
    EXPECT_EQ(Slurp(out), "5\t5\t1\t8\t\n0\t0\t9\t8\t\n\n");
}

// Each kind of file's sheet opens in the folder that kind was last saved in: the home
// folder at first, and a folder that has gone since; the program is told of each change.
int foldersChanged = 0;
TEST_F(ExportTest, EachKindOfSheetOpensWhereItWasLastSaved) {
    // Forgets the folders of earlier saves, so the first sheet has to fall back to the home
    // folder.
    SetSaveFolders({});
    foldersChanged = 0;
    // The counter lives outside the test, so the callback needs no capture.
    SetSaveFoldersChanged([] { ++foldersChanged; });
    const std::string home = QDir::homePath().toStdString();
    // Opens a sheet, notes its folder and cancels it. Events are processed before returning, so
    // that the sheet is gone when the next command asks for one.
    auto folderOfNextSheet = [](const std::function<int()>& command) {
        EXPECT_EQ(command(), 0);
        toolbox::NavDialogRef sheet = toolbox::NavFrontSheet();
        const std::string folder = toolbox::NavSheetFolder(sheet);
        toolbox::NavSheetCancel(sheet);
        toolbox::ProcessPendingEvents();
        return folder;
    };
    auto data = [] { return mySaveAsCommand(kPlot); };
    auto png = [] { return DoExportCommand(kPlot, kExportPNG1x); };
    auto svg = [] { return DoExportCommand(kPlot, kExportSVG); };
    EXPECT_EQ(folderOfNextSheet(data), home);

    const fs::path pictures = dir / "pictures";
    fs::create_directories(pictures);
    ASSERT_EQ(png(), 0);
    toolbox::NavSheetChoose(toolbox::NavFrontSheet(), (pictures / "a.png").c_str());
    toolbox::ProcessPendingEvents();
    ASSERT_TRUE(fs::exists(pictures / "a.png"));
    // Just the completed save counts; the sheet cancelled before it reported no change.
    EXPECT_EQ(foldersChanged, 1);
    // Saved as PNG but asked for as SVG: picture formats share one remembered folder.
    EXPECT_EQ(folderOfNextSheet(svg), pictures.string()) << "every picture format";
    EXPECT_EQ(folderOfNextSheet(data), home) << "plot data are another kind";
    EXPECT_EQ(SaveFolder("picture"), pictures.string());

    fs::remove_all(pictures);
    EXPECT_EQ(folderOfNextSheet(png), home) << "a folder that has gone";
    // Takes the callback and the remembered folders away again, so later tests start without them.
    SetSaveFoldersChanged(nullptr);
    SetSaveFolders({});
}

TEST_F(ExportTest, CancelledSheetWritesNothing) {
    PlotRecords& plots = AppPlotRecords();
    Desk& desk = AppDesk();
    ASSERT_EQ(mySaveAsCommand(kPlot), 0);
    toolbox::NavDialogRef sheet = toolbox::NavFrontSheet();
    ASSERT_NE(sheet, nullptr);
    const int countBefore = plots.pData[kPlot].tableCount[0];
    // Set up after the sheet is open, so it records what the cancelling itself reports.
    AlertRecorder alerts;
    toolbox::NavSheetCancel(sheet);
    toolbox::ProcessPendingEvents();
    EXPECT_EQ(desk.theNavDialog, nullptr);
    EXPECT_TRUE(alerts.warnings().empty());
    EXPECT_EQ(plots.pData[kPlot].tableCount[0], countBefore);
    // The folder must be completely empty, which rules out a scratch file as well as the saved
    // one.
    EXPECT_TRUE(fs::is_empty(dir));
    // The next save opens a sheet again.
    ASSERT_EQ(mySaveAsCommand(kPlot), 0);
    // Closes the second sheet too, since one left open would make later save commands fail.
    toolbox::NavSheetCancel(toolbox::NavFrontSheet());
    toolbox::ProcessPendingEvents();
    EXPECT_EQ(desk.theNavDialog, nullptr);
}

}  // namespace
}  // namespace shell::testing
