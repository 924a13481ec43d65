// The Export commands of the plot windows: the save sheet with the plot's title as the name.
#include "shell/base/dialog_toolkit.h"
#include "shell/base/pstring.h"
#include "shell/base/resource_numbers.h"
#include "shell/export/export_plot.h"
#include "shell/export/save.h"
#include "shell/plot/plot_record.h"
#include "toolbox/windows.h"

namespace shell {

int DoExportCommand(int plot, int kind) {
    const char* suffix = nullptr;
    switch (kind) {
    case kExportPNG1x:
    case kExportPNG2x:
    case kExportPNG4x: suffix = ".png"; break;
    case kExportPDF: suffix = ".pdf"; break;
    case kExportSVG: suffix = ".svg"; break;
    default: return toolbox::kNavParamErr;
    }
    Str255 name;
    name[0] = 0;
    toolbox::GetWTitle(AppDesk().myWindow[plot], name);  // the plot's window, whichever is in front
    Str255 ext;
    TextCopy(suffix, ext);
    doConcatPStrings(name, ext);
    return OpenSaveSheet(plot, kind, name);
}

}  // namespace shell
