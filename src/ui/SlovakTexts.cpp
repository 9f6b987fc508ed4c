#include "SlovakTexts.h"

#include "QtSlovakCatalogue.h"

#include <QCoreApplication>
#include <QLocale>
#include <QTranslator>

namespace {

constexpr const char *LocaleCategories[] = {"LC_CTYPE",      "LC_NUMERIC",  "LC_COLLATE",
                                            "LC_MONETARY",   "LC_MESSAGES", "LC_PAPER",
                                            "LC_MEASUREMENT"};

} // namespace

void UseSlovakDates()
{
    // LC_ALL would outrank LC_TIME: its value goes to every other category instead.
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        for (const char *category : LocaleCategories)
            qputenv(category, all);
        qunsetenv("LC_ALL");
    }
    qputenv("LC_TIME", "sk_SK.UTF-8");
}

void InstallSlovakTexts(QCoreApplication &application)
{
    QLocale::setDefault(QLocale(QLocale::Slovak, QLocale::Slovakia));
    InstallQtSlovakCatalogue(application);
    // Asked first: where both have a text, ours is the newer one.
    auto *missingTexts = new QTranslator(&application);
    if (missingTexts->load(QStringLiteral(":/i18n/lumivar_qt_sk.qm")))
        QCoreApplication::installTranslator(missingTexts);
}
