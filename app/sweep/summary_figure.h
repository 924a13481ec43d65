// The figures of a sweep's summary: the picture library's part of summary.h.
#pragma once

#include <string>

#include "app/sweep/summary.h"

namespace sweep {

// The figure of result column r (PNG at twice its size in pixels, or an SVG or PDF page);
// false when it cannot be drawn.
bool SummaryFigure(const Summary& summary, size_t r, FigureFormat format, std::string* bytes);
// Every figure of the summary into dir as summary-<column>.<ext> (atomically); false
// with a message.
bool WriteSummaryFigures(const Summary& summary, FigureFormat format, const std::string& dir,
                         std::string* error);

}  // namespace sweep
