/*
 * Gives the serial tests doubles that keep what they are told in vectors, and a rig that joins
 * them to a real link and port window. A test sets up the fakes or the stored settings, drives the
 * window or the device, and then compares the vectors. The rig owns its parts, so it has to
 * outlive the references a test takes from it.
 */
#pragma once

// Recording stand-ins for the windows and records the port window talks to.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fakes/FakePortPresence.h"
#include "fakes/FakeSerialDevice.h"
#include "platform/Dialogs.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"
#include "serial/CommErrorRecord.h"
#include "serial/LineSink.h"
#include "serial/LogWriter.h"
#include "serial/PortWindow.h"
#include "serial/SerialLink.h"

namespace z70::test {

// Every box shown, as (kind, text); questions answer with `answer`.
class RecordingDialogs : public Dialogs {
 public:
  std::vector<std::pair<std::string, std::string>> shown;
  // Shared by the four question boxes, so set it before the call that asks; the default is Ok even
  // for the yes/no boxes.
  Answer answer = Answer::Ok;
  // The answer of the save-file box; empty: cancelled.
  std::string savePath;
  void info(const std::string& t) override { shown.emplace_back("info", t); }
  void error(const std::string& t) override { shown.emplace_back("error", t); }
  Answer warningYesNo(const std::string& t) override {
    shown.emplace_back("warningYesNo", t);
    return answer;
  }
  Answer warningYesNoCancel(const std::string& t) override {
    shown.emplace_back("warningYesNoCancel", t);
    return answer;
  }
  Answer warningOkCancel(const std::string& t) override {
    shown.emplace_back("warningOkCancel", t);
    return answer;
  }
  Answer errorYesCancel(const std::string& t) override {
    shown.emplace_back("errorYesCancel", t);
    return answer;
  }
  // The file boxes leave no entry in shown; this one acts as if cancelled each time.
  std::string openFile(const std::string&, const std::string&, const std::string&) override {
    return {};
  }
  std::string saveFile(const std::string&, const std::string&, const std::string&,
                       const std::string&) override {
    return savePath;
  }
};

class RecordingLineSink : public LineSink {
 public:
  std::vector<std::string> lines;
  void addLine(const std::string& text) override { lines.push_back(text); }
};

class RecordingLog : public LogWriter {
 public:
  struct Entry {
    int level;
    std::string text;
    std::int32_t count;
    // Lets a test compare a whole vector of entries in one expectation.
    bool operator==(const Entry&) const = default;
  };
  std::vector<Entry> entries;
  void logLine(int level, const std::string& text, std::int32_t count) override {
    entries.push_back({level, text, count});
  }
};

class RecordingCommErrors : public CommErrorRecord {
 public:
  std::vector<int> codes;
  void setCommError(int errorNumber) override { codes.push_back(errorNumber); }
};

inline constexpr const char* kTestKey = "\\Software\\TestMaker\\Z70 Test";

// A port window over its serial link, on fakes. The settings key exists (as the main window creates it before the
// port window) unless a test removes it with a fresh store.
struct PortRig {
  // The order of the members matters: the window and then the link are destroyed first, while the
  // fakes they were built on still exist.
  fakes::FakeSerialDevice device;
  fakes::FakePortPresence presence;
  MemorySettingsStore store;
  QueueUiDispatcher ui;
  RecordingDialogs dialogs;
  RecordingLineSink echo;
  RecordingLog log;
  RecordingCommErrors commErrors;
  StatusBar statusBar{"comPortStatus"};
  std::unique_ptr<SerialLink> link;
  std::unique_ptr<TPort> port;

  explicit PortRig(std::initializer_list<std::string> ports = {"COM1"}, bool keyExists = true)
      : presence(ports) {
    // Called for its effect of creating the key; the values returned are not needed.
    if (keyExists) store.user(kTestKey);
    statusBar.setBounds(0, 0, 300, 22);
  }
  // Connects the link to its sinks before the window is built on it, and leaves the window
  // uncreated. Call it once per rig: a second call would destroy the link while the old window
  // still stands on it.
  TPort& make() {
    link = std::make_unique<SerialLink>(device, &dialogs);
    link->setLineSink(&echo);
    link->setLogWriter(&log);
    link->setCommErrorRecord(&commErrors);
    port = std::make_unique<TPort>(*link, presence, store, kTestKey, ui, dialogs);
    port->registerMainWindow(statusBar);
    return *port;
  }
  TPort& start() {
    make();
    port->create();
    return *port;
  }
  // Uses the call that creates the key, so a test of a missing key must not come here first.
  MemorySettingsStore::Values& stored() { return store.user(kTestKey); }
};

}  // namespace z70::test
