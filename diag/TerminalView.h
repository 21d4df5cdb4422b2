#pragma once

#include <QWidget>

namespace z70 {
class Tterminal;
}

namespace z70::qt {

// The terminal window: the read-only traffic above, the input line below.
class TerminalView : public QWidget {
 public:
  explicit TerminalView(z70::Tterminal& form, QWidget* parent = nullptr);
};

}  // namespace z70::qt
