/*
 * Builds SVG pictures as plain strings, appending elements front to back, so what comes later is
 * painted over what came earlier. The RSSI plot fixes its margins and value range first, because
 * the two mappings from time and dBm to pixels that place the grid, labels and lines depend on
 * them. The tree is drawn in one pass over nodes already in drawing order, remembering only where
 * the last box at each depth ended. Text from the report passes through the escaping function
 * before it enters the markup. No state is kept between calls.
 */
#include "report/ReportSvg.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace z70::reportsvg {

namespace {

// Twelve line colours a reader can tell apart, as the program's RSSI overview draws them.
constexpr std::array<const char*, 12> kColours = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e",
                                                  "#9467bd", "#8c564b", "#e377c2", "#7f7f7f",
                                                  "#bcbd22", "#17becf", "#000080", "#008000"};
// Equal to the number of colours, so no two lines in a legend share one.
constexpr size_t kLegendMax = 12;
constexpr int kRowHeight = 22;

std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Cuts "14:03" out of "2026-12-15 14:03". A shorter text, such as the empty one localDateTime
// gives on failure, is returned whole, as substr would throw when 11 is past its end.
std::string hoursMinutes(int64_t timeMs) {
  const std::string t = localDateTime(timeMs);
  return t.size() >= 16 ? t.substr(11, 5) : t;
}

}  // namespace

std::string escape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      // The cast keeps UTF-8 bytes from 0x80 up: where char is signed they are negative and would
      // be dropped as control characters. A carriage return is dropped.
      default:
        // Control characters have no place in XML 1.0.
        if (static_cast<unsigned char>(c) >= 0x20 || c == '\n' || c == '\t') out += c;
    }
  }
  return out;
}

std::string rssiPlot(const std::vector<const TreportPlot*>& plots, int64_t fromMs, int64_t toMs,
                     int width, int height) {
  const bool legend = plots.size() > 1 && plots.size() <= kLegendMax;
  const double left = 48, top = 8, right = legend ? 150 : 12, bottom = 28;
  const double plotW = width - left - right, plotH = height - top - bottom;
  // Starts inside out so that the first reading sets both ends, each rounded outward to a ten: -87
  // alone gives -90 to -80.
  int lo = -40, hi = -120;
  for (const TreportPlot* p : plots)
    for (const TplotPoint& pt : p->rssi) {
      lo = std::min(lo, static_cast<int>(std::floor(pt.value / 10.0)) * 10);
      hi = std::max(hi, static_cast<int>(std::ceil(pt.value / 10.0)) * 10);
    }
  // True without readings, and also when all sit on the same ten: only -80 gives lo = hi = -80,
  // which would divide by zero in y().
  if (lo >= hi) {
    lo = -120;
    hi = -40;
  }
  // At least 1 ms, so that a run of a single moment does not divide by zero in x().
  const double span = std::max<double>(1, static_cast<double>(toMs - fromMs));
  auto x = [&](double t) { return left + (t - static_cast<double>(fromMs)) / span * plotW; };
  // SVG's y grows downward, so hi lies at the top edge and lo at the bottom.
  auto y = [&](double v) { return top + (hi - v) / (hi - lo) * plotH; };

  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                  "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                  std::to_string(width) + " " + std::to_string(height) +
                  "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"10\">";
  s += "<rect x=\"" + num(left) + "\" y=\"" + num(top) + "\" width=\"" + num(plotW) +
       "\" height=\"" + num(plotH) + "\" fill=\"none\" stroke=\"#888\"/>";
  // Counted up from lo, so the top edge may get no label: -120 to -50 is marked at -120, -100, -80
  // and -60.
  const int step = (hi - lo) > 60 ? 20 : 10;
  for (int v = lo; v <= hi; v += step) {
    s += "<line x1=\"" + num(left) + "\" x2=\"" + num(left + plotW) + "\" y1=\"" + num(y(v)) +
         "\" y2=\"" + num(y(v)) + "\" stroke=\"#ddd\"/>";
    s += "<text x=\"" + num(left - 4) + "\" y=\"" + num(y(v) + 3) + "\" text-anchor=\"end\">" +
         std::to_string(v) + "</text>";
  }
  for (int i = 0; i <= 4; ++i) {
    const double t = static_cast<double>(fromMs) + span * i / 4.0;
    s += "<text x=\"" + num(x(t)) + "\" y=\"" + num(top + plotH + 14) +
         "\" text-anchor=\"middle\">" + hoursMinutes(static_cast<int64_t>(t)) + "</text>";
  }
  s += "<text x=\"12\" y=\"" + num(top + plotH / 2) + "\" transform=\"rotate(-90 12 " +
       num(top + plotH / 2) + ")\" text-anchor=\"middle\">RSSI dBm</text>";
  for (size_t i = 0; i < plots.size(); ++i) {
    const TreportPlot& p = *plots[i];
    // Past twelve plots the colours repeat; there is no legend then.
    const char* colour = kColours[i % kColours.size()];
    if (!p.rssi.empty()) {
      s += "<polyline fill=\"none\" stroke-width=\"1\" stroke=\"";
      s += colour;
      s += "\" points=\"";
      for (const TplotPoint& pt : p.rssi) s += num(x(pt.timeMs)) + "," + num(y(pt.value)) + " ";
      s += "\"/>";
    }
    // A radio of a single poll shows as a mark, not as nothing.
    if (p.rssi.size() == 1)
      s += "<circle r=\"2\" fill=\"" + std::string(colour) + "\" cx=\"" + num(x(p.rssi[0].timeMs)) +
           "\" cy=\"" + num(y(p.rssi[0].value)) + "\"/>";
    if (legend) {
      const double ly = top + 12 + 14.0 * static_cast<double>(i);
      s += "<line x1=\"" + num(left + plotW + 8) + "\" x2=\"" + num(left + plotW + 22) +
           "\" y1=\"" + num(ly - 3) + "\" y2=\"" + num(ly - 3) + "\" stroke-width=\"2\" stroke=\"" +
           colour + "\"/>";
      s += "<text x=\"" + num(left + plotW + 26) + "\" y=\"" + num(ly) + "\">" +
           escape(std::to_string(p.id) + " " + p.name) + "</text>";
    }
  }
  if (plots.empty() ||
      std::all_of(plots.begin(), plots.end(), [](const TreportPlot* p) { return p->rssi.empty(); }))
    s += "<text x=\"" + num(left + plotW / 2) + "\" y=\"" + num(top + plotH / 2) +
         "\" text-anchor=\"middle\" fill=\"#666\">No RSSI readings</text>";
  s += "</svg>";
  return s;
}

// Must match the row positions in tree(): 3 nodes give 74, and the last box ends at 4 + 2 * 22 +
// 18 = 66.
int treeHeight(size_t nodes) {
  return static_cast<int>(nodes) * kRowHeight + 8;
}

std::string tree(const std::vector<TreportTreeNode>& nodes, int width) {
  const int height = treeHeight(nodes.size());
  std::string s = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(width) +
                  "\" height=\"" + std::to_string(height) + "\" viewBox=\"0 0 " +
                  std::to_string(width) + " " + std::to_string(height) +
                  "\" font-family=\"DejaVu Sans, sans-serif\" font-size=\"11\">";
  // The foot of the last box drawn at each depth: a node's line starts below its parent's. A
  // part of a long tree whose parents were drawn in the part before continues from the top.
  std::vector<double> footAt;
  for (size_t i = 0; i < nodes.size(); ++i) {
    const double yTop = 4 + static_cast<double>(i) * kRowHeight;
    const double mid = yTop + (kRowHeight - 4) / 2.0;
    const int depth = std::max(0, nodes[i].depth);
    const double x = 8 + depth * 28;
    const size_t d = static_cast<size_t>(depth);
    // Levels not yet drawn get a foot of 0, which makes the line to a missing parent start at the
    // picture's top edge.
    if (footAt.size() < d + 1) footAt.resize(d + 1, 0.0);
    // The line drops from x - 18, which is 10 inside the parent's left edge as a level indents by
    // 28, then turns right to the middle of this box.
    if (depth > 0)
      s += "<path fill=\"none\" stroke=\"#555\" d=\"M " + num(x - 18) + " " + num(footAt[d - 1]) +
           " V " + num(mid) + " H " + num(x) + "\"/>";
    footAt[d] = yTop + kRowHeight - 4;
    // A deeper level starts again below this node.
    footAt.resize(d + 1);
    const std::string& text = nodes[i].text;
    // The width is estimated at 6.6 per byte plus padding, as no font is measured here: 20 bytes
    // give 144. It is capped to end 2 short of the picture's right edge.
    const double boxW =
        std::min<double>(width - x - 2, 12 + 6.6 * static_cast<double>(text.size()));
    s += "<rect x=\"" + num(x) + "\" y=\"" + num(yTop) + "\" width=\"" + num(boxW) +
         "\" height=\"" + std::to_string(kRowHeight - 4) + "\" rx=\"3\" fill=\"" +
         (depth == 0 ? "#e8eef8" : "#f6f6f6") + "\" stroke=\"#555\"/>";
    s += "<text x=\"" + num(x + 6) + "\" y=\"" + num(mid + 4) + "\">" + escape(text) + "</text>";
  }
  s += "</svg>";
  return s;
}

}  // namespace z70::reportsvg
