#include "app/Program.h"

namespace z70 {

namespace {

// Stand-in for a window whose own form is not wired yet: its caption and design size only.
std::unique_ptr<Form> bareWindow(const std::string& name, const std::string& caption, int width,
                                 int height) {
  auto f = std::make_unique<Form>(name);
  f->setCaption(caption);
  f->setBounds(0, 0, width, height);
  f->create();
  return f;
}

}  // namespace

Program::Program(Services s)
    : context_{s.settings,
               s.dialogs,
               s.clock,
               application_,
               std::move(s.executablePath),
               std::move(s.arguments)} {
  topoConfig_ = std::make_unique<TTopoConfig>(context_);
  topoConfig_->create();

  port_ = bareWindow("Port", "Com Port", 250, 330);  // SLOT: TPort

  blockedFrequencies_ = std::make_unique<TblockedFrequencies>();
  blockedFrequencies_->create();

  terminal_ = bareWindow("terminal", "terminal", 729, 358);  // SLOT: Tterminal

  qvez70sRegs_ = std::make_unique<Tqvez70sRegs>(topoConfig_->brand().ioDialogCaption);
  qvez70sRegs_->create();

  splash_ = std::make_unique<TsplashScreen>(topoConfig_->brand().splashResource);
  splash_->create();

  topoConfig_->setPeers(
      {port_.get(), terminal_.get(), blockedFrequencies_.get(), qvez70sRegs_.get(), splash_.get()});
}

Program::~Program() = default;

void Program::start() {
  topoConfig_->show();
}

}  // namespace z70
