#pragma once

#include "base/Prompts.h"

class QWidget;

// The real dialogs, modal to the given window, in Russian.
class PromptsQt : public Prompts
{
public:
    explicit PromptsQt(QWidget* parent) : m_parent(parent) {}

    void message(const QString& text) override;
    Answer question(const QString& text, bool withCancel = true,
                    Answer defaultAnswer = Answer::Yes) override;
    std::optional<QString> inputText(const QString& title, const QString& label,
                                     const QString& value) override;
    // The box keeps the refused text and shows the message under it.
    std::optional<QString>
    checkedInput(const QString& title, const QString& label, const QString& value,
                 const std::function<QString(const QString&)>& check) override;
    QString openFileName(const QString& title, const QString& folder, const QStringList& filters,
                         int filterIndex = 0) override;
    QString saveFileName(const QString& title, const QString& folder, const QStringList& filters,
                         int filterIndex = 0) override;
    QString folderName(const QString& title, const QString& folder) override;

private:
    QWidget* m_parent;
};
