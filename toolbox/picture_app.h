// Qt for pictures alone: what a program that draws pictures but shows no window starts
// (Qt Gui on the offscreen platform; no widgets). The desktop program starts the whole
// toolbox instead (toolbox/app.h), which serves the pictures too.
#pragma once

namespace toolbox {

// Starts Qt for drawing pictures, once: fonts, images, documents. The platform is the
// one QT_QPA_PLATFORM names, else offscreen (no display is needed). Does nothing when Qt
// is started already (ToolboxInit). argc/argv are passed to Qt and must outlive it.
void StartPictures(int* argc, char** argv);
// True once Qt can draw pictures (StartPictures or ToolboxInit has run).
bool PicturesStarted();
// Numbers in the C locale whatever LANG and LC_* say: Qt's start-up takes the C library's
// locale from the environment, so this puts LC_NUMERIC back to "C" (printf, strtod) and makes
// Qt's default locale C (QLocale, spin boxes); text and file names keep the user's locale.
// Qt's start-up calls it; call it again after anything else that sets the locale.
void UseCNumbers();

}  // namespace toolbox
