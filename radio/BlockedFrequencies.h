#pragma once

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "radio/ParmNumbers.h"

namespace z70 {

// The blocked frequencies dialog: edits the group's twelve frequencies to avoid (registers 30
// to 41), one decimal place each, and checks that each lies in the band. The values it edits
// belong to the radio parameter set (blockedValues); other code fills them there and the
// boxes show them at the next showing or through fill_out_form. OK takes the boxes into the
// values, Cancel puts back the values of the showing. UI thread only.
// A blocked frequency as the dialog's boxes can hold it: empty (an unused slot), or MHz inside
// the band with at most one decimal ("915.7", "915"). Its tenths of a MHz (0 for an unused
// slot); nothing for any other text, such as the radio's own units "9027".
std::optional<int> blockedFrequencyTenths(std::string_view text);
// Why a blocked frequency text may not go to a radio, named by name; nothing when it may.
std::optional<std::string> blockedFrequencyProblem(std::string_view name, const std::string& text);
// The name of blocked frequency slot n (0 to 11) in a message: "Blocked frequency 1 (s30)".
std::string blockedFrequencyName(int n);

class TblockedFrequencies : public Form {
 public:
  using Values = std::array<std::string, blockedFrequencyCount>;

  // The band a blocked frequency must lie in, in tenths of a MHz (bounds included).
  static constexpr int kLowestTenths = 9022;
  static constexpr int kHighestTenths = 9277;
  // Space around the rows and between label and box.
  static constexpr int kGap = 5;

  // values: the twelve blocked frequencies the dialog edits ("915.7", or empty when unused).
  TblockedFrequencies(Values& values, Dialogs& dialogs);

  // Box n (0 to 11) edits value n, which is register 30 + n; the boxes are named "s30" to
  // "s41" and their labels "ls30" to "ls41".
  Edit& box(int n) { return *s_[static_cast<size_t>(n)]; }
  Label& label(int n) { return *ls_[static_cast<size_t>(n)]; }
  Button save{"save"};      // "OK": the boxes become the values
  Button cancel{"cancel"};  // "Cancel": the values of the showing come back

  // Whether a key was typed into a box since the dialog was last shown (Esc excepted, refused
  // keys included). The main window reads it on activation to mark the radio as changed.
  bool hasUnsavedChanges() const { return changed_; }
  // The main window took the change into its own mark ("Save Radio"): it is not taken twice.
  void changesTaken() { changed_ = false; }

  void FormCreate();
  void FormShow();
  // The boxes show the values.
  void fill_out_form();
  void s30Enter(int n);
  void s30KeyPress(int n, char& key);
  // Range check and completion of box n as it loses the focus.
  void s30Exit(int n);
  void saveClick();
  void OnCancel();

 protected:
  bool changed_ = false;

 private:
  void layOut();

  Values& values_;
  Dialogs& dialogs_;
  Values savedValues_{};
  Values entryText_{};
  std::array<std::unique_ptr<Label>, blockedFrequencyCount> ls_;
  std::array<std::unique_ptr<Edit>, blockedFrequencyCount> s_;
};

}  // namespace z70
