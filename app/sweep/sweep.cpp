/*
 * Validates a sweep, stores it as a JSON manifest and reads it back, and turns one of its tasks
 * into a command line for the batch runner. CheckSweep tries out the arguments that BatchArguments
 * builds for the first task, so the options are judged in the form in which a task passes them on.
 * ToJson is the single description of a sweep: ManifestText writes it, SameSweep compares it and
 * ReadManifest rebuilds a sweep from it. Paths follow from the sweep's folder and the task's id
 * alone, and whether a task is finished is read from its result file.
 */
#include "sweep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include <algorithm>

#include "app/options/command_line.h"
#include "app/results/results.h"
#include "model/piriform.h"
#include "shell/base/pstring.h"
#include "shell/run/registries.h"

namespace sweep {

using nlohmann::json;

// A non-zero button marks an axis that sweeps a button; 0 means the axis sweeps the parameter
// called name.
std::string AxisColumn(const Axis& axis) {
    return axis.button ? "button" + std::to_string(axis.button) : batch::ParameterColumn(axis.name);
}

std::vector<std::string> ParameterNames() {
    shell::Session& app = shell::AppSession();
    static model::Network network;  // only its declarations are read: nothing is built
    model::RegisterPiriformModel(network);
    cli::DeclareModelSettings();
    std::vector<std::string> names;
    // The names are Pascal strings whose first byte is the length, so a zero there marks a slot
    // without a parameter.
    for (int i = 0; i < shell::kParameterCount; ++i)
        if (app.parameterName[i][0] != 0) names.push_back(shell::PToString(app.parameterName[i]));
    return names;
}

// Returns at the first problem, with its reason in *error. Warnings are handed over only when
// every check has passed. Each axis needs at least one value, because the first task is built from
// the first value of each.
bool CheckSweep(const Sweep& sweep, std::string* error, std::vector<std::string>* warnings) {
    const std::vector<std::string> names = ParameterNames();  // declares the model's settings
    std::set<std::string> seen;
    for (const Axis& a : sweep.grid.axes) {
        // For a button only clashes are looked for here, either with a fixed setting or with
        // another axis of the same button; it has no name to look up among the parameters.
        if (a.button) {
            for (const auto& [k, on] : sweep.options.buttons)
                if (k == a.button) {
                    *error =
                        "--button: button " + std::to_string(k) + " is swept and fixed at once";
                    return false;
                }
            if (!seen.insert(AxisColumn(a)).second) {
                *error = "--button: button " + std::to_string(a.button) + " is swept twice";
                return false;
            }
            continue;
        }
        if (std::find(names.begin(), names.end(), a.name) == names.end()) {
            std::string list;
            for (const std::string& n : names) list += (list.empty() ? "" : ", ") + n;
            *error = "--param: no parameter named '" + a.name + "' (the parameters: " + list + ")";
            return false;
        }
        if (!seen.insert(a.name).second) {
            *error = "--param: '" + a.name + "' is swept twice";
            return false;
        }
    }
    // The batch runner's own checks, so that no task is refused one by one: the command
    // line of the first task as the batch runner reads it (every shared option; its
    // output files are the task's own), the run timing rules, then every swept value.
    if (sweep.grid.seeds.empty()) {
        *error = "--seeds: no seeds";
        return false;
    }
    Task first;
    first.seed = sweep.grid.seeds[0];
    for (const Axis& a : sweep.grid.axes) first.values.push_back(a.values.at(0));
    // The first entry takes the place of the program name, which an argument vector carries at
    // index 0.
    std::vector<std::string> args = {"piriform-batch"};
    for (const std::string& a : BatchArguments(sweep, first, "")) args.push_back(a);
    // Relies on BatchArguments putting the output options last: two entries for --tsv and its
    // path, two more for --record when recording. Another option added after them there would be
    // cut off here in their place. The empty folder passed above disappears with them.
    args.resize(args.size() - (sweep.options.record ? 4 : 2));  // --tsv and --record
    std::vector<const char*> argv;
    // These pointers refer to the strings in args, which must not change until the parser has
    // returned.
    for (const std::string& a : args) argv.push_back(a.c_str());
    cli::BatchOptions batch;
    const cli::ParseOutcome parsed =
        cli::ParseBatchCommandLine(static_cast<int>(argv.size()), argv.data(), &batch);
    if (!parsed.run) {
        const std::string prefix = "piriform-batch: ";
        // Only the first line of the parser's message is kept, without the batch program's name. A
        // message with no line break is taken whole, as find then gives npos.
        std::string why = parsed.err.substr(0, parsed.err.find('\n'));
        if (why.rfind(prefix, 0) == 0) why.erase(0, prefix.size());
        *error = why;
        return false;
    }
    cli::Timing timing;
    std::vector<std::string> found;
    if (!cli::CheckBatchOptions(batch, &timing, error, &found)) return false;
    for (const Axis& a : sweep.grid.axes)
        for (double v : a.values) {
            if (a.button) continue;
            // Replaces the parameters, so each value is checked by itself and not in combination
            // with other axes. Axes of 3 and 4 values take 7 checks rather than 12.
            batch.params = {{a.name, v}};
            if (!cli::CheckModelSettings(batch, error, &found)) return false;
        }
    // Many values can raise the same warning; each text is passed on once, in the order of first
    // appearance.
    std::set<std::string> once;
    for (const std::string& w : found)
        if (once.insert(w).second) warnings->push_back(w);
    return true;
}

namespace {

// A setting that is left out here is neither saved nor noticed by SameSweep, so a new option
// belongs both here and in ReadManifest. The version is part of the object, so sweeps that differ
// only in version do not count as the same.
json ToJson(const Sweep& s) {
    json params = json::array();
    for (const Axis& a : s.grid.axes) {
        params.push_back({{"name", a.name}, {"values", a.values}});
        // Written only for button axes; ReadManifest takes a missing entry to mean a parameter
        // axis.
        if (a.button) params.back()["button"] = a.button;
    }
    json buttons = json::array();
    for (const auto& [k, on] : s.options.buttons) buttons.push_back({{"button", k}, {"on", on}});
    // An unset option becomes null instead of being left out, because ReadManifest requires the
    // key to exist.
    auto optional = [](const std::optional<double>& v) { return v ? json(*v) : json(nullptr); };
    uint64_t count = 0;
    TaskCount(s.grid, &count);
    return {
        {"program", "piriform-sweep"},
        {"version", s.version},
        {"grid", {{"params", params}, {"seeds", s.grid.seeds}}},
        {"order", "task ids from 0; the first parameter varies slowest, the seed fastest"},
        {"tasks", count},
        {"options",
         {{"trials", s.options.trials},
          {"buttons", buttons},
          {"duration", optional(s.options.duration)},
          {"dt", optional(s.options.dt)},
          {"dtplot", optional(s.options.dtPlot)},
          {"record", s.options.record}}},
    };
}

}  // namespace

std::string ManifestText(const Sweep& sweep) { return ToJson(sweep).dump(2) + "\n"; }

// Everything is collected in a local sweep and copied to *sweep after the last check, so a refused
// file leaves the caller's sweep untouched. The JSON library's own exceptions and those thrown
// here end in the same message.
bool ReadManifest(const std::string& path, Sweep* sweep, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read '" + path + "': no sweep there";
        return false;
    }
    try {
        const json j = json::parse(in);
        // Numbers are taken only as what they must be: an integer in its range, a number;
        // a hand-edited or damaged file is refused, never cast.
        const auto integer = [](const json& v, uint64_t lo, uint64_t hi, const std::string& what) {
            // The type is tested before the value is fetched, because get would convert. The
            // parser marks only non-negative whole numbers as unsigned, so -1, 1.5 and 3.0 are all
            // refused.
            if (!v.is_number_unsigned() || v.get<uint64_t>() < lo || v.get<uint64_t>() > hi)
                throw std::runtime_error(what + " is not an integer from " + std::to_string(lo) +
                                         " to " + std::to_string(hi) + ": " + v.dump());
            return static_cast<long>(v.get<uint64_t>());
        };
        // Whole numbers pass as well: a value written as 2 is read as 2.0.
        const auto number = [](const json& v, const std::string& what) {
            if (!v.is_number()) throw std::runtime_error(what + " is not a number: " + v.dump());
            return v.get<double>();
        };
        Sweep s;
        s.version = j.at("version").get<std::string>();
        for (const json& p : j.at("grid").at("params")) {
            Axis a{p.at("name").get<std::string>(), {}};
            for (const json& v : p.at("values"))
                a.values.push_back(number(v, "a value of " + a.name));
            if (p.contains("button"))
                a.button = static_cast<int>(integer(p.at("button"), 1, 4, "a swept button"));
            s.grid.axes.push_back(a);
        }
        for (const json& seed : j.at("grid").at("seeds"))
            s.grid.seeds.push_back(integer(seed, 1, kMaxSeed, "a seed"));
        const json& o = j.at("options");
        s.options.trials = integer(o.at("trials"), 1, 1000000000, "trials");
        for (const json& b : o.at("buttons"))
            s.options.buttons.emplace_back(
                static_cast<int>(integer(b.at("button"), 1, 4, "a button")),
                b.at("on").get<bool>());
        // A missing key throws, while null stands for an option that was not set.
        auto optional = [&](const char* key) {
            const json& v = o.at(key);
            return v.is_null() ? std::optional<double>() : std::optional<double>(number(v, key));
        };
        s.options.duration = optional("duration");
        s.options.dt = optional("dt");
        s.options.dtPlot = optional("dtplot");
        s.options.record = o.at("record").get<bool>();
        if (s.grid.seeds.empty()) throw std::runtime_error("no seeds");
        for (const Axis& a : s.grid.axes)
            if (a.values.empty()) throw std::runtime_error("no values of " + a.name);
        uint64_t count = 0;
        // The count is worked out again from the grid; the "tasks" entry of the file is not
        // consulted.
        if (!TaskCount(s.grid, &count)) throw std::runtime_error("too many tasks");
        *sweep = s;
        return true;
    } catch (const std::exception& e) {
        *error = "'" + path + "' is not a sweep manifest: " + e.what();
        return false;
    }
}

bool SameSweep(const Sweep& a, const Sweep& b) { return ToJson(a) == ToJson(b); }

std::string ManifestPath(const std::string& dir) { return dir + "/sweep.json"; }

// The id is written in plain decimal without padding: task 12 lives in DIR/tasks/12.
std::string TaskDir(const std::string& dir, uint64_t id) {
    return dir + "/tasks/" + std::to_string(id);
}

std::string CutDir(const std::string& dir, uint64_t id) {
    return dir + "/cut/" + std::to_string(id);
}

std::string FailureFile(const std::string& dir, uint64_t id) {
    return dir + "/failures/" + std::to_string(id) + ".txt";
}

bool TaskDone(const std::string& dir, uint64_t id) {
    // All the checks use this one descriptor, so they concern the same file even if the path is
    // replaced in the meantime.
    const int fd = open((TaskDir(dir, id) + "/" + kTaskTsv).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // A regular file that begins with a header row and ends with a whole line.
    struct stat st;
    char first = 0, last = 0;
    // The order matters: the size must be known to be above zero before size - 1 can serve as an
    // offset. In a file of one byte first and last are the same character, which cannot both
    // differ from and equal a line break, so it does not count as done.
    const bool done = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0 &&
                      pread(fd, &first, 1, 0) == 1 && first != '\n' &&
                      pread(fd, &last, 1, st.st_size - 1) == 1 && last == '\n';
    close(fd);
    return done;
}

// task.values[i] belongs to axis i of the grid, so both must have the same length and order.
std::vector<std::string> BatchArguments(const Sweep& sweep, const Task& task,
                                        const std::string& outDir) {
    const TaskOptions& o = sweep.options;
    // One step thread per task: the pool already keeps every core busy.
    std::vector<std::string> args = {"--seed",    std::to_string(task.seed),
                                     "--trials",  std::to_string(o.trials),
                                     "--threads", "1"};
    for (size_t i = 0; i < sweep.grid.axes.size(); ++i) {
        const Axis& a = sweep.grid.axes[i];
        if (a.button) {
            args.push_back("--button");
            // Button values are stored as numbers, and any non-zero one means on: button 2 with
            // the value 1 gives "2=on".
            args.push_back(std::to_string(a.button) + (task.values[i] != 0 ? "=on" : "=off"));
            continue;
        }
        args.push_back("--param");
        args.push_back(a.name + "=" + FormatNumber(task.values[i]));
    }
    // The fixed buttons follow the swept ones. CheckSweep refuses a button that is in both groups,
    // so their order cannot change a setting.
    for (const auto& [k, on] : o.buttons) {
        args.push_back("--button");
        args.push_back(std::to_string(k) + (on ? "=on" : "=off"));
    }
    const std::pair<const char*, const std::optional<double>*> times[] = {
        {"--duration", &o.duration}, {"--dt", &o.dt}, {"--dtplot", &o.dtPlot}};
    // An option that was not set is left off the command line, which leaves its value to the batch
    // runner.
    for (const auto& [option, value] : times)
        if (*value) {
            args.push_back(option);
            args.push_back(FormatNumber(**value));
        }
    // The output options have to stay at the end, --tsv before --record, because CheckSweep
    // removes them by counting from the back.
    args.push_back("--tsv");
    args.push_back(outDir + "/" + kTaskTsv);
    if (o.record) {
        args.push_back("--record");
        args.push_back(outDir + "/" + kTaskRecord);
    }
    return args;
}

}  // namespace sweep
