/*
 * Keeps a requested type within the selector's entries before selecting it.
 */
#include "radio/RadioParms.h"

namespace z70 {

void TradioParms::setRadioTypePosition(int32_t type) {
  // An empty selector gives -1 here, so whatever the type, none is selected.
  const int32_t last = static_cast<int32_t>(c.radioType.items().size()) - 1;
  if (type > last) type = last;
  if (type < -1) type = -1;
  c.radioType.setItemIndex(type);
}

}  // namespace z70
