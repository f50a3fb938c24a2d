#pragma once

#include <QIdentityProxyModel>
#include <QStringList>
#include <memory>

class QFileDialog;
class QWidget;

// The open and save dialogs of the program: Qt's own dialog, in Russian
// whatever the environment's language, listing each file type by its text
// exactly once.
namespace FileDialog {

// The entries as the dialog is given them. An entry is the text the user
// reads followed by the patterns in parentheses ("Файлы вопросов (.vop)
// (*.vop)"); the dialog hides the patterns, so an entry whose text is its
// patterns ("Все файлы (*.*)") is given them twice, to show them once.
QStringList shownFilters(const QStringList& filters);

// The name the type column gives the program's own files (by extension,
// any case): project, question file, template; empty for other files.
QString ownType(const QString& suffix);

enum class Mode { Open, Save };

// The dialog, ready to run: starting in folder (a folder, or a file to
// propose), the entry filterIndex of filters chosen.
std::unique_ptr<QFileDialog> make(QWidget* parent, Mode mode, const QString& title,
                                  const QString& folder, const QStringList& filters,
                                  int filterIndex);
// Runs it; empty when the user cancels.
QString run(QWidget* parent, Mode mode, const QString& title, const QString& folder,
            const QStringList& filters, int filterIndex);

// The file list's size, type and date columns as a Russian user reads them.
// The file system model writes them in the environment's language, which the
// program does not follow.
class RussianColumns : public QIdentityProxyModel
{
    Q_OBJECT
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override;
};

} // namespace FileDialog
