#include "radio/BlockedFrequencies.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

namespace z70 {

namespace {

constexpr const char* kCaption = "Blocked Frequency";
constexpr const char* kHint = "Enter frequencies in MHz with one decimal place (eg 915.7MHz)";
constexpr char kEsc = 27;
constexpr char kBackspace = 8;
constexpr int kRowHeight = 24;
constexpr int kRowPitch = 27;
// Wide enough that the dialog's caption fits in the title bar beside its buttons.
constexpr int kBoxWidth = 120;
constexpr int kLabelWidth = 110;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 25;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// "Frequency (MHz)  1" .. "Frequency (MHz) 12": a one-digit number gets two blanks.
std::string labelText(int number) {
  return std::string("Frequency (MHz)") + (number < 10 ? "  " : " ") + std::to_string(number);
}

// Tenths of a MHz written with one decimal: 9150 gives "915.0".
std::string mhzText(long long tenths) {
  return std::to_string(tenths / 10) + "." + std::to_string(tenths % 10);
}

// The text as a frequency in tenths of a MHz; a decimal point, no sign, no exponent.
std::optional<long long> tenthsOf(const std::string& text) {
  double mhz = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, mhz, std::chars_format::fixed);
  if (ec != std::errc() || ptr != end) return std::nullopt;
  // The bounds have one decimal; compare in tenths so 902.2 itself is inside.
  const double tenths = mhz * 10;
  if (tenths < TblockedFrequencies::kLowestTenths - 1e-6 ||
      tenths > TblockedFrequencies::kHighestTenths + 1e-6)
    return std::nullopt;
  return std::llround(tenths);
}

}  // namespace

std::optional<int> blockedFrequencyTenths(std::string_view text) {
  if (text.empty()) return 0;
  const auto point = text.find('.');
  const std::string_view whole = text.substr(0, point);
  const std::string_view tenth =
      point == std::string_view::npos ? std::string_view("0") : text.substr(point + 1);
  // What the key filter lets into a box: digits, and one digit after a point.
  if (whole.empty() || whole.size() > 3 || tenth.size() != 1) return std::nullopt;
  if (!std::all_of(whole.begin(), whole.end(), isDigit) || !isDigit(tenth[0])) return std::nullopt;
  int tenths = 0;
  for (char c : whole) tenths = tenths * 10 + (c - '0');
  tenths = tenths * 10 + (tenth[0] - '0');
  if (tenths < TblockedFrequencies::kLowestTenths || tenths > TblockedFrequencies::kHighestTenths)
    return std::nullopt;
  return tenths;
}

std::optional<std::string> blockedFrequencyProblem(std::string_view name, const std::string& text) {
  if (blockedFrequencyTenths(text)) return std::nullopt;
  return std::string(name) + ": \"" + text + "\" is not a frequency from " +
         mhzText(TblockedFrequencies::kLowestTenths) + " to " +
         mhzText(TblockedFrequencies::kHighestTenths) + " MHz with at most one decimal";
}

std::string blockedFrequencyName(int n) {
  return "Blocked frequency " + std::to_string(n + 1) + " (s" + std::to_string(pnBlockedFirst + n) +
         ")";
}

TblockedFrequencies::TblockedFrequencies(Values& values, Dialogs& dialogs)
    : Form("blockedFrequencies"), values_(values), dialogs_(dialogs) {
  setCaption(kCaption);
  for (int n = 0; n < blockedFrequencyCount; ++n) {
    const std::string reg = std::to_string(pnBlockedFirst + n);
    ls_[static_cast<size_t>(n)] = std::make_unique<Label>("ls" + reg);
    s_[static_cast<size_t>(n)] = std::make_unique<Edit>("s" + reg);
    Label& l = add(label(n));
    Edit& e = add(box(n));
    l.setCaption(labelText(n + 1));
    l.focusControl = &e;
    l.setBounds(kGap, kGap + n * kRowPitch, kLabelWidth, kRowHeight);
    e.setBounds(0, kGap + n * kRowPitch, kBoxWidth, kRowHeight);
    e.onEnter = [this, n] { s30Enter(n); };
    e.onKeyPress = [this, n](char& key) { s30KeyPress(n, key); };
    e.onExit = [this, n] { s30Exit(n); };
  }
  add(save).setCaption("OK");
  save.isDefault = true;
  save.onClick = [this] { saveClick(); };
  add(cancel).setCaption("Cancel");
  cancel.onClick = [this] { OnCancel(); };
  layOut();
  setClientSize(width(), height());
  onCreate = [this] { FormCreate(); };
  onShow = [this] { FormShow(); };
}

void TblockedFrequencies::FormCreate() {
  for (int n = 0; n < blockedFrequencyCount; ++n) {
    box(n).setHint(kHint);
    label(n).setHint(kHint);
  }
  values_.fill({});
}

void TblockedFrequencies::FormShow() {
  setCaption(kCaption);
  layOut();
  changed_ = false;
  savedValues_ = values_;
  fill_out_form();
}

// Labels 5 pixels from the left, the boxes 5 pixels right of the last (widest) label, the
// client area 5 pixels beyond the boxes; that width is also the smallest width.
void TblockedFrequencies::layOut() {
  const Label& last = label(blockedFrequencyCount - 1);
  const int boxLeft = last.left() + last.width() + kGap;
  for (int n = 0; n < blockedFrequencyCount; ++n) {
    label(n).setLeft(kGap);
    box(n).setLeft(boxLeft);
  }
  const int clientWidth = boxLeft + kBoxWidth + kGap;
  const int buttonsTop = kGap + blockedFrequencyCount * kRowPitch + kGap;
  const int buttonsLeft = std::max(kGap, clientWidth - 2 * kButtonWidth - 2 * kGap);
  save.setBounds(buttonsLeft, buttonsTop, kButtonWidth, kButtonHeight);
  cancel.setBounds(buttonsLeft + kButtonWidth + kGap, buttonsTop, kButtonWidth, kButtonHeight);
  const int clientHeight = buttonsTop + kButtonHeight + kGap;
  setBounds(left(), top(), clientWidth, clientHeight);
  setConstraints(clientWidth, 0, 0, 0);
}

void TblockedFrequencies::fill_out_form() {
  for (int n = 0; n < blockedFrequencyCount; ++n) box(n).setText(values_[static_cast<size_t>(n)]);
}

void TblockedFrequencies::s30Enter(int n) {
  entryText_[static_cast<size_t>(n)] = box(n).text();
}

void TblockedFrequencies::s30KeyPress(int n, char& key) {
  Edit& b = box(n);
  if (key == kEsc) {
    b.setText(entryText_[static_cast<size_t>(n)]);
    key = 0;
    return;
  }
  changed_ = true;
  const std::string& text = b.text();
  const size_t point = text.find('.');
  if (key == '.' && point == std::string::npos) return;
  if (key == kBackspace) return;
  // Position of the point counted from 1 (0: none), and the characters before the caret.
  const int p = point == std::string::npos ? 0 : static_cast<int>(point) + 1;
  const int c = b.selStart();
  if (c < p) {
    if (!isDigit(key)) key = 0;
    return;
  }
  // The one decimal digit is there already.
  if (p > 0 && p < static_cast<int>(text.size()) && b.selLength() == 0) {
    key = 0;
    return;
  }
  if (!isDigit(key)) key = 0;
}

void TblockedFrequencies::s30Exit(int n) {
  Edit& b = box(n);
  if (b.text().empty()) return;
  const std::optional<long long> tenths = tenthsOf(b.text());
  if (!tenths) {
    dialogs_.info(b.text() + " not in Range of " + mhzText(kLowestTenths) + " to " +
                  mhzText(kHighestTenths) + " MHz");
    b.setText("");
    return;
  }
  // Written with exactly one decimal: 915 and 915. become 915.0, and a leading zero or a
  // second decimal cannot turn the frequency into another number on the way to the radio.
  b.setText(mhzText(*tenths));
}

void TblockedFrequencies::saveClick() {
  for (int n = 0; n < blockedFrequencyCount; ++n) values_[static_cast<size_t>(n)] = box(n).text();
  hide();
}

void TblockedFrequencies::OnCancel() {
  values_ = savedValues_;
  fill_out_form();
  hide();
}

}  // namespace z70
