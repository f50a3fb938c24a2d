/*
 * Puts each prompt on screen as a blocking dialog over m_parent and turns the way it was closed
 * into a return value. Messages and questions share plainBox, which returns the button pressed;
 * file names come from FileDialog::run and folders from Qt's own dialog. A cancelled text box
 * gives std::nullopt, which callers can tell from an accepted empty string. checkedInput goes
 * further: it stays open until the caller's check accepts the text or the user cancels.
 */
#include "app/PromptsQt.h"
#include "app/FileDialog.h"
#include "base/BaseTexts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QVBoxLayout>

// Our messages quote file names, lock owners and part names that come from
// outside; shown as plain text, markup in them stays text, never a headline
// or a link.
static QMessageBox::StandardButton plainBox(QWidget* parent, QMessageBox::Icon icon,
                                            const QString& text,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, BaseTexts::appTitle, text, buttons, parent);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

void PromptsQt::message(const QString& text)
{
    plainBox(m_parent, QMessageBox::Information, text, QMessageBox::Ok, QMessageBox::Ok);
}

Prompts::Answer PromptsQt::question(const QString& text, bool withCancel, Answer defaultAnswer)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    // Cancel as the default counts only when that button is offered: question(text, false,
    // Answer::Cancel) leaves Enter on Yes.
    QMessageBox::StandardButton enter = QMessageBox::Yes;
    if (defaultAnswer == Answer::No)
        enter = QMessageBox::No;
    else if (defaultAnswer == Answer::Cancel && withCancel)
        enter = QMessageBox::Cancel;
    switch (plainBox(m_parent, QMessageBox::Question, text, buttons, enter)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Escape and the window's close button end here when Cancel is offered; with only Yes and No,
    // Qt treats No as the escape button, so they give Answer::No.
    default:
        return Answer::Cancel;
    }
}

std::optional<QString> PromptsQt::inputText(const QString& title, const QString& label,
                                            const QString& value)
{
    bool ok = false;
    const QString text =
        QInputDialog::getText(m_parent, title, label, QLineEdit::Normal, value, &ok);
    if (!ok)
        return std::nullopt;
    return text;
}

std::optional<QString> PromptsQt::checkedInput(const QString& title, const QString& label,
                                               const QString& value,
                                               const std::function<QString(const QString&)>& check)
{
    QDialog box(m_parent);
    box.setObjectName(QStringLiteral("CheckedInput"));
    box.setWindowTitle(title);
    auto* layout = new QVBoxLayout(&box);
    auto* caption = new QLabel(label, &box);
    caption->setTextFormat(Qt::PlainText);
    layout->addWidget(caption);
    auto* field = new QLineEdit(value, &box);
    caption->setBuddy(field);
    layout->addWidget(field);
    auto* refusal = new QLabel(&box);
    refusal->setObjectName(QStringLiteral("Refusal"));
    refusal->setWordWrap(true);
    refusal->setTextFormat(Qt::PlainText);
    QPalette red = refusal->palette();
    red.setColor(QPalette::WindowText, QColor(176, 0, 32));
    refusal->setPalette(red);
    refusal->hide();
    layout->addWidget(refusal);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
    // The lambda captures locals by reference, which holds because box.exec() below blocks until
    // the dialog closes. An empty message from check means the text is accepted; otherwise the box
    // stays open, and an earlier refusal is replaced by the new one. Cancel is wired straight to
    // reject, so check does not run for it.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &box, [&] {
        const QString message = check(field->text());
        if (message.isEmpty()) {
            box.accept();
            return;
        }
        // The wrong text stays, selected, for the user to type over.
        refusal->setText(message);
        refusal->show();
        field->selectAll();
        field->setFocus();
    });
    box.setMinimumWidth(420);
    if (box.exec() != QDialog::Accepted)
        return std::nullopt;
    // The field belongs to box and is still alive after exec() returns; its text is the one check
    // has just accepted.
    return field->text();
}

QString PromptsQt::openFileName(const QString& title, const QString& folder,
                                const QStringList& filters, int filterIndex)
{
    return FileDialog::run(m_parent, FileDialog::Mode::Open, title, folder, filters, filterIndex);
}

QString PromptsQt::saveFileName(const QString& title, const QString& folder,
                                const QStringList& filters, int filterIndex)
{
    return FileDialog::run(m_parent, FileDialog::Mode::Save, title, folder, filters, filterIndex);
}

// Returns a null string when the user cancels the dialog.
QString PromptsQt::folderName(const QString& title, const QString& folder)
{
    // Qt's own dialog, as the open and save dialogs: Russian whatever the
    // environment's language.
    return QFileDialog::getExistingDirectory(
        m_parent, title, folder, QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
}
