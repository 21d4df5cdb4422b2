#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Dialogs.h"
#include "radio/ConfigMode.h"
#include "radio/PanelProject.h"
#include "radio/ParmSeams.h"
#include "radio/ParmTable.h"
#include "radio/RadioParms.h"

namespace z70 {

// The parameter panel's editing rules: key filter, entry, change and exit checks, the
// interplay of radio mode, roaming, master ID and radio type, the changes mark, Defaults, Set
// Radio and the commands that start transfers. attach() installs the handlers on the controls.
// UI thread only.
class TparmEditor {
 public:
  TparmEditor(TradioParms& parms, Dialogs& dialogs, TparmSeams seams = {});
  TparmEditor(const TparmEditor&) = delete;
  TparmEditor& operator=(const TparmEditor&) = delete;

  // Installs every handler on the panel's controls. Every command and I/O expansion control
  // pointer must be set; otherwise nothing is installed and the answer is false.
  bool attach();

  TradioParms& parms() { return parms_; }
  Dialogs& dialogs() { return dialogs_; }
  TparmSeams seams;
  // The current project; null behaves as the untitled project without radios.
  void setProject(TpanelProject* project) { project_ = project; }
  TpanelProject* project() const { return project_; }

  // ---- State
  // The text of the field that last got the focus; Esc puts it back.
  std::string entryText;
  // The result of the last range check; Set Radio proceeds only when set.
  bool parmsValid = true;
  // Set while the program itself fills the panel; the group ID then accepts 0 on change.
  bool fillingForm = false;

  TconfigMode configMode() const;
  bool monitorBusy() const;
  bool monitoring() const;

  // ---- Operations
  // The radioMode position (0 is Master); the write task asks for it.
  int32_t getRadioMode() const;
  // Enables or disables the radio controls, with the busy pointer while disabled.
  void manageRadioParms(bool enable);
  // Enables or disables the group parameter controls.
  void enableGroupParms(bool enable);
  // Shows the range message when the field's number lies outside min..max; with tell false
  // only parmsValid follows (the user is still typing: the message waits until the field is
  // left).
  void checkRange(std::string_view label, Edit& field, int32_t min, int32_t max,
                  bool tell = true);
  // Set Radio's checks: every field in its range (and not empty), every selector on an entry,
  // the RF band and baud rate as their exits require. The first failure shows its message,
  // takes the focus and answers false.
  bool checkBeforeSet();
  // While a project opens, the range messages of the values it fills into the panel are
  // gathered (each once) instead of shown one box each; the end hands them over.
  void beginGatheringMessages();
  std::vector<std::string> endGatheringMessages();
  // Whether the panel holds factory values (Defaults, start-up) that were neither read from a
  // radio nor changed by the user since.
  bool holdsUnreadValues() const { return !unread_.empty(); }
  // A radio reported this parameter into the panel: its value is the radio's own.
  void noteRadioValue(int32_t parmNo);
  // The changes mark: "Save Radio" on the newRadio button while it is enabled and visible.
  void markChanged();

  // ---- Handlers
  void groupIDKeyPress(Control& field, char& key);
  void flushTimeKeyPress(char& key);
  void groupIDEnter(Edit& field);
  void rfbandEnter(ComboBox& field);
  void radioNameEnter();
  void groupIDChange(Edit& field);
  // Change of radioID, retries, masterID; click of the serial selectors and protocol.
  void radioIDChange(Control& sender);
  void radioNameChange();
  void groupIDExit(Edit& field);
  void rfbandExit();
  void radioNameExit();
  void radioIDExit();
  void masterIDExit();
  void baudRateExit();
  void radioModeClick();
  void roamingClick();
  void radioTypeClick();
  void qvez70SetupClick();
  void defaultsClick();
  void okClick();
  void BlockedClick();
  void GetLocalClick();
  void getRemoteClick();
  void ResetRadioClick();

 private:
  void applyDefaults();
  void needsValue(std::string_view label);
  bool checkRow(const TparmRow& row);
  void noteChange(const TparmRow& row);
  // Wraps a control's change or click handler so that a change by the user clears its mark.
  void watchForUserChange(const TparmRow& row);
  std::optional<TpollEntry> currentRadio() const;
  // Set Radio of a project radio while the panel holds unsaved edits: the user chooses to save
  // and write them (Yes), to write the stored values (No) or nothing (Cancel, false). Without
  // unsaved edits, true at once.
  bool settleUnsavedEdits();
  // The project's stored values of a radio pass the panel's checks; otherwise the message.
  bool storedValuesSendable(int32_t radioID);
  // The project's blocked frequencies into the dialog's values, once per project.
  void loadBlockedValues();
  // Every blocked frequency a write sends is one the dialog can hold; otherwise the message.
  bool blockedValuesSendable();
  // The panel's checks of a write and the blocked frequencies it sends; otherwise a message.
  bool panelValuesSendable();
  // The blocked frequencies a write sends (a project's own) are ones the dialog can hold.
  bool groupBlockedValuesSendable();
  // Yes to "Set radio now?" after the radio's section moved to radioID: the remote set of the
  // radio still answering under its old ID.
  void setRenumberedRadio(const TpollEntry& answering, int32_t radioID);

  // A range message: gathered while a project opens, shown otherwise.
  void rangeError(const std::string& text);

  TradioParms& parms_;
  bool gathering_ = false;
  std::vector<std::string> gathered_;
  TparmPanel& c_;
  TparmCommands& cmd_;
  // Parameters whose panel value is a factory value nobody read or typed.
  std::set<int32_t> unread_;
  Dialogs& dialogs_;
  TpanelProject* project_ = nullptr;
};

}  // namespace z70
