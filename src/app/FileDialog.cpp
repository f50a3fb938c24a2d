/*
 * Builds and runs Qt's own file dialog with filter texts and list columns in the program's
 * wording. run() gets a configured dialog from make(), shows it modally and hands back the chosen
 * path. make() passes the filters through shownFilters() and puts a RussianColumns proxy between
 * the file system model and the list. That proxy rewrites the displayed size, type and date,
 * asking ownType() for the names of the program's own files.
 */
#include "app/FileDialog.h"

#include "app/AppTexts.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QTreeView>

namespace FileDialog {

namespace {

// "Text (patterns)": the patterns Qt filters by end the entry.
const QRegularExpression& patternsAtEnd()
{
    // The first group is greedy, so the second catches just the last parentheses: "Файлы вопросов
    // (.vop) (*.vop)" gives "Файлы вопросов (.vop) " and "*.vop". The static keeps one compiled
    // expression for later calls.
    static const QRegularExpression re(QStringLiteral("^(.*)\\(([^()]*)\\)\\s*$"));
    return re;
}

QString shownFilter(const QString& entry)
{
    const QRegularExpressionMatch m = patternsAtEnd().match(entry);
    // An entry without closing parentheses has no patterns to repeat and passes unchanged.
    if (!m.hasMatch())
        return entry;
    // The space before the patterns is trimmed so that the test below sees the real last character
    // of the text.
    const QString text = m.captured(1).trimmed();
    if (!text.isEmpty() && text.endsWith(QLatin1Char(')')))
        return entry;
    // "Все файлы (*.*)" has the text "Все файлы", with no parenthesis at its end, and becomes "Все
    // файлы (*.*) (*.*)".
    return entry + QStringLiteral(" (") + m.captured(2) + QLatin1Char(')');
}

} // namespace

// The suffix comes without its dot, as QFileInfo::suffix() gives it. RussianColumns::data takes an
// empty answer as the sign to keep Qt's own description.
QString ownType(const QString& suffix)
{
    const QString s = suffix.toLower();
    if (s == QLatin1String("zpj"))
        return AppTexts::projectType;
    if (s == QLatin1String("vop"))
        return AppTexts::questionsType;
    if (s == QLatin1String("hbl"))
        return AppTexts::templateType;
    return QString();
}

QStringList shownFilters(const QStringList& filters)
{
    // Order and count stay those of the input, so make() can use filterIndex on the result.
    QStringList shown;
    shown.reserve(filters.size());
    for (const QString& entry : filters)
        shown << shownFilter(entry);
    return shown;
}

std::unique_ptr<QFileDialog> make(QWidget* parent, Mode mode, const QString& title,
                                  const QString& folder, const QStringList& filters,
                                  int filterIndex)
{
    auto dialog = std::make_unique<QFileDialog>(parent, title, folder);
    dialog->setObjectName(QStringLiteral("FileDialog"));
    // The desktop's own dialog would speak the environment's language.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::HideNameFilterDetails);
    if (mode == Mode::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setFileMode(QFileDialog::AnyFile);
    } else {
        dialog->setAcceptMode(QFileDialog::AcceptOpen);
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    const QStringList shown = shownFilters(filters);
    // The filter is then selected by its text, which must come from the shown list and not from
    // the original entries. An index out of range leaves the dialog's own choice.
    dialog->setNameFilters(shown);
    if (filterIndex >= 0 && filterIndex < shown.size())
        dialog->selectNameFilter(shown.at(filterIndex));
    // The proxy and the search for "treeView" below both depend on the dialog being built of Qt
    // widgets, hence on DontUseNativeDialog.
    dialog->setProxyModel(new RussianColumns(dialog.get()));
    // Russian sizes, types and dates are longer than the English ones the
    // columns are made for: each column is as wide as what it shows, and the
    // names take the rest.
    if (auto* tree = dialog->findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = tree->header();
        // Otherwise the last column would take spare width too, instead of leaving it to the names
        // in column 0.
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int column = 1; column < header->count(); ++column)
            header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    }
    return dialog;
}

QString run(QWidget* parent, Mode mode, const QString& title, const QString& folder,
            const QStringList& filters, int filterIndex)
{
    const std::unique_ptr<QFileDialog> dialog =
        make(parent, mode, title, folder, filters, filterIndex);
    if (dialog->exec() != QDialog::Accepted)
        return QString();
    // value(0) yields an empty string if the list is empty, where at(0) would be out of range.
    return dialog->selectedFiles().value(0);
}

// Replaces display text in columns 1 to 3. Other roles, the name column and a source that is no
// QFileSystemModel get the inherited answer, so icons, alignment and the names themselves stay
// untouched.
QVariant RussianColumns::data(const QModelIndex& index, int role) const
{
    const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
    if (role != Qt::DisplayRole || !files || index.column() == 0)
        return QIdentityProxyModel::data(index, role);
    // The index belongs to this proxy; the file system model may be asked only with its own
    // indexes.
    const QModelIndex source = mapToSource(index);
    // A default-constructed QLocale is the application's default locale, so QLocale::setDefault
    // decides the language here.
    const QLocale locale;
    switch (index.column()) {
    case 1:
        return files->isDir(source) ? QString() : locale.formattedDataSize(files->size(source));
    case 2:
        // Files are named by their type's own (translated) description, ours
        // by our names; a folder by a word Qt's translations lack.
        if (files->isDir(source))
            return AppTexts::folderType;
        if (const QString own = ownType(files->fileInfo(source).suffix()); !own.isEmpty())
            return own;
        return QIdentityProxyModel::data(index, role);
    case 3:
        return locale.toString(files->lastModified(source), QLocale::ShortFormat);
    default:
        return QIdentityProxyModel::data(index, role);
    }
}

} // namespace FileDialog
