/*
 * Keeps the latest poll results of each radio and renders them as Prometheus text. setName, polled
 * and cycleEnded overwrite values under the mutex, and snapshot copies them out under the same
 * mutex. metricsText then works on that copy without the lock, so slow formatting does not hold up
 * the polling.
 */
#include "publish/MetricsBoard.h"

#include <cstdio>
#include <functional>

namespace z70 {

namespace {

// A label value with the text format's escapes.
void appendEscaped(std::string& out, const std::string& value) {
  // Works byte by byte. UTF-8 names come through whole, since no byte of a multi-byte character
  // equals one of these three.
  for (char c : value) {
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '"') {
      out += "\\\"";
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out += c;
    }
  }
}

// Ten significant digits without trailing zeros: 1.0 gives "1" and 0.25 gives "0.25". The longest
// result, such as "-1.234567891e-308", fits the buffer, so n is the full length.
void appendNumber(std::string& out, double v) {
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%.10g", v);
  out.append(buf, static_cast<size_t>(n));
}

// Must come once, before the family's samples. help is written without escapes, so it must hold no
// backslash or line end.
void appendFamily(std::string& out, const char* name, const char* type, const char* help) {
  out += "# HELP ";
  out += name;
  out += ' ';
  out += help;
  out += "\n# TYPE ";
  out += name;
  out += ' ';
  out += type;
  out += '\n';
}

// One family over every radio; value gives none for a radio without the reading.
void appendRadioFamily(std::string& out, const TmetricsSnapshot& s, const char* name,
                       const char* type, const char* help,
                       const std::function<std::optional<double>(const TmetricsRadio&)>& value) {
  appendFamily(out, name, type, help);
  for (const auto& [id, radio] : s.radios) {
    const std::optional<double> v = value(radio);
    // Leaves the sample out instead of writing 0, which would look like a real reading. The
    // family's header is there even if no radio has a sample.
    if (!v) continue;
    out += name;
    out += "{radio_id=\"";
    out += std::to_string(id);
    out += "\",name=\"";
    appendEscaped(out, radio.name);
    out += "\",project=\"";
    appendEscaped(out, s.project);
    out += "\"} ";
    appendNumber(out, *v);
    out += '\n';
  }
}

}  // namespace

std::string metricsText(const TmetricsSnapshot& s) {
  std::string out;
  // Room for the seven radio families at about 96 bytes a sample: 10 radios reserve 6976 bytes.
  // This is only a hint, and the string grows if names are long. Adjust the 7 when a radio family
  // is added.
  out.reserve(256 + s.radios.size() * 7 * 96);
  using R = TmetricsRadio;
  appendRadioFamily(out, s, "z70_radio_up", "gauge",
                    "Whether the radio answered its last poll (1) or not (0).",
                    [](const R& r) -> std::optional<double> {
                      // A radio not polled yet gets no sample, because 0 would report it as not
                      // answering.
                      if (r.stats.attempted == 0) return std::nullopt;
                      return r.up ? 1.0 : 0.0;
                    });
  appendRadioFamily(out, s, "z70_radio_rssi_dbm", "gauge",
                    "Received signal strength the radio last reported, in dBm.",
                    [](const R& r) -> std::optional<double> {
                      if (!r.stats.rssiDbm) return std::nullopt;
                      return *r.stats.rssiDbm;
                    });
  appendRadioFamily(out, s, "z70_radio_supply_volts", "gauge",
                    "Supply voltage the radio last reported, in volts.",
                    [](const R& r) { return r.stats.volts; });
  appendRadioFamily(out, s, "z70_radio_temperature_celsius", "gauge",
                    "Temperature the radio last reported, in degrees Celsius.",
                    [](const R& r) { return r.stats.celsius; });
  appendRadioFamily(out, s, "z70_radio_response_seconds", "gauge",
                    "Time from dialling the radio to its last register reply, last answered poll.",
                    [](const R& r) -> std::optional<double> {
                      // A negative time means there is none; 250 ms gives 0.25.
                      if (r.stats.lastResponseMs < 0) return std::nullopt;
                      return r.stats.lastResponseMs / 1000.0;
                    });
  // The two counters have no such test, so a radio that is named but not yet polled shows its
  // counts as they stand.
  appendRadioFamily(out, s, "z70_radio_polls_total", "counter",
                    "Polls of the radio since monitoring started.",
                    [](const R& r) { return static_cast<double>(r.stats.attempted); });
  appendRadioFamily(out, s, "z70_radio_polls_answered_total", "counter",
                    "Polls the radio answered since monitoring started.",
                    [](const R& r) { return static_cast<double>(r.stats.answered); });
  appendFamily(out, "z70_cycle_duration_seconds", "gauge",
               "Duration of the last complete poll cycle (every radio of the project once).");
  // Until the first cycle ends, the family has a header but no sample.
  if (s.cycleSeconds) {
    out += "z70_cycle_duration_seconds{project=\"";
    appendEscaped(out, s.project);
    out += "\"} ";
    appendNumber(out, *s.cycleSeconds);
    out += '\n';
  }
  appendFamily(out, "z70_build_info", "gauge", "The monitoring program's release; always 1.");
  // The release is in the label; the value 1 carries nothing.
  out += "z70_build_info{version=\"";
  appendEscaped(out, s.version);
  out += "\"} 1\n";
  return out;
}

TmetricsBoard::TmetricsBoard(std::string project, std::string version) {
  values_.project = std::move(project);
  values_.version = std::move(version);
}

void TmetricsBoard::setName(int32_t radioId, const std::string& name) {
  std::lock_guard lock(mutex_);
  // Creates the radio's entry if there is none, so a radio can appear in the metrics before its
  // first poll.
  values_.radios[radioId].name = name;
}

void TmetricsBoard::polled(int32_t radioId, const TradioStats& stats, bool answered) {
  std::lock_guard lock(mutex_);
  // The statistics replace the old ones and are not added up, so the caller must pass running
  // totals. The name stays, and is empty if setName has not run for this radio.
  TmetricsRadio& r = values_.radios[radioId];
  r.stats = stats;
  r.up = answered;
}

void TmetricsBoard::cycleEnded(double seconds) {
  std::lock_guard lock(mutex_);
  values_.cycleSeconds = seconds;
}

TmetricsSnapshot TmetricsBoard::snapshot() const {
  std::lock_guard lock(mutex_);
  // The copy is made before the lock is released, so a scrape never sees a half-updated radio.
  return values_;
}

}  // namespace z70
