// The command lines of piriform and piriform-batch.
//
// Two stages, so that nothing is built for a bad option: ParseBatchCommandLine and
// ParseGuiCommandLine check the syntax and every value that needs no model (numbers
// finite and in range, names not empty, folders writable or one missing level that can be
// made); CheckModelSettings then
// checks the names and values against the model's declarations (parameter names, the
// run timing rules) and collects the warnings for options that have no effect or that
// the model changes. Neither stage exits or prints: the callers do, so the fuzz target
// and the tests call them directly.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace CLI {
class App;
}

namespace model {
class Network;
}
namespace shell {
struct Session;
}

namespace cli {

// The user's settings both programs take, applied before the first run as the dialogs
// and buttons would apply them.
struct ModelSettings {
    bool haveSeed = false;
    long seed = 0;
    std::vector<std::pair<std::string, double>> params;  // name, value; in the given order
    std::vector<std::pair<int, bool>> buttons;           // button 1 to 5, on
    bool haveThreads = false;
    int threads = 0;  // 0: automatic
};

enum class PlotFormat { kPng, kSvg, kPdf };
// --plot-style: the plots as their windows show them, or as figures for a paper.
enum class PlotStyle { kScreen, kPaper };
enum class RecordFormat { kTrials, kSonata };

// The default size of the batch pictures: large enough for a printed figure, with room
// for every tick number and the long axis labels.
inline constexpr int kDefaultPlotWidth = 1200;
inline constexpr int kDefaultPlotHeight = 900;
// The largest picture in device pixels (a side, and in all: 400 MB of image memory).
inline constexpr double kMaxPictureSide = 16384;
inline constexpr double kMaxPicturePixels = 1e8;

struct BatchOptions : ModelSettings {
    long trials = 1;
    bool haveDuration = false, haveDt = false, haveDtPlot = false;
    double duration = 0, dt = 0, dtPlot = 0;
    bool haveTsv = false;
    std::string tsv;  // "-": standard output (the console lines then go to stderr)
    bool havePlots = false;
    std::string plots;
    int plotWidth = kDefaultPlotWidth, plotHeight = kDefaultPlotHeight;
    double plotScale = 1;  // device pixels per picture unit (PNG)
    PlotFormat plotFormat = PlotFormat::kPng;
    PlotStyle plotStyle = PlotStyle::kScreen;
    bool haveRecord = false;
    std::string record;
    RecordFormat recordFormat = RecordFormat::kTrials;
    std::vector<int> recordV;  // extra cells whose membrane potential is recorded, sorted, unique
    bool listParams = false;
    std::string session;  // --session FILE: the settings of a saved session, before the options
    std::vector<std::string> warnings;  // for options that have no effect
};

struct GuiOptions : ModelSettings {
    bool echoConsole = false;
    std::string session;     // FILE.piriform: the session to open at start
    bool noRestore = false;  // --no-restore: not the layout of the last quit
};

// What a parse ends with. run: go on with the options. Otherwise end the process with
// status (0 after --help or --version, 2 for bad input) after writing out to standard
// output and err to standard error.
struct ParseOutcome {
    bool run = false;
    int status = 0;
    std::string out;
    std::string err;
};

// Writes a parse's texts that ends the process; returns its status (1 when standard
// output cannot be written, as with --help into a full device).
int EndParse(const ParseOutcome& outcome);

ParseOutcome ParseBatchCommandLine(int argc, const char* const* argv, BatchOptions* options);
ParseOutcome ParseGuiCommandLine(int argc, const char* const* argv, GuiOptions* options);

// A number of the C locale (what strtod reads in "C"), finite, with at most one sign;
// false for anything else.
bool ParseFiniteNumber(const std::string& text, double* value);
// An integer: one optional sign and decimal digits, nothing else; false also when it
// does not fit.
bool ParseInteger(const std::string& text, long* value);

// Seeds the programs take: seed 0 and negative seeds would repeat the streams of the
// positive ones (the generator takes |S|, and 1 for 0), so they are refused.
inline constexpr long kMinSeed = 1;
inline constexpr long kMaxSeed = 2147483646;

// A file or folder name given on a command line: not empty, no blank at either end (a
// stray quote or space in a script), no control character. False with the reason.
bool CheckPathText(const std::string& path, std::string* why);

// The rules all three programs' command lines share, on CLI11: after a parse that
// allowed extras, a message naming the unexpected arguments in the order given, or
// the first option given twice that cannot be repeated; "" when there is none.
std::string UnexpectedArguments(const CLI::App& app);
std::string RepeatedOption(const CLI::App& app);

// A list of cells "0,100,12000-12010" into sorted unique cell numbers below cellCount.
bool ParseCellList(const std::string& text, int cellCount, std::vector<int>* cells,
                   std::string* error);

// Checks the settings against the registries (the model's declarations must be in
// them). Returns false with a message in *error for a bad value; adds a warning for
// every setting the model will use differently from what was asked.
bool CheckModelSettings(const ModelSettings& settings, std::string* error,
                        std::vector<std::string>* warnings);

// The run timing the batch options ask for: the registries' timing with the options'
// changes, checked by the run timing rules of the dialog.
struct Timing {
    double duration, dt, dtPlot;
    bool autoFlag;
};
// CheckModelSettings, the run timing (into *timing) and the batch's own warnings.
bool CheckBatchOptions(const BatchOptions& options, Timing* timing, std::string* error,
                       std::vector<std::string>* warnings);

// Makes the folders the outputs go to that do not exist yet (one level: the parse checked
// that their parents do), just before the run. False with a message naming the option.
bool MakeOutputFolders(const BatchOptions& options, std::string* error);

// The model's declarations in the registries without starting the toolbox: buttons,
// parameters, slider limits and run timing, as start-up makes them.
void DeclareModelSettings();

// The settings into the registries, as the user would make them before the first run
// (the Controls window must exist): parameters (the sliders follow), buttons (toggled
// as a click toggles them), thread count.
void ApplyModelSettings(const ModelSettings& settings, model::Network& network);
// The same on a network's own session, for a run without windows (model::RunTrials): the
// values into session's registries, the model's reaction to each button changed.
void ApplyModelSettings(const ModelSettings& settings, model::Network& network,
                        shell::Session& session);

// The parameter listing of --list-params: a header and one tab-separated row per
// declared parameter (name, default, slider range where it has one, unit).
std::string ParameterListing();

}  // namespace cli
