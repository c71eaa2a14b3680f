#include "french.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void preferFrenchSystemLocale()
{
    // Qt takes the system locale's language from LC_MESSAGES and its dates
    // from LC_TIME; LC_NUMERIC stays, so that the C library reads numbers as before.
    for (const char *category : {"LC_MESSAGES", "LC_TIME"})
        qputenv(category, "fr_FR.UTF-8");
}

void installFrenchTranslations()
{
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    auto *translator = new QTranslator(QCoreApplication::instance());
    // Finds qtbase_fr among Qt's installed translations.
    if (translator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(translator);
}
