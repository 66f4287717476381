#pragma once
// A door's screen as the monitor received it, drawn on the monitor's own
// text screen.
#include "platform/monitor/monitor_protocol.h"
#include "platform/screen/text_screen.h"

namespace quillbrook {

// Makes the screen show the image, through the screen's own operations.
void LoadScreenImage(TextScreen& screen, const monitor_wire::ScreenImage& image);

}  // namespace quillbrook
