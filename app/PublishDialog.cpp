/*
 * Lays out a dialog of five text boxes, fills them from a set of publishing options and hands
 * checked options back through a callback. Captions, hints and boxes share one index, the Box
 * enumeration, so the text table must keep its order. A call to edit stores the options, the
 * project name and the callback; OK then reads the boxes against that stored state, and Cancel
 * only hides the form.
 */
#include "app/PublishDialog.h"

namespace z70 {

namespace {
constexpr int kGap = 8;
constexpr int kLabelWidth = 120;
constexpr int kBoxWidth = 380;
constexpr int kRowHeight = 24;
constexpr int kHintHeight = 16;
constexpr int kButtonWidth = 80;

struct BoxText {
  const char* name;  // the caption, and the box in messages
  const char* hint;
};

// "{project}" in a hint is the default prefix of the project open.
constexpr BoxText kTexts[TpublishDialog::kBoxes] = {
    {"MQTT broker", "mqtt://HOST[:PORT] or mqtts://HOST[:PORT]; blank: no MQTT"},
    {"Topic prefix", "Blank: {project}"},
    {"Credentials file",
     "Lines username= and password=, its owner's alone; blank: the environment"},
    {"CA file", "For mqtts://; blank: the system's certificates"},
    {"Metrics address", "[HOST:]PORT of /metrics (loopback unless a host is given); blank: none"},
};

// Strips spaces and tabs at both ends only: "  a b " gives first = 2, last = 4 and so "a b". Text
// of blanks alone returns early, since substr from npos would throw.
std::string trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

TpublishDialog::TpublishDialog(Dialogs& dialogs) : Form("publish"), dialogs_(dialogs) {
  setCaption("Publish");
  int top = kGap;
  // A row takes 24 + 2 + 16 + 8 = 50 pixels, so the boxes start at 8, 58, 108, 158 and 208.
  for (size_t n = 0; n < kBoxes; ++n) {
    add(labels_[n]).setBounds(kGap, top + 3, kLabelWidth, kRowHeight - 6);
    labels_[n].setCaption(std::string(kTexts[n].name) + ":");
    labels_[n].focusControl = &boxes_[n];
    add(boxes_[n]).setBounds(kGap * 2 + kLabelWidth, top, kBoxWidth, kRowHeight);
    top += kRowHeight + 2;
    add(hints_[n]).setBounds(kGap * 2 + kLabelWidth, top, kBoxWidth, kHintHeight);
    hints_[n].setCaption(kTexts[n].hint);
    top += kHintHeight + kGap;
  }
  const int width = kGap * 3 + kLabelWidth + kBoxWidth;
  top += kGap;
  // The width is 24 + 120 + 380 = 524, which puts OK at 348 and Cancel at 436, with one gap
  // between them.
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

std::optional<TpublishDialog::Box> TpublishDialog::boxOf(TpublishField field) {
  switch (field) {
    case TpublishField::Broker:
      return kBroker;
    case TpublishField::Topic:
      return kTopic;
    case TpublishField::Credentials:
      return kCredentials;
    case TpublishField::CaFile:
      return kCaFile;
    case TpublishField::Metrics:
      return kMetrics;
    case TpublishField::None:
    case TpublishField::Csv:
      break;
  }
  // Fields without a box give none; readBoxes then shows the bare message and leaves the focus
  // alone.
  return std::nullopt;
}

void TpublishDialog::edit(const TpublishOptions& options, const std::string& projectName,
                          Taccepted accepted) {
  shown_ = options;
  projectName_ = projectName;
  accepted_ = std::move(accepted);
  const std::string values[kBoxes] = {options.mqttUrl, options.mqttTopic, options.mqttCredentials,
                                      options.mqttCaFile, options.metricsListen};
  for (size_t n = 0; n < kBoxes; ++n) boxes_[n].setText(values[n]);
  std::string topicHint = kTexts[kTopic].hint;
  const std::string prefix = projectName.empty() ? std::string("z70/<project file name>")
                                                 : defaultTopicPrefix(projectName);
  // The hint is built afresh from the table each time, so the placeholder of 9 characters is there
  // to find on every call. A table text without it would make replace throw.
  topicHint.replace(topicHint.find("{project}"), 9, prefix);
  hints_[kTopic].setCaption(topicHint);
  focusControl(&boxes_[kBroker]);
  show();
}

std::optional<TpublishOptions> TpublishDialog::readBoxes() {
  // Starting from the options shown keeps the values that have no box here.
  TpublishOptions options = shown_;
  options.mqttUrl = trimmed(boxes_[kBroker].text());
  options.mqttTopic = trimmed(boxes_[kTopic].text());
  options.mqttCredentials = trimmed(boxes_[kCredentials].text());
  options.mqttCaFile = trimmed(boxes_[kCaFile].text());
  options.metricsListen = trimmed(boxes_[kMetrics].text());
  // The checks of a run's start; what they read (a password among it) is dropped here.
  TpublishPlan plan;
  const TpublishProblem problem = readPublishOptions(options, projectName_, plan);
  if (!problem) return options;
  const std::optional<Box> box = boxOf(problem.field);
  dialogs_.error(box ? std::string(kTexts[*box].name) + ": " + problem.text : problem.text);
  if (box) focusControl(&boxes_[*box]);
  return std::nullopt;
}

void TpublishDialog::saveClick() {
  const std::optional<TpublishOptions> options = readBoxes();
  if (!options) return;
  // Reached only with valid options; a refused entry leaves the dialog open with the typed text.
  // The form is hidden before the callback runs.
  hide();
  if (accepted_) accepted_(*options);
}

}  // namespace z70
