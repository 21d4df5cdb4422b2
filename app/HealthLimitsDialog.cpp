/*
 * Lets the user change the health limits as text and hands back numbers that passed the checks.
 * edit() keeps the limits and the callback, fills the boxes and shows the form. OK runs
 * saveClick(), which reads the boxes and either leaves the form open after a message or hides it
 * and calls the callback.
 */
#include "app/HealthLimitsDialog.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace z70 {

namespace {
constexpr int kGap = 8;
constexpr int kLabelWidth = 190;
constexpr int kBoxWidth = 70;
constexpr int kUnitWidth = 50;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 80;
}  // namespace

ThealthLimitsDialog::ThealthLimitsDialog(Dialogs& dialogs)
    : Form("healthLimits"), dialogs_(dialogs) {
  setCaption("Health Limits");
  const auto& fields = healthLimitFields();
  int top = kGap;
  for (size_t n = 0; n < kFields; ++n) {
    add(labels_[n]).setBounds(kGap, top + 3, kLabelWidth, kRowHeight - 6);
    labels_[n].setCaption(fields[n].caption);
    labels_[n].focusControl = &boxes_[n];
    add(boxes_[n]).setBounds(kGap * 2 + kLabelWidth, top, kBoxWidth, kRowHeight);
    add(units_[n]).setBounds(kGap * 3 + kLabelWidth + kBoxWidth, top + 3, kUnitWidth,
                             kRowHeight - 6);
    units_[n].setCaption(fields[n].unit);
    top += kRowHeight + kGap;
  }
  // 4 * 8 + 190 + 70 + 50 gives 342, which puts OK at 342 - 2 * 88 = 166 and Cancel at 342 - 88 =
  // 254.
  const int width = kGap * 4 + kLabelWidth + kBoxWidth + kUnitWidth;
  top += kGap;
  add(save).setBounds(width - 2 * (kButtonWidth + kGap), top, kButtonWidth, 26);
  save.setCaption("OK");
  save.isDefault = true;
  save.onClick = [this] { saveClick(); };
  add(cancel).setBounds(width - kButtonWidth - kGap, top, kButtonWidth, 26);
  cancel.setCaption("Cancel");
  cancel.isCancel = true;
  cancel.onClick = [this] { hide(); };
  setBounds(0, 0, width, top + 26 + kGap);
}

std::string ThealthLimitsDialog::boxText(const ThealthLimitField& field, double value) {
  char buf[32];
  // The text is rounded to the field's decimals and readBoxes() parses it again, so with one
  // decimal a limit of 11.04 comes back as 11.0 after OK.
  std::snprintf(buf, sizeof buf, "%.*f", field.decimals, value);
  return buf;
}

void ThealthLimitsDialog::edit(const ThealthLimits& limits, Taccepted accepted) {
  shown_ = limits;
  accepted_ = std::move(accepted);
  const auto& fields = healthLimitFields();
  for (size_t n = 0; n < kFields; ++n) boxes_[n].setText(boxText(fields[n], limitValue(limits, n)));
  show();
}

std::optional<ThealthLimits> ThealthLimitsDialog::readBoxes() {
  const auto& fields = healthLimitFields();
  // Starts from the limits last shown and replaces them one by one; the first bad box returns
  // none, so a partly changed set never leaves here.
  ThealthLimits limits = shown_;
  for (size_t n = 0; n < kFields; ++n) {
    const ThealthLimitField& f = fields[n];
    const std::string& text = boxes_[n].text();
    // Numbers as typed here use the point, whatever the desktop's language.
    double value = 0;
    // std::from_chars skips no spaces itself, so leading ones are passed over here; anything after
    // the number, as in "12 V", makes the box invalid.
    const char* begin = text.data();
    while (begin < text.data() + text.size() && *begin == ' ') ++begin;
    const auto [end, ec] = std::from_chars(begin, text.data() + text.size(), value);
    const bool number = ec == std::errc() && end == text.data() + text.size();
    if (!number || value < f.min || value > f.max ||
        (f.decimals == 0 && value != std::floor(value))) {
      dialogs_.error((std::string(f.caption) + ": enter a value from " + boxText(f, f.min) +
                      " to " + boxText(f, f.max) + " " + f.unit + "."));
      focusControl(&boxes_[n]);
      return std::nullopt;
    }
    limits = withLimit(limits, n, value);
  }
  return limits;
}

void ThealthLimitsDialog::saveClick() {
  const std::optional<ThealthLimits> limits = readBoxes();
  if (!limits) return;
  hide();
  if (accepted_) accepted_(*limits);
}

}  // namespace z70
