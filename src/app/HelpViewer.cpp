/*
 * Shows the help, preferring an installed CHM viewer and falling back to a window with the HTML
 * help. showHelp() keeps that window in a static pointer, so repeated calls reuse it and, where
 * needed, move it to the new parent. The home page is simply passed to the desktop.
 */
#include "app/HelpViewer.h"

#include "app/AppTexts.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QShortcut>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace HelpViewer {

QString chmViewer()
{
    // The order is the preference: the first name found wins.
    for (const char* name : {"xchm", "kchmviewer", "chmsee"}) {
        const QString found = QStandardPaths::findExecutable(QLatin1String(name));
        if (!found.isEmpty())
            return found;
    }
    return QString();
}

QWidget* showHelp(const QString& baseDir, QWidget* parent)
{
    const QDir help(baseDir + AppTexts::helpFolder);
    const QString chm = help.filePath(AppTexts::helpChm);
    const QString viewer = chmViewer();
    // The viewer is started only when both it and the CHM file exist. If the start fails, control
    // falls through to the help window.
    if (!viewer.isEmpty() && QFileInfo::exists(chm) && QProcess::startDetached(viewer, {chm}))
        return nullptr;

    // One help window for the whole run; asking again brings it forward.
    static QPointer<QWidget> window;
    if (!window) {
        window = new QWidget(parent, Qt::Window);
        window->setObjectName(QStringLiteral("HelpWindow"));
        // Closing deletes the window, which clears the QPointer, so the next call builds a new one
        // from its own baseDir. A window still open keeps the page it shows.
        window->setAttribute(Qt::WA_DeleteOnClose);
        window->setWindowTitle(AppTexts::helpTitle);
        auto* browser = new QTextBrowser(window);
        browser->setObjectName(QStringLiteral("helpBrowser"));
        // Web links go to the desktop's browser instead of being loaded into this view.
        browser->setOpenExternalLinks(true);
        auto* close = new QPushButton(AppTexts::helpClose, window);
        close->setObjectName(QStringLiteral("helpClose"));
        QObject::connect(close, &QPushButton::clicked, window, &QWidget::close);
        // Esc and Ctrl+W close it as they close a help or document window
        // elsewhere on the desktop.
        for (const QKeySequence& keys :
             {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
            auto* shortcut = new QShortcut(keys, window);
            // The keys work whichever child of the window has the focus, the browser included.
            shortcut->setContext(Qt::WindowShortcut);
            QObject::connect(shortcut, &QShortcut::activated, window, &QWidget::close);
        }
        auto* buttons = new QHBoxLayout;
        buttons->setContentsMargins(8, 0, 8, 8);
        buttons->addStretch(1);
        buttons->addWidget(close);
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(browser);
        layout->addLayout(buttons);
        const QString index = help.filePath(AppTexts::helpIndex);
        if (QFileInfo::exists(index)) {
            // Set before the page is loaded, so that relative names in it are looked up in the
            // Help folder.
            browser->setSearchPaths({help.absolutePath()});
            browser->setSource(QUrl::fromLocalFile(index));
        } else {
            browser->setPlainText(AppTexts::helpMissing.arg(index));
        }
        window->resize(760, 600);
    }
    // A window owned by a modal dialog is usable while it shows; one owned
    // by the window beneath it is not.
    if (window->parentWidget() != parent) {
        // setParent() hides the window and may move it, so its geometry is kept and put back, and
        // the show() below is needed even for a window that was visible.
        const QRect geometry = window->geometry();
        window->setParent(parent, Qt::Window);
        window->setGeometry(geometry);
    }
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

void openHomePage()
{
    QDesktopServices::openUrl(QUrl(AppTexts::homePage));
}

} // namespace HelpViewer
