/*
 * Serves the simulator from inside the test process and records what it logs. The constructor
 * settles the folder, connects the log callback and only then starts the server, so the first line
 * is not missed. The callback, take(), updates counters and log under one mutex; the readers lock
 * it too and return copies, which stay valid while the simulator goes on.
 */
#include "tests/support/PtySim.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace z70::test {

namespace {

std::filesystem::path privateFolder() {
  // The process id keeps parallel test processes apart, the counter the instances within one: the
  // third folder of process 4711 ends in "-4711-2".
  static int counter = 0;
  auto dir = std::filesystem::temp_directory_path() /
             ("z70-ptysim-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace

PtySim::PtySim(radiosim::Network network, Options options)
    : dir_(options.comDir.empty() ? privateFolder() : options.comDir),
      ownDir_(options.comDir.empty()),
      sim_(std::move(network), options.sim) {
  sim_.setLog([this](const std::string& line) { take(line); });
  server_ = std::make_unique<radiosim::PtyServer>(
      sim_, radiosim::PtyServer::Options{dir_, "COM1", options.wireSpeed});
  started_ = server_->start(&error_);
}

PtySim::~PtySim() {
  server_->stop();
  std::error_code ec;
  // Only a folder made here is removed; a caller's may still be in use.
  if (ownDir_) std::filesystem::remove_all(dir_, ec);
}

void PtySim::take(const std::string& line) {
  std::lock_guard g(m_);
  // "< ATD" is five characters, so "< ATD12" counts as a dial to 12 and a bare "< ATD" not at all.
  if (line.rfind("< ATD", 0) == 0 && line.size() > 5) {
    ++dials_;
    ++dialsTo_[std::atoi(line.c_str() + 5)];
  }
  if (keep_) log_.push_back(line);
}

std::vector<std::string> PtySim::log() const {
  std::lock_guard g(m_);
  return log_;
}

void PtySim::clearLog() {
  std::lock_guard g(m_);
  log_.clear();
}

void PtySim::keepLog(bool on) {
  std::lock_guard g(m_);
  keep_ = on;
}

std::vector<std::string> PtySim::commands() const {
  std::vector<std::string> out;
  // log() takes the lock itself. Holding m_ here as well would deadlock, since std::mutex is not
  // recursive.
  for (const auto& l : log())
    if (l.rfind("< ", 0) == 0) out.push_back(l.substr(2));
  return out;
}

bool PtySim::received(const std::string& command) const {
  const std::vector<std::string> c = commands();
  return std::find(c.begin(), c.end(), command) != c.end();
}

int PtySim::dials() const {
  std::lock_guard g(m_);
  return dials_;
}

int PtySim::dialsTo(int id) const {
  std::lock_guard g(m_);
  auto it = dialsTo_.find(id);
  return it == dialsTo_.end() ? 0 : it->second;
}

void presetPort(MemorySettingsStore& settings, const std::string& key, int baud) {
  auto& values = settings.user(key);
  values.strings["ComPort"] = "COM1";
  values.strings["Baud rate"] = std::to_string(baud);
  values.strings["Parity"] = "None";
  values.integers["Data Bits"] = 8;
  values.integers["Stop Bits"] = 1;
  values.integers["autoConfig"] = 0;
}

}  // namespace z70::test
