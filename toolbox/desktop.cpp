/*
 * Turns a local path into a file URL for QDesktopServices, giving up first when windows cannot be
 * shown.
 */
#include "toolbox/desktop.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "toolbox/app.h"

namespace toolbox {

bool OpenInDesktop(const std::string& path) {
    if (!DisplayCanShowWindows()) return false;
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

}  // namespace toolbox
