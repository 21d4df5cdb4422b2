/*
 * Builds the site report as one HTML text and can store it on disk. A single writer object appends
 * the sections to one string in page order: cover, network, radio settings in the chosen layout,
 * health, plots. Pictures pass through the embedder, which decides what markup stands in the page,
 * so the same text serves different outputs. The long sections report progress and return false
 * when told to stop; the half-built text is then dropped and no report is returned.
 */
#include "report/ReportHtml.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "health/ReadingText.h"
#include "report/ReportSvg.h"

namespace z70 {

namespace {

using reportsvg::escape;

// Picture sizes go both to the drawing functions and to the embedder, so the markup's size matches
// what was drawn.
constexpr int kPlotWidth = 680;
constexpr int kOverviewHeight = 300;
constexpr int kRadioPlotHeight = 150;
constexpr size_t kTreeNodesPerPicture = 30;  // a part of the tree fits a page
// Characters of small table text a page's width holds.
constexpr size_t kCompactChars = 110;

// Style both the browsers and the PDF writer's text layout understand.
constexpr const char* kStyle =
    "body { font-family: 'DejaVu Sans', Arial, sans-serif; font-size: 10pt; }"
    "h1 { font-size: 20pt; } h2 { font-size: 14pt; } h3 { font-size: 11pt; }"
    "table { border-collapse: collapse; margin-bottom: 8pt; font-size: 8pt; }"
    // A cell of one line: a row then moves to the next page whole, never split between two.
    "th, td { border: 1px solid #999; padding: 2px 4px; text-align: left; vertical-align: top;"
    " white-space: nowrap; }"
    // A header may wrap: it heads the table, and a page it starts on holds it whole.
    "th { background-color: #e8eef8; white-space: normal; }"
    "tr.differs td { font-weight: bold; background-color: #fff3d6; }"
    "td.past { font-weight: bold; color: #b00000; }"
    "table.compact { font-size: 7pt; }"
    ".page { page-break-before: always; }"
    ".note { white-space: pre-wrap; border: 1px solid #999; padding: 6px; }";

std::string oneDecimal(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f", v);
  return buf;
}

// Escapes the text itself, so callers pass it raw; text escaped beforehand would show its entities
// in the page.
std::string cell(const std::string& text, const char* tag = "td") {
  return std::string("<") + tag + ">" + escape(text) + "</" + tag + ">";
}

std::string headerRow(std::initializer_list<const char*> labels) {
  std::string s = "<thead><tr>";
  for (const char* l : labels) s += cell(l, "th");
  return s + "</tr></thead>";
}

std::string radioTitle(int32_t id, const std::string& name) {
  return "Radio " + std::to_string(id) + (name.empty() ? "" : " " + name);
}

// One missing end gives a dash for the whole range, and equal ends are printed once instead of as
// a span.
std::string range(const std::optional<int64_t>& lo, const std::optional<int64_t>& hi,
                  std::string (*text)(int64_t)) {
  if (!lo || !hi) return "-";
  return *lo == *hi ? text(*lo) : text(*lo) + "-" + text(*hi);
}

class InlineSvg : public TsvgEmbed {
 public:
  std::string embed(std::string svg, int, int) override { return svg; }
};

// Holds references only to the report and the embedder, so both must outlive it. Its methods
// append to one buffer, which makes the order of the calls the order of the pages.
class Writer {
 public:
  Writer(const TsiteReport& r, TsvgEmbed& svg) : r_(r), svg_(svg) {}

  void cover() {
    out_ += "<h1>" + escape(r_.brand) + " Site Report</h1>";
    out_ += "<table><tbody>";
    row("Project", r_.projectName);
    row("Project file", r_.projectFile);
    row("Date", r_.date);
    row("Radios", std::to_string(r_.radios.size()));
    row("Program version", r_.version);
    out_ += "</tbody></table>";
    if (!r_.note.empty())
      out_ += "<h3>Technician's note</h3><p class=\"note\">" + noteText() + "</p>";
  }

  void network() {
    out_ += "<h2 class=\"page\">Network</h2><h3>Group settings</h3><table>" +
            headerRow({"Parameter", "Value"}) + "<tbody>";
    for (const TreportParm& p : r_.group) row(p.label, p.value);
    // Joined with commas; an empty list stays an empty string here and is shown as None.
    std::string blocked;
    for (const auto& f : r_.blockedMHz) blocked += (blocked.empty() ? "" : ", ") + f + " MHz";
    row("Blocked frequencies", blocked.empty() ? "None" : blocked);
    out_ += "</tbody></table><h3>Radios</h3><table>" +
            headerRow({"Name", "ID", "Type", "Mode", "Attached to", "Serial settings"}) + "<tbody>";
    for (const TreportRadio& radio : r_.radios)
      out_ += "<tr>" + cell(radio.name) + cell(std::to_string(radio.id)) + cell(radio.type) +
              cell(radio.mode) + cell(radio.attachedTo) + cell(radio.serial) + "</tr>";
    out_ += "</tbody></table><h3>Network tree</h3><p>" + escape(treeCaption()) + "</p>";
    // A tree of 70 nodes gives pictures of 30, 30 and 10 nodes; the std::min keeps the last slice
    // inside the vector. An empty tree gives no picture.
    for (size_t at = 0; at < r_.tree.size(); at += kTreeNodesPerPicture) {
      const std::vector<TreportTreeNode> part(
          r_.tree.begin() + static_cast<std::ptrdiff_t>(at),
          r_.tree.begin() +
              static_cast<std::ptrdiff_t>(std::min(at + kTreeNodesPerPicture, r_.tree.size())));
      const int h = reportsvg::treeHeight(part.size());
      out_ += "<p>" + svg_.embed(reportsvg::tree(part, kPlotWidth), kPlotWidth, h) + "</p>";
    }
    if (!r_.notInTree.empty()) {
      std::string names;
      for (const auto& n : r_.notInTree) names += (names.empty() ? "" : ", ") + n;
      out_ += "<p>Not in the run's tree: " + escape(names) + ".</p>";
    }
  }

  // Gives each radio its own page and asks for cancellation before each one. On false the last
  // table is complete but the document is not, so the text must not be used.
  bool radiosPerPage(TreportProgress* progress) {
    for (size_t i = 0; i < r_.radios.size(); ++i) {
      if (progress && !progress->step(TreportStage::Contents, i, r_.radios.size())) return false;
      const TreportRadio& radio = r_.radios[i];
      out_ += "<h2 class=\"page\">" + escape(radioTitle(radio.id, radio.name)) + "</h2>";
      out_ += "<table>" + headerRow({"Parameter", "Value", "Factory value"}) + "<tbody>";
      // The factory value is read only when the parameter differs; the other rows get an empty
      // third cell.
      for (const TreportParm& p : radio.parms)
        out_ += std::string(p.differs() ? "<tr class=\"differs\">" : "<tr>") + cell(p.label) +
                cell(p.value) + cell(p.differs() ? *p.factory : "") + "</tr>";
      out_ += "</tbody></table><p>Rows in bold differ from the factory values.</p>";
    }
    return true;
  }

  bool radiosCompact(TreportProgress* progress) {
    out_ +=
        "<h2 class=\"page\">Radio settings</h2>"
        "<p>A value marked * differs from the factory value.</p>";
    if (!compactTable(false, progress)) return false;
    // Without this test a project that has no expansion parameters would get the heading with
    // nothing below it.
    const bool anyExpansion = std::any_of(r_.radios.begin(), r_.radios.end(), [](const auto& r) {
      return std::any_of(r.parms.begin(), r.parms.end(), [](const auto& p) { return p.expansion; });
    });
    if (!anyExpansion) return true;
    out_ += "<h3>I/O expansion settings</h3>";
    return compactTable(true, progress);
  }

  // One row per radio that has parameters of the part; a column per parameter. The columns go
  // into as many tables as it takes for each to fit the page's width.
  bool compactTable(bool expansion, TreportProgress* progress) {
    // Columns are collected from all the radios in order of first appearance, so radios with
    // different parameter sets share one column order. widths runs parallel to labels: both grow
    // together and are indexed alike.
    std::vector<std::string> labels;
    std::vector<size_t> widths;  // characters of a column's widest text
    // Four is the length of the heading "Name", the least this column needs.
    size_t nameWidth = 4;
    for (const TreportRadio& radio : r_.radios) {
      nameWidth = std::max(nameWidth, radio.name.size());
      for (const TreportParm& p : radio.parms) {
        if (p.expansion != expansion) continue;
        auto at = std::find(labels.begin(), labels.end(), p.label);
        if (at == labels.end()) {
          labels.push_back(p.label);
          widths.push_back(p.label.size());
          at = labels.end() - 1;
        }
        size_t& w = widths[static_cast<size_t>(at - labels.begin())];
        // Two more characters leave room for the " *" that marks a differing value, reserved
        // whether or not this value has it.
        w = std::max(w, p.value.size() + 2);
      }
    }
    size_t from = 0;
    while (from < labels.size()) {
      // Each column costs its width plus 3. With names of 10 characters the count starts at 13;
      // columns of width 20 then bring it to 36, 59, 82 and 105, and a fifth would reach 128, past
      // 110, so it opens the next table.
      size_t to = from, used = nameWidth + 3;
      // The first column is taken however wide it is. Without that, a column wider than the page
      // would leave to equal to from and the outer loop would never end.
      while (to < labels.size() && (to == from || used + widths[to] + 3 <= kCompactChars))
        used += widths[to++] + 3;
      if (!compactPart(labels, from, to, expansion, progress)) return false;
      from = to;
    }
    return true;
  }

  // Writes the columns from (included) to to (excluded) as one table, with the name column
  // repeated so that each table can be read alone. On cancel the table is left unclosed, which is
  // harmless only because the caller drops the text.
  bool compactPart(const std::vector<std::string>& labels, size_t from, size_t to, bool expansion,
                   TreportProgress* progress) {
    out_ += "<table class=\"compact\"><thead><tr>" + cell("Name", "th");
    for (size_t i = from; i < to; ++i) out_ += cell(labels[i], "th");
    out_ += "</tr></thead><tbody>";
    // Each table walks all the radios again, so the reported progress starts over at 0 for each of
    // them.
    for (size_t i = 0; i < r_.radios.size(); ++i) {
      if (progress && !progress->step(TreportStage::Contents, i, r_.radios.size())) return false;
      const TreportRadio& radio = r_.radios[i];
      // The test looks at the whole part, not at the columns of this table, so all the tables of a
      // part list the same radios, some perhaps with empty cells.
      if (std::none_of(radio.parms.begin(), radio.parms.end(),
                       [&](const TreportParm& p) { return p.expansion == expansion; }))
        continue;
      out_ += "<tr>" + cell(radio.name);
      for (size_t l = from; l < to; ++l) {
        const auto p = std::find_if(radio.parms.begin(), radio.parms.end(),
                                    [&](const TreportParm& q) { return q.label == labels[l]; });
        // A radio without this parameter still gets an empty cell, which keeps the later values
        // under their own headings.
        out_ += p == radio.parms.end() ? cell("") : cell(p->value + (p->differs() ? " *" : ""));
      }
      out_ += "</tr>";
    }
    out_ += "</tbody></table>";
    return true;
  }

  void health() {
    out_ += "<h2 class=\"page\">Health</h2>";
    // The section is written even without a run, so the reader sees that the data is absent and
    // not that all was well.
    if (!r_.hasHealth) {
      out_ += "<p>No monitoring run was given.</p>";
      return;
    }
    // The degree sign's bytes and the C are separate literals because a hex escape takes in every
    // hex digit that follows, and C is one.
    out_ += "<p>" + std::to_string(r_.historyPolls) + " polls from " +
            escape(localDateTime(r_.historyFromMs)) + " to " +
            escape(localDateTime(r_.historyToMs)) + ". Limits: RSSI at or below " +
            std::to_string(r_.limits.weakRssiDbm) + " dBm, supply below " +
            oneDecimal(r_.limits.lowVolts) + " V, temperature above " +
            std::to_string(r_.limits.highCelsius) +
            " \xC2\xB0"
            "C, " +
            std::to_string(r_.limits.missedInRow) + " unanswered polls in a row.";
    if (r_.historySkippedRows > 0)
      out_ += " " + std::to_string(r_.historySkippedRows) + " rows of the file were no polls.";
    out_ += "</p>";
    size_t past = 0;
    // Counts radios, not problems: a radio with three problems adds 1.
    for (const auto& h : r_.health) past += h.problems.empty() ? 0 : 1;
    out_ += "<p>" + std::to_string(past) + (past == 1 ? " radio was" : " radios were") +
            " past a limit.</p>";
    out_ += "<table class=\"compact\">" +
            headerRow({"ID", "Name", "Polls", "OK %", "Mean ms", "Worst ms", "RSSI min",
                       "RSSI mean", "RSSI max", "Supply V",
                       "Temp. \xC2\xB0"
                       "C",
                       "Limits"}) +
            "<tbody>";
    // Collected while the rows are built and written after the table, so the rows stay on one line
    // and the full reasons follow as a list.
    std::string reasons;
    for (const TreportHealth& h : r_.health) {
      out_ += "<tr>" + cell(std::to_string(h.id)) + cell(h.name) + cell(std::to_string(h.polls)) +
              cell(oneDecimal(h.okPercent)) +
              cell(h.meanResponseMs < 0 ? "-" : std::to_string(h.meanResponseMs)) +
              cell(h.worstResponseMs < 0 ? "-" : std::to_string(h.worstResponseMs)) +
              cell(h.rssiMin ? std::to_string(*h.rssiMin) : "-") +
              cell(h.rssiMean ? oneDecimal(*h.rssiMean) : "-") +
              cell(h.rssiMax ? std::to_string(*h.rssiMax) : "-") +
              cell(range(h.centiVoltsMin, h.centiVoltsMax, readingtext::voltsText)) +
              cell(range(h.deciCelsiusMin, h.deciCelsiusMax, readingtext::celsiusText)) +
              (h.problems.empty() ? cell("Within all") : "<td class=\"past\">Past a limit</td>") +
              "</tr>";
      for (const auto& p : h.problems)
        reasons += "<li>" + escape(radioTitle(h.id, h.name) + ": " + p) + "</li>";
    }
    out_ += "</tbody></table>";
    if (!reasons.empty()) out_ += "<h3>Past a limit</h3><ul>" + reasons + "</ul>";
  }

  bool plots(TreportProgress* progress) {
    if (!r_.hasHealth) return true;
    // Pointers into the report's own plots; they stay valid because the report is not changed
    // while it is written.
    std::vector<const TreportPlot*> all;
    for (const auto& p : r_.plots) all.push_back(&p);
    // The titles are the page's text, so a search finds them; the pictures hold the lines.
    out_ += "<h2 class=\"page\">RSSI</h2><p><b>RSSI of every radio</b><br/>" +
            svg_.embed(reportsvg::rssiPlot(all, r_.historyFromMs, r_.historyToMs, kPlotWidth,
                                           kOverviewHeight),
                       kPlotWidth, kOverviewHeight) +
            "</p>";
    // Each radio's picture gets the same start and end time as the common one, so the plots can be
    // compared by position even where a radio has few polls.
    for (size_t i = 0; i < r_.plots.size(); ++i) {
      if (progress && !progress->step(TreportStage::Contents, i, r_.plots.size())) return false;
      const TreportPlot& p = r_.plots[i];
      out_ += "<p><b>" + escape(radioTitle(p.id, p.name)) + "</b><br/>" +
              svg_.embed(reportsvg::rssiPlot({&p}, r_.historyFromMs, r_.historyToMs, kPlotWidth,
                                             kRadioPlotHeight),
                         kPlotWidth, kRadioPlotHeight) +
              "</p>";
    }
    return true;
  }

  // Gives out the buffer itself, so the caller can write the head and the closing tags around the
  // sections.
  std::string& out() { return out_; }

 private:
  void row(const std::string& label, const std::string& value) {
    out_ += "<tr>" + cell(label, "th") + cell(value) + "</tr>";
  }

  // Which tree the picture is: the one a monitoring run showed, or the one the settings make.
  std::string treeCaption() const {
    // The caption follows the presence of a poll time, so that must be set only when the tree
    // comes from a run.
    if (r_.treePolledAtMs)
      return "As polled at " + localDateTime(*r_.treePolledAtMs) +
             ", the last poll of the monitoring run: each radio below the master or repeater it "
             "was attached to.";
    return "As the project defines it: each radio below the master its settings bind it to, a "
           "roaming radio below the only master.";
  }

  // The note's lines kept as the technician typed them.
  std::string noteText() const {
    std::string s;
    // Escaping comes first; done afterwards it would turn the inserted breaks into visible text.
    // Each newline is replaced, not kept, since the note's style preserves newlines and would
    // break the line twice.
    for (char c : escape(r_.note)) s += c == '\n' ? std::string("<br/>") : std::string(1, c);
    return s;
  }

  const TsiteReport& r_;
  TsvgEmbed& svg_;
  std::string out_;
};

}  // namespace

std::optional<std::string> reportHtml(const TsiteReport& report, TreportLayout layout,
                                      TsvgEmbed* svg, TreportProgress* progress) {
  // Declared before the writer, which keeps a reference to it when no embedder is given.
  InlineSvg inlineSvg;
  Writer w(report, svg ? *svg : inlineSvg);
  std::string& out = w.out();
  out +=
      "<!DOCTYPE html>\n<html xmlns=\"http://www.w3.org/1999/xhtml\" lang=\"en\"><head>"
      "<meta charset=\"utf-8\"/><title>";
  out += escape(report.brand + " Site Report: " + report.projectName);
  out += "</title><style>";
  out += kStyle;
  out += "</style></head><body>";
  w.cover();
  w.network();
  // Only the chosen layout runs. A false result ends the report here, before the health section is
  // built.
  const bool done = layout == TreportLayout::PerRadioPages ? w.radiosPerPage(progress)
                                                           : w.radiosCompact(progress);
  if (!done) return std::nullopt;
  w.health();
  if (!w.plots(progress)) return std::nullopt;
  out += "</body></html>\n";
  // out is a reference to the writer's member, so without the move the whole text would be copied.
  // The writer is not used after this.
  return std::move(out);
}

// The target is touched only by the final rename; until then a failure leaves an existing report
// as it was. The temporary name is fixed, so two writes to the same path at once would share it.
std::string writeReportHtml(const std::string& html, const std::string& path) {
  const std::string temp = path + ".tmp";
  // Cleared so that the reason given below belongs to this write and not to an earlier call.
  errno = 0;
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    if (out) out << html;
    // Flushed before the test, because an error such as a full disk may appear only when the
    // buffered text goes out.
    out.flush();
    if (!out) {
      // The reason is taken before the removal, which could change errno.
      const std::string why = errno ? std::strerror(errno) : "the write failed";
      std::error_code ec;
      std::filesystem::remove(temp, ec);
      return "Cannot write " + path + ": " + why + ".";
    }
  }
  std::error_code ec;
  // The stream was closed at the end of the block above, so the complete file is moved. Both names
  // lie in the same directory, and an existing target is replaced.
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    std::filesystem::remove(temp, ec);
    return "Cannot write " + path + ": " + ec.message() + ".";
  }
  return {};
}

}  // namespace z70
