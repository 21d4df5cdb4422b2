#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "health/HealthLimits.h"
#include "health/PlotSeries.h"
#include "health/PollHistory.h"
#include "health/RunTree.h"
#include "project/ProjectNames.h"

namespace z70 {

// The content of a site report: what a technician hands over when a site is commissioned. Built
// from a project file and, optionally, the polls of a monitoring run; the HTML and PDF writers
// only lay it out. Plain values; any thread.

// One parameter of a radio: its label and value as the parameter panel shows them, and the
// factory value it is compared with (none for a parameter without one, such as the radio ID).
struct TreportParm {
  std::string label;
  std::string value;
  std::optional<std::string> factory;
  bool expansion = false;  // one of the I/O expansion settings of a type 0 radio
  bool differs() const { return factory && *factory != value; }
};

struct TreportRadio {
  int32_t id = 0;
  std::string name;
  std::string type;        // the model name
  std::string mode;        // "Master", "Slave", "Repeater"
  std::string attachedTo;  // "Radio 3 (North)" when bound to a master, else "Roaming"
  std::string serial;      // "9600 8-N-1", with ", Hardware" for hardware handshaking
  std::vector<TreportParm> parms;
};

// A node of the network tree, in drawing order: depth 0 the roots (masters, and radios bound to
// none), each deeper level the radios below the node above them.
struct TreportTreeNode {
  int32_t id = 0;
  std::string text;  // "Radio 3 North (Master)"
  int depth = 0;
  bool operator==(const TreportTreeNode&) const = default;
};

// The health of one radio over the polls of the history.
struct TreportHealth {
  int32_t id = 0;
  std::string name;
  int64_t polls = 0;
  int64_t answered = 0;
  double okPercent = 0;
  int32_t meanResponseMs = -1;  // -1: never answered
  int32_t worstResponseMs = -1;
  std::optional<int32_t> rssiMin, rssiMax;
  std::optional<double> rssiMean;
  std::optional<int64_t> centiVoltsMin, centiVoltsMax;
  std::optional<int64_t> deciCelsiusMin, deciCelsiusMax;
  int32_t longestMissedRun = 0;
  // Why the radio is past a limit at its worst over the run; empty when it never was.
  std::vector<std::string> problems;
};

// A radio's RSSI over the run, already reduced to what a page can draw.
struct TreportPlot {
  int32_t id = 0;
  std::string name;
  std::vector<TplotPoint> rssi;
};

struct TsiteReport {
  std::string brand;  // the product label
  std::string projectName;
  std::string projectFile;
  std::string date;  // when the report was made, local "YYYY-MM-DD HH:MM"
  std::string note;  // the technician's own words
  std::string version;

  std::vector<TreportParm> group;       // the group parameters
  std::vector<std::string> blockedMHz;  // the blocked frequencies in use
  std::vector<TreportRadio> radios;     // ascending ID
  // The last monitoring run's tree when one was given, else the project's: masters with the
  // radios bound to them, a roaming radio below the only master.
  std::vector<TreportTreeNode> tree;
  std::optional<int64_t> treePolledAtMs;  // the run's last poll; none: the project's tree
  std::vector<std::string> notInTree;     // radios of the project the run's tree did not hold

  bool hasHealth = false;
  int64_t historyFromMs = 0, historyToMs = 0;
  size_t historyPolls = 0;
  size_t historySkippedRows = 0;
  ThealthLimits limits;
  std::vector<TreportHealth> health;  // radios that were polled, ascending ID
  std::vector<TreportPlot> plots;     // same order
};

// What a long report is busy with: reading the radios and making its text, laying the text out
// on pages (PDF only), painting the pages (PDF only).
enum class TreportStage { Contents, Layout, Pages };

// Told how far a long build or layout has come, done of total within the stage; returns false
// to stop it (Cancel).
class TreportProgress {
 public:
  virtual ~TreportProgress() = default;
  virtual bool step(TreportStage stage, size_t done, size_t total) = 0;
};

struct TreportInput {
  std::filesystem::path projectFile;
  TprojectNames names;
  std::string note;
  std::string date;
  std::string programVersion;
  const std::vector<ThistorySample>* history = nullptr;  // none: no health part
  const TrunTree* runTree = nullptr;                     // none: the tree is drawn from the project
  size_t historySkippedRows = 0;
  ThealthLimits limits;
  int plotColumns = 600;  // points kept per plot: the widest plot's pixel columns
};

struct TreportBuild {
  std::optional<TsiteReport> report;
  std::string problem;  // why there is none (a project refused, cancelled)
};

// Reads the project through the project code into a panel of its own (the program's panel is
// not touched, the file is not written) and computes the health from the history.
TreportBuild buildSiteReport(const TreportInput& input, TreportProgress* progress = nullptr);

// The health figures of one radio's polls (oldest first) judged by the limits.
TreportHealth healthOf(int32_t id, const std::vector<ThistorySample>& polls,
                       const ThealthLimits& limits);

// "2026-12-15 14:03" in local time.
std::string localDateTime(int64_t timeMs);

}  // namespace z70
