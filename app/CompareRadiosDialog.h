#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "link/NetworkChange.h"
#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "project/RadioComparison.h"
#include "radio/RadioSettings.h"

namespace z70 {

class Tproject;

// One radio's column of a comparison: who it is, its settings and where they came from.
struct TcomparedRadio {
  std::int32_t radioId = 0;
  std::string name;
  TradioSettings settings;
  bool live = false;  // read from the radio just now; else what the project holds
};

namespace comparetext {
inline constexpr const char* kFewerThanTwo =
    "Select two or more radios to compare: Ctrl+click adds a radio to the selection.";
inline constexpr const char* kDiffers = "differs";  // the marker of a differing row
inline constexpr const char* kProject = "project";
inline constexpr const char* kLive = "read live";
}  // namespace comparetext

// A column's heading: "Pump (1), project".
std::string comparedHeading(const TcomparedRadio& radio);

// The comparison as CSV (RFC 4180, UTF-8, CR LF): "Parameter", one column per radio headed as
// on screen, and "Differs" ("yes" or empty); names and values a spreadsheet would take for a
// formula stay text.
std::string compareCsv(const std::vector<TcomparedRadio>& radios,
                       const std::vector<TcomparedRow>& rows);

// The radios' columns: the project's values, or, where live is given and the radio answers, what
// it reports now. UI thread (live reads are whole transfers, over when they return).
std::vector<TcomparedRadio> comparedRadios(const Tproject& project,
                                           const std::vector<std::int32_t>& radioIds,
                                           TchangeRadios* live);

// "Compare Radios": two or more radios' settings side by side, a column per radio, a row per
// parameter, the rows whose values differ marked in colour and by a word; "Export CSV..." writes
// the table to a file the user chooses (whole or not at all). UI thread only.
class TcompareRadiosDialog : public Form {
 public:
  explicit TcompareRadiosDialog(Dialogs& dialogs);

  // Shows the radios side by side; fewer than two are refused with a message (false).
  // folder: where the file dialog starts.
  bool open(std::vector<TcomparedRadio> radios, std::string folder);

  Label summary{"summary"};  // how many rows differ, where the columns' values come from
  ListView table{"table"};
  Button exportCsv{"exportCsv"};  // "&Export CSV...": asks for the file, writes the table
  Button close{"close"};          // "Close"

  const std::vector<TcomparedRow>& rows() const { return rows_; }
  void exportClick();

  // The background of a differing row.
  static constexpr std::uint32_t kDiffering = 0xFFE7A8;

 private:
  void layOut();

  Dialogs& dialogs_;
  std::vector<TcomparedRadio> radios_;
  std::vector<TcomparedRow> rows_;
  std::string folder_;
};

}  // namespace z70
