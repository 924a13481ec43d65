// Gathering and applying a session, on the shell's and the model's state.
#include "app/session/session_state.h"

#include <algorithm>
#include <cmath>

#include "app/options/command_line.h"
#include "model/piriform.h"
#include "piriform_version.h"
#include "shell/base/front_end.h"
#include "shell/base/pstring.h"
#include "shell/plot/plot_record.h"
#include "shell/run/registries.h"
#include "shell/run/run.h"
#include "shell/run/run_timing.h"

namespace sessions {
namespace {

// Finds the slot by exact, case-sensitive name in the application session and returns -1 if there
// is none. Unnamed slots are skipped, so an empty name does not match one of them.
int ParameterIndex(const std::string& name) {
    shell::Session& app = shell::AppSession();
    for (int i = 0; i < shell::kParameterCount; ++i)
        if (app.parameterName[i][0] != 0 && shell::PToString(app.parameterName[i]) == name)
            return i;
    return -1;
}

// The text passes through c_str(), so it ends at its first null character.
void ToCounted(const std::string& text, shell::Str255 out) { shell::TextCopy(text.c_str(), out); }

}  // namespace

// parts is a set of bits, and both may be given. A part not asked for leaves its optional fields
// and lists empty, which the apply functions below take as "leave this alone". Seed and threads
// come from the network, everything else from the application session and its plots.
session::Session GatherSessionState(unsigned parts, const model::Network& network) {
    shell::PlotRecords& plotRecords = shell::AppPlotRecords();
    session::Session s;
    s.programVersion = PIRIFORM_VERSION;
    if (parts & kSettings) {
        s.seed = network.rng.SeedUsed();
        // Parameters are stored by name, not by slot number, so they still find their place if the
        // model declares them in another order.
        for (int i = 0; i < shell::kParameterCount; ++i)
            if (shell::AppSession().parameterName[i][0] != 0)
                s.parameters.emplace_back(shell::PToString(shell::AppSession().parameterName[i]),
                                          shell::AppSession().parameter[i]);
        // Buttons count from 1 in the shell and from 0 in the array: button 1 goes to b[0]. The
        // braces set entries the loop does not reach to false.
        std::array<bool, session::kButtons> b{};
        for (int k = 1; k <= shell::kModelButtons; ++k) b[k - 1] = shell::AppSession().button[k];
        s.buttons = b;
        const shell::Session& app = shell::AppSession();
        s.runTiming =
            session::RunTiming{app.duration, app.dt, app.dtPlot, app.autoFlag, app.hiResFlag};
        // The number asked for is kept, not the ThreadCount that the result columns report.
        s.threads = network.RequestedThreadCount();
    }
    if (parts & kLayout) {
        std::array<session::SliderLimits, session::kSliders> limits{};
        for (int i = 0; i < shell::kSliderCount; ++i)
            limits[i] = {shell::AppSession().slideMin[i], shell::AppSession().slideMax[i]};
        s.sliders = limits;
        for (int p = 0; p < plotRecords.numberOfPlots; ++p) {
            const shell::PlotRecord& pd = plotRecords.pData[p];
            session::PlotSettings ps;
            ps.title = shell::PToString(pd.title);
            ps.xLabel = shell::PToString(pd.xLabel);
            ps.yLabel = shell::PToString(pd.yLabel);
            ps.leftLimit = pd.leftLimit;
            ps.rightLimit = pd.rightLimit;
            ps.xOrigin = pd.xOrigin;
            ps.xTickSpacing = pd.xTickSpacing;
            ps.bottomLimit = pd.bottomLimit;
            ps.topLimit = pd.topLimit;
            ps.yOrigin = pd.yOrigin;
            ps.yTickSpacing = pd.yTickSpacing;
            // Brought into the range the session format names, so a plot with a size outside it is
            // stored with the nearest limit.
            ps.textSize = std::clamp(pd.textSize, session::kMinTextSize, session::kMaxTextSize);
            ps.timeAxis = pd.timeAxis;
            ps.visible = pd.visible;
            // tableHold is tested in the condition, so a plot without that array gets an empty
            // list.
            for (int t = 0; t < pd.numberOfTables && pd.tableHold; ++t)
                ps.held.push_back(pd.tableHold[t] != 0);
            s.plots.push_back(ps);
        }
    }
    return s;
}

// Tests a session against this program without changing the shell or the model. An unknown
// parameter or a surplus plot is a warning and is left out later; bad run timing or bad plot
// limits are an error. On failure *warnings may already have entries.
bool CheckSession(const session::Session& s, std::string* error,
                  std::vector<std::string>* warnings) {
    for (const auto& [name, value] : s.parameters)
        if (ParameterIndex(name) < 0)
            warnings->push_back("parameters." + name +
                                ": this model has no such parameter (left out)");
    if (s.runTiming) {
        const session::RunTiming& t = *s.runTiming;
        const shell::TimingProblem problem = shell::CheckRunTiming(t.duration, t.dt, t.dtPlot);
        if (problem.message) {
            *error = std::string("run_timing: ") + problem.message;
            return false;
        }
    }
    // Plots are matched by position, so just the ones that exist on both sides are checked: a
    // session with 12 plots in a program with 9 gets a warning, and its last three are not looked
    // at.
    const int plots =
        std::min<int>(static_cast<int>(s.plots.size()), shell::AppPlotRecords().numberOfPlots);
    if (static_cast<int>(s.plots.size()) > shell::AppPlotRecords().numberOfPlots)
        warnings->push_back(
            "plots: " + std::to_string(s.plots.size()) + " plots, this program has " +
            std::to_string(shell::AppPlotRecords().numberOfPlots) + " (the others left out)");
    for (int p = 0; p < plots; ++p) {
        const session::PlotSettings& ps = s.plots[p];
        // A scratch record, so that the shell's own check can judge the values while the
        // application's plots stay untouched. It gets the limits and tick spacings alone.
        shell::PlotRecord pd;
        pd.leftLimit = ps.leftLimit;
        pd.rightLimit = ps.rightLimit;
        pd.bottomLimit = ps.bottomLimit;
        pd.topLimit = ps.topLimit;
        pd.xTickSpacing = ps.xTickSpacing;
        pd.yTickSpacing = ps.yTickSpacing;
        const shell::PlotDataProblem problem = shell::FindPlotDataProblem(pd);
        if (problem.message) {
            *error = "plots[" + std::to_string(p) + "]: " + problem.message;
            return false;
        }
    }
    return true;
}

// Works on local copies and hands them over at the end, so on failure *out and *warnings are as
// the caller left them.
bool OpenSessionFile(const std::string& path, session::Session* out, std::string* error,
                     std::vector<std::string>* warnings) {
    session::Session s;
    if (!session::ReadSession(path, &s, error)) return false;
    std::string why;
    std::vector<std::string> notes;
    const std::size_t slash = path.find_last_of('/');
    // Messages carry the last part of the path alone: "runs/a/test.json" appears as 'test.json',
    // and a path without a slash appears whole.
    const std::string name =
        "'" + (slash == std::string::npos ? path : path.substr(slash + 1)) + "'";
    if (!CheckSession(s, &why, &notes)) {
        *error = name + ": " + why;
        return false;
    }
    for (const std::string& n : notes) warnings->push_back(name + ": " + n);
    *out = s;
    return true;
}

// A seed already in settings wins over the session's; true means that the session's was taken. The
// apply functions below do not set the seed, so a caller that wants it has to use this and seed
// the network from settings.
bool TakeSessionSeed(const session::Session& s, cli::ModelSettings* settings) {
    if (!s.seed || settings->haveSeed) return false;
    settings->haveSeed = true;
    settings->seed = *s.seed;
    return true;
}

namespace {

// The session's model settings as options would give them: the parameters the model
// declares, buttons 1 to 4 (button 5 only opens the parameter dialog), threads.
cli::ModelSettings ModelSettingsOf(const session::Session& s) {
    cli::ModelSettings settings;
    // Leaves out the names CheckSession warned about, so ApplyModelSettings gets declared
    // parameters only.
    for (const auto& [name, value] : s.parameters)
        if (ParameterIndex(name) >= 0) settings.params.emplace_back(name, value);
    if (s.buttons)
        for (int k = 1; k <= 4; ++k) settings.buttons.emplace_back(k, (*s.buttons)[k - 1]);
    // Without a thread count in the session haveThreads stays as constructed, so the absence is
    // not passed on as a number.
    if (s.threads) {
        settings.haveThreads = true;
        settings.threads = *s.threads;
    }
    return settings;
}

}  // namespace

// Writes into the session given and leaves plots and windows alone: a new duration rescales no
// time axis here. Parameter names are still looked up in the application session, so the given
// session should declare the same ones.
void ApplySessionSettings(const session::Session& s, model::Network& network,
                          shell::Session& session) {
    cli::ApplyModelSettings(ModelSettingsOf(s), network, session);
    if (s.runTiming) {
        const session::RunTiming& t = *s.runTiming;
        session.duration = t.duration;
        session.dt = t.dt;
        session.dtPlot = t.dtPlot;
        session.autoFlag = t.autoFlag;
        session.hiResFlag = t.hiResFlag;
    }
    if (s.sliders)
        for (int i = 0; i < shell::kSliderCount; ++i) {
            session.slideMin[i] = (*s.sliders)[i].min;
            session.slideMax[i] = (*s.sliders)[i].max;
        }
}

// The form for the application session. It also adapts the plots to a new duration, but leaves the
// slider limits to ApplySessionLayoutState. That function has to run after this one, or the
// rescaling here would replace the axis limits it took from the session.
void ApplySessionSettings(const session::Session& s, model::Network& network) {
    shell::PlotRecords& plotRecords = shell::AppPlotRecords();
    cli::ApplyModelSettings(ModelSettingsOf(s), network);
    if (s.runTiming) {
        const session::RunTiming& t = *s.runTiming;
        shell::Session& app = shell::AppSession();
        app.dt = t.dt;
        app.dtPlot = t.dtPlot;
        app.autoFlag = t.autoFlag;
        app.hiResFlag = t.hiResFlag;
        // With an unchanged duration the time axes are not touched, so limits the user set on them
        // survive.
        if (t.duration != app.duration) {
            // As the run timing dialog does; the plots' own settings, applied after, win.
            app.duration = t.duration;
            for (int p = 0; p < plotRecords.numberOfPlots; ++p) {
                if (!plotRecords.pData[p].timeAxis) continue;
                shell::RescaleTimeAxis(p, app.duration);
                app.Front().FitPlot(p);
            }
        }
    }
}

namespace {

// Copies the fields that define how a plot is drawn, the counterpart of what GatherSessionState
// reads. visible and held are not among them; ApplySessionLayoutState sets the holds itself.
void ApplyPlotDefinition(const session::PlotSettings& ps, shell::PlotRecord& pd) {
    ToCounted(ps.title, pd.title);
    ToCounted(ps.xLabel, pd.xLabel);
    ToCounted(ps.yLabel, pd.yLabel);
    pd.leftLimit = ps.leftLimit;
    pd.rightLimit = ps.rightLimit;
    pd.xOrigin = ps.xOrigin;
    pd.xTickSpacing = ps.xTickSpacing;
    pd.bottomLimit = ps.bottomLimit;
    pd.topLimit = ps.topLimit;
    pd.yOrigin = ps.yOrigin;
    pd.yTickSpacing = ps.yTickSpacing;
    pd.textSize = ps.textSize;
    pd.timeAxis = ps.timeAxis;
}

}  // namespace

// The count comes from the application's plots even when records is another array, so records must
// have room for that many entries or for all plots of the session, whichever is fewer.
void ApplySessionPlots(const session::Session& s, shell::PlotRecord* records) {
    const int plots =
        std::min<int>(static_cast<int>(s.plots.size()), shell::AppPlotRecords().numberOfPlots);
    for (int p = 0; p < plots; ++p) ApplyPlotDefinition(s.plots[p], records[p]);
}

void ApplySessionLayoutState(const session::Session& s) {
    shell::PlotRecords& plotRecords = shell::AppPlotRecords();
    shell::Session& app = shell::AppSession();
    if (s.sliders) {
        for (int i = 0; i < shell::kSliderCount; ++i) {
            app.slideMin[i] = (*s.sliders)[i].min;
            app.slideMax[i] = (*s.sliders)[i].max;
        }
        // Every thumb again for its value under the new limits.
        app.Front().ShowSliders();
    }
    const int plots = std::min<int>(static_cast<int>(s.plots.size()), plotRecords.numberOfPlots);
    for (int p = 0; p < plots; ++p) {
        const session::PlotSettings& ps = s.plots[p];
        shell::PlotRecord& pd = plotRecords.pData[p];
        ApplyPlotDefinition(ps, pd);
        // The session and the plot may disagree on the number of tables. With three stored holds
        // and two tables, two are set; with one stored hold, the second table keeps the hold it
        // has.
        const int tables = std::min<int>(static_cast<int>(ps.held.size()), pd.numberOfTables);
        for (int t = 0; t < tables && pd.tableHold; ++t) pd.tableHold[t] = ps.held[t];
    }
}

}  // namespace sessions
