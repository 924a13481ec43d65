// The command lines of piriform-batch and piriform: any list of up to 32 arguments (the
// input split at newlines; a first byte 'G' picks the desktop program's line). A parse
// either goes on with values that are all in range, or ends with status 0 after help or
// version text, or with status 2 and a message; checking the accepted settings against
// the model's declarations never fails on them either.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/options/command_line.h"
#include "model/piriform.h"

namespace {

void Require(bool condition) {
    if (!condition) std::abort();
}

void CheckOutcome(const cli::ParseOutcome& r, const char* program) {
    if (r.run) {
        Require(r.status == 0 && r.out.empty() && r.err.empty());
        return;
    }
    Require(r.status == 0 || r.status == 2);
    if (r.status == 2) {
        Require(r.out.empty());
        Require(r.err.rfind(std::string(program) + ": ", 0) == 0);
        Require(r.err.find("Try '") != std::string::npos);
    } else {
        Require(!r.out.empty() && r.err.empty());
    }
}

void CheckSettings(const cli::ModelSettings& s) {
    Require(!s.haveSeed || (s.seed >= -2147483646 && s.seed <= 2147483646));
    for (const auto& [name, value] : s.params) Require(!name.empty() && std::isfinite(value));
    for (const auto& [k, on] : s.buttons) Require(k >= 1 && k <= 4);
    Require(!s.haveThreads || (s.threads >= 0 && s.threads <= 1024));
    std::string error;
    std::vector<std::string> warnings;
    if (!cli::CheckModelSettings(s, &error, &warnings)) Require(!error.empty());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    static model::Network* network = new model::Network();  // its declarations only
    model::RegisterPiriformModel(*network);
    cli::DeclareModelSettings();  // the registries the settings are checked against
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const bool gui = !input.empty() && input[0] == 'G';
    std::vector<std::string> args = {gui ? "piriform" : "piriform-batch"};
    size_t start = gui ? 1 : 0;
    while (start <= input.size() && args.size() <= 32) {
        size_t end = input.find('\n', start);
        if (end == std::string::npos) end = input.size();
        args.push_back(input.substr(start, end - start));
        start = end + 1;
    }
    std::vector<const char*> argv;
    for (const std::string& a : args) argv.push_back(a.c_str());
    const int argc = static_cast<int>(argv.size());

    if (gui) {
        cli::GuiOptions o;
        const cli::ParseOutcome r = cli::ParseGuiCommandLine(argc, argv.data(), &o);
        CheckOutcome(r, "piriform");
        if (r.run) CheckSettings(o);
        return 0;
    }
    cli::BatchOptions o;
    const cli::ParseOutcome r = cli::ParseBatchCommandLine(argc, argv.data(), &o);
    CheckOutcome(r, "piriform-batch");
    if (!r.run) return 0;
    CheckSettings(o);
    Require(o.trials >= 1 && o.trials <= 1000000000);
    Require(!o.haveDuration || std::isfinite(o.duration));
    Require(!o.haveDt || std::isfinite(o.dt));
    Require(!o.haveDtPlot || std::isfinite(o.dtPlot));
    Require(!o.haveTsv || !o.tsv.empty());
    Require(!o.havePlots || !o.plots.empty());
    Require(o.plotWidth >= 200 && o.plotWidth <= 10000 && o.plotHeight >= 150 &&
            o.plotHeight <= 10000);
    Require(o.plotScale >= 0.25 && o.plotScale <= 8);
    Require(o.plotWidth * o.plotScale <= cli::kMaxPictureSide &&
            o.plotHeight * o.plotScale <= cli::kMaxPictureSide);
    for (size_t i = 0; i < o.recordV.size(); ++i) {
        Require(o.recordV[i] >= 0 && o.recordV[i] < model::kCells);
        Require(i == 0 || o.recordV[i - 1] < o.recordV[i]);
    }
    cli::Timing timing;
    std::string error;
    std::vector<std::string> warnings;
    if (cli::CheckBatchOptions(o, &timing, &error, &warnings))
        Require(timing.duration > 0 && timing.dt > 0 && timing.dtPlot > 0);
    else
        Require(!error.empty());
    return 0;
}
