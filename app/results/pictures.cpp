// The pictures of --plots (the picture library: they need the plot engine's drawing, not
// its windows).
#include "app/results/pictures.h"

#include "app/results/results.h"
#include "shell/base/atomic_file.h"
#include "shell/base/pstring.h"
#include "shell/plot/frame.h"
#include "shell/plot/plot_record.h"

namespace batch {

void WritePlotPictures(const std::string& folder, shell::PictureFormat format, int width,
                       int height, double scale, shell::PlotStyle style,
                       std::vector<std::string>* failures) {
    const char* ext = format == shell::PictureFormat::kPng   ? ".png"
                      : format == shell::PictureFormat::kPdf ? ".pdf"
                                                             : ".svg";
    // Drawn one after another (the plots' layouts are shared state), encoded meanwhile.
    shell::PlotPictures pictures(format, scale);
    std::vector<std::string> paths;
    for (int p = 0; p < shell::AppPlotRecords().numberOfPlots; ++p) {
        shell::PlotRecord& pd = shell::AppPlotRecords().pData[p];
        paths.push_back(folder + "/" + std::to_string(p) + "-" +
                        KebabCase(shell::PToString(pd.title)) + ext);
        // Every axis with a scale gets tick numbers in a picture; the picture's layout and
        // tick spacings are the picture's alone (the record is put back after).
        const shell::PlotRecord kept = pd;
        pd.xTickSpacing = shell::PictureTickSpacing(pd.xTickSpacing, pd.leftLimit, pd.rightLimit);
        pd.yTickSpacing = shell::PictureTickSpacing(pd.yTickSpacing, pd.bottomLimit, pd.topLimit);
        shell::ComputeWindowData(pd, static_cast<int16_t>(width), static_cast<int16_t>(height),
                                 style);
        pictures.Add(p);
        pd = kept;
    }
    for (int p = 0; p < shell::AppPlotRecords().numberOfPlots; ++p) {
        const std::string& path = paths[static_cast<size_t>(p)];
        std::string bytes, error;
        if (!pictures.Take(p, &bytes))
            failures->push_back("cannot draw '" + path + "'");
        else if (!shell::WriteFileAtomic(path, bytes, &error))
            failures->push_back(error);
    }
}

}  // namespace batch
