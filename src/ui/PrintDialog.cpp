#include "PrintDialog.h"

#include <QPrintDialog>
#include <QPrinter>

namespace {

bool answerPreset = false;
std::optional<QString> presetPdf;

} // namespace

void SetNextPrintAnswer(std::optional<QString> pdfPath)
{
    answerPreset = true;
    presetPdf = std::move(pdfPath);
}

bool AskPrinter(QPrinter &printer, QWidget *parent)
{
    if (answerPreset) {
        answerPreset = false;
        if (!presetPdf)
            return false;
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(*presetPdf);
        return true;
    }
    QPrintDialog dialog(&printer, parent);
    return dialog.exec() == QDialog::Accepted;
}
