#include "app/NetworkChangeLink.h"

#include <condition_variable>
#include <mutex>
#include <sstream>

#include "cli/CliDialogs.h"
#include "cli/CliNetworkChange.h"
#include "cli/LinkPump.h"
#include "serial/CommErrorText.h"
#include "serial/SerialLink.h"

namespace z70 {

namespace {

// The window's dispatcher as the change's link sees it: every hand-off runs on the window's
// thread as before, and after it the condition the worker waits for is checked there, so the
// worker wakes as soon as a transfer is over (as z70cli's pump checks after every event).
class WorkerPump : public TlinkPump, public UiDispatcher {
 public:
  explicit WorkerPump(UiDispatcher& window) : window_(window), state_(std::make_shared<State>()) {}

  UiDispatcher& ui() override { return *this; }
  void onUi(const std::function<void()>& fn) override {
    window_.runBlocking([&] {
      fn();
      state_->check();
    });
  }
  void until(const std::function<bool()>& done) override {
    {
      std::lock_guard<std::mutex> lock(state_->mutex);
      state_->done = &done;
      state_->satisfied = false;
    }
    onUi([] {});
    std::unique_lock<std::mutex> lock(state_->mutex);
    while (!state_->satisfied) {
      // A second check now and then, besides the one after every hand-off.
      if (state_->wake.wait_for(lock, std::chrono::seconds(1)) == std::cv_status::timeout) {
        lock.unlock();
        onUi([] {});
        lock.lock();
      }
    }
    state_->done = nullptr;
  }

  // ---- UiDispatcher (the monitor thread's hand-offs)
  void runBlocking(const std::function<void()>& fn) override {
    window_.runBlocking([&] {
      fn();
      state_->check();
    });
  }
  void post(std::function<void()> fn) override {
    // A post may run after the pump is gone; the state it checks lives as long as the post.
    window_.post([state = state_, fn = std::move(fn)] {
      fn();
      state->check();
    });
  }
  void processEvents() override { window_.processEvents(); }
  bool isUiThread() const override { return window_.isUiThread(); }

 private:
  struct State {
    std::mutex mutex;
    std::condition_variable wake;
    const std::function<bool()>* done = nullptr;
    bool satisfied = false;
    // The window's thread.
    void check() {
      std::lock_guard<std::mutex> lock(mutex);
      if (done && !satisfied && (*done)()) {
        satisfied = true;
        wake.notify_all();
      }
    }
  };
  UiDispatcher& window_;
  std::shared_ptr<State> state_;
};

// The program's serial link as the change's port: its faults go to the change's record while
// the change runs (remembered, so a call can tell the port failed) and back to the program's
// link after. The window's thread.
class ChangePort : public TtransferPort, private CommErrorRecord {
 public:
  explicit ChangePort(SerialLink& link) : link_(link), previous_(link.commErrorRecord()) {
    link_.setCommErrorRecord(this);
  }
  ~ChangePort() override { link_.setCommErrorRecord(previous_); }
  SerialLink& link() override { return link_; }
  bool failed() const override { return failed_; }
  // The first fault's system error number (what the port's message names).
  int errorNumber() const { return errorNumber_; }
  void setErrorRecord(CommErrorRecord* record) override { record_ = record; }

 private:
  void setCommError(int errorNumber) override {
    if (!failed_) errorNumber_ = errorNumber;
    failed_ = true;
    if (record_) record_->setCommError(errorNumber);
  }
  SerialLink& link_;
  CommErrorRecord* previous_;
  CommErrorRecord* record_ = nullptr;
  bool failed_ = false;
  int errorNumber_ = 0;
};

// Everything one pass needs, destroyed together on the worker thread (the port's record goes
// back on the window's thread).
class ProgramChangeRadios : public TchangeRadios {
 public:
  ProgramChangeRadios(UiDispatcher& window, SerialLink& link, std::map<int32_t, int32_t> types)
      : pump_(window), port_(std::make_unique<ChangePort>(link)), dialogs_(messages_) {
    dialogs_.setQuiet(true);
    radios_ = std::make_unique<CliChangeRadios>(pump_, *port_, dialogs_, std::move(types));
  }
  ~ProgramChangeRadios() override {
    radios_.reset();
    pump_.onUi([this] { port_.reset(); });
  }
  std::optional<TradioSettings> read(int32_t id) override { return radios_->read(id); }
  bool write(int32_t id, const TradioSettings& s) override { return radios_->write(id, s); }
  bool store(int32_t id) override { return radios_->store(id); }
  bool discard(int32_t id) override { return radios_->discard(id); }
  std::map<int32_t, bool> poll(const std::vector<int32_t>& ids) override {
    return radios_->poll(ids);
  }
  std::string linkFault() override {
    std::string fault;
    pump_.onUi([&] {
      if (port_->failed()) fault = commErrorText(port_->errorNumber());
    });
    return fault;
  }

 private:
  WorkerPump pump_;
  std::unique_ptr<ChangePort> port_;
  // The link's messages are kept, not shown: the journal says how each radio fared.
  std::ostringstream messages_;
  CliDialogs dialogs_;
  std::unique_ptr<CliChangeRadios> radios_;
};

}  // namespace

std::unique_ptr<TchangeRadios> TnetworkChangeLink::radiosForChange(
    const TchangeJournal&, const std::map<int32_t, int32_t>& types, std::string* problem) {
  if (!port_.isOpen()) {
    *problem = "The COM port is not open: configure it first (Project › Configure COM Port).";
    return nullptr;
  }
  return std::make_unique<ProgramChangeRadios>(ui_, port_, types);
}

}  // namespace z70
