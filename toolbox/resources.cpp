#include "toolbox/resources.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "toolbox/internal.h"

namespace toolbox {
namespace {

#ifndef PIRIFORM_DATA_FROM_BIN
#define PIRIFORM_DATA_FROM_BIN "../share/piriform"
#endif
#ifndef PIRIFORM_DOC_FROM_BIN
#define PIRIFORM_DOC_FROM_BIN "../share/doc/piriform/manual"
#endif

constexpr const char* kFileName = "resources.json";

std::string overridePath;
std::string usedPath;
std::string problem;
bool loaded = false;
std::map<std::pair<std::string, int>, QJsonObject> table;

std::string Joined(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& p : paths) text += (text.empty() ? "" : ", ") + p;
    return text;
}

// Fills the table from the file's bytes; false (with the reason in problem) if they do
// not hold a resource file. name says where they came from in the reason.
bool Parse(const QByteArray& bytes, const std::string& name) {
    QJsonParseError err{};
    QJsonDocument doc = QJsonDocument::fromJson(bytes, &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) {
        problem = name + " is not valid: " +
                  (err.error != QJsonParseError::NoError ? err.errorString().toStdString()
                                                         : std::string("not a JSON object")) +
                  " (at byte " + std::to_string(err.offset) + ")";
        return false;
    }
    const QJsonObject root = doc.object();
    for (auto type = root.begin(); type != root.end(); ++type) {
        if (!type->isObject()) continue;
        const QJsonObject byId = type->toObject();
        for (auto it = byId.begin(); it != byId.end(); ++it) {
            bool ok = false;
            int id = it.key().toInt(&ok);
            if (ok && it->isObject()) table[{type.key().toStdString(), id}] = it->toObject();
        }
    }
    return true;
}

// Reads the file into the table; false (with the reason in problem) if it will not read.
bool Read(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) {
        problem = path + " cannot be opened: " + f.errorString().toStdString();
        return false;
    }
    return Parse(f.readAll(), path);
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
        places = ResourceSearchPaths(std::getenv("PIRIFORM_RESOURCES"), ProgramPath(),
                                     std::getenv("XDG_DATA_DIRS"), PIRIFORM_DATA_FROM_BIN);
    for (const std::string& place : places) {
        std::error_code ec;
        if (!std::filesystem::exists(place, ec)) continue;
        // The first file found is the one: a broken file is reported, not skipped.
        if (Read(place)) usedPath = place;
        return;
    }
    const char* named = std::getenv("PIRIFORM_RESOURCES");
    if (overridePath.empty() && named && *named)
        problem = "PIRIFORM_RESOURCES names " + std::string(named) + ", which does not exist";
    else
        problem = "Searched: " + Joined(places);
}

}  // namespace

void SetResourceFilePath(const char* path) {
    overridePath = path ? path : "";
    loaded = false;
}

bool SetResourceData(const char* data, size_t size) {
    loaded = true;
    table.clear();
    problem.clear();
    usedPath.clear();
    return Parse(QByteArray(data, static_cast<qsizetype>(size)), "The resource data");
}

const char* ResourceFilePath() {
    if (!loaded) Load();
    return usedPath.c_str();
}

const QJsonObject* FindResource(const char* type, int id) {
    if (!loaded) Load();
    auto it = table.find({type, id});
    return it == table.end() ? nullptr : &it->second;
}

bool HasResource(const char* type, int16_t id) { return FindResource(type, id) != nullptr; }

std::string ResourceFileProblem() {
    if (!loaded) Load();
    return problem;
}

std::vector<std::string> ResourceSearchPaths(const char* resourcesVariable,
                                             const std::string& programPath,
                                             const char* xdgDataDirs,
                                             const std::string& dataFromBin) {
    namespace fs = std::filesystem;
    if (resourcesVariable && *resourcesVariable) return {resourcesVariable};
    std::vector<std::string> places;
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
        places.push_back((bin / folderFromBin / name).lexically_normal().string());
    }
    // XDG: unset or empty means the default; relative entries are ignored.
    std::string_view dirs =
        xdgDataDirs && *xdgDataDirs ? xdgDataDirs : "/usr/local/share:/usr/share";
    while (!dirs.empty()) {
        const size_t colon = dirs.find(':');
        const std::string_view dir = dirs.substr(0, colon);
        dirs = colon == std::string_view::npos ? std::string_view() : dirs.substr(colon + 1);
        if (dir.empty() || dir.front() != '/') continue;
        const std::string place = (fs::path(dir) / folderInData / name).lexically_normal().string();
        bool seen = false;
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
         ManualSearchPaths(ProgramPath(), std::getenv("XDG_DATA_DIRS"))) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(place, ec)) return place;
    }
    return {};
}

std::string ProgramPath() {
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : exe.string();
}

}  // namespace toolbox
