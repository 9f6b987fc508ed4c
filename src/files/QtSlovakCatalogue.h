#pragma once

class QCoreApplication;

// Qt's own texts in Slovak (Qt's catalogue qtbase_sk): what Qt says inside the program's messages,
// such as the XML parser's errors in a file's reason, reads as the rest of the message. The window
// and the command-line tool both install it.
void InstallQtSlovakCatalogue(QCoreApplication &application);
