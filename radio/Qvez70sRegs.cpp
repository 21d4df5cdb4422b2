#include "radio/Qvez70sRegs.h"

namespace z70 {

Tqvez70sRegs::Tqvez70sRegs(std::string ioDialogCaption)
    : Form("qvez70sRegs"), ioDialogCaption_(std::move(ioDialogCaption)) {
  setCaption(ioDialogCaption_);
  setBounds(0, 0, 420, 400);
  // The caption is set each time the dialog is shown.
  onShow = [this] { setCaption(ioDialogCaption_); };
}

}  // namespace z70
