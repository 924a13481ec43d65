/*
 * Finds, reads and parses one JSON file into a table keyed by type and number, and answers typed
 * lookups from it; it also works out where installed files may lie. The first lookup, or the first
 * question about the path or the problem, runs the load, which tries the candidate places in order
 * and stops at the first that exists. Path override, table, used path and failure text are shared
 * state that each load resets together. Values handed out point into the table, so they must not
 * be kept across a reload.
 */
#include "toolbox/resources.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "process/self.h"
#include "toolbox/internal.h"

namespace toolbox {
namespace {

#ifndef PIRIFORM_DATA_FROM_BIN
// A build may define this itself. It is joined to the program's folder as a path, so an absolute
// folder given here replaces that folder instead of extending it.
#define PIRIFORM_DATA_FROM_BIN "../share/piriform"
#endif
#ifndef PIRIFORM_DOC_FROM_BIN
#define PIRIFORM_DOC_FROM_BIN "../share/doc/piriform/manual"
#endif

constexpr const char* kFileName = "resources.json";

std::string overridePath;
std::string usedPath;
std::string problem;
// True once a load was tried, even if it failed, so a missing file is not searched for again at
// each lookup.
bool loaded = false;
std::map<std::pair<std::string, int>, nlohmann::json> table;

std::string Joined(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& p : paths) text += (text.empty() ? "" : ", ") + p;
    return text;
}

// Deeper nesting than any template needs is refused before it is built.
constexpr int kMaxDepth = 1024;
// Thrown out of the parser's callback to abandon the parse. It is no json exception, so Parse
// needs a separate catch for it.
struct TooDeep {};

// A resource number: a whole number in int, in decimal with an optional sign, spaces
// around it allowed.
bool ResourceNumber(std::string_view key, int* id) {
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!key.empty() && space(key.front())) key.remove_prefix(1);
    while (!key.empty() && space(key.back())) key.remove_suffix(1);
    // from_chars takes a minus but no plus, so one plus is dropped here. "+-5" keeps its plus and
    // is therefore refused, where dropping it would have read -5.
    if (key.size() > 1 && key.front() == '+' && key[1] != '-') key.remove_prefix(1);
    const auto [end, ec] = std::from_chars(key.data(), key.data() + key.size(), *id);
    // The whole key must be used up: " 12 " gives 12, while "12a", an empty key and a number
    // beyond int are refused.
    return ec == std::errc() && end == key.data() + key.size() && !key.empty();
}

// Fills the table from the file's bytes; false (with the reason in problem) if they do
// not hold a resource file. name says where they came from in the reason.
bool Parse(std::string_view bytes, const std::string& name) {
    // The document is built apart from the table, so input that does not parse adds no entries.
    // The callers empty table and problem beforehand; Parse itself clears neither.
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(bytes.begin(), bytes.end(),
                                    [](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
                                        if (depth > kMaxDepth) throw TooDeep{};
                                        return true;
                                    });
    } catch (const nlohmann::json::parse_error& e) {
        // "[json.exception.parse_error.101] parse error at line 1, column 2: syntax error
        // ...": the words after the place; the place is the byte.
        std::string what = e.what();
        // This catch must stand before the one for json::exception, its base class, which would
        // otherwise take parse errors too and lose the byte position.
        if (const size_t colon = what.find(": "); colon != std::string::npos)
            what = what.substr(colon + 2);
        problem = name + " is not valid: " + what + " (at byte " + std::to_string(e.byte) + ")";
        return false;
    } catch (const nlohmann::json::exception& e) {
        // A number beyond a double: "[json.exception.out_of_range.406] number overflow
        // parsing '1e999'" (the words after the kind, at most a line of them).
        std::string what = e.what();
        if (const size_t bracket = what.find("] "); bracket != std::string::npos)
            what = what.substr(bracket + 2);
        if (what.size() > 120) what = what.substr(0, 120) + "...";
        problem = name + " is not valid: " + what;
        return false;
    } catch (const TooDeep&) {
        problem = name + " is not valid: too deeply nested document";
        return false;
    }
    if (!doc.is_object()) {
        problem = name + " is not valid: not a JSON object (at byte 0)";
        return false;
    }
    for (auto& [type, byId] : doc.items()) {
        // Entries of the wrong shape, here and below, are passed over without a message, and the
        // file still counts as read.
        if (!byId.is_object()) continue;
        for (auto& [key, resource] : byId.items()) {
            int id = 0;
            // Keys are visited in sorted order and a later one overwrites, so if a type has both
            // "+1" and "1", the resource under "1" stays. Moving is fine because doc is dropped on
            // return.
            if (ResourceNumber(key, &id) && resource.is_object())
                table[{type, id}] = std::move(resource);
        }
    }
    return true;
}

// Far more than any resource file needs (ours is about 40 kB); a bigger one is a mistake.
constexpr off_t kMaxResourceBytes = 16 << 20;

// Reads the file into the table; false (with the reason in problem) if it will not read.
// Only a regular file of a sane size is read: a device (/dev/zero) or a pipe would grow
// or block for ever. Opened without waiting, so a pipe named here does not block either.
bool Read(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        problem = path + " cannot be opened: " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    std::string bytes;
    // The open descriptor is examined, not the path, so the file checked is the very one read
    // below, even if the name is replaced meanwhile.
    if (fstat(fd, &st) != 0)
        problem = path + " cannot be examined: " + std::strerror(errno);
    else if (!S_ISREG(st.st_mode))
        problem = path + " is not a regular file";
    else if (st.st_size > kMaxResourceBytes)
        problem = path + " is too large for a resource file (" + std::to_string(st.st_size) +
                  " bytes; at most " + std::to_string(kMaxResourceBytes) + ")";
    else {
        // The size is fixed here: bytes added to the file later are not read. An empty file skips
        // the loop and is refused by Parse.
        bytes.resize(static_cast<size_t>(st.st_size));
        size_t have = 0;
        int err = 0;
        while (have < bytes.size()) {
            const ssize_t n = read(fd, bytes.data() + have, bytes.size() - have);
            // A signal may interrupt a read before it delivers anything; that is no failure, so it
            // is tried again.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) err = errno;
            // Zero means the end came before the expected size. err then stays 0, which selects
            // the "grew shorter" wording below.
            if (n <= 0) break;
            have += static_cast<size_t>(n);
        }
        if (have != bytes.size())
            problem = path + " cannot be read: " +
                      (err ? std::strerror(err) : "it grew shorter while it was read");
    }
    close(fd);
    // An empty problem is the sign that reading succeeded, so it must be empty on entry too; Load
    // sees to that.
    return problem.empty() && Parse(bytes, path);
}

void Load() {
    loaded = true;
    table.clear();
    problem.clear();
    usedPath.clear();
    std::vector<std::string> places;
    if (!overridePath.empty())
        places.push_back(overridePath);
    else
        places = ResourceSearchPaths(std::getenv("PIRIFORM_RESOURCES"), process::ProgramPath(),
                                     std::getenv("XDG_DATA_DIRS"), PIRIFORM_DATA_FROM_BIN);
    for (const std::string& place : places) {
        std::error_code ec;
        // With an error code, exists does not throw; a place that cannot be examined counts as
        // absent and the search goes on.
        if (!std::filesystem::exists(place, ec)) continue;
        // The first file found is the one: a broken file is reported, not skipped.
        if (Read(place)) usedPath = place;
        return;
    }
    // Reached when no place existed. An override hides the variable, so the variable is blamed
    // only when it was what chose the place.
    const char* named = std::getenv("PIRIFORM_RESOURCES");
    if (overridePath.empty() && named && *named)
        problem = "PIRIFORM_RESOURCES names " + std::string(named) + ", which does not exist";
    else
        problem = "Searched: " + Joined(places);
}

}  // namespace

void SetResourceFilePath(const char* path) {
    // Nothing is read here; clearing loaded makes the next lookup do it, and the old table stays
    // until then.
    overridePath = path ? path : "";
    loaded = false;
}

bool SetResourceData(const char* data, size_t size) {
    // Marks the table as loaded so that a later lookup does not run Load and replace this data
    // with a file's.
    loaded = true;
    table.clear();
    problem.clear();
    usedPath.clear();
    return Parse(std::string_view(data, size), "The resource data");
}

const char* ResourceFilePath() {
    if (!loaded) Load();
    // The pointer is into usedPath and holds until the next load or SetResourceData changes that
    // string.
    return usedPath.c_str();
}

std::optional<ResourceValue> FindResource(const char* type, int id) {
    if (!loaded) Load();
    auto it = table.find({type, id});
    if (it == table.end()) return std::nullopt;
    // Map entries do not move when others are added, so this address holds until the table is
    // cleared.
    return ResourceValue(&it->second);
}

bool HasResource(const char* type, int16_t id) { return FindResource(type, id).has_value(); }

bool ResourceValue::contains(const char* key) const {
    return v_ && v_->is_object() && v_->contains(key);
}

ResourceValue ResourceValue::value(const char* key) const {
    // A missing key gives an empty value, not an error, so a chain such as
    // value("a").value("b").toInt(3) ends in its fallback, 3.
    if (!contains(key)) return ResourceValue();
    return ResourceValue(&v_->find(key).value());
}

qsizetype ResourceValue::size() const {
    // Anything but an array counts as having no elements, so loops over it do nothing.
    return v_ && v_->is_array() ? static_cast<qsizetype>(v_->size()) : 0;
}

ResourceValue ResourceValue::operator[](qsizetype i) const {
    // The negative test must come before the cast to size_t, which would turn -1 into a huge
    // index.
    if (i < 0 || i >= size()) return ResourceValue();
    return ResourceValue(&(*v_)[static_cast<size_t>(i)]);
}

std::vector<ResourceValue> ResourceValue::elements() const {
    std::vector<ResourceValue> all;
    for (qsizetype i = 0; i < size(); ++i) all.push_back((*this)[i]);
    return all;
}

int ResourceValue::toInt(int fallback) const {
    if (!v_) return fallback;
    // Unsigned is tested first because is_number_integer is true for unsigned numbers as well. The
    // parser stores 5 as unsigned and -5 as signed; 3000000000 exceeds INT_MAX and gives the
    // fallback.
    if (v_->is_number_unsigned()) {
        const uint64_t n = v_->get<uint64_t>();
        return n <= uint64_t(INT_MAX) ? static_cast<int>(n) : fallback;
    }
    if (v_->is_number_integer()) {
        const int64_t n = v_->get<int64_t>();
        return n >= INT_MIN && n <= INT_MAX ? static_cast<int>(n) : fallback;
    }
    if (v_->is_number_float()) {
        const double d = v_->get<double>();
        // A whole number within int, as 2.0 is 2; NaN fails both comparisons.
        if (!(d >= INT_MIN && d <= INT_MAX) || std::trunc(d) != d) return fallback;
        return static_cast<int>(d);
    }
    // Strings, booleans and other kinds are not converted: "5" gives the fallback.
    return fallback;
}

bool ResourceValue::toBool(bool fallback) const {
    // Only JSON true and false count; a 1 gives the fallback.
    return v_ && v_->is_boolean() ? v_->get<bool>() : fallback;
}

QString ResourceValue::toString() const {
    return v_ && v_->is_string() ? QString::fromStdString(v_->get_ref<const std::string&>())
                                 : QString();
}

std::string ResourceFileProblem() {
    if (!loaded) Load();
    return problem;
}

std::vector<std::string> ResourceSearchPaths(const char* resourcesVariable,
                                             const std::string& programPath,
                                             const char* xdgDataDirs,
                                             const std::string& dataFromBin) {
    namespace fs = std::filesystem;
    // A named file is returned even if it does not exist, so that Load can report it by name.
    if (resourcesVariable && *resourcesVariable) return {resourcesVariable};
    std::vector<std::string> places;
    // For /opt/p/bin/x this gives /opt/p/bin/resources.json, and the call below adds
    // /opt/p/share/piriform/resources.json before the XDG folders. An empty program path leaves
    // out both places that depend on it.
    if (!programPath.empty())
        places.push_back((fs::path(programPath).parent_path() / kFileName).string());
    for (std::string& place :
         InstalledFileSearchPaths(programPath, xdgDataDirs, dataFromBin, "piriform", kFileName))
        places.push_back(std::move(place));
    return places;
}

std::vector<std::string> InstalledFileSearchPaths(const std::string& programPath,
                                                  const char* xdgDataDirs,
                                                  const std::string& folderFromBin,
                                                  const std::string& folderInData,
                                                  const std::string& name) {
    namespace fs = std::filesystem;
    std::vector<std::string> places;
    if (!programPath.empty()) {
        const fs::path bin = fs::path(programPath).parent_path();
        // Normalizing works on the text alone, turning /usr/bin/../share into /usr/share. Without
        // it the duplicate test below would miss that a program in /usr/bin and the default
        // /usr/share name the same place.
        places.push_back((bin / folderFromBin / name).lexically_normal().string());
    }
    // XDG: unset or empty means the default; relative entries are ignored.
    std::string_view dirs =
        xdgDataDirs && *xdgDataDirs ? xdgDataDirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        // The last entry has no colon after it, so the rest becomes empty and the loop ends;
        // doubled colons give empty entries, skipped below.
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        const std::string place = (fs::path(dir) / folderInData / name).lexically_normal().string();
        bool seen = false;
        // The earlier mention keeps its position, so the order of preference is unchanged.
        for (const std::string& p : places) seen = seen || p == place;
        if (!seen) places.push_back(place);
    }
    return places;
}

std::vector<std::string> ManualSearchPaths(const std::string& programPath,
                                           const char* xdgDataDirs) {
    return InstalledFileSearchPaths(programPath, xdgDataDirs, PIRIFORM_DOC_FROM_BIN,
                                    "doc/piriform/manual", "index.html");
}

std::string ManualPagePath() {
    for (const std::string& place :
         ManualSearchPaths(process::ProgramPath(), std::getenv("XDG_DATA_DIRS"))) {
        std::error_code ec;
        // Looked up afresh at each call. Unlike Load, which stops at whatever exists, this passes
        // over a folder of that name and tries the next place.
        if (std::filesystem::is_regular_file(place, ec)) return place;
    }
    return {};
}

}  // namespace toolbox
