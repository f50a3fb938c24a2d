#include "richtext/rtf/RtfListTable.h"

#include "richtext/ListLabel.h"
#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfCodepages.h"
#include "richtext/rtf/RtfFontTable.h"
#include "richtext/rtf/RtfReaderCore.h"

#include <algorithm>

using W = RtfWord;

namespace {
// Distinct old-style number definitions kept for one document.
constexpr size_t kMaxPnDefs = 256;
} // namespace

QString RtfListTable::formatNumber(int value, int nfc)
{
    switch (nfc) {
    case 1:
        return ListLabel::roman(value);
    case 2:
        return ListLabel::roman(value).toLower();
    case 3:
        return ListLabel::letters(value);
    case 4:
        return ListLabel::letters(value).toLower();
    case 12:
        return ListLabel::aiueo(value, true);
    case 20:
        return ListLabel::aiueo(value, false);
    case 22:
        return value < 10 ? QStringLiteral("0") + QString::number(value) : QString::number(value);
    case 255:
        return QString();
    default:
        return QString::number(value);
    }
}

void RtfListTable::open(RtfGroup& g, RtfWord w)
{
    switch (w) {
    case W::Listtable:
        g.dest = RtfDest::ListTable;
        break;
    case W::Listoverridetable:
        g.dest = RtfDest::Overrides;
        break;
    case W::Pn:
        if (g.dest == RtfDest::Text && m_pnDepth == 0) {
            g.dest = RtfDest::Pn;
            m_pnBeing = PnDef{};
            m_pnDepth = m_core.depth();
        } else {
            g.dest = RtfDest::Skip;
        }
        break;
    case W::Listtext:
    case W::Pntext:
        if (g.dest != RtfDest::Text) {
            g.dest = RtfDest::Skip;
            break;
        }
        g.dest = RtfDest::ListText;
        m_listText.clear();
        m_haveListText = false;
        break;
    default:
        // \pntxta and \pntxtb outside a number's definition.
        g.dest = RtfDest::Skip;
        break;
    }
}

void RtfListTable::word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token)
{
    switch (g.dest) {
    case RtfDest::ListTable:
    case RtfDest::LevelText:
    case RtfDest::Overrides:
        tableWord(g, w, token);
        break;
    case RtfDest::Pn:
        pnWord(g, w, token);
        break;
    default:
        m_core.bodyWord(w, token);
        break;
    }
}

bool RtfListTable::bytes(RtfGroup& g, const char* data, qsizetype size)
{
    if (g.dest == RtfDest::ListText || g.dest == RtfDest::PnText)
        return false;
    if (g.dest != RtfDest::LevelText)
        return true;
    const int docCodepage = m_core.docCodepage();
    const auto& table = m_core.codepageTables().get(docCodepage == 65001 ? 1252 : docCodepage);
    int& skip = m_core.skipChars();
    for (qsizetype i = 0; i < size; ++i) {
        if (skip > 0) {
            --skip;
            continue;
        }
        const QChar c = table[uchar(data[i])];
        levelText(&c, 1);
    }
    return true;
}

bool RtfListTable::hexByte(RtfGroup& g, uchar byte)
{
    if (g.dest == RtfDest::ListText || g.dest == RtfDest::PnText)
        return false;
    if (g.dest != RtfDest::LevelText)
        return true;
    int& skip = m_core.skipChars();
    if (skip > 0) {
        --skip;
        return true;
    }
    // Below 0x20 a byte is the pattern's length or a level number, not text.
    const int docCodepage = m_core.docCodepage();
    const QChar c =
        byte < 0x20
            ? QChar(char16_t(byte))
            : m_core.codepageTables().get(docCodepage == 65001 ? 1252 : docCodepage).at(byte);
    levelText(&c, 1);
    return true;
}

bool RtfListTable::symbol(RtfGroup& g, char)
{
    return g.dest != RtfDest::ListText && g.dest != RtfDest::PnText;
}

void RtfListTable::characters(RtfGroup& g, const QChar* chars, qsizetype count)
{
    if (g.dest == RtfDest::ListText) {
        if (!m_haveListText) {
            m_haveListText = true;
            m_listTextState = g.ch;
        }
        m_listText.append(chars, count);
    } else if (g.dest == RtfDest::PnText) {
        QString& text = m_pnTextAfter ? m_pnBeing.after : m_pnBeing.before;
        if (text.size() < 32)
            text.append(chars, qMin<qsizetype>(count, 32 - text.size()));
    }
}

void RtfListTable::closing(size_t depth)
{
    if (m_listDepth == depth) {
        if (m_listId != 0)
            m_lists[m_listId] = std::move(m_listBeingDefined);
        m_listBeingDefined.clear();
        m_listDepth = 0;
        m_level = nullptr;
    }
    if (m_overrideDepth == depth) {
        if (m_overrideLs >= 0) {
            // An override may give levels of its own in place of the list's.
            const auto base = m_lists.find(m_overrideListId);
            std::vector<Level> levels;
            if (base != m_lists.end())
                levels = base->second;
            for (const auto& [index, level] : m_overrideLevels) {
                if (size_t(index) >= levels.size())
                    levels.resize(size_t(index) + 1);
                levels[size_t(index)] = level;
            }
            m_overrideLists[m_overrideLs] = std::move(levels);
        }
        m_overrideDepth = 0;
        m_level = nullptr;
    }
}

void RtfListTable::closed(size_t depth, qsizetype)
{
    if (m_pnDepth != depth)
        return;
    m_pnDepth = 0;
    // A bullet in the Symbol font is its glyph, whatever charset the font
    // table gave the font.
    if (m_core.fonts().isSymbolFont(m_pnBeing.font)) {
        for (QString* text : {&m_pnBeing.before, &m_pnBeing.after}) {
            for (QChar& c : *text)
                c = QChar(RtfCodepages::symbolToUnicode(c.unicode()));
        }
    }
    // Files repeat a handful of definitions paragraph after paragraph; a
    // hostile one with endless different ones reuses the last slot.
    auto known = std::find(m_pnDefs.begin(), m_pnDefs.end(), m_pnBeing);
    if (known == m_pnDefs.end()) {
        if (m_pnDefs.size() < kMaxPnDefs)
            m_pnDefs.push_back(m_pnBeing);
        else
            m_pnDefs.back() = m_pnBeing;
        known = m_pnDefs.end() - 1;
    }
    m_core.top().para.pn = int(known - m_pnDefs.begin());
}

// The list table and the override table.
void RtfListTable::tableWord(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token)
{
    const int param = token.param;
    switch (w) {
    case W::List:
        if (g.dest == RtfDest::ListTable) {
            m_level = nullptr;
            m_listBeingDefined.clear();
            m_listBeingDefined.reserve(9);
            m_listId = 0;
            m_listDepth = m_core.depth();
        }
        break;
    case W::Listlevel:
        m_level = nullptr;
        if (g.dest == RtfDest::ListTable && m_listDepth != 0 && m_listBeingDefined.size() < 9) {
            m_level = &m_listBeingDefined.emplace_back();
        } else if (g.dest == RtfDest::Overrides && m_overrideDepth != 0 && m_lfoIndex >= 0 &&
                   m_lfoIndex < 9) {
            m_level = &m_overrideLevels[m_lfoIndex];
            *m_level = Level{};
        }
        break;
    case W::Lfolevel:
        ++m_lfoIndex;
        m_level = nullptr;
        break;
    case W::Listid:
        if (g.dest == RtfDest::Overrides)
            m_overrideListId = param;
        else if (m_listDepth != 0)
            m_listId = param;
        break;
    case W::Levelnfc:
        if (m_level)
            m_level->nfc = param;
        break;
    case W::Levelstartat:
        // Word's own bound; a counter that starts near INT_MAX would
        // overflow on the next item.
        if (m_level)
            m_level->startAt = qBound(0, param, 32767);
        break;
    case W::Levelfollow:
        if (m_level)
            m_level->follow = param;
        break;
    case W::Leveltext:
        if (m_level) {
            g.dest = RtfDest::LevelText;
            m_level->pattern.clear();
        } else {
            g.dest = RtfDest::Skip;
        }
        break;
    case W::Listoverride:
        if (g.dest == RtfDest::Overrides) {
            m_overrideListId = 0;
            m_overrideLs = -1;
            m_overrideDepth = m_core.depth();
            m_overrideLevels.clear();
            m_lfoIndex = -1;
            m_level = nullptr;
        }
        break;
    case W::Ls:
        if (g.dest == RtfDest::Overrides)
            m_overrideLs = param;
        break;
    case W::U:
        if (g.dest == RtfDest::LevelText) {
            const QChar c = QChar(char16_t(param));
            levelText(&c, 1);
            m_core.skipChars() = g.uc;
        }
        break;
    case W::Uc:
        g.uc = quint8(qBound(0, param, 10));
        break;
    case W::Skip:
        g.dest = RtfDest::Skip;
        break;
    default:
        break;
    }
}

// Inside {\*\pn ...}: the kind of number, its format, start and font, and
// the text around it.
void RtfListTable::pnWord(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token)
{
    const int param = token.param;
    switch (w) {
    case W::Pnlvlblt:
        m_pnBeing.kind = PnDef::Bullet;
        break;
    case W::Pnlvlbody:
        m_pnBeing.kind = PnDef::Body;
        m_pnBeing.level = 0;
        break;
    case W::Pnlvl:
        m_pnBeing.kind = PnDef::Outline;
        m_pnBeing.level = quint8(qBound(1, param, 9));
        break;
    case W::Pnlvlcont:
        m_pnBeing.kind = PnDef::Continued;
        break;
    case W::Pndec:
    case W::Pnucrm:
    case W::Pnlcrm:
    case W::Pnucltr:
    case W::Pnlcltr:
        // In the order \levelnfc numbers the same formats.
        m_pnBeing.nfc = int(w) - int(W::Pndec);
        break;
    case W::Pnstart:
        m_pnBeing.start = qBound(0, param, 32767);
        break;
    case W::Pnf:
        // The number's own font decides how the bytes around it read.
        g.ch.font = param;
        m_pnBeing.font = param;
        break;
    case W::Pntxtb:
    case W::Pntxta:
        g.dest = RtfDest::PnText;
        m_pnTextAfter = w == W::Pntxta;
        (m_pnTextAfter ? m_pnBeing.after : m_pnBeing.before).clear();
        break;
    case W::Uc:
        g.uc = quint8(qBound(0, param, 10));
        break;
    case W::Skip:
        g.dest = RtfDest::Skip;
        break;
    default:
        break;
    }
}

void RtfListTable::levelText(const QChar* chars, qsizetype count)
{
    if (!m_level)
        return;
    QString& pattern = m_level->pattern;
    for (qsizetype i = 0; i < count && pattern.size() < 256; ++i) {
        if (chars[i] != u';')
            pattern += chars[i];
    }
}

// A list paragraph shows the number its list gives it, in the format the
// writer gave its own rendering of that number; without a list definition,
// the writer's rendering is kept as it is.
QString RtfListTable::takeNumber(const RtfParaState& para, bool asItem,
                                 const RtfCharState& current, RtfCharState& state)
{
    Item& item = m_item;
    m_haveItem = false;
    if (asItem && listItem(para, item)) {
        // The list shows the label. It counts as text labels count, so that
        // items in table cells between two list paragraphs number on.
        QString before, after;
        if (item.list >= 0) {
            bool fromList = false;
            listNumber(para, fromList, &before, &after);
            item.value = m_counters[para.ls].value[item.level];
        } else {
            const PnDef& def = m_pnDefs[size_t(para.pn)];
            pnNumber(def);
            item.value = m_pnValue[def.level];
            before = def.before;
            after = def.after;
        }
        const bool numbered = item.format.style() < QTextListFormat::ListSquare;
        if (numbered && item.list >= 0 &&
            !hasOwnNumber(m_overrideLists[para.ls][para.ilvl], para.ilvl)) {
            // A pattern without the level's number is a bullet of its own.
            item.format.setStyle(QTextListFormat::ListDisc);
        } else if (numbered) {
            // Numbers of higher levels in the pattern ("2.1.") are fixed for
            // the run of items this one begins.
            item.format.setNumberPrefix(before);
            item.format.setNumberSuffix(after);
        }
        m_haveItem = true;
        m_listText.clear();
        m_haveListText = false;
        return QString();
    }
    bool fromList = false;
    QString number = listNumber(para, fromList);
    // Without a list, an old-style definition rebuilds the number the way
    // the writer's own reader would, whatever text it saved beside it.
    if (!fromList && para.pn >= 0 && size_t(para.pn) < m_pnDefs.size()) {
        number = pnNumber(m_pnDefs[size_t(para.pn)]);
        fromList = true;
    }
    if (!fromList && m_haveListText)
        number = m_listText;
    state = m_haveListText ? m_listTextState : current;
    m_listText.clear();
    m_haveListText = false;
    return number;
}

bool RtfListTable::takeItem(Item& item)
{
    if (!m_haveItem)
        return false;
    m_haveItem = false;
    item = m_item;
    return true;
}

QString RtfListTable::listNumber(const RtfParaState& para, bool& fromList, QString* before,
                                 QString* after)
{
    QString number;
    if (para.ls < 0)
        return number;
    const auto list = m_overrideLists.find(para.ls);
    if (list == m_overrideLists.end() || size_t(para.ilvl) >= list->second.size())
        return number;
    const std::vector<Level>& levels = list->second;
    Counter& counter = m_counters[para.ls];
    const int lvl = para.ilvl;
    counter.value[lvl] = counter.started[lvl] ? counter.value[lvl] + 1 : levels[lvl].startAt;
    counter.started[lvl] = true;
    for (int deeper = lvl + 1; deeper < 9; ++deeper)
        counter.started[deeper] = false;
    const Level& level = levels[lvl];
    if (level.nfc == 23) {
        // Bullets are drawn in symbol fonts we do not have; every level gets
        // a Unicode bullet of its own instead.
        static const char16_t bullets[] = {0x2022, 0x25E6, 0x25AA};
        number = QString(QChar(bullets[lvl % 3]));
    } else {
        // The pattern's first character is its length.
        const QString& pattern = level.pattern;
        const qsizetype length =
            pattern.isEmpty() ? 0 : qMin<qsizetype>(pattern.at(0).unicode(), pattern.size() - 1);
        QString* part = before;
        for (qsizetype i = 1; i <= length; ++i) {
            const char16_t c = pattern.at(i).unicode();
            if (c == lvl && part == before) {
                part = after;
            } else if (part) {
                if (c < 9 && c < levels.size() && counter.started[c])
                    *part += formatNumber(counter.value[c], levels[c].nfc);
                else if (c < 9 && c < levels.size())
                    *part += formatNumber(levels[c].startAt, levels[c].nfc);
                else if (c >= 9)
                    *part += QChar(c);
            }
            if (c < 9) {
                const int ref = c;
                if (ref < int(levels.size()) && counter.started[ref])
                    number += formatNumber(counter.value[ref], levels[ref].nfc);
                else if (ref < int(levels.size()))
                    number += formatNumber(levels[ref].startAt, levels[ref].nfc);
            } else {
                number += QChar(c);
            }
        }
    }
    if (level.follow == 0)
        number += u'\t';
    else if (level.follow == 1)
        number += u' ';
    fromList = true;
    return number;
}

QString RtfListTable::pnNumber(const PnDef& def)
{
    if (def.kind == PnDef::Continued) {
        // A paragraph inside a numbered item: no number, the run goes on.
        m_pnNumbered = true;
        return QString();
    }
    if (def.kind == PnDef::Bullet) {
        const QString bullet = def.before + def.after;
        return (bullet.isEmpty() ? QString(QChar(0x2022)) : bullet) + u'\t';
    }
    // Numbers count on through a run of numbered paragraphs; a paragraph
    // without one ends the run, and a higher level restarts the deeper ones.
    const size_t level = def.level;
    m_pnValue[level] = m_pnStarted[level] ? m_pnValue[level] + 1 : def.start;
    m_pnStarted[level] = true;
    for (size_t deeper = level + 1; deeper < m_pnStarted.size(); ++deeper)
        m_pnStarted[deeper] = false;
    m_pnNumbered = true;
    return def.before + formatNumber(m_pnValue[level], def.nfc) + def.after + u'\t';
}

void RtfListTable::paragraphEnded()
{
    if (!m_pnNumbered && std::find(m_pnStarted.begin(), m_pnStarted.end(), true) !=
                             m_pnStarted.end()) {
        m_pnStarted.fill(false);
        ++m_pnRun;
    }
    m_pnNumbered = false;
}

bool RtfListTable::listItem(const RtfParaState& para, Item& item) const
{
    if (para.ls >= 0) {
        const auto list = m_overrideLists.find(para.ls);
        if (list != m_overrideLists.end() && size_t(para.ilvl) < list->second.size()) {
            item.list = para.ls;
            item.level = para.ilvl;
            item.format = levelFormat(list->second[para.ilvl], para.ilvl);
            item.format.setProperty(RichText::ListSource, para.ls);
            return true;
        }
        // A \ls that names no list falls back on the old-style number.
    }
    if (para.pn < 0 || size_t(para.pn) >= m_pnDefs.size())
        return false;
    const PnDef& def = m_pnDefs[size_t(para.pn)];
    if (def.kind == PnDef::Continued)
        return false;
    // Old-style runs are lists of their own, apart from any \ls list.
    item.list = -2 - m_pnRun;
    item.level = def.level > 0 ? def.level - 1 : 0;
    Level level;
    level.nfc = def.kind == PnDef::Bullet ? 23 : def.nfc;
    level.startAt = def.start;
    // A pattern as a list level writes it: the length, the text before, the
    // level's number, the text after.
    const QString bullet = def.before + def.after;
    if (def.kind == PnDef::Bullet)
        level.pattern = QChar(char16_t(1)) + (bullet.isEmpty() ? QString(QChar(0x2022)) : bullet.left(1));
    else
        level.pattern = QChar(char16_t(def.before.size() + 1 + def.after.size())) + def.before +
                        QChar(char16_t(item.level)) + def.after;
    item.format = levelFormat(level, item.level);
    return true;
}

QTextListFormat RtfListTable::levelFormat(const Level& level, int index)
{
    QTextListFormat f;
    f.setIndent(index + 1);
    switch (level.nfc) {
    case 1:
        f.setStyle(QTextListFormat::ListUpperRoman);
        break;
    case 2:
        f.setStyle(QTextListFormat::ListLowerRoman);
        break;
    case 3:
        f.setStyle(QTextListFormat::ListUpperAlpha);
        break;
    case 4:
        f.setStyle(QTextListFormat::ListLowerAlpha);
        break;
    case 23:
    case 255: {
        // Bullets, one shape per level as Word and LibreOffice vary them.
        static const QTextListFormat::Style shapes[] = {
            QTextListFormat::ListDisc, QTextListFormat::ListCircle, QTextListFormat::ListSquare};
        f.setStyle(shapes[index % 3]);
        break;
    }
    default:
        f.setStyle(QTextListFormat::ListDecimal);
        break;
    }
    if (level.nfc != 23 && level.nfc != 255) {
        f.setProperty(RichText::ListStartAt, level.startAt);
#if QT_VERSION >= QT_VERSION_CHECK(6, 6, 0)
        f.setStart(level.startAt);
#endif
        // The text around the number is the reader's to fill in per item.
        f.setNumberPrefix(QString());
        f.setNumberSuffix(QStringLiteral("."));
    }
    f.setProperty(RichText::ListNumberFormat, level.nfc);
    f.setProperty(RichText::ListLevelFollow, level.follow);
    if (!level.pattern.isEmpty())
        f.setProperty(RichText::ListLevelPattern, level.pattern);
    return f;
}

bool RtfListTable::hasOwnNumber(const Level& level, int index)
{
    const QString& pattern = level.pattern;
    const qsizetype length =
        pattern.isEmpty() ? 0 : qMin<qsizetype>(pattern.at(0).unicode(), pattern.size() - 1);
    for (qsizetype i = 1; i <= length; ++i) {
        if (pattern.at(i).unicode() == index)
            return true;
    }
    return false;
}
