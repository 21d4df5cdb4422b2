#pragma once

#include <string>
#include <vector>

#include "report/SiteReport.h"

namespace z70 {

// The report's pictures as SVG text: the HTML report embeds them, the PDF writer draws them as
// vectors. Plain functions; any thread.
namespace reportsvg {

// RSSI over the run of the plots given, one line each, on a shared time axis from fromMs to
// toMs; a legend names the lines when there are few enough to tell apart.
std::string rssiPlot(const std::vector<const TreportPlot*>& plots, int64_t fromMs, int64_t toMs,
                     int width, int height);
// The network tree: each node a box, indented by its depth, a line from each node to the
// radios below it.
std::string tree(const std::vector<TreportTreeNode>& nodes, int width);
// The height tree() draws for so many nodes.
int treeHeight(size_t nodes);

// Text for XML: & < > " escaped.
std::string escape(const std::string& text);

}  // namespace reportsvg
}  // namespace z70
