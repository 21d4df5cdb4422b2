#include "tools/radiosim/RadioSim.h"

#include <charconv>

namespace z70::radiosim {

namespace {

constexpr std::size_t kMaxCommand = 256;  // a radio's command buffer; longer input is dropped

std::string upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::optional<int> decimal(std::string_view t) {
  if (t.empty() || t.size() > 3) return std::nullopt;
  int v = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + (c - '0');
  }
  return v;
}

// The radio ID of "ATD" id: blanks before it are ignored, as a person types "ATD 1".
std::string_view dialledId(std::string_view cmd) {
  std::string_view id = cmd.substr(3);
  while (!id.empty() && id.front() == ' ') id.remove_prefix(1);
  return id;
}

// "ATD", "ATH" and the escape are the local radio's own even while a remote radio is dialled.
bool isLocalCommand(const std::string& cmd) {
  return cmd == "+++" || cmd == "ATH" || cmd.rfind("ATD", 0) == 0;
}

}  // namespace

RadioSim::RadioSim(Network network) : RadioSim(std::move(network), Options{}) {}

RadioSim::RadioSim(Network network, Options options)
    : network_(std::move(network)),
      options_(options),
      rng_(options.seed),
      clock_(options.clock ? *options.clock : systemClock_),
      start_(clock_.steadyNow()) {}

StatusOffsets RadioSim::driftOf(const SimRadio& radio) {
  if (radio.drift == DriftSettings{}) return {};
  auto it = drifts_.find(radio.slot());
  if (it == drifts_.end() || !(it->second.settings() == radio.drift)) {
    // First status read, or new settings: the walk is replayed from the start with them.
    it = drifts_
             .insert_or_assign(radio.slot(), StatusDrift(radio.drift, options_.seed, radio.slot()))
             .first;
  }
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(clock_.steadyNow() - start_);
  return it->second.at(elapsed);
}

void RadioSim::setLog(LogSink sink) {
  std::lock_guard lock(mutex_);
  log_ = std::move(sink);
}

void RadioSim::log(const std::string& line) {
  if (log_) log_(line);
}

std::vector<Reply> RadioSim::receive(std::string_view bytes, const SerialSettings& port) {
  std::lock_guard lock(mutex_);
  std::vector<Reply> replies;
  for (char c : bytes) {
    if (c == '\n') continue;
    if (c != '\r') {
      if (pending_.size() < kMaxCommand) pending_.push_back(c);
      continue;
    }
    std::string line;
    line.swap(pending_);
    Reply r = handle(line, port);
    if (!r.empty()) replies.push_back(std::move(r));
  }
  return replies;
}

Reply RadioSim::command(std::string_view line, const SerialSettings& port) {
  std::lock_guard lock(mutex_);
  return handle(line, port);
}

bool RadioSim::inDataMode() const {
  std::lock_guard lock(mutex_);
  return dataMode_;
}

std::optional<int> RadioSim::remoteId() const {
  std::lock_guard lock(mutex_);
  return remote_;
}

void RadioSim::withNetwork(const std::function<void(Network&)>& fn) {
  std::lock_guard lock(mutex_);
  fn(network_);
}

std::optional<std::string> RadioSim::registerValue(int slot, int reg) const {
  std::lock_guard lock(mutex_);
  const SimRadio* r = network_.bySlot(slot);
  return r ? r->value(reg) : std::nullopt;
}

std::string RadioSim::dumpText() const {
  std::lock_guard lock(mutex_);
  return network_.dumpText();
}

bool RadioSim::writeDump(const std::filesystem::path& file) const {
  std::lock_guard lock(mutex_);
  return network_.writeDump(file);
}

void RadioSim::faultFrom(std::string_view command, Fault fault, int count) {
  std::lock_guard lock(mutex_);
  trigger_ = FaultTrigger{upper(command), fault, count};
}

Reply RadioSim::handle(std::string_view line, const SerialSettings& port) {
  log("< " + std::string(line));
  SimRadio* local = network_.local();
  if (local && trigger_ && upper(line) == trigger_->command) {
    faultBefore_ = local->fault;
    local->fault = trigger_->fault;
    faultLeft_ = trigger_->count;
    log(std::string("! fault ") + faultName(trigger_->fault) + " from here");
    trigger_.reset();
  }
  Reply r = handleCommand(line, port);
  if (local && faultLeft_ > 0 && --faultLeft_ == 0) local->fault = faultBefore_;
  return r;
}

Reply RadioSim::handleCommand(std::string_view line, const SerialSettings& port) {
  SimRadio* local = network_.local();
  if (!local) return {};
  const SerialSettings own = local->serial();
  if (!local->listensTo(port)) {
    // Wrong settings: the radio's UART sees only noise and makes nothing of it.
    std::string seen = std::to_string(port.baud) + "/" + std::to_string(port.stopBits);
    std::string radio = std::to_string(own.baud) + "/" + std::to_string(own.stopBits);
    if (port.dataBits != 0 || port.parity != 0) {
      // The port carries the frame too: show it on both sides.
      seen += "/" + std::to_string(port.dataBits) + std::string(1, port.parity ? port.parity : '?');
      radio += "/" + std::to_string(local->frame().dataBits) + local->frame().parity;
    }
    log("! serial settings mismatch: port " + seen + ", radio " + radio);
    return local->mismatch == Mismatch::Garbage ? garbage() : Reply{};
  }

  if (dataMode_) {
    if (line != "+++") return {};  // data for the air, nothing to answer
    if (local->fault == Fault::Silent || local->fault == Fault::Garbage ||
        local->fault == Fault::Error) {
      return faulty(*local);
    }
    dataMode_ = false;
    remote_.reset();
    log("= local");
    return answer({"OK"}, {local});
  }

  std::string cmd = upper(line);
  // A master that dials its own ID talks to itself: the local radio answers as any remote.
  if (remote_ && *remote_ == local->id() && !isLocalCommand(cmd)) {
    if (local->fault == Fault::Silent || local->fault == Fault::Garbage ||
        local->fault == Fault::Error) {
      return faulty(*local);
    }
    std::vector<std::string> lines = execute(*local, line, false);
    if (lines.empty()) return {};
    return answer(std::move(lines), {local});
  }
  if (remote_ && !isLocalCommand(cmd)) {
    SimRadio* remote = network_.remoteById(*remote_);
    if (!remote || !remote->reachable || remoteDroppedOut_) {
      log("! remote " + std::to_string(*remote_) + " does not answer");
      return {};
    }
    if (const std::string why = outOfGroup(*remote); !why.empty()) {
      log("! remote " + std::to_string(*remote_) + " does not answer: " + why);
      return {};
    }
    if (remote->fault == Fault::Silent || remote->fault == Fault::Garbage ||
        remote->fault == Fault::Error) {
      return faulty(*remote);
    }
    std::vector<std::string> lines = execute(*remote, line, false);
    if (lines.empty()) return {};
    return answer(std::move(lines), {local, remote});
  }
  if (local->fault == Fault::Silent || local->fault == Fault::Garbage ||
      local->fault == Fault::Error) {
    return faulty(*local);
  }
  std::vector<std::string> lines = execute(*local, line, true);
  if (lines.empty()) return {};
  return answer(std::move(lines), {local});
}

// Runs one command-mode command on a radio and gives its reply lines (none: no reply); the
// caller adds timing and faults. local: the radio on the port (ATD, ATH and the escape are its
// own).
std::vector<std::string> RadioSim::execute(SimRadio& radio, std::string_view line, bool local) {
  std::string cmd = upper(line);
  std::vector<std::string> r;
  auto lines = [&r](std::vector<std::string> l) { r = std::move(l); };

  if (cmd == "ATI") {
    lines({radio.ident(), "OK"});
  } else if (cmd.size() > 4 && cmd.rfind("ATS", 0) == 0) {
    std::size_t op = cmd.find_first_of("?=", 3);
    auto reg = op == std::string::npos ? std::nullopt : decimal(cmd.substr(3, op - 3));
    if (!reg) {
      lines({"ERROR"});
    } else if (cmd[op] == '?' && op + 1 == cmd.size()) {
      auto v = radio.read(*reg, rng_, driftOf(radio));
      lines(v ? std::vector<std::string>{*v, "OK"} : std::vector<std::string>{"ERROR"});
    } else if (cmd[op] == '=') {
      // The value as sent, not upper-cased.
      lines({radio.write(*reg, line.substr(op + 1)) ? "OK" : "ERROR"});
    } else {
      lines({"ERROR"});
    }
  } else if (cmd == "AT&W") {
    radio.save();
    lines({"OK"});
  } else if (cmd == "AT&R") {
    radio.reset();
    if (local) {
      dataMode_ = true;
      remote_.reset();
      log("= data mode");
    } else {
      // The remote radio restarts and the link to it drops; the local radio stays in command
      // mode.
      remote_.reset();
      log("= local");
    }
  } else if (local && cmd == "+++") {
    if (remote_) {
      remote_.reset();
      log("= local");
      lines({"OK"});
    } else {
      lines({"ERROR"});  // already in command mode
    }
  } else if (local && cmd.rfind("ATD", 0) == 0) {
    if (!radio.isMaster()) {
      lines({"ERROR"});  // only a master reaches other radios
    } else if (cmd == "ATD") {
      remote_.reset();
      log("= local");
      lines({"OK"});
    } else if (auto id = decimal(dialledId(cmd)); id && *id <= 255) {
      remote_ = *id;
      log("= remote " + std::to_string(*id));
      noteDial(*id);
      lines({"OK"});
    } else {
      lines({"ERROR"});
    }
  } else if (local && cmd == "ATH") {
    dataMode_ = true;
    remote_.reset();
    log("= data mode");
  } else {
    lines({"ERROR"});
  }
  return r;
}

std::string RadioSim::outOfGroup(const SimRadio& remote) const {
  const SimRadio* master = network_.local();
  if (!master || !network_.groupsApart) return {};
  auto differs = [&](const SimRadio& r) { return !(r.airGroup() == master->airGroup()); };
  if (differs(remote)) return "not in the master's group";
  // Up the path: every repeater between the radio and the master must share the group too. A
  // parent that is no repeater of the network (the master, 255, an unknown ID) ends the path.
  const SimRadio* at = &remote;
  for (int hops = 0; hops < 255; ++hops) {
    const std::optional<int> parent = at->airParent();
    if (!parent || *parent == master->id()) return {};
    const SimRadio* next = nullptr;
    for (const auto& r : network_.radios()) {
      if (r.get() != at && r.get() != master && r->id() == *parent && r->isRepeater()) {
        next = r.get();
        break;
      }
    }
    if (!next) return {};
    if (differs(*next)) return "repeater " + std::to_string(*parent) + " is not in the group";
    at = next;
  }
  return {};
}

void RadioSim::noteDial(int id) {
  remoteDroppedOut_ = false;
  const SimRadio* remote = network_.remoteById(id);
  if (!remote) return;
  const int n = ++dials_[remote->slot()];
  const Dropout& d = remote->dropout;
  remoteDroppedOut_ = d.silentOnDial(n);
  if (d.count == 0) return;
  const std::string name = "! remote " + std::to_string(id);
  if (n == d.from) log(name + " drops out");
  if (n == d.from + d.count) log(name + " is back");
}

Reply RadioSim::answer(std::vector<std::string> lines, std::initializer_list<const SimRadio*> via) {
  Reply r;
  r.delayMs = options_.replyDelayMs;
  bool terminate = true;
  for (const SimRadio* radio : via) {
    r.delayMs += radio->delayMs;
    if (radio->jitter.any())
      r.delayMs += std::uniform_int_distribution<int>(radio->jitter.minMs, radio->jitter.maxMs)(rng_);
    if (radio->fault == Fault::Slow) r.delayMs += options_.slowDelayMs;
    if (radio->fault == Fault::NoTerm) terminate = false;
  }
  for (const std::string& l : lines) {
    log("> " + l);
    r.wire += l;
    if (terminate) r.wire += "\r\n";
  }
  if (!terminate) log("! reply sent without line ends");
  r.lines = std::move(lines);
  return r;
}

Reply RadioSim::faulty(const SimRadio& radio) {
  switch (radio.fault) {
    case Fault::Silent:
      log("! radio " + std::to_string(radio.slot()) + " is silent");
      return {};
    case Fault::Garbage:
      return garbage();
    case Fault::Error:
      return answer({"ERROR"}, {});
    default:
      return {};
  }
}

Reply RadioSim::garbage() {
  // Bytes that never make a line: no CR, no LF.
  std::uniform_int_distribution<int> length(6, 24);
  std::uniform_int_distribution<int> byte(0x80, 0xFE);
  Reply r;
  int n = length(rng_);
  for (int i = 0; i < n; ++i) r.wire.push_back(static_cast<char>(byte(rng_)));
  r.delayMs = options_.replyDelayMs;
  log("! garbage " + std::to_string(n) + " bytes");
  return r;
}

}  // namespace z70::radiosim
