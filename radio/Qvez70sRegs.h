#pragma once

#include <string>

#include "platform/Form.h"

namespace z70 {

// The I/O expansion settings dialog. For now the window itself, with the brand's caption; its
// emulation, port and sleep-timer controls arrive with the dialog's own work.
class Tqvez70sRegs : public Form {
 public:
  // ioDialogCaption: the brand's caption for this dialog.
  explicit Tqvez70sRegs(std::string ioDialogCaption);
  // Whether the user changed values that are not saved yet. Nothing can be edited in the
  // window yet, so this stays false until its controls exist.
  bool hasUnsavedChanges() const { return changed_; }

 protected:
  std::string ioDialogCaption_;
  bool changed_ = false;
};

}  // namespace z70
