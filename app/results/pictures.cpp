// The pictures of --plots (the picture library: they need the plot engine's drawing).
#include "app/results/pictures.h"

#include "app/results/results.h"
#include "shell/base/atomic_file.h"
#include "shell/base/pstring.h"
#include "shell/plot/plot_record.h"
#include "shell/windows/windows.h"

namespace batch {

void WritePlotPictures(const std::string& folder, shell::PictureFormat format, int width,
                       int height, double scale, std::vector<std::string>* failures) {
    const char* ext = format == shell::PictureFormat::kPng   ? ".png"
                      : format == shell::PictureFormat::kPdf ? ".pdf"
                                                             : ".svg";
    for (int p = 0; p < shell::numberOfPlots; ++p) {
        const std::string path = folder + "/" + std::to_string(p) + "-" +
                                 KebabCase(shell::PToString(shell::pData[p].title)) + ext;
        shell::ComputeWindowData(shell::pData[p], static_cast<int16_t>(width),
                                 static_cast<int16_t>(height));
        std::string bytes, error;
        if (!shell::RenderPlotPicture(p, format, scale, &bytes))
            failures->push_back("cannot draw '" + path + "'");
        else if (!shell::WriteFileAtomic(path, bytes, &error))
            failures->push_back(error);
        shell::SetWindowData(p);
    }
}

}  // namespace batch
