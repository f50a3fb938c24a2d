#include "app/PromptsQt.h"
#include "app/FileDialog.h"
#include "base/BaseTexts.h"

#include <QInputDialog>
#include <QMessageBox>

void PromptsQt::message(const QString& text)
{
    QMessageBox::information(m_parent, BaseTexts::appTitle, text);
}

Prompts::Answer PromptsQt::question(const QString& text, bool withCancel)
{
    QMessageBox::StandardButtons buttons = QMessageBox::Yes | QMessageBox::No;
    if (withCancel)
        buttons |= QMessageBox::Cancel;
    switch (QMessageBox::question(m_parent, BaseTexts::appTitle, text, buttons, QMessageBox::Yes)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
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
