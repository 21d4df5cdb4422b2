// Message boxes are wide enough for their title: a short text must not cut the program's name
// in the title bar.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>

#include "platform/qt/QtDialogs.h"

namespace z70::qt {
namespace {

TEST(QtDialogsTitle, ABoxWithAShortTextIsWideEnoughForItsTitle) {
  struct Case {
    QString title;
    QString text;
  };
  const Case cases[] = {
      {"PlantWave Configurator", "OK"},
      {"VOR-MESH ISM Configurator", "Set Radio complete"},
      {"Error", "A text longer than its title, which sets the width by itself anyway."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title.toStdString());
    QMessageBox box(QMessageBox::Information, c.title, c.text, QMessageBox::Ok);
    QtDialogs::fitTitle(box);
    box.show();
    QApplication::processEvents();
    const int title = QFontMetrics(QApplication::font()).horizontalAdvance(c.title);
    EXPECT_GE(box.width(), title + 100) << box.width();
    box.hide();
  }
}

}  // namespace
}  // namespace z70::qt
