#pragma once

class QLabel;

namespace z70 {
class Picture;
}

namespace z70::qt {

// Draws a picture control into a label: the image at its natural size from the top-left
// corner, clipped by the label (or scaled to it when the picture stretches).
void bindPicture(z70::Picture& m, QLabel* w);

}  // namespace z70::qt
