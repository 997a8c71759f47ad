#include "ui/font_load.h"

#include <fontconfig/fontconfig.h>

namespace ui {

// A failed load is not an error here: Qt loads again and reports it.
FontConfigLoad::FontConfigLoad() : thread_([] { FcInit(); }) {}

FontConfigLoad::~FontConfigLoad() { Wait(); }

void FontConfigLoad::Wait() {
  if (thread_.joinable()) thread_.join();
}

}  // namespace ui
