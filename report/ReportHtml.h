#pragma once

#include <optional>
#include <string>

#include "report/SiteReport.h"

namespace z70 {

// How the radios' parameters are laid out: a page of its own for each radio, or one table with
// a row per radio.
enum class TreportLayout { PerRadioPages, CompactTable };

// Where a picture of the report goes. The HTML report embeds the SVG as it is; the PDF writer
// keeps it and puts a reference in its place, drawn as vectors when the page is laid out.
class TsvgEmbed {
 public:
  virtual ~TsvgEmbed() = default;
  // The markup that stands for the picture in the page.
  virtual std::string embed(std::string svg, int width, int height) = 0;
};

// The report as one self-contained, well-formed HTML file (XHTML syntax, its style and its
// pictures inline). svg: null embeds the pictures as inline SVG. Nothing when progress cancels.
std::optional<std::string> reportHtml(const TsiteReport& report, TreportLayout layout,
                                      TsvgEmbed* svg = nullptr,
                                      TreportProgress* progress = nullptr);

// Writes the HTML report through a temporary file beside path, so an existing file is replaced
// only by a complete one. Empty on success, else why not.
std::string writeReportHtml(const std::string& html, const std::string& path);

}  // namespace z70
