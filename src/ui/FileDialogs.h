#pragma once

#include <QString>

#include <optional>

class QWidget;

// The file-open and file-save dialogs of the file commands. Both return the chosen path, or an
// empty text when the user cancelled.
// `folder` is where the dialog starts; empty leaves it to the system.
QString AskOpenFileName(QWidget *parent, const QString &filter, const QString &folder = QString());
// The save dialog asks itself before an existing file is replaced.
QString AskSaveFileName(QWidget *parent, const QString &filter, const QString &folder = QString());

// Test seam: the next dialog returns `path` at once (an empty text means cancelled).
void SetNextFileName(std::optional<QString> path);
// Test seam: one more answer, for the dialog after the next.
void AddNextFileName(const QString &path);
