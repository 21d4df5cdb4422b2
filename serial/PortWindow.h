#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/Controls.h"
#include "platform/Dialogs.h"
#include "platform/Form.h"
#include "platform/Lock.h"
#include "platform/ManualResetEvent.h"
#include "platform/SerialDevice.h"
#include "platform/SettingsStore.h"
#include "platform/UiDispatcher.h"
#include "serial/CommErrorRecord.h"
#include "serial/CommandSender.h"
#include "serial/LineSink.h"
#include "serial/LogWriter.h"
#include "serial/SendQueue.h"

namespace z70 {

// The main window's callbacks that the poll executor reaches through the port window.
using SetFormValueFn =
    std::function<void(std::int32_t parmNo, std::int32_t value, const std::string& text)>;
using GetFormValueFn =
    std::function<std::string(std::int32_t radioId, std::int32_t parmNo, bool isV1)>;

// The COM port window: the choice of port and serial settings, the status bar summary and
// status text, the stored settings, and the receive and send path (bytes to reply lines, the
// received-line queue, commands to the port).
//
// Threads: everything runs on the UI thread except takeReplyLine() and resetRxEvent(), which
// the monitor thread calls on its own thread.
class TPort : public Form, public CommandSender {
 public:
  // Largest reply line being assembled, terminator included. A device that never sends a
  // terminator must not exhaust memory.
  static constexpr std::size_t kRxBufferLimit = 4096;
  // One wait of the reply-line consumer.
  static constexpr std::chrono::milliseconds kRxWait{100};
  static constexpr int kStatusKindInfo = 2;

  // settingsKey: the per-user settings key of the brand, e.g. "\Software\Maker\Product".
  TPort(SerialDevice& serial, PortPresence& presence, SettingsStore& settings,
        std::string settingsKey, UiDispatcher& ui, Dialogs& dialogs);
  ~TPort() override;

  // ---- Controls
  GroupBox pcPort{"pcPort"};
  ComboBox comPortNumber{"comPortNumber"};
  Label lBitRate{"lBitRate"};
  ComboBox baudRate{"baudRate"};
  RadioGroup parity{"parity"};
  RadioGroup dataBits{"dataBits"};
  RadioGroup stopBits{"stopBits"};
  Button autoConfigure{"autoConfigure"};
  Button defaults{"defaults"};
  Button Ok{"Ok"};
  Timer RxTimer{"RxTimer"};

  // ---- Fields shared with the main window
  // The main window's poll interval (ms); it sets 1000 after registering when still 0.
  int pollInterval = 0;
  // The Log File switch; sendCommand writes its log entry while it is on.
  bool logEnabled = false;

  // ---- Links to the other windows (UI thread). All are optional.
  // The terminal's echo of the traffic.
  void setLineSink(LineSink* sink) { lineSink_ = sink; }
  // The monitor thread's comm-error record.
  void setCommErrorRecord(CommErrorRecord* record) { commErrorRecord_ = record; }
  void setLogWriter(LogWriter* writer) { logWriter_ = writer; }
  // Whether the main window's Discover (monitoring) command is on, for the status bar.
  std::function<bool()> discoverActive;
  // The main window's mainFormProcsEnable: its transfer commands, off while this window shows.
  std::function<void(bool)> mainFormProcsEnable;
  // The auto-configure search: the button's click and each tick of RxTimer.
  std::function<void()> autoConfigureHandler;
  std::function<void()> rxTimerHandler;

  // ---- Window events and handlers (5.1)
  void FormCreate();
  void formShow();
  void FormHide();
  void FormStop();
  void FormDestroy();
  bool checkAvailableComPorts();
  void comPortNumberChange();
  void comPortNumberExit();
  void baudRateChange();
  void parityClick();
  void dataBitsClick();
  void stopBitsClick();
  void defaultsClick();
  void OkClick();
  void autoConfigureClick();
  void RxTmrEngine();
  // Applies the settings of a search index to the controls and the port, unless it is the
  // index applied last.
  void comPortSetup(int index);

  int getBaudRate() const;
  int retrieveBaudRate() const { return getBaudRate(); }
  // kind 2: information (empty text shows "Idle"); any other kind: "Error" in red.
  void updateStatus(const std::string& text, int kind);
  void showStatus();
  void registerMainWindow(StatusBar& statusBar, SetFormValueFn setFormValue,
                          GetFormValueFn getFormValue);
  const SetFormValueFn& setFormValue() const { return setFormValue_; }
  const GetFormValueFn& getFormValue() const { return getFormValue_; }
  void loadPortSettings();
  void savePortSettings();

  UiDispatcher& ui() { return ui_; }
  Dialogs& dialogs() { return dialogs_; }
  const std::string& statusText() const { return statusText_; }
  // "" for the normal colour, "red" after an error status.
  const std::string& statusFontColour() const { return statusFontColour_; }
  const std::string& currentPort() const { return currentPort_; }
  // The settings summary of the status bar's first panel, e.g. "COM1:19200,8,n,1".
  std::string settingsSummary() const;
  int autoConfig() const { return autoConfig_; }
  void setAutoConfig(int index) { autoConfig_ = index; }
  int lastAutoConfig() const { return lastAutoConfig_; }

  // ---- Receive and send path (5.2), UI thread
  void Serial1RxData();
  void Serial1Error(int errorNumber);
  void Serial1LineError(unsigned lineErrors);
  void FlushSerialRx();
  bool GetCommErrFlag() const { return commErrFlag_; }
  // Log entry, "&&&" filter, echo, text + CR to the port, status "Sending: ".
  void sendCommand(const std::string& text) override;
  // Echo to the terminal window (the monitor thread's commands come through here).
  void addLine(const std::string& text) {
    if (lineSink_) lineSink_->addLine(text);
  }
  bool portIsOpen() const;
  // Writes the bytes as they stand (the monitor thread adds its own CR). False on failure.
  bool writePort(const std::string& bytes);
  void closePort();
  std::int32_t rxLineCount() const { return rxLineCount_; }
  const std::string& rxBuffer() const { return rxBuffer_; }
  // Queue access for a consumer on the UI thread (the auto-configure search).
  int rxQueueCount();
  bool popRxLine(std::string& line);

  // ---- Consumer protocol, monitor thread
  // One attempt to take a reply line: a queued line is taken at once; only with an empty
  // queue does it wait for "SerialRx" (at most 100 ms) and look again. The caller decides how
  // many attempts its time-out allows.
  bool takeReplyLine(std::string& line);
  // Clears "SerialRx" before a command is written.
  void resetRxEvent() { serialRx_.reset(); }
  ManualResetEvent& serialRxEvent() { return serialRx_; }
  // Replaces the event wait of takeReplyLine (tests count the waits).
  using RxWait = std::function<ManualResetEvent::WaitResult(std::chrono::milliseconds)>;
  void setRxWait(RxWait wait) { rxWait_ = std::move(wait); }

 private:
  void setControlsEnabled(bool on);
  // Sets the text/position and runs the handler exactly once, also when nothing changed.
  void setPortText(const std::string& text);
  void selectPortItem(int index);
  void setBaudText(const std::string& text);
  void selectItem(RadioGroup& group, int index, void (TPort::*handler)());
  void acceptLine();
  void dropOverlongLine();

  SerialDevice& serial_;
  PortPresence& presence_;
  SettingsStore& settings_;
  std::string settingsKey_;
  UiDispatcher& ui_;
  Dialogs& dialogs_;

  std::string statusText_ = "Idle";
  std::string statusFontColour_;
  std::string currentPort_;
  StatusBar* comPortStatus_ = nullptr;
  SetFormValueFn setFormValue_;
  GetFormValueFn getFormValue_;
  LineSink* lineSink_ = nullptr;
  CommErrorRecord* commErrorRecord_ = nullptr;
  LogWriter* logWriter_ = nullptr;
  int autoConfig_ = 0;
  int lastAutoConfig_ = -1;
  // Set while a handler is run by hand after a programmatic change, so it runs only once.
  bool quietChange_ = false;

  // Receive path. rxBuffer_, commErrFlag_, rxLineCount_ and rxDiscarding_ belong to the UI
  // thread; rxQueue_ is guarded by rxLock_.
  std::string rxBuffer_;
  bool rxDiscarding_ = false;
  TsendQueue rxQueue_;
  Lock rxLock_;
  ManualResetEvent serialRx_{"SerialRx"};
  bool commErrFlag_ = false;
  std::int32_t rxLineCount_ = 0;
  RxWait rxWait_;
};

}  // namespace z70
