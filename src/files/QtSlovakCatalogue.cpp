#include "QtSlovakCatalogue.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void InstallQtSlovakCatalogue(QCoreApplication &application)
{
    const QLocale slovak(QLocale::Slovak, QLocale::Slovakia);
    auto *qtTexts = new QTranslator(&application);
    if (qtTexts->load(slovak, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtTexts);
}
