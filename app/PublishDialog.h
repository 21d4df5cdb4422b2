#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "publish/MonitorPublishing.h"

namespace z70 {

// "&Publish...": where a monitoring run's polls go besides the screen. One box each for the
// MQTT broker, its topic prefix, the credentials file, the CA file and the metrics address, a
// line under each saying what it takes and what blank means; OK and Cancel. OK reads the boxes
// as a run's start would (z70cli's checks) and names the first box that is wrong; the options
// it returns are kept by the caller. No password is asked for: it comes from the credentials
// file or the environment only. UI thread only.
class TpublishDialog : public Form {
 public:
  // The boxes, top to bottom.
  enum Box : size_t { kBroker, kTopic, kCredentials, kCaFile, kMetrics, kBoxes };

  explicit TpublishDialog(Dialogs& dialogs);

  // What becomes of options accepted with OK.
  using Taccepted = std::function<void(const TpublishOptions&)>;
  // Shows the options in the boxes; projectName (the open project's file name, may be empty)
  // gives the default topic prefix its hint. OK hands the checked new ones to accepted, closes.
  void edit(const TpublishOptions& options, const std::string& projectName, Taccepted accepted);

  Edit& box(size_t n) { return boxes_[n]; }
  Label& label(size_t n) { return labels_[n]; }
  Label& hint(size_t n) { return hints_[n]; }
  Button save{"save"};      // "OK": checks the boxes and closes
  Button cancel{"cancel"};  // "Cancel": closes, nothing changes

  // The box of an option, for its message.
  static std::optional<Box> boxOf(TpublishField field);
  // OK: the options the boxes hold (blanks trimmed), or none (after a message naming the box)
  // when one is wrong.
  std::optional<TpublishOptions> readBoxes();
  void saveClick();

 private:
  Dialogs& dialogs_;
  std::array<Edit, kBoxes> boxes_{Edit{"broker"}, Edit{"topic"}, Edit{"credentials"},
                                  Edit{"caFile"}, Edit{"metrics"}};
  std::array<Label, kBoxes> labels_{Label{"lBroker"}, Label{"lTopic"}, Label{"lCredentials"},
                                    Label{"lCaFile"}, Label{"lMetrics"}};
  std::array<Label, kBoxes> hints_{Label{"hBroker"}, Label{"hTopic"}, Label{"hCredentials"},
                                   Label{"hCaFile"}, Label{"hMetrics"}};
  TpublishOptions shown_;
  std::string projectName_;
  Taccepted accepted_;
};

}  // namespace z70
