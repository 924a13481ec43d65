#include "toolbox/resources.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <string>
#include <utility>

#include "toolbox/internal.h"

namespace toolbox {
namespace {

std::string overridePath;
std::string usedPath;
bool loaded = false;
std::map<std::pair<std::string, int>, QJsonObject> table;

void Load() {
    loaded = true;
    table.clear();
    if (!overridePath.empty()) {
        usedPath = overridePath;
    } else {
        QString dir = qApp ? QCoreApplication::applicationDirPath() : QDir::currentPath();
        usedPath = (dir + "/resources.json").toStdString();
    }
    QFile f(QString::fromStdString(usedPath));
    if (!f.open(QIODevice::ReadOnly)) return;
    QJsonParseError err{};
    QJsonDocument doc = QJsonDocument::fromJson(f.readAll(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject()) return;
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
}

}  // namespace

void SetResourceFilePath(const char* path) {
    overridePath = path ? path : "";
    loaded = false;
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

}  // namespace toolbox
