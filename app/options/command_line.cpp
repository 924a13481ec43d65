// The command lines of piriform and piriform-batch, on CLI11.
#include "app/options/command_line.h"

#include <sys/stat.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "model/piriform.h"
#include "piriform_version.h"
#include "shell/base/front_end.h"
#include "shell/base/pstring.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "shell/run/run_timing.h"

namespace cli {
namespace {

// A bad value: the message names the option and the value.
struct BadValue {
    // Run catches this, puts the program's name in front and adds the --help hint, so the text
    // here holds neither.
    std::string message;
};

// Refuse("--dt", "not a finite number of seconds", "x") yields "--dt: not a finite number of
// seconds: 'x'". It always throws, so callers may use the parsed value on the next line without an
// else.
[[noreturn]] void Refuse(const std::string& option, const std::string& what,
                         const std::string& value) {
    throw BadValue{option + ": " + what + ": '" + value + "'"};
}

// Shortest text that reads back as the same double, such as "0.1". The longest such text of a
// double has 24 characters, so 32 suffice; to_chars writes no terminating zero, hence the length
// taken from result.ptr.
std::string Text(double v) {
    char buf[32];
    const auto result = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, result.ptr);
}

// Checks only the syntax. Whether a duration or a step makes sense is decided later by
// CheckBatchOptions, which sees the three times together.
double Seconds(const std::string& option, const std::string& text) {
    double v;
    if (!ParseFiniteNumber(text, &v)) Refuse(option, "not a finite number of seconds", text);
    return v;
}

// An empty name gets its own message, because Refuse would end it with a bare pair of quotes; kind
// is the word "file" or "folder" in that message.
void CheckName(const std::string& option, const std::string& path, const char* kind) {
    std::string why;
    if (!CheckPathText(path, &why)) {
        if (path.empty()) throw BadValue{option + ": the " + kind + " name is empty"};
        Refuse(option, why, path);
    }
}

bool IsFolder(const std::string& path) {
    struct stat st;
    // stat follows symbolic links, so a link to a folder counts as one. A path that cannot be
    // examined gives false, just like a missing one.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// "/a/b/" gives "/a", "b" gives "." and "/b" gives "/". The results "/" and "." are their own
// parents, which is what stops the climb in CheckFolderToWrite.
std::string ParentOf(const std::string& path) {
    std::string p = path;
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    const size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : p.substr(0, slash));
}

// The size test keeps the root "/" from becoming an empty string.
std::string WithoutTrailingSlash(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

// Unlike ParentOf it keeps trailing slashes in view: "out/" gives "out", where ParentOf gives ".".
// MakeOutputFolders uses it too, so the folder checked is the folder made.
std::string FolderOfFile(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

// A folder the program will write into: one that exists and can be written, or a missing
// one whose parent exists (or is itself to be made for an earlier option, in planned) and
// can take it; the batch runner makes it before the run. Otherwise the message names the
// part of the path that is missing.
void CheckFolderToWrite(const std::string& option, const std::string& given,
                        std::vector<std::string>* planned) {
    const std::string folder = WithoutTrailingSlash(given);
    // A planned folder does not exist on disk yet, so IsFolder cannot find it. Names are compared
    // as text, after trailing slashes are removed.
    auto known = [&](const std::string& f) {
        return std::find(planned->begin(), planned->end(), f) != planned->end();
    };
    if (IsFolder(folder)) {
        // Creating a file in a folder needs both write and search permission on it.
        if (access(folder.c_str(), W_OK | X_OK) != 0)
            throw BadValue{option + ": cannot write into '" + given + "': " + std::strerror(errno)};
        return;
    }
    struct stat st;
    // IsFolder has already said no, so anything stat finds here is a file or some other object in
    // the way.
    if (stat(folder.c_str(), &st) == 0) Refuse(option, "not a folder", given);
    if (known(folder)) return;
    const std::string parent = ParentOf(folder);
    if (!IsFolder(parent) && !known(parent)) {
        // The first part of the path that does not exist.
        std::string missing = parent;
        // Climbs until the parent exists or is planned. With only /a present and /a/b/c/d given,
        // missing starts at /a/b/c, moves to /a/b and stops because /a is a folder, so the message
        // names /a/b.
        while (!IsFolder(ParentOf(missing)) && !known(ParentOf(missing)) &&
               ParentOf(missing) != missing)
            missing = ParentOf(missing);
        throw BadValue{option + ": cannot make the folder '" + folder + "': '" + missing +
                       "' does not exist"};
    }
    // A parent that is only planned cannot be tested for permission yet; the test applies to one
    // already on disk.
    if (IsFolder(parent) && access(parent.c_str(), W_OK | X_OK) != 0)
        throw BadValue{option + ": cannot make the folder '" + folder +
                       "': " + std::strerror(errno)};
    // Lets a later option use the folder or put one inside it: after --tsv new/t.tsv has planned
    // "new", --plots new/plots is accepted although "new" does not exist yet.
    planned->push_back(folder);
}

// A file the program will write: a non-empty name that is not a folder, in a folder that
// can take a new file (or will be made, as above), or an existing file that can be
// written in place.
void CheckWritableFile(const std::string& option, const std::string& path,
                       std::vector<std::string>* planned) {
    CheckName(option, path, "file");
    if (IsFolder(path)) Refuse(option, "is a folder, not a file", path);
    const std::string folder = FolderOfFile(path);
    if (!IsFolder(folder)) return CheckFolderToWrite(option, folder, planned);
    if (access(folder.c_str(), W_OK | X_OK) == 0) return;
    // Kept because the next access call overwrites errno, and the message should give the reason
    // the folder refused.
    const int folderErrno = errno;
    // An existing file can be rewritten even where its folder takes no new entries.
    if (access(path.c_str(), W_OK) == 0) return;
    throw BadValue{option + ": cannot write '" + path + "': " + std::strerror(folderErrno)};
}

void CheckWritableFolder(const std::string& option, const std::string& path,
                         std::vector<std::string>* planned) {
    CheckName(option, path, "folder");
    CheckFolderToWrite(option, path, planned);
}

// The options both programs share, collected as text and checked by ReadModelSettings.
struct SharedText {
    // Held as text so that number syntax and ranges are judged by this file's own parsers and
    // messages, not by CLI11's conversions.
    std::string seed, threads;
    std::vector<std::string> params, buttons;
};

// t must outlive the parse, since CLI11 keeps references to its strings and fills them during
// app.parse.
void AddSharedOptions(CLI::App& app, SharedText* t) {
    app.add_option("--seed", t->seed,
                   "seed of the random generator, from 1 to 2147483646; without it the "
                   "generator seeds from the clock and the seed is written on standard "
                   "error")
        ->option_text("S");
    app.add_option("--param", t->params,
                   "sets a parameter by its registry name (see --list-params of "
                   "piriform-batch); may be repeated")
        ->option_text("NAME=VALUE")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--button", t->buttons,
                   "sets model button K (1 to 4) on or off; may be repeated")
        ->option_text("K=on|off")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--threads", t->threads,
                   "threads of the network step; 0 (the default) for the automatic count: "
                   "at most 8, no more than the cores left idle while the network is built, "
                   "fewer while a busy machine makes the team slower than one thread; "
                   "results are the same for every count")
        ->option_text("N");
}

// Expects a freshly reset s, because the duplicate tests below search the entries already stored
// in it. Parameter names are not looked up here; CheckModelSettings does that once the parameters
// have been declared.
void ReadModelSettings(CLI::App& app, const SharedText& t, ModelSettings* s) {
    // count tells an option that was not given from one given with an empty value, which must be
    // refused.
    if (app.count("--seed")) {
        if (!ParseInteger(t.seed, &s->seed) || s->seed < kMinSeed || s->seed > kMaxSeed)
            Refuse("--seed", "not a seed from 1 to 2147483646", t.seed);
        s->haveSeed = true;
    }
    for (const std::string& p : t.params) {
        // Splits at the first '='. "x=1.5" gives the name "x" and the value 1.5; "x=1=2" leaves
        // "1=2" as the value, which is no number and is refused. An '=' at position 0 means there
        // is no name.
        const size_t eq = p.find('=');
        if (eq == std::string::npos || eq == 0) Refuse("--param", "expected NAME=VALUE", p);
        double v;
        if (!ParseFiniteNumber(p.substr(eq + 1), &v))
            Refuse("--param", "the value is not a finite number", p);
        // TakeAll lets the option repeat, so RepeatedOption does not catch the same name given
        // twice; this loop does.
        for (const auto& [name, value] : s->params)
            if (name == p.substr(0, eq)) Refuse("--param", "the parameter is given twice", p);
        s->params.emplace_back(p.substr(0, eq), v);
    }
    for (const std::string& b : t.buttons) {
        const size_t eq = b.find('=');
        long k = 0;
        // The state is taken only when there is an '=', because substr(npos + 1) would start at 0
        // and return the whole text.
        const std::string state = eq == std::string::npos ? "" : b.substr(eq + 1);
        // "2=on" gives k 2 and state "on". The test for a missing '=' comes first, so k is parsed
        // only from a real left side; state must match exactly, so "ON" or "1" is refused.
        if (eq == std::string::npos || !ParseInteger(b.substr(0, eq), &k) || k < 1 || k > 4 ||
            (state != "on" && state != "off"))
            Refuse("--button", "expected K=on or K=off with K from 1 to 4", b);
        for (const auto& [given, on] : s->buttons)
            if (given == k) Refuse("--button", "the button is given twice", b);
        s->buttons.emplace_back(static_cast<int>(k), state == "on");
    }
    if (app.count("--threads")) {
        long n;
        if (!ParseInteger(t.threads, &n) || n < 0 || n > 1024)
            Refuse("--threads", "not a thread count from 0 to 1024", t.threads);
        // haveThreads separates an explicit 0, the automatic count, from no option at all, which
        // leaves the network's thread count alone when the settings are applied.
        s->haveThreads = true;
        s->threads = static_cast<int>(n);
    }
}

// Must be called before options are added: CLI11 copies option_defaults into each option at the
// moment it is added, so a later call would leave the earlier options with CLI11's own policy.
void Conventional(CLI::App& app) {
    app.allow_extras();  // listed by UnexpectedArguments, in their order
    app.set_version_flag("--version", PIRIFORM_VERSION, "prints the version and exits");
    app.set_help_flag("-h,--help", "prints this help and exits");
    app.get_formatter()->column_width(30);
    // TakeLast stops CLI11 from raising its own error on a repeated option; RepeatedOption then
    // reports it in this program's words. --param and --button override this with TakeAll.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// Descriptions wrapped to the width of a terminal beside the option column (CLI11
// indents the lines after a newline).
void WrapDescriptions(CLI::App& app) {
    // Runs from Run, after the options have been added, so the help and version flags are wrapped
    // too.
    for (CLI::Option* opt : app.get_options()) {
        const std::string text = opt->get_description();
        std::string wrapped, line;
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find(' ', start);
            if (end == std::string::npos) end = text.size();
            const std::string word = text.substr(start, end - start);
            // The 1 is the blank before the word. A line of 40 characters takes a word of 7 (40 +
            // 1 + 7 = 48) but not one of 8. A single word longer than 48 stays whole on its own
            // line.
            if (!line.empty() && line.size() + 1 + word.size() > 48) {
                wrapped += line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
            start = end + 1;
        }
        // The last line is still in line when the loop ends, so it is added here without a
        // newline.
        opt->description(wrapped + line);
    }
}

// Runs the parse; CLI11's own errors and ours end with status 2 and a hint.
template <typename Read>
ParseOutcome Run(CLI::App& app, const char* program, int argc, const char* const* argv, Read read) {
    ParseOutcome outcome;
    WrapDescriptions(app);
    try {
        std::vector<std::string> args;
        for (int i = argc - 1; i >= 1; --i)
            args.emplace_back(argv[i]);  // CLI11 takes them reversed
        app.parse(args);
        // The order decides which fault is named first: stray arguments, then repeated options,
        // then bad values in read. A misspelled option is therefore reported before the values of
        // the others are examined.
        if (const std::string rest = UnexpectedArguments(app); !rest.empty()) throw BadValue{rest};
        if (const std::string twice = RepeatedOption(app); !twice.empty()) throw BadValue{twice};
        read();
        // Reached only when the parse and the checks in read have passed without throwing.
        outcome.run = true;
    } catch (const CLI::CallForHelp&) {
        outcome.out = app.help();
    } catch (const CLI::CallForVersion& e) {
        outcome.out = std::string(program) + " " + e.what() + "\n";
    } catch (const CLI::ParseError& e) {
        std::string message = e.what();
        // CLI11's wording for an option without its value. "--seed: 1 required TEXT missing"
        // becomes "--seed needs a value"; any other message passes through unchanged.
        const std::string missing = ": 1 required TEXT missing";
        if (const size_t at = message.find(missing); at != std::string::npos)
            message.replace(at, missing.size(), " needs a value");
        outcome.status = 2;
        outcome.err = std::string(program) + ": " + message + "\nTry '" + program + " --help'.\n";
    } catch (const BadValue& e) {
        outcome.status = 2;
        outcome.err = std::string(program) + ": " + e.message + "\nTry '" + program + " --help'.\n";
    }
    return outcome;
}

}  // namespace

// Returns the exit status for the caller. Output that cannot be delivered, for example help sent
// to a full disk, turns the status into 1.
int EndParse(const ParseOutcome& outcome) {
    std::fputs(outcome.out.c_str(), stdout);
    std::fputs(outcome.err.c_str(), stderr);
    // fputs may only fill a buffer, so a write error can first show at this flush; ferror also
    // catches one that happened earlier.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return outcome.status;
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", program_invocation_short_name,
                 std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

namespace {

// The text after a leading '+' (strtod's and strtol's syntax takes one), which from_chars
// does not take; null for "+-1" and "++1": one sign at most.
const char* AfterPlus(const std::string& text) {
    // "+5" gives a pointer to the '5', and "-5" is returned unchanged. A lone "+" gives the end of
    // the text, which the callers refuse as empty.
    const char* first = text.data();
    if (!text.empty() && text[0] == '+') {
        ++first;
        if (text.size() > 1 && (text[1] == '-' || text[1] == '+')) return nullptr;
    }
    return first;
}

}  // namespace

// Leaves *value untouched on failure. The whole text must be used, so "1.5s" fails at the 's', and
// leading blanks are refused because from_chars does not skip them. The decimal separator is a
// point in every locale.
bool ParseFiniteNumber(const std::string& text, double* value) {
    const char* first = AfterPlus(text);
    const char* last = text.data() + text.size();
    if (first == nullptr || first == last) return false;
    double v;
    const auto [end, ec] = std::from_chars(first, last, v);
    // from_chars reads "inf" and "nan" as valid numbers, hence isfinite; a number too large for a
    // double, such as 1e999, already fails through ec.
    if (ec != std::errc() || end != last || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

// Same rules as ParseFiniteNumber, in base 10. "12.5" and "1e3" fail because reading stops before
// the end, and a number that does not fit a long fails through ec.
bool ParseInteger(const std::string& text, long* value) {
    const char* first = AfterPlus(text);
    const char* last = text.data() + text.size();
    if (first == nullptr || first == last) return false;
    long v;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last) return false;
    *value = v;
    return true;
}

bool CheckPathText(const std::string& path, std::string* why) {
    if (path.empty()) {
        *why = "the name is empty";
        return false;
    }
    // unsigned char matters: where plain char is signed, the bytes of UTF-8 letters would be
    // negative, fall below 0x20 and be refused as control characters.
    for (unsigned char c : path)
        if (c < 0x20 || c == 0x7f) {
            *why = "the name holds a control character";
            return false;
        }
    // front and back need a non-empty string, which the first test has ensured.
    if (path.front() == ' ' || path.back() == ' ') {
        *why = "the name begins or ends with a blank";
        return false;
    }
    return true;
}

// Relies on allow_extras in Conventional, which makes CLI11 collect unknown arguments instead of
// throwing. Two of them give "unexpected arguments 'a' 'b'"; none gives an empty string, which Run
// takes as no fault.
std::string UnexpectedArguments(const CLI::App& app) {
    const std::vector<std::string> rest = app.remaining();
    if (rest.empty()) return "";
    std::string text = rest.size() == 1 ? "unexpected argument" : "unexpected arguments";
    for (const std::string& a : rest) text += " '" + a + "'";
    return text;
}

// count is the number of values given, not the one value that TakeLast keeps, so a repeat still
// shows here. Options with TakeAll are meant to repeat and are passed over.
std::string RepeatedOption(const CLI::App& app) {
    for (const CLI::Option* opt : app.get_options())
        if (opt->count() > 1 && opt->get_multi_option_policy() != CLI::MultiOptionPolicy::TakeAll)
            return opt->get_name() + " is given more than once";
    return "";
}

// With cellCount 10, "3,1-2,2" is read as 3, 1, 2, 2 and comes out as 1, 2, 3: sorted and without
// duplicates. On failure cells may hold the items read before the bad one.
bool ParseCellList(const std::string& text, int cellCount, std::vector<int>* cells,
                   std::string* error) {
    cells->clear();
    size_t start = 0;
    // "<=" gives one more round after a trailing comma, and one for an empty text. The item is
    // then empty and is refused, so "1," is an error.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(start, comma - start);
        // The search starts at 1 so that a leading minus belongs to the number: "-5" is read as -5
        // and refused by lo < 0, not taken for a range with no start.
        const size_t dash = item.find('-', 1);
        long lo, hi;
        const bool ok = dash == std::string::npos ? ParseInteger(item, &lo) && (hi = lo, true)
                                                  : ParseInteger(item.substr(0, dash), &lo) &&
                                                        ParseInteger(item.substr(dash + 1), &hi);
        // Checked before anything is stored, so a huge range cannot fill memory and each number
        // fits the int it is cast to. A reversed range such as "5-3" fails here too.
        if (!ok || lo < 0 || hi < lo || hi >= cellCount) {
            *error = "not a cell or a range of cells from 0 to " + std::to_string(cellCount - 1) +
                     ": '" + item + "'";
            return false;
        }
        for (long c = lo; c <= hi; ++c) cells->push_back(static_cast<int>(c));
        start = comma + 1;
    }
    std::sort(cells->begin(), cells->end());
    cells->erase(std::unique(cells->begin(), cells->end()), cells->end());
    return true;
}

ParseOutcome ParseBatchCommandLine(int argc, const char* const* argv, BatchOptions* o) {
    *o = BatchOptions();
    CLI::App app(
        "Runs the piriform network headless: one run of N trials with the settings given, "
        "every line of the text console on standard output.",
        "piriform-batch");
    Conventional(app);
    app.footer(
        "Exit status: 0 after the run, 1 when a file cannot be written or a fatal error "
        "ends the run, 2 for a bad option or value (nothing is run).");
    // The lambda passed to Run reads these by reference after the parse; they live as long as app,
    // which writes into them.
    SharedText shared;
    std::string trials, duration, dt, dtPlot, plotSize, plotScale, plotFormat, plotStyle, recordV,
        recordFormat;
    app.add_option("--trials", trials, "trials in the run (default 1)")->option_text("N");
    AddSharedOptions(app, &shared);
    app.add_option("--duration", duration, "trial duration")->option_text("SECONDS");
    app.add_option("--dt", dt, "time step")->option_text("SECONDS");
    app.add_option("--dtplot", dtPlot, "plot interval (turns the automatic interval off)")
        ->option_text("SECONDS");
    app.add_option("--tsv", o->tsv,
                   "one tab-separated row per trial, with a header row; '-' writes them "
                   "to standard output and the console lines to standard error")
        ->option_text("FILE");
    app.add_option("--plots", o->plots,
                   "writes the nine plots into the folder after the run, named "
                   "<n>-<title>.<format>")
        ->option_text("DIR");
    app.add_option("--plot-size", plotSize,
                   "picture size in pixels (points for svg and pdf), default " +
                       std::to_string(kDefaultPlotWidth) + "x" + std::to_string(kDefaultPlotHeight))
        ->option_text("WxH");
    app.add_option("--plot-scale", plotScale,
                   "device pixels per picture pixel of png pictures, 0.25 to 8 (default 1)")
        ->option_text("K");
    app.add_option("--plot-format", plotFormat, "png (default), svg or pdf")
        ->option_text("png|svg|pdf");
    app.add_option("--plot-style", plotStyle,
                   "screen (default): as the plot windows show them; paper: figures for a "
                   "paper, with the title, axis labels with their units, a colour scale "
                   "beside the colour maps, and text and lines scaled with the picture "
                   "(8 points when printed 1200 pixels to 85 mm)")
        ->option_text("screen|paper");
    app.add_option("--record", o->record,
                   "writes the spikes, the delivered mitral input and the membrane "
                   "potential traces of every trial into an HDF5 file")
        ->option_text("FILE.h5");
    app.add_option("--record-format", recordFormat,
                   "trials (default): spikes, input and traces per trial group; sonata: the "
                   "spikes in SONATA's spike-file layout, one group per population")
        ->option_text("trials|sonata");
    app.add_option("--record-v", recordV,
                   "cells whose membrane potential is also recorded, e.g. 0,100,12000-12010")
        ->option_text("CELLS");
    app.add_option("--session", o->session,
                   "runs a saved session (.piriform) as the desktop program opens it: its "
                   "seed, parameters, buttons, run timing and threads; the other options "
                   "change it further")
        ->option_text("FILE");
    app.add_flag("--list-params", o->listParams,
                 "lists every parameter (name, default, slider range, unit) and exits");

    // Everything in this lambda runs inside Run's try block, so a BadValue from any check becomes
    // status 2. No folder is created here; MakeOutputFolders does that.
    return Run(app, "piriform-batch", argc, argv, [&] {
        ReadModelSettings(app, shared, o);
        if (app.count("--trials") &&
            (!ParseInteger(trials, &o->trials) || o->trials < 1 || o->trials > 1000000000))
            Refuse("--trials", "not a number of trials from 1 to 1000000000", trials);
        // The assignment inside the condition is intended: the flag is stored whether or not the
        // option was given, and CheckBatchOptions uses it to choose between this value and the
        // session's.
        if ((o->haveDuration = app.count("--duration") > 0))
            o->duration = Seconds("--duration", duration);
        if ((o->haveDt = app.count("--dt") > 0)) o->dt = Seconds("--dt", dt);
        if ((o->haveDtPlot = app.count("--dtplot") > 0)) o->dtPlot = Seconds("--dtplot", dtPlot);
        std::vector<std::string> planned;  // folders to make, in the order they are made
        // "-" means standard output, so there is no file or folder to check. The output options
        // are checked in the order TSV, record, plots, and MakeOutputFolders must keep the same
        // order.
        if ((o->haveTsv = app.count("--tsv") > 0) && o->tsv != "-")
            CheckWritableFile("--tsv", o->tsv, &planned);
        if (app.count("--plot-size")) {
            // "1200x900" splits into 1200 and 900. w and h begin at 0, and || stops at the first
            // failure, so the range tests see only parsed values.
            const size_t x = plotSize.find_first_of("xX");
            long w = 0, h = 0;
            if (x == std::string::npos || !ParseInteger(plotSize.substr(0, x), &w) ||
                !ParseInteger(plotSize.substr(x + 1), &h) || w < 200 || h < 150 || w > 10000 ||
                h > 10000)
                Refuse("--plot-size",
                       "expected WxH with W from 200 to 10000 and H from 150 to 10000", plotSize);
            o->plotWidth = static_cast<int>(w);
            o->plotHeight = static_cast<int>(h);
        }
        if (app.count("--plot-scale") && (!ParseFiniteNumber(plotScale, &o->plotScale) ||
                                          !(o->plotScale >= 0.25) || !(o->plotScale <= 8)))
            Refuse("--plot-scale", "not a scale from 0.25 to 8", plotScale);
        if (app.count("--plot-format")) {
            if (plotFormat == "png")
                o->plotFormat = PlotFormat::kPng;
            else if (plotFormat == "svg")
                o->plotFormat = PlotFormat::kSvg;
            else if (plotFormat == "pdf")
                o->plotFormat = PlotFormat::kPdf;
            else
                Refuse("--plot-format", "expected png, svg or pdf", plotFormat);
        }
        if (app.count("--plot-style")) {
            if (plotStyle == "screen")
                o->plotStyle = PlotStyle::kScreen;
            else if (plotStyle == "paper")
                o->plotStyle = PlotStyle::kPaper;
            else
                Refuse("--plot-style", "expected screen or paper", plotStyle);
        }
        if ((o->haveRecord = app.count("--record") > 0)) {
            // For --tsv "-" means standard output; here it would otherwise pass as a file of that
            // name.
            if (o->record == "-")
                throw BadValue{"--record: an HDF5 record needs a file, not standard output"};
            CheckWritableFile("--record", o->record, &planned);
        }
        if ((o->havePlots = app.count("--plots") > 0))
            CheckWritableFolder("--plots", o->plots, &planned);
        if (app.count("--record-format")) {
            if (recordFormat == "trials")
                o->recordFormat = RecordFormat::kTrials;
            else if (recordFormat == "sonata")
                o->recordFormat = RecordFormat::kSonata;
            else
                Refuse("--record-format", "expected trials or sonata", recordFormat);
        }
        if (app.count("--record-v")) {
            std::string error;
            if (!ParseCellList(recordV, model::kCells, &o->recordV, &error))
                throw BadValue{"--record-v: " + error};
        }
        // Tests the size after scaling, because values allowed one by one can be too much
        // together: 4000x3000 at scale 4 is 16000 by 12000, within 16384 on a side but 192 million
        // pixels in all.
        const double side = std::max(o->plotWidth, o->plotHeight) * o->plotScale;
        const double pixels = o->plotWidth * o->plotScale * o->plotHeight * o->plotScale;
        if (side > kMaxPictureSide || pixels > kMaxPicturePixels)
            throw BadValue{"--plot-size/--plot-scale: pictures of " +
                           Text(o->plotWidth * o->plotScale) + " x " +
                           Text(o->plotHeight * o->plotScale) +
                           " pixels are too large (at most 16384 on a side, 100 million in all)"};
        // Options that do nothing are reported as warnings, not refused. This comes after the
        // checks above, so a bad value is still an error even where the option has no effect.
        if (app.count("--plot-scale") && o->plotFormat != PlotFormat::kPng)
            o->warnings.push_back("--plot-scale has no effect on svg and pdf pictures");
        if (!o->havePlots)
            for (const char* option :
                 {"--plot-size", "--plot-scale", "--plot-format", "--plot-style"})
                if (app.count(option))
                    o->warnings.push_back(std::string(option) + " has no effect without --plots");
        if (!o->haveRecord && app.count("--record-v"))
            o->warnings.push_back("--record-v has no effect without --record");
        if (!o->haveRecord && app.count("--record-format"))
            o->warnings.push_back("--record-format has no effect without --record");
        if (o->recordFormat == RecordFormat::kSonata && app.count("--record-v"))
            o->warnings.push_back(
                "--record-v has no effect with --record-format sonata (spikes only)");
    });
}

ParseOutcome ParseGuiCommandLine(int argc, const char* const* argv, GuiOptions* o) {
    *o = GuiOptions();
    CLI::App app(
        "The piriform cortex simulator: a spiking network of the olfactory cortex with live "
        "plots. The settings given are applied before the first run, as the dialogs and "
        "buttons would apply them.",
        "piriform");
    Conventional(app);
    SharedText shared;
    AddSharedOptions(app, &shared);
    app.add_flag("--echo-console", o->echoConsole,
                 "also writes every line of the text console on standard output");
    app.add_option("session", o->session,
                   "a session (.piriform) to open: its settings, plots and windows; the other "
                   "options change it further")
        ->option_text("FILE.piriform");
    app.add_flag("--no-restore", o->noRestore,
                 "starts with the default layout, not the windows, slider limits and plot "
                 "settings of the last quit");
    return Run(app, "piriform", argc, argv, [&] { ReadModelSettings(app, shared, o); });
}

// Clears the registries and lets the model's hooks declare everything again on the application's
// session. CheckModelSettings, CheckBatchOptions and ParameterListing read names, slider limits,
// button titles and timing from that session, so this has to come before them.
void DeclareModelSettings() {
    shell::ModelHooks& model = shell::Model();
    shell::Session& session = shell::AppSession();
    shell::ClearRegistries();
    model.SetUpButtons(session);
    model.SetUpParameters(session);
    model.SetUpSlideLimits(session);
    model.SetRunTiming(session);
}

namespace {

int ParameterIndex(const std::string& name) {
    shell::Session& app = shell::AppSession();
    // A slot whose first byte is 0 has no name and is skipped. The match is exact, including upper
    // and lower case.
    for (int i = 0; i < shell::kParameterCount; ++i)
        if (app.parameterName[i][0] != 0 && shell::PToString(app.parameterName[i]) == name)
            return i;
    return -1;
}

}  // namespace

// Creates one level per option, which suffices because the parse accepted a missing folder only if
// its parent existed or was planned earlier. Folders made before a failure are left in place.
bool MakeOutputFolders(const BatchOptions& o, std::string* error) {
    std::vector<std::pair<const char*, std::string>> folders;
    // In the order of the checks: a plots folder may lie in the TSV's new folder.
    if (o.haveTsv && o.tsv != "-") folders.emplace_back("--tsv", FolderOfFile(o.tsv));
    if (o.haveRecord) folders.emplace_back("--record", FolderOfFile(o.record));
    if (o.havePlots) folders.emplace_back("--plots", WithoutTrailingSlash(o.plots));
    for (const auto& [option, folder] : folders) {
        if (folder.empty() || IsFolder(folder)) continue;
        // Another process may create the folder between the test and mkdir; EEXIST is then fine,
        // provided that what exists is a folder.
        if (mkdir(folder.c_str(), 0777) != 0 && !(errno == EEXIST && IsFolder(folder))) {
            *error = std::string(option) + ": cannot make the folder '" + folder +
                     "': " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// An unknown name is an error and ends the check, while a value outside the usual range only adds
// a warning and is still used. Nothing is changed in the session.
bool CheckModelSettings(const ModelSettings& s, std::string* error,
                        std::vector<std::string>* warnings) {
    for (const auto& [name, value] : s.params) {
        const int index = ParameterIndex(name);
        if (index < 0) {
            *error = "--param: no parameter named '" + name + "' (see --list-params)";
            return false;
        }
        const std::string given = name + "=" + Text(value);
        // Only the first kSliderCount parameters have limits in slideMin and slideMax, so the
        // index test must come before they are read.
        if (index < shell::kSliderCount && (value < shell::AppSession().slideMin[index] ||
                                            value > shell::AppSession().slideMax[index]))
            warnings->push_back("--param " + given + " lies outside its slider's range " +
                                Text(shell::AppSession().slideMin[index]) + " to " +
                                Text(shell::AppSession().slideMax[index]) + " (used as given)");
        int32_t used = 0;
        if (index == model::kOdor) used = model::ClampIndex(value, 0, model::kOdors - 1);
        if (index == model::kPyrPlot) used = model::ClampIndex(value, 0, model::kCells - 1);
        // Compares the integer the model would use with the number given, so a fraction is
        // reported as well as a value out of range: no integer equals 2.5.
        if ((index == model::kOdor || index == model::kPyrPlot) && used != value)
            warnings->push_back("--param " + given + ": the model uses " + name + " " +
                                std::to_string(used));
    }
    return true;
}

// Fills *t with the timing the run would have and reports whether it is usable. The session itself
// is not changed; applying *t is left to the caller.
bool CheckBatchOptions(const BatchOptions& o, Timing* t, std::string* error,
                       std::vector<std::string>* warnings) {
    if (!CheckModelSettings(o, error, warnings)) return false;
    // Starts from the session's button and lets the command line override it, because the options
    // have not been applied when this runs.
    bool once = shell::AppSession().button[1];
    for (const auto& [k, on] : o.buttons)
        if (k == 1) once = on;
    if (once && o.trials > 1)
        warnings->push_back("--trials " + std::to_string(o.trials) +
                            " has no effect: with button 1 on (\"" +
                            shell::PToString(shell::AppSession().buttonOnName[1]) +
                            "\") the run ends after one trial");
    const shell::Session& app = shell::AppSession();
    *t = {app.duration, app.dt, app.dtPlot, app.autoFlag};
    if (o.haveDuration) t->duration = o.duration;
    if (o.haveDt) t->dt = o.dt;
    if (o.haveDtPlot) {
        t->dtPlot = o.dtPlot;
        // An explicit plot interval must switch the automatic one off, or the next step would
        // replace it.
        t->autoFlag = false;
    }
    // Comes after the duration has been replaced, since the automatic interval is computed from
    // it.
    if (t->autoFlag) t->dtPlot = shell::AutoPlotInterval(t->duration, app.hiResFlag);
    // Judges the three final values together, so an option can fail against a time that came from
    // the session.
    const shell::TimingProblem problem = shell::CheckRunTiming(t->duration, t->dt, t->dtPlot);
    if (problem.message) {
        *error = problem.message;
        return false;
    }
    return true;
}

// For the application's own session, with its sliders and buttons. Names that are not found are
// skipped silently, so CheckModelSettings has to run first for the user to hear of them.
void ApplyModelSettings(const ModelSettings& s, model::Network& network) {
    shell::Session& app = shell::AppSession();
    for (const auto& [name, value] : s.params) {
        const int index = ParameterIndex(name);
        if (index >= 0) app.parameter[index] = value;
    }
    app.Front().ShowSliders();
    // As a click would: the model's reaction, the button's title and the menu's mark.
    for (const auto& [k, on] : s.buttons)
        if (app.button[k] != on) shell::ToggleModelButton(k);
    if (s.haveThreads) network.SetThreadCount(s.threads);
}

// The same settings for a session handed in by the caller, without touching the front end. The
// network is pointed at that session first, before any button action runs.
void ApplyModelSettings(const ModelSettings& s, model::Network& network, shell::Session& session) {
    network.session = &session;
    for (const auto& [name, value] : s.params)
        for (int i = 0; i < shell::kParameterCount; ++i)
            if (session.parameterName[i][0] != 0 &&
                shell::PToString(session.parameterName[i]) == name)
                session.parameter[i] = value;
    for (const auto& [k, on] : s.buttons)
        if (session.button[k] != on) {
            // Stored before ButtonAction, which receives only the session and so can learn the new
            // state only from there. The action runs once for each button that really changes.
            session.button[k] = on;
            network.ButtonAction(session);
        }
    if (s.haveThreads) network.SetThreadCount(s.threads);
}

// One row per named parameter, with tabs between the six columns. The default column is the
// session's current value, so this shows the defaults only as long as no settings have been
// applied.
std::string ParameterListing() {
    shell::Session& app = shell::AppSession();
    std::string text = "name\tdefault\tslider_min\tslider_max\tunit\tdescription\n";
    for (int i = 0; i < shell::kParameterCount; ++i) {
        if (app.parameterName[i][0] == 0) continue;
        text += shell::PToString(app.parameterName[i]) + "\t" + Text(app.parameter[i]);
        // A parameter without a slider gets two empty cells, so that unit and description stay in
        // their columns.
        if (i < shell::kSliderCount)
            text += "\t" + Text(app.slideMin[i]) + "\t" + Text(app.slideMax[i]);
        else
            text += "\t\t";
        text += std::string("\t") + model::ParameterUnit(i);
        // The model's table is read only below kParameterSlots; a parameter beyond it gets an
        // empty description.
        text += std::string("\t") +
                (i < model::kParameterSlots ? model::kParameters[i].description : "");
        text += "\n";
    }
    return text;
}

}  // namespace cli
