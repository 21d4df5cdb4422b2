// Shows the main window in its local layout on a real display and captures the screen with
// ImageMagick's import, for the documentation's screenshots.
//
//   layout_shots type0|type1|range OUT.png
//
// type0 / type1: the radio type selector on that entry, factory defaults in the panel.
// range: "Set Radio" with group ID 70, captured while the range message is open.

#include <QApplication>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <string>

#include "app/Program.h"
#include "app/TopoConfigView.h"
#include "fakes/FakePortPresence.h"
#include "fakes/FakeSerialDevice.h"
#include "platform/Clock.h"
#include "platform/QueueUiDispatcher.h"
#include "platform/SettingsStore.h"
#include "platform/qt/Binders.h"
#include "platform/qt/QtDialogs.h"

namespace {

void capture(const QString& out) {
  QApplication::processEvents();
  QProcess::execute("import", {"-window", "root", out});
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: layout_shots type0|type1|range OUT.png\n");
    return 2;
  }
  const std::string what = argv[1];
  const QString out = QString::fromLocal8Bit(argv[2]);
  QApplication app(argc, argv);
  z70::qt::applyProgramFont();

  z70::MemorySettingsStore settings;
  z70::qt::QtDialogs dialogs;
  z70::SystemClock clock;
  z70::QueueUiDispatcher ui;
  z70::fakes::FakeSerialDevice serial;
  z70::fakes::FakePortPresence presence;
  z70::Program program(
      {settings, dialogs, clock, ui, serial, presence, "/opt/z70/bin/z70config", {}});
  dialogs.setTitle(QString::fromUtf8(program.application().title().c_str()));
  z70::TTopoConfig& w = program.mainWindow();
  z70::qt::TopoConfigView view(w, program.application());
  program.start();
  view.activateWindow();

  if (what == "type0" || what == "type1") {
    w.panel.radioType.setItemIndex(what == "type0" ? 0 : 1);
    QTimer::singleShot(1500, [&] {
      capture(out);
      app.quit();
    });
  } else if (what == "range") {
    QTimer::singleShot(800, [&] {
      // Only Set Radio's check is to speak: the field's own change check stays out of it.
      auto onChange = std::move(w.panel.groupID.onChange);
      w.panel.groupID.onChange = nullptr;
      w.panel.groupID.setText("70");
      w.panel.groupID.onChange = std::move(onChange);
      // Captured and closed from inside the message box's own loop.
      QTimer::singleShot(1500, [&] {
        capture(out);
        if (QWidget* box = QApplication::activeModalWidget()) box->close();
        QTimer::singleShot(0, [&] { app.quit(); });
      });
      w.panel.ok.click();
    });
  } else {
    std::fprintf(stderr, "unknown layout %s\n", what.c_str());
    return 2;
  }
  return QApplication::exec();
}
