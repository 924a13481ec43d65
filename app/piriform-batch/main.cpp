// piriform-batch: the headless runner. Starts the same shell and model as the desktop
// application on Qt's offscreen platform, with the plot windows hidden (hidden plots
// store and draw nothing) unless pictures are asked for, applies its options as a user
// would change the settings before pressing Run, runs one run of N trials, and prints
// every line of the text console on standard output, in order, one per line.
//
// Exit status: 0 after the run; 2 for a bad option or value (nothing is run); 1 for a
// fatal alert of the shell.
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/piriform.h"
#include "numerics/random.h"
#include "shell/app/startup.h"
#include "shell/base/console.h"
#include "shell/base/pstring.h"
#include "shell/plot/plot_record.h"
#include "shell/run/hooks.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "shell/windows/windows.h"
#include "toolbox/app.h"
#include "toolbox/windows.h"

namespace {

const char kUsage[] =
    "usage: piriform-batch [options]\n"
    "Runs the piriform network headless and prints the text console, one line per line.\n"
    "  --trials N           trials in the run (default 1)\n"
    "  --seed S             seed of the random generator (|S| <= 2147483646); without it\n"
    "                       the generator seeds from the clock and the seed is printed on\n"
    "                       standard error\n"
    "  --param NAME=VALUE   sets a parameter by its name (\"c\", \"gM2P\", \"Odor\", ...)\n"
    "  --button K=on|off    sets model button K (1 to 4)\n"
    "  --duration SECONDS   trial duration\n"
    "  --dt SECONDS         time step\n"
    "  --dtplot SECONDS     plot interval (turns the automatic interval off)\n"
    "  --tsv FILE           one tab-separated row per trial, with a header row\n"
    "  --plots DIR          shows the plots and writes plot-<n>.png of each after the run\n"
    "  --help               this text\n";

struct Options {
    long trials = 1;
    bool haveSeed = false;
    long seed = 0;
    std::vector<std::pair<std::string, double>> params;
    std::vector<std::pair<int, bool>> buttons;
    bool haveDuration = false, haveDt = false, haveDtPlot = false;
    double duration = 0, dt = 0, dtPlot = 0;
    std::string tsv;
    std::string plots;
};

[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "piriform-batch: %s\n", message.c_str());
    std::fprintf(stderr, "Try 'piriform-batch --help'.\n");
    std::exit(2);
}

bool ParseDouble(const char* text, double* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

bool ParseLong(const char* text, long* value) {
    char* end = nullptr;
    errno = 0;
    *value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && errno == 0;
}

double ParseSeconds(const char* option, const char* text) {
    double v;
    if (!ParseDouble(text, &v) || !std::isfinite(v))
        Fail(std::string(option) + ": not a number of seconds: '" + text + "'");
    return v;
}

Options Parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (arg.rfind("--", 0) != 0) Fail("unexpected argument '" + arg + "'");
        if (i + 1 >= argc) Fail(arg + " needs a value");
        const char* value = argv[++i];
        if (arg == "--trials") {
            if (!ParseLong(value, &o.trials) || o.trials < 1 || o.trials > 1000000000)
                Fail(std::string("--trials: not a number of trials (1 or more): '") + value + "'");
        } else if (arg == "--seed") {
            if (!ParseLong(value, &o.seed) || o.seed < -2147483646 || o.seed > 2147483646)
                Fail(std::string("--seed: not an integer with |S| <= 2147483646: '") + value + "'");
            o.haveSeed = true;
        } else if (arg == "--param") {
            const char* eq = std::strchr(value, '=');
            double v;
            if (!eq || eq == value || !ParseDouble(eq + 1, &v))
                Fail(std::string("--param: expected NAME=VALUE, got '") + value + "'");
            o.params.emplace_back(std::string(value, eq), v);
        } else if (arg == "--button") {
            const std::string s = value;
            const size_t eq = s.find('=');
            long k = 0;
            const std::string state = eq == std::string::npos ? "" : s.substr(eq + 1);
            if (eq == std::string::npos || !ParseLong(s.substr(0, eq).c_str(), &k) || k < 1 ||
                k > 4 || (state != "on" && state != "off"))
                Fail("--button: expected K=on or K=off with K from 1 to 4, got '" + s + "'");
            o.buttons.emplace_back(static_cast<int>(k), state == "on");
        } else if (arg == "--duration") {
            o.duration = ParseSeconds("--duration", value);
            o.haveDuration = true;
        } else if (arg == "--dt") {
            o.dt = ParseSeconds("--dt", value);
            o.haveDt = true;
        } else if (arg == "--dtplot") {
            o.dtPlot = ParseSeconds("--dtplot", value);
            o.haveDtPlot = true;
        } else if (arg == "--tsv") {
            o.tsv = value;
        } else if (arg == "--plots") {
            struct stat st;
            if (stat(value, &st) != 0 || !S_ISDIR(st.st_mode))
                Fail(std::string("--plots: not a directory: '") + value + "'");
            o.plots = value;
        } else {
            Fail("unknown option '" + arg + "'");
        }
    }
    return o;
}

int ParameterIndex(const std::string& name) {
    for (int i = 0; i < shell::kParameterCount; ++i)
        if (shell::parameterName[i][0] != 0 && shell::PToString(shell::parameterName[i]) == name)
            return i;
    return -1;
}

// The run timing the options ask for, checked with the run timing dialog's rules.
struct Timing {
    double duration, dt, dtPlot;
    bool autoFlag;
};

Timing TimingFor(const Options& o) {
    Timing t{shell::duration, shell::dt, shell::dtPlot, shell::autoFlag};
    if (o.haveDuration) t.duration = o.duration;
    if (o.haveDt) t.dt = o.dt;
    if (o.haveDtPlot) {
        t.dtPlot = o.dtPlot;
        t.autoFlag = false;
    }
    if (t.autoFlag) t.dtPlot = shell::hiResFlag ? t.duration / 1000 : (t.duration / 1000) * 10;
    if (t.duration <= 0) Fail("Duration must be positive");
    if (t.dt <= 0) Fail("dt must be positive");
    if (t.dtPlot <= 0) Fail("Plot interval must be positive (Fixed)");
    if (t.dt > t.duration || t.dtPlot > t.duration) Fail("Duration is less than interval");
    return t;
}

// Whole octaves in a ratio above 1, truncated, limited before the conversion.
int Octaves(double ratio) {
    const double k = std::log(ratio) / 0.6931471805599453;
    return k < 2000 ? static_cast<int>(k) : 2000;
}

// ---- the run ----

long trialsWanted = 1;
FILE* tsv = nullptr;
shell::ModelHooks original;
std::chrono::steady_clock::time_point trialStart;

void PrintLine(const shell::ConsoleLine& line, void*) {
    std::fputs(line.Format().c_str(), stdout);
    std::fputc('\n', stdout);
}

// Ends the run at the last step of trial N, so that every trial runs in full.
bool StopAfterLastTrial() {
    return shell::plotCount >= trialsWanted && !(shell::duration > shell::plotTime + shell::dt);
}

void TimedBeforePlot() {
    trialStart = std::chrono::steady_clock::now();
    original.BeforePlot();
}

void RecordingAfterPlot() {
    original.AfterPlot();
    if (!tsv) return;
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - trialStart).count();
    const model::TrialCounts& n = model::trialCounts;
    std::fprintf(tsv, "%d\t%d\t%.17g\t%.17g\t%lld\t%lld\t%lld\t%lld\t%.9f\n",
                 static_cast<int>(shell::plotCount), static_cast<int>(model::iOdor),
                 model::pGlom * 100, model::respondingFraction * 100,
                 static_cast<long long>(n.pyramidalSpikes), static_cast<long long>(n.fbinSpikes),
                 static_cast<long long>(n.ffinSpikes), static_cast<long long>(n.mitralDelivered),
                 wall);
}

}  // namespace

int main(int argc, char** argv) {
    const Options options = Parse(argc, argv);
    trialsWanted = options.trials;

    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // unless the caller chose a platform
    if (options.haveSeed) numerics::SeedRandx(options.seed);
    toolbox::ToolboxInit(&argc, argv);

    model::RegisterPiriformModel();
    original = shell::Model();
    shell::ModelHooks hooks = original;
    hooks.BeforePlot = TimedBeforePlot;
    hooks.AfterPlot = RecordingAfterPlot;
    shell::RegisterModel(hooks);
    shell::AddConsoleListener(PrintLine, nullptr);

    shell::Initialize();

    // Every option is checked before the network is built: a bad one runs nothing.
    std::vector<std::pair<int, double>> params;
    for (const auto& [name, value] : options.params) {
        const int index = ParameterIndex(name);
        if (index < 0) Fail("--param: no parameter named '" + name + "'");
        params.emplace_back(index, value);
    }
    const Timing timing = TimingFor(options);
    if (!options.tsv.empty()) {
        tsv = std::fopen(options.tsv.c_str(), "w");
        if (!tsv) Fail("--tsv: cannot write '" + options.tsv + "': " + std::strerror(errno));
        std::fputs(
            "trial\todor\tactive_glomeruli_pct\tresponding_pyramidal_pct\tpyramidal_spikes"
            "\tfbin_spikes\tffin_spikes\tmitral_spikes\twall_s\n",
            tsv);
    }

    // Without pictures every plot is hidden: nothing is stored or drawn.
    if (options.plots.empty())
        for (int p = 0; p < shell::numberOfPlots; ++p) shell::pData[p].visible = false;

    shell::Model().SetGlobals();
    if (!options.haveSeed)
        std::fprintf(stderr, "piriform-batch: seed %ld\n", numerics::RandxSeedUsed());

    // The user's changes, as in the dialogs and on the buttons.
    for (const auto& [index, value] : params) shell::parameter[index] = value;
    for (const auto& [k, on] : options.buttons) {
        shell::button[k] = on;
        shell::Model().ButtonAction();
    }
    shell::dt = timing.dt;
    shell::dtPlot = timing.dtPlot;
    shell::autoFlag = timing.autoFlag;
    if (options.haveDuration) {
        // As the run timing dialog does: time axes span the new duration with about as
        // many ticks as before.
        shell::duration = timing.duration;
        for (int p = 0; p < shell::numberOfPlots; ++p) {
            shell::PlotRecord& pd = shell::pData[p];
            if (!pd.timeAxis) continue;
            const double old = pd.rightLimit;
            if (shell::duration > old && old > 0)
                pd.xTickSpacing *= std::ldexp(1.0, Octaves(shell::duration / old));
            else if (old > shell::duration && shell::duration > 0)
                pd.xTickSpacing *= std::ldexp(1.0, -Octaves(old / shell::duration));
            pd.leftLimit = 0;
            pd.rightLimit = shell::duration;
            shell::SetWindowData(p);
        }
    }

    shell::SetRunPolls({StopAfterLastTrial, nullptr});
    shell::RunSimulation();

    int status = 0;
    if (!options.plots.empty()) {
        for (int p = 0; p < shell::numberOfPlots; ++p) {
            if (!shell::pData[p].visible) continue;
            const std::string path = options.plots + "/plot-" + std::to_string(p) + ".png";
            if (!toolbox::SavePortImage(shell::myWindow[p], path.c_str())) {
                std::fprintf(stderr, "piriform-batch: cannot write '%s'\n", path.c_str());
                status = 1;
            }
        }
    }
    if (tsv && std::fclose(tsv) != 0) {
        std::fprintf(stderr, "piriform-batch: cannot write '%s'\n", options.tsv.c_str());
        status = 1;
    }
    std::fflush(stdout);
    toolbox::ExitToShell(status);
}
