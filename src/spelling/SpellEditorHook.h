#pragma once

#include "spelling/SpellHighlighter.h"

#include <QObject>
#include <functional>

class Prompts;
class QAction;
class QMenu;
class QTextEdit;
class SpellService;

// Spelling in one editor: the underline of its document, checked from what
// the editor shows, and the context menu of an underlined word: up to seven
// suggestions, "Пропустить все", "Добавить в словарь", then the editor's own
// menu. Over any other place the editor's own menu opens as before.
class SpellEditorHook : public QObject
{
    Q_OBJECT
public:
    // The editor's own menu is asked for each time it is needed (null: the
    // spelling items alone). Becomes a child of the editor.
    SpellEditorHook(QTextEdit* edit, SpellService& service, Prompts& prompts,
                    std::function<QMenu*()> editorMenu);

    SpellHighlighter* highlighter() const { return m_highlighter; }

    // The spelling items for the underlined word at a control position;
    // none when the word there is not underlined. The actions belong to
    // `owner`.
    QList<QAction*> actionsAt(int position, QObject* owner);
    // Opens the menu for the word at the position; false (nothing shown)
    // when the word there is not underlined.
    bool execMenuAt(int position, const QPoint& globalPos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTextEdit* m_edit;
    SpellService& m_service;
    Prompts& m_prompts;
    std::function<QMenu*()> m_editorMenu;
    SpellHighlighter* m_highlighter;
};
