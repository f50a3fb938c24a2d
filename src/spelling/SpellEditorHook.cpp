/*
 * Connects a text editor to spell checking. The constructor tells the highlighter which text is in
 * view and filters the events of both the editor and its viewport. Scrolling and resizing have the
 * visible paragraphs checked, while a context menu event is turned into a text position and passed
 * through execMenuAt to actionsAt. If no underlined word is there, the event goes on to the
 * editor.
 */
#include "spelling/SpellEditorHook.h"

#include "base/CommandBoundary.h"
#include "spelling/SpellService.h"
#include "spelling/SpellingTexts.h"

#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

SpellEditorHook::SpellEditorHook(QTextEdit* edit, SpellService& service, Prompts& prompts,
                                 std::function<QMenu*()> editorMenu)
    : QObject(edit), m_edit(edit), m_service(service), m_prompts(prompts),
      m_editorMenu(std::move(editorMenu)),
      m_highlighter(new SpellHighlighter(edit->document(), service))
{
    // The view's two corners become text positions, and the highlighter checks the paragraphs from
    // one to the other.
    m_highlighter->setVisibleRange([this] {
        const QRect view = m_edit->viewport()->rect();
        return std::make_pair(m_edit->cursorForPosition(view.topLeft()).position(),
                              m_edit->cursorForPosition(view.bottomRight()).position());
    });
    // What scrolls into view is checked before it is drawn.
    connect(m_edit->verticalScrollBar(), &QScrollBar::valueChanged, m_highlighter,
            [this] { m_highlighter->checkVisible(); });
    m_edit->installEventFilter(this);
    m_edit->viewport()->installEventFilter(this);
}

QList<QAction*> SpellEditorHook::actionsAt(int position, QObject* owner)
{
    // The word comes from the underline ranges already laid out, so no check is run here.
    const std::optional<SpellHighlighter::Miss> miss = m_highlighter->missAt(position);
    Speller* speller = m_service.speller();
    if (!miss || !speller)
        return {};
    QList<QAction*> actions;
    QTextDocument* doc = m_edit->document();
    const SpellHighlighter::Miss m = *miss;
    for (const QString& s : speller->suggest(m.word, m.script)) {
        auto* a = new QAction(s, owner);
        QFont bold = a->font();
        bold.setBold(true);
        a->setFont(bold);
        // The lambda holds its own copies of the miss and the suggestion, as the locals are gone
        // when the action fires. Read-only is tested at that moment, not when the menu is built.
        connect(a, &QAction::triggered, this, [this, doc, m, s] {
            if (m_edit->isReadOnly())
                return;
            // The menu was built for this word here; the text may have moved on.
            QTextCursor at(doc);
            at.setPosition(m.position);
            at.setPosition(m.position + m.length, QTextCursor::KeepAnchor);
            // With a 3-letter word stored at position 10, one character typed before it moves it
            // to 11; the selection from 10 to 13 then no longer matches, and nothing is replaced.
            if (at.selectedText() != m.word)
                return;
            SpellHighlighter::replaceWord(*doc, m.position, m.length, s);
        });
        actions << a;
    }
    // The disabled entry only fills the place of the suggestions; the skip and add actions follow
    // it either way.
    if (actions.isEmpty()) {
        auto* none = new QAction(SpellingTexts::noSuggestions, owner);
        none->setEnabled(false);
        actions << none;
    }
    auto* skip = new QAction(SpellingTexts::skipAll, owner);
    skip->setObjectName(QStringLiteral("SpellSkipAll"));
    connect(skip, &QAction::triggered, this, [this, m] { m_service.ignoreAll(m.word); });
    auto* add = new QAction(SpellingTexts::addToDictionary, owner);
    add->setObjectName(QStringLiteral("SpellAddWord"));
    connect(add, &QAction::triggered, this,
            [this, m] { runGuarded(m_prompts, [&] { m_service.addToPersonal(m.word); }); });
    actions << skip << add;
    return actions;
}

bool SpellEditorHook::execMenuAt(int position, const QPoint& globalPos)
{
    // The menu owns the spelling actions and deletes them when it goes out of scope, after exec
    // has returned. The editor's own actions are only listed in it and stay with their owner.
    QMenu menu(m_edit);
    const QList<QAction*> spelling = actionsAt(position, &menu);
    if (spelling.isEmpty())
        return false;
    menu.addActions(spelling);
    if (QMenu* own = m_editorMenu ? m_editorMenu() : nullptr) {
        menu.addSeparator();
        menu.addActions(own->actions());
    }
    menu.exec(globalPos);
    return true;
}

bool SpellEditorHook::eventFilter(QObject* watched, QEvent* event)
{
    // A larger viewport can reveal paragraphs not yet checked.
    if (event->type() == QEvent::Resize && watched == m_edit->viewport()) {
        m_highlighter->checkVisible();
    } else if (event->type() == QEvent::ContextMenu) {
        auto* e = static_cast<QContextMenuEvent*>(event);
        // From the keyboard the menu is about the word at the caret.
        int position = m_edit->textCursor().position();
        if (e->reason() == QContextMenuEvent::Mouse) {
            // cursorForPosition expects viewport coordinates, but an event caught on the editor
            // carries the editor's. If the viewport starts at (1, 1), a click at (50, 30) becomes
            // (49, 29).
            const QPoint inView = watched == m_edit->viewport()
                                      ? e->pos()
                                      : m_edit->viewport()->mapFrom(m_edit, e->pos());
            position = m_edit->cursorForPosition(inView).position();
        }
        // Returning true consumes the event, so the editor does not open a second menu after this
        // one.
        if (execMenuAt(position, e->globalPos()))
            return true;
    }
    return QObject::eventFilter(watched, event);
}
