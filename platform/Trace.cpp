/*
 * Formats trace lines and sends each to the sink if one is set, otherwise to stderr if the
 * environment asks for it. One mutex guards the sink, so lines from several threads do not mix.
 */
#include "platform/Trace.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace z70 {

namespace {
std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}
bool envEnabled() {
  // The variable is read once, on first use; later changes to it have no effect.
  static const bool on = [] {
    const char* v = std::getenv("Z70_TRACE");
    return v && std::strcmp(v, "1") == 0;
  }();
  return on;
}
}  // namespace

std::string Trace::formatLine(std::string_view cls, std::string_view method,
                              std::string_view text) {
  std::string line(cls);
  // Longer class names are kept whole, which shifts the rest of the line.
  if (line.size() < 14) line.append(14 - line.size(), ' ');
  line += '.';
  line += method;
  line += " -> ";
  line += text;
  return line;
}

void Trace::write(std::string_view cls, std::string_view method, std::string_view text) {
  if (!enabled()) return;
  writeRaw(formatLine(cls, method, text));
}

void Trace::writeRaw(std::string_view line) {
  std::lock_guard<std::mutex> g(sinkMutex());
  if (sink()) {
    // Runs with the mutex held, so a sink must not call Trace itself: the mutex is not recursive.
    sink()(std::string(line));
  } else if (envEnabled()) {
    // The precision is needed because a string_view need not end in a null.
    std::fprintf(stderr, "%.*s\n", static_cast<int>(line.size()), line.data());
  }
}

void Trace::setSink(std::function<void(const std::string&)> s) {
  std::lock_guard<std::mutex> g(sinkMutex());
  sink() = std::move(s);
}

bool Trace::enabled() {
  std::lock_guard<std::mutex> g(sinkMutex());
  return envEnabled() || static_cast<bool>(sink());
}

}  // namespace z70
