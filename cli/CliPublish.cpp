/*
 * Feeds polls to publishing and prints its notes after each step, so a note appears beside the
 * poll that caused it.
 */
#include "cli/CliPublish.h"

namespace z70 {

CliPublish::CliPublish(TpublishOptions options, TpublishProject project, std::ostream& err)
    : publishing_(std::move(options), std::move(project)), err_(err) {}

// Runs even after an explicit stop(), so stopping twice has to be harmless.
CliPublish::~CliPublish() {
  stop();
}

std::string CliPublish::start() {
  std::string failure = publishing_.start().text;
  printNotes();
  return failure;
}

void CliPublish::polled(const TpollRecord& poll) {
  publishing_.polled(poll);
  printNotes();
}

void CliPublish::stop() {
  publishing_.stop();
  printNotes();
}

void CliPublish::printNotes() {
  for (const TpublishNote& n : publishing_.takeNotes()) err_ << "z70cli: " << n.text << '\n';
  err_.flush();
}

}  // namespace z70
