#pragma once

#include "platform/Form.h"

namespace z70 {

// The blocked frequencies dialog. For now the window itself, with its caption; its twelve
// frequency rows, OK/Cancel and the change tracking arrive with the dialog's own work.
class TblockedFrequencies : public Form {
 public:
  TblockedFrequencies();
  // Whether the user changed values that are not saved yet. Nothing can be edited in the
  // window yet, so this stays false until the rows exist.
  bool hasUnsavedChanges() const { return changed_; }

 protected:
  bool changed_ = false;
};

}  // namespace z70
