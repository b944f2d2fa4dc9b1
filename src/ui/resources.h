#pragma once

// Registers the compiled-in images (":/assets/check-mark.png", ":/assets/arrow-down.png",
// ":/assets/arrow-up.png"). Call once before the first widget is created; calling again is
// harmless.
namespace fervandix::ui {
void register_resources();

// Puts Qt's own texts (file dialogs, standard buttons, context menus) into Russian, like the
// rest of the program. The catalogue is looked up in a "translations" folder beside the program
// (where it travels with the Windows build), then in Qt's installed one; without a catalogue
// Qt keeps its English texts. Needs the application object; returns whether one was installed.
bool install_qt_translations();
} // namespace fervandix::ui
