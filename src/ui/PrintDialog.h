#pragma once

#include <QString>

#include <optional>

class QPrinter;
class QWidget;

// The print dialog: lets the user choose and set up the printer; false when cancelled.
bool AskPrinter(QPrinter &printer, QWidget *parent);

// Test seam: the next print dialog is answered at once; with a file name the printer writes a
// PDF there, with none the dialog counts as cancelled.
void SetNextPrintAnswer(std::optional<QString> pdfPath);
