#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>

#include "health/HealthLimits.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"

namespace z70 {

// The limits dialog: one box per limit (weak RSSI, low voltage, high temperature, missed polls)
// with its caption and unit, OK and Cancel. OK checks every box against its range and names the
// first that is out of it; the limits it returns are kept by the caller. UI thread only.
class ThealthLimitsDialog : public Form {
 public:
  static constexpr size_t kFields = 4;

  explicit ThealthLimitsDialog(Dialogs& dialogs);

  // What becomes of limits accepted with OK.
  using Taccepted = std::function<void(const ThealthLimits&)>;
  // Shows the limits in the boxes; OK hands the checked new ones to accepted and closes.
  void edit(const ThealthLimits& limits, Taccepted accepted);

  Edit& box(size_t n) { return boxes_[n]; }
  Label& label(size_t n) { return labels_[n]; }
  Label& unit(size_t n) { return units_[n]; }
  Button save{"save"};      // "OK": checks the boxes and closes
  Button cancel{"cancel"};  // "Cancel": closes, nothing changes

  // OK: the limits the boxes hold, or none (after a message) when a box is out of range.
  std::optional<ThealthLimits> readBoxes();
  void saveClick();

  // A limit as its box shows it ("-95", "11.0").
  static std::string boxText(const ThealthLimitField& field, double value);

 private:
  Dialogs& dialogs_;
  std::array<Edit, kFields> boxes_{Edit{"weakRssi"}, Edit{"lowVoltage"}, Edit{"highTemperature"},
                                   Edit{"missedPolls"}};
  std::array<Label, kFields> labels_{Label{"lWeakRssi"}, Label{"lLowVoltage"},
                                     Label{"lHighTemperature"}, Label{"lMissedPolls"}};
  std::array<Label, kFields> units_{Label{"uWeakRssi"}, Label{"uLowVoltage"},
                                    Label{"uHighTemperature"}, Label{"uMissedPolls"}};
  ThealthLimits shown_;
  Taccepted accepted_;
};

}  // namespace z70
