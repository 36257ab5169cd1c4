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

// Keeps `window` and its dialogs on screen while a modal dialog is open. Some window managers
// draw a minimise box on every dialog whatever its frame asks for, and minimise the main window
// with it; a window of the program minimised while a modal dialog is open is therefore shown
// again at once, with the dialog in front. With no modal dialog open the main window minimises
// as usual. Lives as long as `window`.
void KeepWindowsShownUnderModalDialogs(QWidget& window);

}  // namespace vmb
