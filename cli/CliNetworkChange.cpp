/*
 * Carries out the radio steps of a network change with two users of the link that take turns on
 * the port: one CliTransfer, kept across reads, writes, stores and restarts, and a CliMonitor that
 * lives for a single poll. A read remembers the type the radio reported, and a later write
 * converts the snapshot for that type. Once the port has failed, the calls that go to a radio by
 * its ID give up before starting a transfer or a poll.
 */
#include "cli/CliNetworkChange.h"

#include "cli/ExitCodes.h"
#include "project/RecordSettings.h"
#include "radio/ParmNumbers.h"
#include "radio/RadioTypes.h"

namespace z70 {

namespace {

// Keeps every poll record of a cycle.
class Collect : public CliMonitor::Sink {
 public:
  // Accepts every record, so a run is never ended by its sink.
  bool record(const TcliPoll& poll) override {
    polls.push_back(poll);
    return true;
  }
  std::vector<TcliPoll> polls;
};

}  // namespace

CliChangeRadios::CliChangeRadios(QueueUiDispatcher& ui, CliPort& port, CliDialogs& dialogs,
                                 std::map<int32_t, int32_t> types)
    : ownPump_(std::make_unique<QueueLinkPump>(ui)),
      pump_(*ownPump_),
      port_(port),
      dialogs_(dialogs),
      types_(std::move(types)) {}

CliChangeRadios::CliChangeRadios(TlinkPump& pump, TtransferPort& port, CliDialogs& dialogs,
                                 std::map<int32_t, int32_t> types)
    : pump_(pump), port_(port), dialogs_(dialogs), types_(std::move(types)) {}

CliChangeRadios::~CliChangeRadios() = default;

// The flag is read on the UI thread, where the port's errors arrive, since the caller may be a
// worker thread.
bool CliChangeRadios::portFailed() {
  bool failed = false;
  pump_.onUi([&] { failed = port_.failed(); });
  return failed;
}

// Made on first use, and again after a poll, because pollRecords() destroys it.
CliTransfer& CliChangeRadios::transfer() {
  if (!transfer_) transfer_ = std::make_unique<CliTransfer>(pump_, port_, dialogs_);
  return *transfer_;
}

std::optional<TradioSettings> CliChangeRadios::readLocal() {
  if (transfer().get(std::nullopt) != cli::kExitOk) return std::nullopt;
  return transfer().settings();
}

std::optional<TradioSettings> CliChangeRadios::read(int32_t radioId) {
  if (portFailed() || transfer().get(radioId) != cli::kExitOk) return std::nullopt;
  readTypes_[radioId] = transfer().radioType();
  return transfer().settings();
}

bool CliChangeRadios::write(int32_t radioId, const TradioSettings& snapshot) {
  if (portFailed()) return false;
  // Written as "Set Parameters" writes a radio: the record's checks, the radio's clock now.
  const auto type = readTypes_.find(radioId);
  // The type seen by read() goes before the one in the snapshot, which serves only for a radio
  // this object has not read.
  const int32_t identified = type != readTypes_.end() ? type->second : snapshot.radioType;
  const SystemClock clock;
  const TradioSettings settings =
      writeSettings(recordValues(snapshot), shownRadioType(identified), clock);
  // Settings with problems are not sent at all; the caller just sees false.
  if (!writeProblems(settings).empty()) return false;
  return transfer().writeOnly(radioId, settings) == cli::kExitOk;
}

bool CliChangeRadios::store(int32_t radioId) {
  return !portFailed() && transfer().store(radioId) == cli::kExitOk;
}

bool CliChangeRadios::discard(int32_t radioId) {
  return !portFailed() && transfer().restart(radioId) == cli::kExitOk;
}

std::vector<TcliPoll> CliChangeRadios::pollRecords(const std::vector<int32_t>& radioIds) {
  if (portFailed()) return {};
  // One link on the port at a time.
  transfer_.reset();
  TpollArray radios;
  for (int32_t id : radioIds) {
    // A radio whose type the project does not give is polled as rtV2.
    const auto t = types_.find(id);
    radios.push_back({id, t != types_.end() ? t->second : rtV2});
  }
  Collect sink;
  CliMonitor monitor(pump_, port_, dialogs_, sink);
  // The exit status is not looked at: if the link gives up early, the result simply holds fewer
  // records.
  monitor.run(radios, 1, nullptr);
  return sink.polls;
}

std::map<int32_t, bool> CliChangeRadios::poll(const std::vector<int32_t>& radioIds) {
  std::map<int32_t, bool> answered;
  // Every radio asked for gets an entry first, so one without a record still shows as silent: for
  // IDs 1 and 2 with only 1 answering, the result is 1 true, 2 false.
  for (int32_t id : radioIds) answered[id] = false;
  for (const TcliPoll& p : pollRecords(radioIds))
    if (p.answered) answered[p.radioId] = true;
  return answered;
}

}  // namespace z70
