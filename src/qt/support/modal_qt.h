#pragma once
class QDialog;

namespace nimbrel {
// Shows the window modally and returns its result once it has closed. Unlike QDialog::exec, a window
// that closes itself while it is being shown (its own timer, a key delivered during the show) cannot leave
// the caller waiting on a loop nobody ends.
int runModal(QDialog& dialog);
}  // namespace nimbrel
