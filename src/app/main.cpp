#include "app/AppLocale.h"
#include "app/FirstStart.h"
#include "app/MainWindow.h"
#include "app/PromptsQt.h"
#include "app/SingleInstance.h"
#include "base/AppFolders.h"
#include "base/BaseTexts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(BaseTexts::appTitle);
    QApplication::setOrganizationName(QStringLiteral("Korvella"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/varnoq.svg")));

    // A later start only hands its first argument to the running program.
    SingleInstance instance;
    const QStringList args = QApplication::arguments();
    const QString path = args.size() > 1 ? QFileInfo(args.at(1)).absoluteFilePath() : QString();
    if (instance.otherIsRunning()) {
        instance.handOff(path);
        return 0;
    }
    // Two starts at the same moment: the one that lost the socket hands over.
    if (!instance.listen() && instance.handOff(path))
        return 0;

    // Qt's own Russian texts, so that standard buttons read Да / Нет / Отмена,
    // and Russian dates and sizes, whatever the environment's language.
    AppLocale::install(app);

    // An installed program's first start for this user makes the base folder;
    // a recorded one that has gone is offered to be made again.
    PromptsQt startPrompts(nullptr);
    const FirstStart::Result first = FirstStart::prepare(&startPrompts);
    MainWindow window(first.baseDir.isEmpty() ? AppFolders::baseDir() : first.baseDir);
    QObject::connect(&instance, &SingleInstance::handedOff, &window, &MainWindow::handOff);
    window.showMaximized();
    // A file given to this start (a double click in a file manager) is
    // opened after the usual start-up, as a later start would hand it over.
    QTimer::singleShot(0, &window, [&window, &first, path] {
        if (!first.message.isEmpty()) {
            QMessageBox box(QMessageBox::Information, BaseTexts::appTitle, first.message,
                            QMessageBox::Ok, &window);
            box.setTextFormat(Qt::PlainText); // it names folders
            box.exec();
        }
        if (!path.isEmpty())
            window.handOff(path);
    });
    return app.exec();
}
