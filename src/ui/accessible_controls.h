#pragma once

namespace orvandel {

// Tells Qt how a screen reader meets the window's own controls: the editor as
// a window (a frame), and each field box by its own name, its value as its
// text, where Qt's combo box gives its value as its name on Linux. Safe to
// call more than once.
void InstallAccessibleControls();

}  // namespace orvandel
