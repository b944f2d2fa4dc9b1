#pragma once

// Registers the compiled-in images (":/assets/check-mark.png", ":/assets/arrow-down.png",
// ":/assets/arrow-up.png"). Call once before the first widget is created; calling again is
// harmless.
namespace fervandix::ui {
void register_resources();
}
