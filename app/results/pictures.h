// The pictures a batch run leaves behind with --plots.
#pragma once

#include <string>
#include <vector>

#include "shell/export/export_plot.h"
#include "shell/plot/plot_record.h"

namespace batch {

// The pictures of --plots: every plot laid out at width x height in style (as a window of
// that size would be, or as a paper figure), every axis with a scale numbered, drawn by
// the picture export and written as <n>-<title>.<ext> into folder; each plot's record is
// as it was after. A picture that cannot be made or written is named in
// *failures.
void WritePlotPictures(const std::string& folder, shell::PictureFormat format, int width,
                       int height, double scale, shell::PlotStyle style,
                       std::vector<std::string>* failures);

}  // namespace batch
