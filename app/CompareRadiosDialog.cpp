/*
 * Gathers the settings of several radios, compares them and offers the result as a table and as
 * CSV. comparedRadios builds one column per radio, open keeps those columns and the rows
 * compareSettings derives from them, and exportClick later writes the same stored data without
 * reading a radio again. Values are matched to radios by position alone, so radios_ and rows_ must
 * be replaced together.
 */
#include "app/CompareRadiosDialog.h"

#include <algorithm>

#include "health/HistoryCsv.h"
#include "platform/DurableFile.h"
#include "project/Project.h"

namespace z70 {

namespace {
constexpr int kGap = 8;
constexpr int kButtonWidth = 100;
constexpr int kButtonHeight = 26;
constexpr int kCaptionWidth = 170;
constexpr int kMarkWidth = 60;
constexpr int kColumnWidth = 150;
constexpr int kTableHeight = 430;
constexpr int kSummaryHeight = 20;
constexpr int kMinWidth = 560;
constexpr int kMaxWidth = 1240;

// Room for the heading (the view widens a column to its contents as well).
int columnWidth(const TcomparedRadio& radio) {
  // Estimates 7 pixels per byte of heading plus 16: the 17 bytes of "Pump (1), project" give 135,
  // so the minimum of 150 holds, while 30 bytes give 226.
  return std::max(kColumnWidth, 7 * static_cast<int>(comparedHeading(radio).size()) + 16);
}
}  // namespace

// A radio without a name still gets a distinct heading through its ID, such as "Radio (5), read
// live".
std::string comparedHeading(const TcomparedRadio& radio) {
  return (radio.name.empty() ? "Radio" : radio.name) + " (" + std::to_string(radio.radioId) +
         "), " + (radio.live ? comparetext::kLive : comparetext::kProject);
}

std::string compareCsv(const std::vector<TcomparedRadio>& radios,
                       const std::vector<TcomparedRow>& rows) {
  std::string out = "Parameter";
  // The heading has a comma of its own before "project" or "read live"; written without cell() it
  // would split into two columns.
  for (const TcomparedRadio& r : radios) out += "," + historycsv::cell(comparedHeading(r));
  out += ",Differs\r\n";
  for (const TcomparedRow& row : rows) {
    out += historycsv::cell(row.caption);
    // Relies on each row holding one value per radio in the order of radios; otherwise the values
    // slip under the wrong heading.
    for (const std::string& v : row.values) out += "," + historycsv::cell(v);
    out += row.differs ? ",yes\r\n" : ",\r\n";
  }
  return out;
}

// Columns follow the order of radioIds. A radio that does not answer keeps its project values and
// live stays false, so its heading says "project".
std::vector<TcomparedRadio> comparedRadios(const Tproject& project,
                                           const std::vector<std::int32_t>& radioIds,
                                           TchangeRadios* live) {
  std::vector<TcomparedRadio> out;
  for (std::int32_t id : radioIds) {
    TcomparedRadio r;
    r.radioId = id;
    r.name = project.storedRadio(id).name;
    r.settings = project.radioSettings(id);
    if (live) {
      if (std::optional<TradioSettings> read = live->read(id)) {
        // What the radio reports over what the project holds: a value it does not report stays.
        for (const auto& [parm, text] : read->texts()) r.settings.set(parm, text);
        r.live = true;
      }
    }
    out.push_back(std::move(r));
  }
  return out;
}

TcompareRadiosDialog::TcompareRadiosDialog(Dialogs& dialogs)
    : Form("compareRadios"), dialogs_(dialogs) {
  setCaption("Compare Radios");
  add(summary);
  add(table);
  add(exportCsv);
  exportCsv.setCaption("&Export CSV...");
  exportCsv.onClick = [this] { exportClick(); };
  add(close);
  close.setCaption("Close");
  close.isCancel = true;
  close.onClick = [this] { hide(); };
  layOut();
}

void TcompareRadiosDialog::layOut() {
  int columns = 0;
  for (const TcomparedRadio& r : radios_) columns += columnWidth(r);
  // The fixed parts add up to 270: two columns of 150 give 570, no radios at all (as in the
  // constructor) give the minimum of 560, and seven columns of 150 would need 1320 and are held at
  // 1240.
  const int width = std::min(
      kMaxWidth, std::max(kMinWidth, kCaptionWidth + kMarkWidth + columns + 2 * kGap + 24));
  int y = kGap;
  summary.setBounds(kGap, y, width - 2 * kGap, kSummaryHeight);
  y += kSummaryHeight + kGap;
  table.setBounds(kGap, y, width - 2 * kGap, kTableHeight);
  y += kTableHeight + kGap;
  exportCsv.setBounds(width - 2 * (kButtonWidth + kGap), y, kButtonWidth, kButtonHeight);
  close.setBounds(width - kButtonWidth - kGap, y, kButtonWidth, kButtonHeight);
  setBounds(left(), top(), width, y + kButtonHeight + kGap);
}

bool TcompareRadiosDialog::open(std::vector<TcomparedRadio> radios, std::string folder) {
  // Refused before anything is stored, so an earlier comparison stays as it was.
  if (radios.size() < 2) {
    dialogs_.error(comparetext::kFewerThanTwo);
    return false;
  }
  radios_ = std::move(radios);
  folder_ = std::move(folder);
  std::vector<TradioSettings> settings;
  for (const TcomparedRadio& r : radios_) settings.push_back(r.settings);
  rows_ = compareSettings(settings);

  // The column order must match the sub-items filled below: "Differs" comes second on screen,
  // whereas compareCsv puts it last.
  std::vector<ListView::Column> columns = {{"Parameter", kCaptionWidth}, {"Differs", kMarkWidth}};
  for (const TcomparedRadio& r : radios_) columns.push_back({comparedHeading(r), columnWidth(r)});
  table.setColumns(std::move(columns));
  std::vector<ListView::Item> items;
  size_t differing = 0;
  for (const TcomparedRow& row : rows_) {
    ListView::Item item;
    item.caption = row.caption;
    item.subItems.push_back(row.differs ? comparetext::kDiffers : "");
    item.subItems.insert(item.subItems.end(), row.values.begin(), row.values.end());
    if (row.differs) {
      item.background = kDiffering;
      ++differing;
    }
    items.push_back(std::move(item));
  }
  table.setItems(std::move(items));
  const bool anyLive = std::any_of(radios_.begin(), radios_.end(),
                                   [](const TcomparedRadio& r) { return r.live; });
  summary.setCaption(
      std::to_string(differing) + " of " + std::to_string(rows_.size()) +
      " parameters differ (marked \"" + comparetext::kDiffers + "\"). " +
      (anyLive ? "Columns marked \"read live\" show what the radio reported just now, the "
                 "others what the project holds."
               : "Every column shows what the project holds."));
  // The width depends on radios_, and the view takes its size from the form when shown, so this
  // runs after the radios are stored and before show.
  layOut();
  show();
  return true;
}

void TcompareRadiosDialog::exportClick() {
  // Nothing to export until open has accepted a comparison.
  if (radios_.size() < 2) return;
  const std::string path =
      dialogs_.saveFile("Export Comparison", "CSV files (*.csv)|*.csv", folder_, "csv");
  if (path.empty()) return;
  // The returned text is the reason for a failure; empty means the file was written.
  const std::string problem = writeFileDurably(path, compareCsv(radios_, rows_));
  if (!problem.empty()) {
    dialogs_.error("The comparison could not be written to " + path + ": " + problem);
    return;
  }
  dialogs_.info("The comparison is written to " + path + ".");
}

}  // namespace z70
