// The pictures of --plots (the picture library: they need the plot engine's drawing).
#include "app/results/pictures.h"

#include <cmath>

#include "app/results/results.h"
#include "shell/base/atomic_file.h"
#include "shell/base/pstring.h"
#include "shell/plot/plot_record.h"
#include "shell/windows/windows.h"

namespace batch {

namespace {

// A spacing of 1, 2, 2.5 or 5 times a power of ten giving about five ticks over the axis:
// for an axis with a scale whose spacing passes its whole range (the rasters' cell axes);
// the definition's own otherwise, and on the colour maps' axes (1e10: no scale).
double PictureTickSpacing(double spacing, double a, double b) {
    const double span = std::fabs(b - a);
    if (!(span > 0) || spacing <= span || spacing >= 1e9) return spacing;
    const double raw = span / 5;
    const double power = std::pow(10, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 2.5, 5.0})
        if (raw <= m * power) return m * power;
    return 10 * power;
}

}  // namespace

void WritePlotPictures(const std::string& folder, shell::PictureFormat format, int width,
                       int height, double scale, std::vector<std::string>* failures) {
    const char* ext = format == shell::PictureFormat::kPng   ? ".png"
                      : format == shell::PictureFormat::kPdf ? ".pdf"
                                                             : ".svg";
    // Drawn one after another (the plots' layouts are shared state), encoded meanwhile.
    shell::PlotPictures pictures(format, scale);
    std::vector<std::string> paths;
    for (int p = 0; p < shell::numberOfPlots; ++p) {
        shell::PlotRecord& pd = shell::pData[p];
        paths.push_back(folder + "/" + std::to_string(p) + "-" +
                        KebabCase(shell::PToString(pd.title)) + ext);
        // Every axis with a scale gets tick numbers in a picture.
        const double xTicks = pd.xTickSpacing, yTicks = pd.yTickSpacing;
        pd.xTickSpacing = PictureTickSpacing(xTicks, pd.leftLimit, pd.rightLimit);
        pd.yTickSpacing = PictureTickSpacing(yTicks, pd.bottomLimit, pd.topLimit);
        shell::ComputeWindowData(pd, static_cast<int16_t>(width), static_cast<int16_t>(height));
        pictures.Add(p);
        pd.xTickSpacing = xTicks;
        pd.yTickSpacing = yTicks;
        shell::SetWindowData(p);
    }
    for (int p = 0; p < shell::numberOfPlots; ++p) {
        const std::string& path = paths[static_cast<size_t>(p)];
        std::string bytes, error;
        if (!pictures.Take(p, &bytes))
            failures->push_back("cannot draw '" + path + "'");
        else if (!shell::WriteFileAtomic(path, bytes, &error))
            failures->push_back(error);
    }
}

}  // namespace batch
