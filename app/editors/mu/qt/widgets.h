// Small pieces the MU sheets' windows share: table texts as widget texts,
// and leaving a control as the sheets redisplay on it (app/services/qt/
// sheetwidgets.h).
#pragma once

#include "app/services/qt/sheetwidgets.h"

namespace kiptel::setup {

using ui::Items;
using ui::OnFocusLeft;
using ui::U;

}  // namespace kiptel::setup
