#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Every message box, question, input box and file dialog of a command goes
// through this interface: the program shows real dialogs (PromptsQt in the UI
// library), tests script the answers.
class Prompts
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompts() = default;

    // An information or error box titled with the program's title.
    virtual void message(const QString& text) = 0;
    // A question with Да / Нет / Отмена (or only Да / Нет when withCancel is false).
    virtual Answer question(const QString& text, bool withCancel = true) = 0;
    // A one-line input box; nullopt when the user cancels.
    virtual std::optional<QString> inputText(const QString& title, const QString& label,
                                             const QString& value) = 0;
    // File dialogs; empty when the user cancels. filters are "Описание (*.ext)" entries.
    virtual QString openFileName(const QString& title, const QString& folder,
                                 const QStringList& filters, int filterIndex = 0) = 0;
    virtual QString saveFileName(const QString& title, const QString& folder,
                                 const QStringList& filters, int filterIndex = 0) = 0;
    // A folder dialog; empty when the user cancels. Prompts that have no
    // folder dialog answer as a cancel.
    virtual QString folderName(const QString& title, const QString& folder)
    {
        Q_UNUSED(title);
        Q_UNUSED(folder);
        return QString();
    }
};
