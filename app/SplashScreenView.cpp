/*
 * Builds the splash window in Qt by binding the form's picture, timer and window state to widgets.
 */
#include "app/SplashScreenView.h"

#include <QLabel>

#include "app/BareFormView.h"
#include "app/PictureView.h"
#include "app/SplashScreen.h"
#include "platform/qt/Binders.h"

namespace z70::qt {

SplashScreenView::SplashScreenView(z70::TsplashScreen& form, QWidget* parent)
    : QWidget(parent, form.borderless ? Qt::Window | Qt::FramelessWindowHint : Qt::Window) {
  setObjectName(toQ(form.name()));
  // The client area is 458 by 349, slightly larger than the picture's 457 by 346 bounds.
  setFixedSize(z70::TsplashScreen::kClientWidth, z70::TsplashScreen::kClientHeight);
  auto* image = new QLabel(this);
  bindPicture(form.Image1, image);
  image->setAccessibleName(toQ(form.accessibleName(form.Image1)));
  bindTimer(form.Timer1, this);
  if (form.screenCentre) centreOnScreen(this);
  bindForm(form, this);
}

}  // namespace z70::qt
