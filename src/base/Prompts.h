#pragma once

#include <QString>
#include <QStringList>
#include <functional>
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
    // A question with Да / Нет / Отмена (or only Да / Нет when withCancel is
    // false); Enter gives defaultAnswer, which is the safe one where "Да"
    // would destroy something.
    virtual Answer question(const QString& text, bool withCancel = true,
                            Answer defaultAnswer = Answer::Yes) = 0;
    // A one-line input box; nullopt when the user cancels.
    virtual std::optional<QString> inputText(const QString& title, const QString& label,
                                             const QString& value) = 0;
    // An input box that stays open until check accepts the text: check
    // returns the message for a text it refuses, empty for one it takes.
    // nullopt when the user cancels. Without a box of its own to keep open,
    // the message is shown and the box asked again with the text refused.
    virtual std::optional<QString> checkedInput(const QString& title, const QString& label,
                                                const QString& value,
                                                const std::function<QString(const QString&)>& check)
    {
        QString shown = value;
        for (;;) {
            const std::optional<QString> text = inputText(title, label, shown);
            if (!text)
                return std::nullopt;
            const QString refusal = check(*text);
            if (refusal.isEmpty())
                return text;
            message(refusal);
            shown = *text;
        }
    }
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
