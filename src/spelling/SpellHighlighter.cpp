#include "spelling/SpellHighlighter.h"

#include "spelling/SpellService.h"

#include <QElapsedTimer>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

namespace {

// A paragraph's user state says it has been checked since its last change.
// Nothing else in the program uses the state.
constexpr int checkedState = 0x5E11;

// A change over more paragraphs than this is no typing: it is swept.
constexpr int typingBlocks = 3;
// Changes checked at once before the event loop turns again.
constexpr int typingPerTurn = 8;

// Idle time is taken in slices no longer than this, so that a key pressed
// meanwhile waits no more than a fraction of a frame.
constexpr qint64 sliceNs = 4'000'000;

bool isChecked(const QTextBlock& block)
{
    return block.userState() == checkedState;
}

} // namespace

// The paragraphs whose underline changed, laid out again together where
// they stand close: every call that marks a document dirty lays it out
// anew, and one call over paragraphs far apart lays out all between them.
class SpellHighlighter::Dirty
{
public:
    explicit Dirty(QTextDocument* doc) : m_doc(doc) {}
    ~Dirty() { flush(); }
    void add(const QTextBlock& b)
    {
        const int from = b.position();
        const int to = from + b.length();
        if (m_to >= 0 && (from > m_to + closeBy || to < m_from))
            flush();
        m_from = m_to < 0 ? from : qMin(m_from, from);
        m_to = qMax(m_to, to);
    }

private:
    // Characters between two paragraphs still laid out together.
    static constexpr int closeBy = 2000;

    void flush()
    {
        if (m_doc && m_to > m_from)
            m_doc->markContentsDirty(m_from, m_to - m_from);
        m_to = -1;
    }

    QTextDocument* m_doc;
    int m_from = 0;
    int m_to = -1;
};

namespace {

} // namespace

SpellHighlighter::SpellHighlighter(QTextDocument* doc, SpellService& service)
    : QObject(doc), m_doc(doc), m_service(&service), m_sweep(doc)
{
    m_underline.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
    m_underline.setUnderlineColor(Qt::red);
    m_idle.setSingleShot(true);
    m_idle.setInterval(0);
    connect(&m_idle, &QTimer::timeout, this, &SpellHighlighter::idleStep);
    // A document tells its changes only once it has a layout; an editor's
    // has one, a document of its own gets one here.
    doc->documentLayout();
    connect(doc, &QTextDocument::contentsChange, this, &SpellHighlighter::contentsChange);
    connect(&service, &SpellService::activeChanged, this, &SpellHighlighter::activeChanged);
    connect(&service, &SpellService::wordsChanged, this, &SpellHighlighter::recheckUnderlined);
    activeChanged(service.active());
}

SpellHighlighter::~SpellHighlighter()
{
    // Taken away with the underline, the document draws none; a document
    // being destroyed itself has nothing left to draw.
    if (m_doc)
        activeChanged(false);
}

void SpellHighlighter::activeChanged(bool active)
{
    m_active = active && m_service;
    if (m_active) {
        deferFrom(0);
        return;
    }
    m_idle.stop();
    m_sweeping = false;
    Dirty dirty(m_doc);
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next())
        clearBlock(b, dirty);
}

void SpellHighlighter::clearBlock(const QTextBlock& block, Dirty& dirty)
{
    if (isChecked(block)) {
        QTextBlock b = block;
        b.setUserState(-1);
    }
    QTextLayout* layout = block.layout();
    if (layout && !layout->formats().isEmpty()) {
        layout->clearFormats();
        dirty.add(block);
    }
}

void SpellHighlighter::recheckUnderlined()
{
    if (!m_active)
        return;
    bool any = false;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        if (b.layout() && !b.layout()->formats().isEmpty()) {
            b.setUserState(-1);
            any = true;
        }
    }
    if (any)
        deferFrom(0);
}

void SpellHighlighter::contentsChange(int from, int removed, int added)
{
    Q_UNUSED(removed);
    if (!m_active)
        return;
    const int end = qMin(from + added, m_doc->characterCount() - 1);
    const QTextBlock first = m_doc->findBlock(from);
    const QTextBlock last = m_doc->findBlock(end);
    if (!first.isValid())
        return;
    for (QTextBlock b = first; b.isValid(); b = b.next()) {
        b.setUserState(-1);
        if (b == last || !last.isValid())
            break;
    }
    // Typing: the paragraph is checked at once, inside the document's own
    // change, so the key is drawn with its underline right. A run of changes
    // that never lets the event loop turn (a compile writing tickets) is
    // left to a sweep after its first few.
    const int span =
        (last.isValid() ? last.blockNumber() : first.blockNumber()) - first.blockNumber() + 1;
    if (span <= typingBlocks && m_checkedInTurn < typingPerTurn) {
        ++m_checkedInTurn;
        Dirty dirty(m_doc);
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            checkBlock(b, dirty);
            if (b == last || !last.isValid())
                break;
        }
        m_idle.start();
        return;
    }
    deferFrom(first.position());
}

void SpellHighlighter::deferFrom(int position)
{
    if (!m_sweeping || position < m_sweep.position())
        m_sweep.setPosition(qBound(0, position, m_doc->characterCount() - 1));
    m_sweeping = true;
    m_idle.start();
}

void SpellHighlighter::checkBlock(const QTextBlock& block, Dirty& dirty)
{
    QTextBlock b = block;
    b.setUserState(checkedState);
    Speller* speller = m_service ? m_service->speller() : nullptr;
    if (!speller)
        return;
    const QString text = block.text();
    QList<QTextLayout::FormatRange> ranges;
    for (const SpellWords::Word& w : SpellWords::blockWords(block)) {
        if (!speller->check(text.mid(w.start, w.length), w.script))
            ranges.append({w.start, w.length, m_underline});
    }
    QTextLayout* layout = block.layout();
    if (!layout || layout->formats() == ranges)
        return;
    layout->setFormats(ranges);
    dirty.add(block);
}

void SpellHighlighter::checkVisible()
{
    Dirty dirty(m_doc);
    checkVisible(dirty);
}

void SpellHighlighter::checkVisible(Dirty& dirty)
{
    if (!m_active || !m_visible)
        return;
    const auto [from, to] = m_visible();
    QTextBlock b = m_doc->findBlock(qMax(0, from));
    const QTextBlock last = m_doc->findBlock(qMax(from, to));
    for (; b.isValid(); b = b.next()) {
        if (!isChecked(b))
            checkBlock(b, dirty);
        if (b == last)
            break;
    }
}

bool SpellHighlighter::visibleChecked() const
{
    if (!m_active || !m_visible)
        return true;
    const auto [from, to] = m_visible();
    QTextBlock b = m_doc->findBlock(qMax(0, from));
    const QTextBlock last = m_doc->findBlock(qMax(from, to));
    for (; b.isValid(); b = b.next()) {
        if (!isChecked(b))
            return false;
        if (b == last)
            break;
    }
    return true;
}

void SpellHighlighter::idleStep()
{
    if (!m_active)
        return;
    QElapsedTimer timer;
    timer.start();
    m_checkedInTurn = 0;
    Dirty dirty(m_doc);
    checkVisible(dirty);
    if (m_sweeping) {
        for (QTextBlock b = m_doc->findBlock(m_sweep.position()); b.isValid(); b = b.next()) {
            if (!isChecked(b))
                checkBlock(b, dirty);
            const QTextBlock next = b.next();
            if (next.isValid() && timer.nsecsElapsed() >= sliceNs) {
                m_sweep.setPosition(next.position());
                m_idle.start();
                return;
            }
        }
        m_sweeping = false;
    }
    emit settled();
}

void SpellHighlighter::checkAll()
{
    if (!m_active)
        return;
    m_idle.stop();
    m_sweeping = false;
    Dirty dirty(m_doc);
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        if (!isChecked(b))
            checkBlock(b, dirty);
    }
    emit settled();
}

std::optional<SpellHighlighter::Miss> SpellHighlighter::missAt(int position) const
{
    const QTextBlock block = m_doc->findBlock(position);
    if (!block.isValid() || !block.layout())
        return std::nullopt;
    const int offset = position - block.position();
    for (const QTextLayout::FormatRange& r : block.layout()->formats()) {
        if (offset >= r.start && offset <= r.start + r.length) {
            const QString word = block.text().mid(r.start, r.length);
            return Miss{block.position() + r.start, r.length, word,
                        word.isEmpty() ? SpellWords::Script::Other
                                       : SpellWords::scriptOf(word.at(0))};
        }
    }
    return std::nullopt;
}

QList<SpellHighlighter::Miss> SpellHighlighter::misses() const
{
    QList<Miss> all;
    for (QTextBlock b = m_doc->begin(); b.isValid(); b = b.next()) {
        if (!b.layout())
            continue;
        for (const QTextLayout::FormatRange& r : b.layout()->formats()) {
            const QString word = b.text().mid(r.start, r.length);
            all.append({b.position() + r.start, r.length, word, SpellWords::scriptOf(word.at(0))});
        }
    }
    return all;
}

void SpellHighlighter::replaceWord(QTextDocument& doc, int position, int length,
                                   const QString& replacement)
{
    QTextCursor cursor(&doc);
    // The format a cursor reports is that of the character before it.
    cursor.setPosition(position + 1);
    const QTextCharFormat format = cursor.charFormat();
    cursor.setPosition(position);
    cursor.setPosition(position + length, QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    cursor.insertText(replacement, format);
    cursor.endEditBlock();
}
