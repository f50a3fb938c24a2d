// The program in Russian under an English (C) environment: the default
// locale, Qt's own texts, and the file dialogs' type list and columns.
#include "app/AppLocale.h"
#include "app/FileDialog.h"
#include "app/WorkbenchTexts.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeView>
#include <QtTest>

// Builds the program's file dialogs against temporary directories and reads their widgets and
// models back, to prove that texts, types, sizes and dates come out in Russian although the
// process runs under a C locale. The order matters: main sets the environment before the
// application object exists, then initTestCase installs the locale once for all the tests. The
// _data functions supply the rows that their namesake tests fetch. Widgets are looked up by the
// object names used inside Qt's own dialog, so the tests depend on that dialog's internal layout.
class TestRussianDialogs : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before the first test, and a failure here keeps the tests from running,
    // since their expected texts need the installed locale.
    void initTestCase() { QVERIFY(AppLocale::install(*qApp)); }

    void russianWhateverTheEnvironment()
    {
        // Guards the premise: if the system locale were Russian, the checks below would pass
        // without the program doing anything.
        QCOMPARE(QLocale::system().language(), QLocale::C);
        QCOMPARE(QLocale().language(), QLocale::Russian);
        QCOMPARE(QLocale().toString(QDate(2026, 12, 16), QLocale::ShortFormat),
                 QStringLiteral("16.12.2026"));
        // Without a loaded catalogue translate() returns its source text, here "Cancel", so this
        // shows that Qt's own translation is installed as well.
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
    }

    // Each type reads as the program names it, patterns shown once; the
    // dialog still filters by the patterns.
    void typeListShowsEachTextOnce_data()
    {
        QTest::addColumn<QStringList>("filters");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("patterns"); // of the second entry
        // The second entry shows "(.vop;.rtf;txt)", which has no wildcards, yet the model must
        // filter by *.vop, *.rtf and *.txt. The patterns therefore have to survive separately from
        // the shown text.
        QTest::newRow("open") << WorkbenchTexts::openFilters
                              << QStringList{"Все файлы (*.*)",
                                             "Все текстовые файлы (.vop;.rtf;txt)",
                                             "Файлы проектов (.zpj)",
                                             "RTF файлы (.rtf)",
                                             "Текстовые файлы (.txt)",
                                             "Языковые ресурсы (.lng)",
                                             "Файлы вопросов (*.vop)",
                                             "Файлы вопросов (*.vop *.rtf *.docx *.odt *.txt)"}
                              << QStringList{"*.vop", "*.rtf", "*.txt"};
        QTest::newRow("save") << WorkbenchTexts::saveFilters
                              << QStringList{"Все файлы (*.*)",        "Файлы вопросов (.vop)",
                                             "Файлы проектов(.zpj)",   "Файлы WORD (.rtf)",
                                             "Текстовые файлы (.txt)", "Языковые ресурсы (.lng)",
                                             "Документы Word (.docx)",
                                             "Документы OpenDocument (.odt)"}
                              << QStringList{"*.vop"};
        // The opposite case: the only brackets hold the patterns themselves, so the text must stay
        // unchanged.
        QTest::newRow("pictures") << QStringList{"Все рисунки (*.bmp *.png)", "Рисунки PNG (*.png)"}
                                  << QStringList{"Все рисунки (*.bmp *.png)", "Рисунки PNG (*.png)"}
                                  << QStringList{"*.png"};
    }
    void typeListShowsEachTextOnce()
    {
        QFETCH(QStringList, filters);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, patterns);
        QTemporaryDir dir;
        // The final 1 preselects the second filter, which is why the patterns column describes
        // that entry. The dialog is declared after the directory, so it is destroyed first, while
        // the directory still exists.
        const auto dialog =
            FileDialog::make(nullptr, FileDialog::Mode::Open, "t", dir.path(), filters, 1);
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        QVERIFY(types);
        QStringList items;
        for (int i = 0; i < types->count(); ++i)
            items << types->itemText(i);
        QCOMPARE(items, shown);
        QCOMPARE(types->currentIndex(), 1);
        // The model's name filters decide which files are listed, so they are checked here rather
        // than the combo box text. The model belongs to the dialog and must not be deleted.
        auto* files = dialog->findChild<QFileSystemModel*>();
        QVERIFY(files);
        QCOMPARE(files->nameFilters(), patterns);
    }

    // Size, type and date of the file list read in Russian, in columns wide
    // enough for them; the buttons and headings are Qt's Russian ones.
    void fileListInRussian()
    {
        QTemporaryDir dir;
        QFile file(dir.filePath(QStringLiteral("вопросы.png")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, 'x'));
        // Closing flushes the 64 bytes to disk, so the size and date read later are final.
        file.close();
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("Папка вопросов")));
        const auto dialog = FileDialog::make(nullptr, FileDialog::Mode::Save, "t", dir.path(),
                                             {QStringLiteral("Все файлы (*.*)")}, 0);
        dialog->resize(700, 400);
        dialog->show();
        // Column widths are only meaningful once the window is shown and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(tree);
        QAbstractItemModel* model = tree->model();
        const QModelIndex root = tree->rootIndex();
        // The file system model fills in the background, so the count is polled until both the
        // file and the folder have arrived.
        QTRY_COMPARE(model->rowCount(root), 2);
        QModelIndex fileRow, folderRow;
        // Rows are told apart by the .png ending, so the test does not depend on the sort order.
        for (int row = 0; row < 2; ++row) {
            const QModelIndex name = model->index(row, 0, root);
            (name.data().toString().endsWith(QLatin1String(".png")) ? fileRow : folderRow) = name;
        }
        const auto cell = [&](const QModelIndex& row, int column) {
            return model->index(row.row(), column, root).data().toString();
        };
        QCOMPARE(cell(fileRow, 1), QLocale(QLocale::Russian).formattedDataSize(64));
        QVERIFY2(cell(fileRow, 1).contains(QStringLiteral("байт")), qPrintable(cell(fileRow, 1)));
        // Polled because the type text can arrive after the row. A text such as "PNG image"
        // contains PNG but is still rejected as English.
        QTRY_VERIFY2(cell(fileRow, 2).contains(QStringLiteral("PNG")) &&
                         !cell(fileRow, 2).contains(QStringLiteral("image")),
                     qPrintable(cell(fileRow, 2)));
        QCOMPARE(cell(folderRow, 2), QStringLiteral("Папка"));
        const QDateTime modified = QFileInfo(file).lastModified();
        QCOMPARE(cell(fileRow, 3),
                 QLocale(QLocale::Russian).toString(modified, QLocale::ShortFormat));
        QCOMPARE(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Размер"));

        // No column cuts what it shows.
        QHeaderView* header = tree->header();
        // Starts at 1, so the name column is not checked. The width needed is that of the bare
        // text without cell margins: a text 90 pixels wide fails in a section of 89.
        for (int column = 1; column <= 3; ++column) {
            for (const QModelIndex& row : {fileRow, folderRow}) {
                const int needed = tree->fontMetrics().horizontalAdvance(cell(row, column));
                QVERIFY2(header->sectionSize(column) >= needed,
                         qPrintable(QStringLiteral("column %1: %2 < %3")
                                        .arg(column)
                                        .arg(header->sectionSize(column))
                                        .arg(needed)));
            }
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
        QVERIFY(buttons);
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    }

    // The program's own files are named as its types, whatever the desktop's
    // type database makes of their bytes (a project's record reads to it as
    // a picture).
    void ownFilesNamedByTheirType_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("type");
        // All zeros except the two bytes set below, so the contents hold nothing that points to a
        // project; only the .zpj ending does.
        QByteArray record(4111, '\0');
        record[0] = 0x15; // a caption's length byte, as a TGA's id length
        record[2] = 0x02;
        QTest::newRow("project") << "Экзамен.zpj" << record << "Проект Varnoq";
        // The ending must match regardless of case, and must win over contents that are plainly
        // RTF.
        QTest::newRow("question file, capitals")
            << "Алгебра.VOP" << QByteArray("{\\rtf1\\ansi Вопрос\\par}") << "Файл вопросов Varnoq";
        QTest::newRow("template") << "DEMO.hbl" << QByteArray("{\\rtf1 N\\par}")
                                  << "Шаблон билета Varnoq";
    }
    void ownFilesNamedByTheirType()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, type);
        QTemporaryDir dir;
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        const auto dialog = FileDialog::make(nullptr, FileDialog::Mode::Open, "t", dir.path(),
                                             {QStringLiteral("Все файлы (*.*)")}, 0);
        dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
        auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"));
        QVERIFY(tree);
        QAbstractItemModel* model = tree->model();
        // The directory holds a single file, so row 0 is that file once the count reaches 1; its
        // type in column 2 is polled separately.
        QTRY_COMPARE(model->rowCount(tree->rootIndex()), 1);
        QTRY_COMPARE(model->index(0, 2, tree->rootIndex()).data().toString(), type);
    }
};

// Written out instead of using QTEST_MAIN, because the variables must be set before QApplication
// is constructed.
int main(int argc, char* argv[])
{
    // The environment of a desktop in English; the program must not follow it.
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    // A language list inherited from the developer's desktop could otherwise still name Russian
    // and hide a failure.
    qunsetenv("LANGUAGE");
    QApplication app(argc, argv);
    TestRussianDialogs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "TestRussianDialogs.moc"
