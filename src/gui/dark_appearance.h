// The window's dark appearance: the Fusion style with a dark palette, for the whole application.
#pragma once

class QApplication;
class QPalette;

namespace cpe {

QPalette dark_palette();

// Sets the Fusion style and the dark palette on `app`; call before building the window.
void apply_dark_appearance(QApplication& app);

}  // namespace cpe
