#include "app/app_setup.h"

#include <QApplication>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "methods/run_context.h"

namespace korvane {

void SetUpApplication(QApplication& app) {
    app.setApplicationName(QString::fromUtf8(kApplicationTitle.data(), kApplicationTitle.size()));
    app.setWindowIcon(QIcon(QStringLiteral(":/icons/korvane.svg")));
    auto* translator = new QTranslator(&app);
    if (translator->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"),
                         QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QApplication::installTranslator(translator);
    }
}

}  // namespace korvane
