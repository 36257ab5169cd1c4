#pragma once

#include <QDialog>

namespace vmb {

// The frame of the program's dialogs: a title bar with a close box and no minimise or maximise
// box, so that the window manager offers no way to hide a dialog, or with it the main window.
inline constexpr Qt::WindowFlags kDialogFrame =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;

// Keeps the completion lists of the dialog's line edits from outliving it: a list still open
// when the dialog closes is closed with it, and one that a late directory listing would open
// while the dialog is hidden stays closed.
void CloseCompletionsWithDialog(QDialog& dialog);

}  // namespace vmb
