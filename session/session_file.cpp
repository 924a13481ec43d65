// The session file's writer and its strict reader, on nlohmann-json.
#include "session/session_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace session {
namespace {

using Json = nlohmann::ordered_json;

// A refused value: the message names the field.
struct Refused {
    std::string message;
};

// Leaves the whole read at once: the exception passes through every reader up to ParseSession,
// which turns it into the error text. Callers rely on it not returning and use the value straight
// after their check.
[[noreturn]] void Refuse(const std::string& field, const std::string& what) {
    throw Refused{field + ": " + what};
}

// Builds the dotted path shown in messages, such as "plots[2].x.left". An empty parent stands for
// the root, whose keys take no leading dot.
std::string Join(const std::string& parent, const std::string& key) {
    return parent.empty() ? key : parent + "." + key;
}
std::string Index(const std::string& parent, std::size_t i) {
    return parent + "[" + std::to_string(i) + "]";
}

// The reference points into the parsed tree and is valid only while that tree lives. Call
// NeedObject first: find on a value that is not an object finds nothing, and the message would
// wrongly say "missing".
const Json& Member(const Json& object, const std::string& parent, const char* key) {
    const auto it = object.find(key);
    if (it == object.end()) Refuse(Join(parent, key), "missing");
    return *it;
}

// Null means the key is absent. A key present with the JSON value null still returns a pointer,
// and the type check of its reader then refuses it.
const Json* Optional(const Json& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

void NeedObject(const Json& j, const std::string& field) {
    if (!j.is_object()) Refuse(field, "not an object");
}
void NeedArray(const Json& j, const std::string& field, std::size_t min, std::size_t max) {
    if (!j.is_array()) Refuse(field, "not a list");
    if (j.size() < min || j.size() > max) {
        // Fixed-length lists get the shorter wording, so a caller passing equal bounds reports
        // "not a list of 3 entries" rather than "3 to 3".
        if (min == max) Refuse(field, "not a list of " + std::to_string(min) + " entries");
        Refuse(field,
               "not a list of " + std::to_string(min) + " to " + std::to_string(max) + " entries");
    }
}

double Number(const Json& j, const std::string& field) {
    // Whole numbers pass as well, so a limit written as 5 reads the same as 5.0.
    if (!j.is_number()) Refuse(field, "not a number");
    const double v = j.get<double>();
    if (!std::isfinite(v)) Refuse(field, "not a finite number");
    return v;
}

double Positive(const Json& j, const std::string& field) {
    const double v = Number(j, field);
    if (!(v > 0)) Refuse(field, "not a positive number");
    return v;
}

// Both bounds are inclusive, and max must not be negative because it is cast to unsigned below.
// The type decides, not the value: 3.0 is refused as not whole, as is an integer too long for 64
// bits, which the parser stores as a floating-point number.
long Integer(const Json& j, const std::string& field, long min, long max) {
    if (!j.is_number_integer()) Refuse(field, "not a whole number");
    // Unsigned values above INT64_MAX and values outside the range are refused alike.
    if (j.is_number_unsigned() && j.get<uint64_t>() > static_cast<uint64_t>(max))
        Refuse(field, "not between " + std::to_string(min) + " and " + std::to_string(max));
    // Safe to convert only after the unsigned test above. Without it 18446744073709551615 would
    // turn into -1 and pass wherever negative values are allowed.
    const int64_t v = j.get<int64_t>();
    if (v < min || v > max)
        Refuse(field, "not between " + std::to_string(min) + " and " + std::to_string(max));
    return static_cast<long>(v);
}

bool Bool(const Json& j, const std::string& field) {
    if (!j.is_boolean()) Refuse(field, "not true or false");
    return j.get<bool>();
}

std::string Text(const Json& j, const std::string& field) {
    if (!j.is_string()) Refuse(field, "not a text");
    std::string s = j.get<std::string>();  // valid UTF-8: the parser checks it
    // The limit counts bytes, not characters, so accented letters use up more than one.
    if (s.size() > kMaxTextBytes)
        Refuse(field, "longer than " + std::to_string(kMaxTextBytes) + " bytes");
    // The loop variable must be unsigned: as signed chars, the bytes of multi-byte UTF-8
    // characters would be negative and be taken for control characters.
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) Refuse(field, "holds a control character");
    return s;
}

// All five keys are required once a frame is present. The lower bounds on width and height stop a
// file from producing a window smaller than the program allows.
WindowFrame ReadFrame(const Json& j, const std::string& field) {
    NeedObject(j, field);
    WindowFrame f;
    f.x = static_cast<int>(
        Integer(Member(j, field, "x"), Join(field, "x"), -kMaxCoordinate, kMaxCoordinate));
    f.y = static_cast<int>(
        Integer(Member(j, field, "y"), Join(field, "y"), -kMaxCoordinate, kMaxCoordinate));
    f.width = static_cast<int>(
        Integer(Member(j, field, "width"), Join(field, "width"), kMinWindowWidth, kMaxCoordinate));
    f.height = static_cast<int>(Integer(Member(j, field, "height"), Join(field, "height"),
                                        kMinWindowHeight, kMaxCoordinate));
    f.minimised = Bool(Member(j, field, "minimised"), Join(field, "minimised"));
    return f;
}

// The keys must match those ReadFrame asks for, or saved sessions could not be read back. A list
// made up of pairs that start with a string becomes a JSON object.
Json WriteFrame(const WindowFrame& f) {
    return Json{{"x", f.x},
                {"y", f.y},
                {"width", f.width},
                {"height", f.height},
                {"minimised", f.minimised}};
}

// Every key but "window" is required, so a plot is either read in full or refused. The keys under
// "x" and "y" are checked against their own paths, which lets messages tell "x.label" from
// "y.label".
PlotSettings ReadPlot(const Json& j, const std::string& field) {
    NeedObject(j, field);
    PlotSettings p;
    p.title = Text(Member(j, field, "title"), Join(field, "title"));
    const std::string xf = Join(field, "x"), yf = Join(field, "y");
    const Json& x = Member(j, field, "x");
    NeedObject(x, xf);
    p.leftLimit = Number(Member(x, xf, "left"), Join(xf, "left"));
    p.rightLimit = Number(Member(x, xf, "right"), Join(xf, "right"));
    p.xOrigin = Number(Member(x, xf, "origin"), Join(xf, "origin"));
    // Spacing must be above zero, while limits and origins may be any finite number.
    p.xTickSpacing = Positive(Member(x, xf, "tick_spacing"), Join(xf, "tick_spacing"));
    p.xLabel = Text(Member(x, xf, "label"), Join(xf, "label"));
    const Json& y = Member(j, field, "y");
    NeedObject(y, yf);
    p.bottomLimit = Number(Member(y, yf, "bottom"), Join(yf, "bottom"));
    p.topLimit = Number(Member(y, yf, "top"), Join(yf, "top"));
    p.yOrigin = Number(Member(y, yf, "origin"), Join(yf, "origin"));
    p.yTickSpacing = Positive(Member(y, yf, "tick_spacing"), Join(yf, "tick_spacing"));
    p.yLabel = Text(Member(y, yf, "label"), Join(yf, "label"));
    p.textSize = static_cast<int>(Integer(Member(j, field, "text_size"), Join(field, "text_size"),
                                          kMinTextSize, kMaxTextSize));
    p.timeAxis = Bool(Member(j, field, "time_axis"), Join(field, "time_axis"));
    p.visible = Bool(Member(j, field, "shown"), Join(field, "shown"));
    const std::string hf = Join(field, "held");
    const Json& held = Member(j, field, "held");
    NeedArray(held, hf, 0, kMaxTables);
    // The list may be shorter than kMaxTables, even empty; p.held gets exactly as many flags as
    // the file holds.
    for (std::size_t t = 0; t < held.size(); ++t) p.held.push_back(Bool(held[t], Index(hf, t)));
    if (const Json* w = Optional(j, "window")) p.window = ReadFrame(*w, Join(field, "window"));
    return p;
}

Json WritePlot(const PlotSettings& p) {
    Json j;
    j["title"] = p.title;
    j["x"] = Json{{"left", p.leftLimit},
                  {"right", p.rightLimit},
                  {"origin", p.xOrigin},
                  {"tick_spacing", p.xTickSpacing},
                  {"label", p.xLabel}};
    j["y"] = Json{{"bottom", p.bottomLimit},
                  {"top", p.topLimit},
                  {"origin", p.yOrigin},
                  {"tick_spacing", p.yTickSpacing},
                  {"label", p.yLabel}};
    j["text_size"] = p.textSize;
    j["time_axis"] = p.timeAxis;
    j["shown"] = p.visible;
    // Starts as an explicit empty array. A default Json with nothing pushed would be written as
    // null, which ReadPlot refuses as not a list.
    Json held = Json::array();
    for (bool h : p.held) held.push_back(h);
    j["held"] = held;
    // Left out when unset, so that ReadPlot leaves the frame unset too.
    if (p.window) j["window"] = WriteFrame(*p.window);
    return j;
}

// Fills a local Session and returns it only when every section has passed, so a refusal half way
// hands nothing to the caller. Apart from "format_version" each section is optional, and an absent
// one keeps the Session default.
Session ReadRoot(const Json& root) {
    NeedObject(root, "the file");
    Session s;
    // Checked before anything else, so a file in a later format is reported as newer instead of
    // failing on some field whose form has changed.
    const Json& version = Member(root, "", "format_version");
    // The upper bound is the largest 32-bit int, so the cast cannot change the value.
    s.formatVersion = static_cast<int>(Integer(version, "format_version", 1, 2147483647));
    if (s.formatVersion > kFormatVersion)
        throw Refused{"written by a newer piriform (session format " +
                      std::to_string(s.formatVersion) + "; this version reads format " +
                      std::to_string(kFormatVersion) + " and older)"};
    if (const Json* v = Optional(root, "program_version"))
        s.programVersion = Text(*v, "program_version");
    if (const Json* v = Optional(root, "seed")) s.seed = Integer(*v, "seed", -kMaxSeed, kMaxSeed);
    if (const Json* v = Optional(root, "parameters")) {
        NeedObject(*v, "parameters");
        if (v->size() > static_cast<std::size_t>(kMaxParameters))
            Refuse("parameters", "more than " + std::to_string(kMaxParameters) + " entries");
        // Entries are taken in file order, because ordered_json keeps the order of keys. Names are
        // not compared with the program's parameters here.
        for (const auto& [name, value] : v->items()) {
            const std::string field = Join("parameters", name);
            if (name.empty() || name.size() > kMaxTextBytes) Refuse(field, "not a parameter name");
            s.parameters.emplace_back(name, Number(value, field));
        }
    }
    if (const Json* v = Optional(root, "buttons")) {
        // Equal bounds demand exactly kButtons entries, which makes the indexing below valid. The
        // sliders use the same pattern.
        NeedArray(*v, "buttons", kButtons, kButtons);
        std::array<bool, kButtons> b{};
        for (int k = 0; k < kButtons; ++k) b[k] = Bool((*v)[k], Index("buttons", k));
        s.buttons = b;
    }
    if (const Json* v = Optional(root, "run_timing")) {
        const std::string f = "run_timing";
        NeedObject(*v, f);
        RunTiming t;
        t.duration = Positive(Member(*v, f, "duration"), Join(f, "duration"));
        t.dt = Positive(Member(*v, f, "dt"), Join(f, "dt"));
        t.dtPlot = Positive(Member(*v, f, "dt_plot"), Join(f, "dt_plot"));
        t.autoFlag = Bool(Member(*v, f, "auto_plot_interval"), Join(f, "auto_plot_interval"));
        t.hiResFlag = Bool(Member(*v, f, "fine"), Join(f, "fine"));
        s.runTiming = t;
    }
    if (const Json* v = Optional(root, "sliders")) {
        NeedArray(*v, "sliders", kSliders, kSliders);
        std::array<SliderLimits, kSliders> limits{};
        for (int i = 0; i < kSliders; ++i) {
            const std::string f = Index("sliders", i);
            const Json& e = (*v)[i];
            NeedObject(e, f);
            limits[i].min = Number(Member(e, f, "min"), Join(f, "min"));
            limits[i].max = Number(Member(e, f, "max"), Join(f, "max"));
            // Only equality is refused, as it leaves a slider no range; a minimum above the
            // maximum is accepted.
            if (limits[i].min == limits[i].max) Refuse(f, "maximum and minimum are equal");
        }
        s.sliders = limits;
    }
    if (const Json* v = Optional(root, "threads"))
        s.threads = static_cast<int>(Integer(*v, "threads", 0, kMaxThreads));
    if (const Json* v = Optional(root, "layout")) {
        NeedObject(*v, "layout");
        // A layout object without "tight" is valid and leaves the setting unset.
        if (const Json* t = Optional(*v, "tight")) s.tightLayout = Bool(*t, "layout.tight");
    }
    if (const Json* v = Optional(root, "controls_window"))
        s.controlsWindow = ReadFrame(*v, "controls_window");
    if (const Json* v = Optional(root, "plots")) {
        NeedArray(*v, "plots", 0, kMaxPlots);
        // Each plot is read under its own index, so a bad value in the third one is reported under
        // "plots[2]".
        for (std::size_t p = 0; p < v->size(); ++p)
            s.plots.push_back(ReadPlot((*v)[p], Index("plots", p)));
    }
    return s;
}

// Gives the part after the last slash, or the whole path when there is none. A path ending in a
// slash gives an empty name.
std::string FileName(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

// Unset optional members and empty lists are left out, and ReadRoot turns their absence back into
// the same state. Numbers must be finite: the library writes NaN and infinity as null, which the
// reader refuses.
std::string WriteSession(const Session& s) {
    Json j;
    j["format"] = "piriform session";
    // Writes the current format, not s.formatVersion, so a session read from an older file is
    // saved in the new form.
    j["format_version"] = kFormatVersion;
    j["program_version"] = s.programVersion;
    if (s.seed) j["seed"] = *s.seed;
    if (!s.parameters.empty()) {
        Json params = Json::object();
        // If a name occurs twice, the later value replaces the earlier one and keeps its position.
        for (const auto& [name, value] : s.parameters) params[name] = value;
        j["parameters"] = params;
    }
    if (s.buttons) {
        Json b = Json::array();
        for (bool on : *s.buttons) b.push_back(on);
        j["buttons"] = b;
    }
    if (s.runTiming) {
        const RunTiming& t = *s.runTiming;
        j["run_timing"] = Json{{"duration", t.duration},
                               {"dt", t.dt},
                               {"dt_plot", t.dtPlot},
                               {"auto_plot_interval", t.autoFlag},
                               {"fine", t.hiResFlag}};
    }
    if (s.sliders) {
        Json limits = Json::array();
        for (const SliderLimits& l : *s.sliders)
            limits.push_back(Json{{"min", l.min}, {"max", l.max}});
        j["sliders"] = limits;
    }
    if (s.threads) j["threads"] = *s.threads;
    if (s.tightLayout) j["layout"] = Json{{"tight", *s.tightLayout}};
    if (s.controlsWindow) j["controls_window"] = WriteFrame(*s.controlsWindow);
    if (!s.plots.empty()) {
        Json plots = Json::array();
        for (const PlotSettings& p : s.plots) plots.push_back(WritePlot(p));
        j["plots"] = plots;
    }
    // Indents by two spaces. Texts must be valid UTF-8, because dump throws on anything else and
    // nothing here catches it.
    return j.dump(2) + "\n";
}

// Returns true with *out replaced, or false with *out untouched and the reason in *error. error
// may be null. Refusals and the library's own exceptions end here as messages.
bool ParseSession(const std::string& text, Session* out, std::string* error) {
    std::string lastKey;  // names the field of a number too large to parse
    try {
        // Nesting is refused while parsing, before a deep structure is built.
        const Json::parser_callback_t limitDepth = [&lastKey](int depth, Json::parse_event_t event,
                                                              Json& parsed) {
            // The outermost object arrives with depth 0, so exactly kMaxDepth nested levels are
            // accepted and the next one is refused. Objects and lists count alike.
            if ((event == Json::parse_event_t::object_start ||
                 event == Json::parse_event_t::array_start) &&
                depth >= kMaxDepth)
                throw Refused{"nested deeper than " + std::to_string(kMaxDepth) + " levels"};
            // Remembers only the bare key, not its path: an oversized number in a plot's x limits
            // is reported as "left", for example.
            if (event == Json::parse_event_t::key && parsed.is_string())
                lastKey = parsed.get<std::string>();
            // Returning false would make the parser drop the value from the tree.
            return true;
        };
        const Json root = Json::parse(text, limitDepth);
        *out = ReadRoot(root);
        return true;
    } catch (const Refused& r) {
        // Refused comes from the readers or the depth check, and its text already names the field.
        // The specific library exceptions must be caught before Json::exception, their base class,
        // or its handler would take them all.
        if (error) *error = r.message;
    } catch (const Json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without
        // the library's prefix.
        std::string what = e.what();
        // Keeps the line and column for the user. If the phrase is not found, the whole library
        // text is shown.
        const std::size_t at = what.find("parse error");
        if (at != std::string::npos) what = what.substr(at);
        if (error) *error = "not a session file (" + what + ")";
    } catch (const Json::out_of_range& e) {
        // The parser's only range error: a number beyond a double (1e999).
        if (error)
            *error = (lastKey.empty() ? std::string("a value") : lastKey) + ": not a finite number";
    } catch (const Json::exception& e) {
        if (error) *error = std::string("not a session file (") + e.what() + ")";
    }
    return false;
}

// Every failure message starts with the quoted file name, without its folders. *out changes only
// on success, as ParseSession assigns it last.
bool ReadSession(const std::string& path, Session* out, std::string* error) {
    const std::string name = "'" + FileName(path) + "'";
    // Returns false so that each check can report and leave in one statement.
    auto fail = [&](const std::string& why) {
        if (error) *error = name + ": " + why;
        return false;
    };
    struct stat st;
    if (stat(path.c_str(), &st) != 0) return fail(std::strerror(errno));
    // Tested before opening, because on Linux a folder can be opened for reading and would fail
    // only later with a less helpful message.
    if (S_ISDIR(st.st_mode)) return fail("is a folder, not a session file");
    // Only regular files have a meaningful size here. Pipes and devices pass on to the limit
    // applied after reading.
    if (S_ISREG(st.st_mode) && static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
        return fail("too large for a session file (" + std::to_string(st.st_size) +
                    " bytes; at most " + std::to_string(kMaxFileBytes) + ")");
    std::ifstream in(path, std::ios::binary);
    if (!in) return fail(std::strerror(errno));
    // Read at most one byte past the limit, for files that grow or do not say their size.
    std::string text(kMaxFileBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // A file shorter than the buffer sets the end and fail flags, which is the normal case, so
    // only bad() counts as an error and gcount gives the true length.
    if (in.bad()) return fail("cannot be read");
    text.resize(static_cast<std::size_t>(in.gcount()));
    // The buffer has one byte more than the limit, so a file of exactly kMaxFileBytes passes and a
    // longer one fills the extra byte and is refused.
    if (text.size() > kMaxFileBytes) return fail("too large for a session file");
    std::string why;
    // Parses into a local message because error may be null and the file name has to be put in
    // front.
    if (!ParseSession(text, out, &why)) return fail(why);
    return true;
}

std::string SessionDisplayName(const std::string& path) {
    std::string name = FileName(path);
    const std::string ext = kExtension;
    // The size must be strictly greater, so a file named only by the extension keeps its name
    // instead of showing as empty. The comparison is case-sensitive.
    if (name.size() > ext.size() && name.compare(name.size() - ext.size(), ext.size(), ext) == 0)
        name.resize(name.size() - ext.size());
    return name;
}

}  // namespace session
