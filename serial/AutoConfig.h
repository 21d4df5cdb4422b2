#pragma once

#include <chrono>
#include <string>

namespace z70 {

// What the auto-configure search needs of a port: its settings by search index, one line to
// the radio and the reply lines back. The COM port window implements it for the port it has
// chosen; anything else that holds a port and its receive path can.
//
// Threads: called on the thread that drives the search (the UI thread in the program).
class AutoConfigPort {
 public:
  virtual ~AutoConfigPort() = default;
  // The search index of the settings in force.
  virtual int settingsIndex() = 0;
  // Puts the settings of a search index in force. May do nothing when they are in force
  // already.
  virtual void applySettings(int index) = 0;
  // Discards everything received so far, queued lines included, and clears the line-error
  // state.
  virtual void flushReceived() = 0;
  virtual int receivedLineCount() = 0;
  // The oldest queued reply line; false when none is queued.
  virtual bool takeReceivedLine(std::string& line) = 0;
  // A line error (what a wrong parity or word length causes) or a port fault since the last
  // flush.
  virtual bool lineErrorSeen() = 0;
  // Writes the text and a CR to the radio; false when the port refused the write.
  virtual bool sendLine(const std::string& text) = 0;
};

// The search's clock: tick() is called once per `tick`; a probe waits `probe` for its reply
// (the time-out runs on the first tick after that).
struct AutoConfigTiming {
  std::chrono::milliseconds tick{100};
  std::chrono::milliseconds probe{2500};
};

// How a search ended, or None while it goes on (or none runs).
enum class TautoConfigEnd { None, Found, NotFound, Cancelled };

// The search for the radio's serial settings ("&Auto Configure"): up to 48 combinations of
// baud rate, parity and data bits, one "+++" probe each, until the radio answers a probe with
// a line that holds "OK" or "ERROR" and no line error was seen. Found settings stay in force;
// otherwise the settings of the start are put back. It knows nothing of windows: the caller
// drives it with start(), tick() and cancel() and tells the user how it ended.
//
// Threads: one thread, the one that calls it (the UI thread in the program).
class TautoConfigSearch {
 public:
  explicit TautoConfigSearch(AutoConfigPort& port, AutoConfigTiming timing = {});

  void setTiming(AutoConfigTiming timing) { timing_ = timing; }
  const AutoConfigTiming& timing() const { return timing_; }

  // rxEngineOn: a search runs.
  bool running() const { return rxEngineOn_; }
  // The index of the probe under way (the last one tried after a search).
  int autoConfig() const { return autoConfig_; }
  // Only outside a search; every search starts from index 0 all the same.
  void setAutoConfig(int index);
  // The index of the settings in force when the search started.
  int savedAutoConfig() const { return savedAutoConfig_; }

  // Puts index 0 in force and sends the first probe. Ends at once (NotFound, the start
  // settings back) when the port refuses that probe. Does nothing while a search runs.
  TautoConfigEnd start();
  // One tick of the timer (RxTmrEngine): takes a reply or, after the probe time, moves on.
  TautoConfigEnd tick();
  // Ends the search and puts the start settings back; Cancelled (None when none runs).
  TautoConfigEnd cancel();

 private:
  void armRxEngine(std::chrono::milliseconds timeout, int lines);
  TautoConfigEnd probe();
  TautoConfigEnd checkAutoCfgReply();
  TautoConfigEnd tryNextSettings();
  TautoConfigEnd endAutoConfig(TautoConfigEnd end);
  TautoConfigEnd autoCfgComplete(TautoConfigEnd end);

  AutoConfigPort& port_;
  AutoConfigTiming timing_;
  int autoConfig_ = 0;
  int savedAutoConfig_ = 0;
  bool rxEngineOn_ = false;
  int rxTicks_ = 0;
  int rxTickLimit_ = 0;
  int rxLinesNeeded_ = 1;
};

}  // namespace z70
