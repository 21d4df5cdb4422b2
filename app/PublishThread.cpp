/*
 * Carries publishing commands from the UI thread to a worker thread and brings news back. Commands
 * enter a queue under the mutex, and the worker takes them out one at a time in order, working on
 * each with the mutex released. Refusals and news return as closures posted through the
 * dispatcher, each tagged with its run number. The publishing object and the fault flags belong to
 * the worker alone and need no lock.
 */
#include "app/PublishThread.h"

#include <chrono>

namespace z70 {

namespace {

// How often the thread looks for news of the broker between polls.
constexpr std::chrono::milliseconds kNewsPeriod{500};

// The part a refused option belongs to, as the user knows it.
const char* partOf(TpublishField field) {
  switch (field) {
    case TpublishField::Metrics:
      return "metrics";
    case TpublishField::Csv:
      return "the CSV file";
    default:
      return "MQTT";
  }
}

}  // namespace

TpublishThread::TpublishThread(UiDispatcher& ui, TpublishReceiver& receiver)
    : ui_(ui), receiver_(receiver) {
  // Started in the body, once every member is initialised: the thread uses members declared after
  // thread_.
  thread_ = std::thread([this] { main(); });
}

TpublishThread::~TpublishThread() {
  *receiverAlive_ = false;
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(Stop{});
    quit_ = true;
  }
  wake_.notify_one();
  thread_.join();
}

void TpublishThread::push(Command command) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(command));
  }
  wake_.notify_one();
}

void TpublishThread::start(uint64_t run, TpublishOptions options, TpublishProject project) {
  push(Start{run, std::move(options), std::move(project)});
}

void TpublishThread::polled(const TpollRecord& poll) {
  push(poll);
}

void TpublishThread::stop() {
  push(Stop{});
}

void TpublishThread::main() {
  for (;;) {
    std::optional<Command> command;
    {
      std::unique_lock lock(mutex_);
      wake_.wait_for(lock, kNewsPeriod, [this] { return quit_ || !queue_.empty(); });
      // The queue goes before quit_, so commands still waiting at destruction, the final Stop
      // included, are carried out first.
      if (!queue_.empty()) {
        command = std::move(queue_.front());
        queue_.pop_front();
      } else if (quit_) {
        return;
      }
    }
    if (command) {
      if (auto* start = std::get_if<Start>(&*command)) {
        if (publishing_) publishing_->stop();
        startRun(*start);
      } else if (auto* poll = std::get_if<TpollRecord>(&*command)) {
        if (publishing_) publishing_->polled(*poll);
      } else if (publishing_) {
        publishing_->stop();
        // Must come before the reset, which would discard any notes still untaken.
        tellNews();
        publishing_.reset();
      }
    }
    if (publishing_) tellNews();
  }
}

void TpublishThread::startRun(Start& start) {
  run_ = start.run;
  faultSinceConnect_ = false;
  awayTold_ = false;
  TpublishOptions options = std::move(start.options);
  // Each refusal clears one option and tries again. With metrics refused and MQTT set, the first
  // pass posts rest = true and the second starts MQTT alone.
  while (publishesAnything(options)) {
    publishing_ = std::make_unique<TmonitorPublishing>(options, start.project);
    const TpublishProblem problem = publishing_->start();
    if (!problem) return;
    publishing_.reset();
    if (problem.field == TpublishField::Metrics) {
      options.metricsListen.clear();
    } else if (problem.field == TpublishField::Csv) {
      options.appendCsv.clear();
    } else {
      options.mqttUrl.clear();
    }
    std::string text = problem.text;
    if (!text.empty() && text.back() != '.') text += '.';
    text += std::string(" The run goes on without ") + partOf(problem.field) + ".";
    ui_.post([alive = receiverAlive_, receiver = &receiver_, run = run_, text,
              rest = publishesAnything(options)] {
      if (*alive) receiver->publishRefused(run, text, rest);
    });
  }
}

void TpublishThread::tellNews() {
  std::vector<TpublishNote> notes = publishing_->takeNotes();
  for (const TpublishNote& n : notes)
    if (n.fault) faultSinceConnect_ = true;
  const TmqttPublisher* mqtt = publishing_->mqtt();
  // Checked after the notes, so a fault already followed by a reconnection does not count as away.
  if (mqtt && mqtt->connected()) faultSinceConnect_ = false;
  const bool away = mqtt && faultSinceConnect_;
  if (notes.empty() && away == awayTold_) return;
  awayTold_ = away;
  // The closure shares the alive flag, which therefore outlives this object.
  ui_.post([alive = receiverAlive_, receiver = &receiver_, run = run_, notes = std::move(notes),
            away]() mutable {
    if (*alive) receiver->publishNews(run, std::move(notes), away);
  });
}

}  // namespace z70
