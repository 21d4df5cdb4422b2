#pragma once

#include <string>

#include "platform/Clock.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "radio/IoExpansionValues.h"

namespace z70 {

// The I/O expansion settings dialog of a type 0 radio: PLC emulation, PLC address, main serial
// port, sleep mode and timers, and the radio's clock. It shows and edits the main window's
// I/O expansion controls (TioExpansionValues); there is no copy of the settings, so Apply only
// hides it. Key filters, range checks, enabling rules and the change mark are its own.
// UI thread only.
class Tqvez70sRegs : public Form {
 public:
  // ioDialogCaption: the brand's caption for this dialog. values: the settings it edits.
  // clock: the PC's time for "Current Time" and for the clock box's first showing.
  Tqvez70sRegs(std::string ioDialogCaption, TioExpansionValues& values, const Clock& clock,
               Dialogs& dialogs);

  GroupBox box{"GroupBox1"};
  RadioGroup& emulationMode;
  Label lPLCAddress{"lPLCAddress"};
  Edit& plcAddress;
  Label lMainSerialPort{"lMainSerialPort"};
  ComboBox& mainSerialPort;
  RadioGroup& sleepMode;
  Label lstartTime{"lstartTime"};
  Edit& startTime;  // "hh:mm"
  Label lONTimer{"lONTimer"};
  Edit& onTimer;
  Label lOFFTimer{"lOFFTimer"};
  Edit& offTimer;
  Button setCurrentTime{"setCurrentTime"};  // "Current Time": the PC's time into currentTime
  // "hh:mm": the radio's clock when not usePCClock. While usePCClock is ticked it shows the PC's
  // time, which is what Set Radio writes, read-only; the time it held comes back on unticking.
  Edit& currentTime;
  CheckBox& usePCClock;
  Timer pcClockTick{"pcClockTick"};  // keeps the PC's time in the box current while shown
  Button defaults{"defaults"};
  Button save{"save"};  // "Apply": hides the dialog

  // Whether the user changed a setting since the dialog was last shown or defaulted. The main
  // window reads it on activation to mark the radio as changed.
  bool hasUnsavedChanges() const { return changed_; }
  // The main window took the change into its own mark ("Save Radio"): it is not taken twice.
  void changesTaken() { changed_ = false; }

  void FormCreate();
  void FormShow();
  void defaultsClick();
  void emulationModeClick();
  void sleepModeClick();
  void mainSerialPortClick();
  void setCurrentTimeClick();
  void usePCClockClick();
  void pcClockTickTimer();
  // Esc outside a box with an edit to undo: the dialog closes as by its close button (the
  // settings stay as shown, as with Apply).
  void escapePressed();
  void plcAddressEnter(Edit& box);
  // Key filter of plcAddress, onTimer and offTimer.
  void plcAddressKeyPress(Edit& box, char& key);
  // Key filter of the two time boxes: Esc, and the change mark.
  void startTimeKeyPress(Edit& box, char& key);
  // Leaving plcAddress, onTimer or offTimer: it needs a value within its range.
  void plcAddressExit(Edit& box);
  void saveClick();

 protected:
  bool changed_ = false;

 private:
  struct NumberBox {
    Edit* box;
    Label* label;
    int max;
  };
  const NumberBox& numberBox(const Edit& box) const;
  // False when the text was out of range: the message was shown, the text set to the bound
  // and the focus given back to the box.
  bool checkFieldRange(const NumberBox& b);
  std::string& entryTextOf(const Edit& box);
  void applyTexts();
  // The box shows the PC's time, keeping the time it held.
  void showPcTime();
  // A time set into the box while it shows the PC's time (a radio read): kept for unticking.
  void currentTimeChange();

  std::string ioDialogCaption_;
  TioExpansionValues& values_;
  const Clock& clock_;
  Dialogs& dialogs_;
  NumberBox numberBoxes_[3];
  std::string entryText_[5];
  bool pcTimeShown_ = false;
  bool settingPcTime_ = false;
  std::string keptTime_;  // the box's own time while it shows the PC's
};

}  // namespace z70
