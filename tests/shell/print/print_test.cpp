// Page setup and printing of a plot window, printed to PDF files (no printer needed).
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPageSetupDialog>
#include <QRadioButton>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "alerts/alerts.h"
#include "shell/print/print.h"
#include "tests/shell/export/pdf_info.h"
#include "tests/shell/export/plot_fixture.h"
#include "tests/support/full_disk.h"
#include "toolbox/print.h"

namespace shell::testing {
namespace {

namespace fs = std::filesystem;

class PrintTest : public PlotPictureTest {
  protected:
    void SetUp() override {
        // The base set-up goes first because the path is built from dir, which belongs to the base
        // fixture.
        PlotPictureTest::SetUp();
        pdf = (dir / "out.pdf").string();
        toolbox::PMSetDefaultOutputPDF(pdf.c_str());
    }
    void TearDown() override {
        // The output path is set for the whole process, not for one window, so it is cleared here;
        // otherwise a later test would inherit it.
        toolbox::PMSetDefaultOutputPDF(nullptr);
        PlotPictureTest::TearDown();
    }
    // Gives the Print command and answers its sheet.
    void PrintAndAnswer(bool accept) {
        // A failed ASSERT below returns from this helper only; the calling test carries on with
        // its next statement.
        doPrinting(kPlot);
        ASSERT_TRUE(toolbox::PMSheetIsUp(window));
        toolbox::PMSheetAnswer(window, accept);
        // The pending events run before returning, so a caller can look at the file and the print
        // info at once.
        toolbox::ProcessPendingEvents();
    }
    std::string pdf;
};

// Follows one job from command to paper: the sheet and its job name, the answer, the release of
// session and settings, then the PDF itself, which is turned into an image and probed by colour.
TEST_F(PrintTest, PrintsOnePageShowingThePlotScaledOntoThePage) {
    AlertRecorder alerts;
    doPrinting(kPlot);
    ASSERT_TRUE(toolbox::PMSheetIsUp(window));
    EXPECT_TRUE(toolbox::PMSheetIsWindowModal(window));
    PrintInfo* info = GetPrintInfo(window);
    ASSERT_NE(info, nullptr);
    ASSERT_NE(info->printSettings, nullptr);
    unsigned char job[256];
    toolbox::PMGetJobName(info->printSettings, job);
    EXPECT_EQ(PToString(job), "Rates");
    EXPECT_FALSE(fs::exists(pdf));  // nothing is printed before the answer

    toolbox::PMSheetAnswer(window, true);
    toolbox::ProcessPendingEvents();
    EXPECT_TRUE(alerts.warnings().empty());
    EXPECT_EQ(info->session, nullptr);
    EXPECT_EQ(info->printSettings, nullptr);
    // The page format outlives the job, unlike the session and the settings, since later prints of
    // this window use it again.
    EXPECT_NE(info->pageFormat, nullptr);

    const std::string text = Output("pdfinfo '" + pdf + "'");
    EXPECT_EQ(Field(text, "Pages"), "1") << text;
    EXPECT_EQ(Field(text, "Title"), "Rates") << text;
    // Without the overwrite option copy_file fails when a copy from an earlier run is already
    // there.
    fs::copy_file(pdf, Keep("print.pdf"), fs::copy_options::overwrite_existing);
    const std::string png = Keep("print_page");
    // With -singlefile the tool adds only the extension and no page number, so the name is passed
    // without .png and the image is read back with it.
    Output("pdftoppm -r 100 -png -singlefile '" + pdf + "' '" + png + "'");
    QImage page(QString::fromStdString(png + ".png"));
    ASSERT_FALSE(page.isNull());

    // The picture is the pale yellow rectangle: find it, then probe inside it.
    int left = page.width(), right = -1, top = page.height(), bottom = -1;
    // The bounds start inside out, so the first matching pixel sets all four of them.
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x)
            if (Near(page.pixel(x, y), kPaleYellow, 6)) {
                left = std::min(left, x), right = std::max(right, x);
                top = std::min(top, y), bottom = std::max(bottom, y);
            }
    // With no yellow pixel, right is still -1 and left is the page width, so the test stops here
    // before a meaningless scale is used.
    ASSERT_GT(right, left);
    // Both edge pixels belong to the picture, hence the added 1: columns 100 to 899 are 800
    // pixels.
    const double scale = (right - left + 1.0) / kWidth;
    // At 100 dpi a picture drawn at 72 dpi would have a scale of 100 / 72, about 1.39, so 1.5
    // tells the two apart.
    EXPECT_GT(scale, 1.5);  // scaled up onto the page, not drawn at 72 dpi
    EXPECT_NEAR((bottom - top + 1.0) / kHeight, scale, 0.02 * scale);  // proportions kept
    // Turns a picture coordinate into a page pixel. The added half aims at the middle of the
    // enlarged pixel: at scale 1.6, h = 40 gives 40.5 * 1.6 = 64.8, so 64 pixels right of the left
    // edge.
    auto at = [&](int h, int v) {
        return page.pixel(left + int((h + 0.5) * scale), top + int((v + 0.5) * scale));
    };
    EXPECT_TRUE(Near(at(H(5), V(5)), 0xFF00FF00)) << "box";
    EXPECT_TRUE(Near(at(H(3), V(8)), 0xFF0000FF)) << "line";
    EXPECT_TRUE(Dark(at(40, V(4)))) << "y axis";
    EXPECT_TRUE(Dark(at(H(7), AppPlotRecords().pData[kPlot].originV))) << "x axis";
    EXPECT_TRUE(Near(at(H(8), V(2)), kPaleYellow, 6)) << "background";
}

// The window that carries the sheet is printed, even when another window has come to
// the front while the sheet was up.
TEST_F(PrintTest, PrintsTheSheetsWindowWhateverIsInFront) {
    doPrinting(kPlot);
    ASSERT_TRUE(toolbox::PMSheetIsUp(window));
    const toolbox::Rect bounds{50, 50, 150, 250};
    // The title is a counted string: \5 is its length byte, and the five letters follow.
    toolbox::WindowRef other = toolbox::NewWindow(
        bounds, reinterpret_cast<const unsigned char*>("\5Other"), true, true, 100);
    toolbox::SelectWindow(other);
    AlertRecorder alerts;
    toolbox::PMSheetAnswer(window, true);
    toolbox::ProcessPendingEvents();
    toolbox::DisposeWindow(other);
    EXPECT_TRUE(alerts.warnings().empty());
    const std::string text = Output("pdfinfo '" + pdf + "'");
    EXPECT_EQ(Field(text, "Pages"), "1") << text;
    // The front window is called Other, so this title tells which of the two was printed.
    EXPECT_EQ(Field(text, "Title"), "Rates") << text;
}

TEST_F(PrintTest, AnyPageRangeGivesOnePage) {
    for (uint32_t last : {5u, toolbox::kPMPrintAllPages}) {
        doPrinting(kPlot);
        PrintInfo* info = GetPrintInfo(window);
        ASSERT_NE(info->printSettings, nullptr);
        // The range is set on the settings of the open sheet, so it has to come before the answer,
        // which releases them.
        toolbox::PMSetFirstPage(info->printSettings, 1, false);
        toolbox::PMSetLastPage(info->printSettings, last, false);
        toolbox::PMSheetAnswer(window, true);
        toolbox::ProcessPendingEvents();
        EXPECT_EQ(Field(Output("pdfinfo '" + pdf + "'"), "Pages"), "1") << last;
        // The file is removed so that the next round cannot read the page count of this print.
        fs::remove(pdf);
    }
}

TEST_F(PrintTest, PageSetupFormatGovernsLaterPrints) {
    // A window that never had Page Setup prints on the default page, portrait.
    PrintAndAnswer(true);
    const std::string defaultSize = Field(Output("pdfinfo '" + pdf + "'"), "Page size");
    EXPECT_EQ(defaultSize.find("A5"), std::string::npos) << defaultSize;
    fs::remove(pdf);

    DoPrintSet(kPlot);
    ASSERT_TRUE(toolbox::PMSheetIsUp(window));
    EXPECT_TRUE(toolbox::PMSheetIsWindowModal(window));
    PrintInfo* info = GetPrintInfo(window);
    ASSERT_NE(info->session, nullptr);
    // The paper is changed in the window's own page format while the sheet is up; accepting the
    // sheet then keeps it.
    toolbox::PMSetPaper(info->pageFormat, 5, true);  // the user picks A5 landscape
    toolbox::PMSheetAnswer(window, true);
    toolbox::ProcessPendingEvents();
    EXPECT_EQ(info->session, nullptr);

    for (int print = 0; print < 2; ++print) {  // and keeps it for every later print
        PrintAndAnswer(true);
        const std::string size = Field(Output("pdfinfo '" + pdf + "'"), "Page size");
        // A5 is 148 x 210 mm, which is 420 x 595 points after rounding; landscape swaps the two.
        EXPECT_EQ(size, "595 x 420 pts (A5)");  // landscape: wider than high
        fs::remove(pdf);
    }
}

// The user's own answer in Qt's page-setup sheet (not the test shortcut) reaches the format.
TEST_F(PrintTest, ChoiceMadeInThePageSetupSheetIsKept) {
    DoPrintSet(kPlot);
    ASSERT_TRUE(toolbox::PMSheetIsUp(window));
    QPageSetupDialog* dialog = nullptr;
    // A dialog that has been closed may still be among the top-level widgets, so only a visible
    // one counts.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* d = qobject_cast<QPageSetupDialog*>(w); d && d->isVisible()) dialog = d;
    ASSERT_NE(dialog, nullptr);
    // The button is looked up by the object name it has inside Qt's own dialog, so this step
    // depends on Qt keeping that name.
    auto* landscape = dialog->findChild<QRadioButton*>(QStringLiteral("landscape"));
    ASSERT_NE(landscape, nullptr);
    landscape->click();
    dialog->accept();
    toolbox::ProcessPendingEvents();
    PrintInfo* info = GetPrintInfo(window);
    EXPECT_EQ(info->session, nullptr);
    double w = 0, h = 0;
    bool isLandscape = false;
    toolbox::PMGetPaperSize(info->pageFormat, &w, &h, &isLandscape);
    EXPECT_TRUE(isLandscape);
    EXPECT_GT(w, h);
    PrintAndAnswer(true);
    const std::string size = Field(Output("pdfinfo '" + pdf + "'"), "Page size");
    // For "595 x 420 pts" the first stod stops at the blank after 595, and the second skips the
    // blank after the x and reads 420. Without an x both would read the same number, and the check
    // below would fail.
    const double pw = std::stod(size), ph = std::stod(size.substr(size.find('x') + 1));
    EXPECT_GT(pw, ph) << size;
}

// Both sheets are cancelled in turn. Each must give up its session, and neither may raise a
// warning or leave the window unable to print.
TEST_F(PrintTest, CancelReleasesEverythingAndShowsNothing) {
    AlertRecorder alerts;
    PrintAndAnswer(false);
    PrintInfo* info = GetPrintInfo(window);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->session, nullptr);
    EXPECT_EQ(info->printSettings, nullptr);
    EXPECT_FALSE(fs::exists(pdf));

    DoPrintSet(kPlot);
    ASSERT_TRUE(toolbox::PMSheetIsUp(window));
    toolbox::PMSetPaper(info->pageFormat, 5, true);  // changed, then cancelled:
    toolbox::PMSheetAnswer(window, false);
    toolbox::ProcessPendingEvents();
    EXPECT_EQ(info->session, nullptr);
    EXPECT_FALSE(toolbox::PMSheetIsUp(window));
    EXPECT_TRUE(alerts.warnings().empty());
    // A cancelled command can be given again.
    PrintAndAnswer(true);
    EXPECT_TRUE(fs::exists(pdf));
}

TEST_F(PrintTest, FailedJobIsReportedAndReleased) {
    // The folder "missing" is never created, so the file cannot be opened and the system's reason
    // ends up in the alert's details.
    const std::string bad = (dir / "missing" / "out.pdf").string();
    toolbox::PMSetDefaultOutputPDF(bad.c_str());
    AlertRecorder alerts;
    PrintAndAnswer(true);
    EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Can't write file"});
    EXPECT_EQ(alerts.details(),
              std::vector<std::string>{"Can't write '" + bad + "': No such file or directory"});
    PrintInfo* info = GetPrintInfo(window);
    EXPECT_EQ(info->session, nullptr);
    EXPECT_EQ(info->printSettings, nullptr);
}

// Printing to a file on a full disk: the job is reported as failed with the file and the
// reason, the old file stays
// whole and nothing is left beside it; with room again the file is replaced.
TEST_F(PrintTest, PrintingToAFileOnAFullDiskKeepsTheOldFile) {
    testsupport::FullDisk disk(dir / "disk");
    const fs::path out = disk.folder() / "plot.pdf";
    // The unnamed stream is closed at the end of this statement, so the old contents are on the
    // disk before it is filled.
    std::ofstream(out) << "old print";
    toolbox::PMSetDefaultOutputPDF(out.c_str());
    disk.Fill();
    {
        // This recorder ends with the block, before the second one is made, so the successful
        // print is judged on its own alerts.
        AlertRecorder alerts;
        PrintAndAnswer(true);
        EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Can't write file"});
        EXPECT_EQ(alerts.details(), std::vector<std::string>{"Can't write '" + out.string() +
                                                             "': No space left on device"});
    }
    std::ifstream in(out);
    // The extra parentheses round the first argument keep the line from being read as a function
    // declaration.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "old print");
    // A partly written or temporary file left in the folder would show up as a second name.
    EXPECT_EQ(disk.Names(), std::set<std::string>{"plot.pdf"});
    disk.Free();
    AlertRecorder alerts;
    PrintAndAnswer(true);
    EXPECT_TRUE(alerts.warnings().empty());
    EXPECT_EQ(Field(Output("pdfinfo '" + out.string() + "'"), "Pages"), "1");
    EXPECT_EQ(disk.Names(), std::set<std::string>{"plot.pdf"});
}

TEST(PostPrintingError, SuccessAndCancelAreSilent) {
    AlertRecorder alerts;
    PostPrintingError(0);
    PostPrintingError(toolbox::kPMCancel);
    // Checked before the next call, which does warn, so that the silence of the first two codes is
    // seen separately.
    EXPECT_TRUE(alerts.warnings().empty());
    PostPrintingError(-108);
    EXPECT_EQ(alerts.warnings(), std::vector<std::string>{"Error format -108"});
}

}  // namespace
}  // namespace shell::testing
