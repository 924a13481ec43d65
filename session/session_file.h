// The session file (.piriform): what is on screen, as JSON, written and read back.
//
// A session holds the seed, the parameters by name, the model buttons, the run timing,
// the slider limits, every plot's settings (limits, origin, ticks, labels, title, text
// size, time axis, shown or hidden, held tables) with its window's place and size, the
// Controls window's place, and the thread count. Every section is optional: a file that
// holds only the layout (the desk kept between launches) is a session too.
//
// Reading is strict and changes nothing: ReadSession parses into a plain Session and
// checks every value it can check without the model (types, finite numbers, ranges,
// string lengths, the format version); the caller checks the rest against the model and
// applies the whole or nothing. Unknown keys are ignored, so files of older and newer
// writers open. A newer format version is refused with a clear message.
//
// This library needs only the standard library and nlohmann-json (no Qt, no shell), so
// the headless programs and the Python module read sessions with it too.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace session {

// The format this program writes and the newest it reads.
inline constexpr int kFormatVersion = 1;
// A session file is a few kilobytes; anything larger than this is not one.
inline constexpr std::size_t kMaxFileBytes = 1 << 20;
// Objects and arrays nest at most this deep (the format itself needs four).
inline constexpr int kMaxDepth = 16;
// The file name extension and MIME type.
inline constexpr const char* kExtension = ".piriform";
inline constexpr const char* kMimeType = "application/x-piriform-session";

// Limits of the values, matching what the program's dialogs and options accept.
inline constexpr int kButtons = 5;                 // model buttons 1 to 5
inline constexpr int kSliders = 4;                 // sliders 0 to 3
inline constexpr int kMaxPlots = 64;               // plots a file may describe
inline constexpr int kMaxTables = 256;             // held flags per plot
inline constexpr int kMaxParameters = 40;          // named parameters
inline constexpr std::size_t kMaxTextBytes = 255;  // a title, label or name (counted strings)
inline constexpr long kMaxSeed = 2147483646;       // |seed|, as --seed takes it
inline constexpr int kMaxThreads = 1024;           // 0 is automatic
inline constexpr int kMinTextSize = 1, kMaxTextSize = 512;         // points
inline constexpr int kMinWindowWidth = 75, kMinWindowHeight = 50;  // a plot window's content
inline constexpr int kMaxCoordinate = 32767;  // window places and sizes (16-bit)

struct RunTiming {
    double duration = 0;    // s
    double dt = 0;          // s
    double dtPlot = 0;      // s
    bool autoFlag = true;   // the plot interval follows the duration
    bool hiResFlag = true;  // fine (duration / 1000) or coarse (duration / 100)
    bool operator==(const RunTiming&) const = default;
};

struct SliderLimits {
    double min = 0, max = 1;
    bool operator==(const SliderLimits&) const = default;
};

// A window's content rectangle in global pixels, and whether it is minimised.
struct WindowFrame {
    int x = 0, y = 0, width = 0, height = 0;
    bool minimised = false;
    bool operator==(const WindowFrame&) const = default;
};

struct PlotSettings {
    std::string title, xLabel, yLabel;
    double leftLimit = 0, rightLimit = 1, xOrigin = 0, xTickSpacing = 1;
    double bottomLimit = 0, topLimit = 1, yOrigin = 0, yTickSpacing = 1;
    int textSize = 12;
    bool timeAxis = false;
    bool visible = true;
    std::vector<bool> held;  // per item table
    std::optional<WindowFrame> window;
    bool operator==(const PlotSettings&) const = default;
};

struct Session {
    int formatVersion = kFormatVersion;
    std::string programVersion;  // the writer's version (for people; never checked)
    std::optional<long> seed;
    std::vector<std::pair<std::string, double>> parameters;  // name, value; in file order
    std::optional<std::array<bool, kButtons>> buttons;       // buttons 1 to 5
    std::optional<RunTiming> runTiming;
    std::optional<std::array<SliderLimits, kSliders>> sliders;
    std::optional<int> threads;       // 0: automatic
    std::vector<PlotSettings> plots;  // by plot number; empty: no plot settings
    std::optional<WindowFrame> controlsWindow;
    std::optional<bool> tightLayout;
    bool operator==(const Session&) const = default;
};

// The session as the file's text (UTF-8 JSON, numbers in the shortest form that reads
// back to the same double, a line feed at the end).
std::string WriteSession(const Session& s);

// Parses and checks text as a session. On failure returns false with *error naming the
// field ("plots[2].x.left: not a finite number") and leaves *out untouched.
bool ParseSession(const std::string& text, Session* out, std::string* error);

// Reads the file at path (refusing one larger than kMaxFileBytes before reading it) and
// parses it. *error names the file and the field: "'lesson1.piriform': plots[2].x.left:
// not a finite number".
bool ReadSession(const std::string& path, Session* out, std::string* error);

// The name a person knows the session by: the file name without folder and extension
// ("/home/a/lesson1.piriform" gives "lesson1").
std::string SessionDisplayName(const std::string& path);

}  // namespace session
