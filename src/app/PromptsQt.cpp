#include "app/PromptsQt.h"
#include "base/BaseTexts.h"

#include <QFileDialog>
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

static QString selectedFilter(const QStringList& filters, int index)
{
    return index >= 0 && index < filters.size() ? filters[index] : QString();
}

QString PromptsQt::openFileName(const QString& title, const QString& folder,
                                const QStringList& filters, int filterIndex)
{
    QString filter = selectedFilter(filters, filterIndex);
    return QFileDialog::getOpenFileName(m_parent, title, folder, filters.join(QStringLiteral(";;")),
                                        &filter);
}

QString PromptsQt::saveFileName(const QString& title, const QString& folder,
                                const QStringList& filters, int filterIndex)
{
    QString filter = selectedFilter(filters, filterIndex);
    return QFileDialog::getSaveFileName(m_parent, title, folder, filters.join(QStringLiteral(";;")),
                                        &filter);
}

QString PromptsQt::folderName(const QString& title, const QString& folder)
{
    return QFileDialog::getExistingDirectory(m_parent, title, folder);
}
