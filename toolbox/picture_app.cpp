// Starting Qt: for pictures alone (a QGuiApplication) or, through StartQt, for the desktop.
#include "toolbox/picture_app.h"

#include <QGuiApplication>
#include <QLocale>

#include <cerrno>  // program_invocation_short_name
#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "toolbox/draw_internal.h"

namespace toolbox {

namespace {
QtMessageHandler qtHandler = nullptr;

// Two notices Qt prints on every start in ordinary set-ups (a session without a runtime
// folder, the offscreen platform of the batch runner and tests): they tell a user nothing
// and would bury the program's own output. Everything else goes to Qt's handler.
bool platformStarting = false;  // while the application object finds and opens its platform

void QuietBenignNotices(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    // No platform to open (no display reachable, no plugin for it): Qt would abort. Say
    // what the program needs and end as any program that cannot start does.
    if (type == QtFatalMsg && platformStarting) {
        std::fprintf(stderr,
                     "piriform: no window system could be opened (%s).\n"
                     "piriform needs an X display (DISPLAY) or a Wayland compositor "
                     "(WAYLAND_DISPLAY) with Qt's Wayland platform installed (Debian package "
                     "qt6-wayland).\nFor headless runs use piriform-batch (piriform-batch "
                     "--help).\n",
                     qPrintable(text.trimmed()));
        std::fflush(stderr);
        std::_Exit(1);
    }
    // Qt could not start one of its threads (no memory for its stack, a process limit). Qt
    // carries on, but whatever waits for that thread's work (a picture drawn in parts, the
    // display's event reader) waits for ever: end now, saying why.
    if ((type == QtWarningMsg || type == QtCriticalMsg) &&
        text.startsWith(QLatin1String("QThread::start: "))) {
        std::fprintf(stderr, "%s: a thread could not be started: %s\n",
                     program_invocation_short_name, qPrintable(text.mid(16).trimmed()));
        std::fflush(stdout);
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (type == QtWarningMsg &&
        (text.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")) ||
         text.contains(QLatin1String("does not support propagateSizeHints"))))
        return;
    if (qtHandler) qtHandler(type, context, text);
}
}  // namespace

void StartQt(int* argc, char** argv, void (*make)(int& argc, char** argv)) {
    if (QCoreApplication::instance()) return;
    qtHandler = qInstallMessageHandler(QuietBenignNotices);
    static int fallbackArgc = 1;
    static char name[] = "piriform";
    static char* fallbackArgv[] = {name, nullptr};
    if (!argc || !argv || *argc < 1) {
        argc = &fallbackArgc;
        argv = fallbackArgv;
    }
    platformStarting = true;
    make(*argc, argv);  // the application object lives until the process ends
    platformStarting = false;
    UseCNumbers();
}

void StartPictures(int* argc, char** argv) {
    if (QCoreApplication::instance()) return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);  // unless the caller chose a platform
    StartQt(argc, argv, [](int& c, char** v) { new QGuiApplication(c, v); });
}

bool PicturesStarted() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

void UseCNumbers() {
    std::setlocale(LC_NUMERIC, "C");
    QLocale::setDefault(QLocale::c());
}

}  // namespace toolbox
