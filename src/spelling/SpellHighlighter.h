#pragma once

#include "spelling/SpellWords.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTimer>
#include <functional>
#include <optional>
#include <utility>

class QTextBlock;
class QTextDocument;
class SpellService;

// The red wavy line under misspelt words of a document that an editor
// shows. Like a syntax highlighter it sets formats on the paragraphs'
// layouts, which are drawn but are no part of the document's own formats:
// saving, copying, printing never see them.
//
// A paragraph typed in is checked at once (a few dozen words, from a cache);
// a large change (a file opened, a page pasted, tickets compiled) in idle
// time, a slice of a few milliseconds at a time, the part the editor shows
// first. Neither opening nor typing waits for the dictionary.
class SpellHighlighter : public QObject
{
    Q_OBJECT
public:
    // Becomes a child of the document, and checks while the service is active.
    SpellHighlighter(QTextDocument* doc, SpellService& service);
    ~SpellHighlighter() override;

    // The control positions [first, last) the editor shows, checked before
    // the rest.
    void setVisibleRange(std::function<std::pair<int, int>()> range)
    {
        m_visible = std::move(range);
    }
    void checkVisible();
    // Every paragraph the editor shows has been checked.
    bool visibleChecked() const;
    // Checks whatever is left now.
    void checkAll();
    // Paragraphs are still waiting for their check.
    bool pending() const { return m_idle.isActive(); }

    struct Miss
    {
        int position = 0; // control position of the word's first character
        int length = 0;
        QString word;
        SpellWords::Script script = SpellWords::Script::Other;
    };
    // The underlined word at or just after the position.
    std::optional<Miss> missAt(int position) const;
    // Every underlined word, in the document's order.
    QList<Miss> misses() const;

    // Puts a suggestion in the word's place: one undo step, in the format of
    // the word's first character.
    static void replaceWord(QTextDocument& doc, int position, int length,
                            const QString& replacement);

signals:
    // Every paragraph has been checked.
    void settled();

private:
    class Dirty;
    void contentsChange(int from, int removed, int added);
    void checkVisible(Dirty& dirty);
    void checkBlock(const QTextBlock& block, Dirty& dirty);
    void clearBlock(const QTextBlock& block, Dirty& dirty);
    void idleStep();
    void deferFrom(int position);
    void activeChanged(bool active);
    void recheckUnderlined();

    // Guarded: the highlighter, a child of the document, goes with it.
    QPointer<QTextDocument> m_doc;
    QPointer<SpellService> m_service;
    bool m_active = false;
    QTextCharFormat m_underline;
    QTimer m_idle;
    // Changes checked at once since the event loop last turned.
    int m_checkedInTurn = 0;
    // Where the sweep over the whole document has got to.
    bool m_sweeping = false;
    QTextCursor m_sweep;
    std::function<std::pair<int, int>()> m_visible;
};
