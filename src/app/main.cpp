#include "app/AppTexts.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QMainWindow>
#include <QTranslator>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(AppTexts::appTitle);

    // Qt's own Russian texts, so that standard buttons read Да / Нет / Отмена.
    QTranslator qtTranslator;
    if (qtTranslator.load(QStringLiteral("qtbase_ru"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtTranslator);

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("UntitledFile - ") + AppTexts::appVersionTitle);
    window.resize(1000, 700);
    window.show();
    return app.exec();
}
