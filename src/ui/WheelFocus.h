#pragma once

class QWidget;

// Combo boxes, spin boxes and date and time pickers under `root` change their value with the
// wheel only once they have the focus (clicked or tabbed into); until then the wheel scrolls the
// window as it does everywhere else, so turning it while passing over a control edits nothing.
void WheelEditsOnlyFocused(QWidget *root);
