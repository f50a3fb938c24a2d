#pragma once

#include "richtext/rtf/RtfDestination.h"

#include <QString>
#include <QTextListFormat>
#include <array>
#include <map>
#include <vector>

// Lists: {\*\listtable}, {\*\listoverridetable}, the old-style {\*\pn}
// numbers and a paragraph's {\listtext}/{\pntext}. A paragraph of a defined
// list (or with an old-style number) becomes an item of a QTextList, which
// shows its label; the writer's own rendering of the label is dropped then.
// Without a definition, and inside table cells and text boxes (which are no
// paragraphs of their own here), the label is text, as the writer rendered it.
class RtfListTable : public RtfDestination
{
public:
    using RtfDestination::RtfDestination;

    // The words that open its groups: \listtable, \listoverridetable, \pn,
    // \listtext, \pntext.
    void open(RtfGroup& g, RtfWord w);

    void word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token) override;
    bool bytes(RtfGroup& g, const char* data, qsizetype size) override;
    bool hexByte(RtfGroup& g, uchar byte) override;
    bool symbol(RtfGroup& g, char c) override;
    void characters(RtfGroup& g, const QChar* chars, qsizetype count) override;
    void closing(size_t depth) override;
    void closed(size_t depth, qsizetype end) override;

    // The writer's own rendering of a number waits for the paragraph's text.
    bool hasListText() const { return m_haveListText; }
    // The paragraph has a number to show ahead of its text.
    bool hasNumber(const RtfParaState& para) const
    {
        return m_haveListText || para.ls >= 0 || para.pn >= 0;
    }
    // The paragraph's number with what follows it (tab or blank), and the
    // format it is shown in, to be typed into the text: empty when it has
    // none or is a list item (asItem and listItem() gives one). Counts it.
    QString takeNumber(const RtfParaState& para, bool asItem, const RtfCharState& current,
                       RtfCharState& state);

    // Where a paragraph goes as a list item: the list (\ls, or a run of
    // old-style numbers), its level 0..8 and the level's look.
    struct Item
    {
        int list = 0;
        int level = 0;
        int value = 1; // the item's number
        QTextListFormat format;
    };
    bool listItem(const RtfParaState& para, Item& item) const;
    // The item takeNumber() found the paragraph to be, once.
    bool takeItem(Item& item);
    // A paragraph ended: a run of old-style numbers ends with a paragraph
    // that has none.
    void paragraphEnded();

    // Word's number formats (\levelnfc) as text.
    static QString formatNumber(int value, int nfc);

private:
    struct Level
    {
        int nfc = 0;
        int startAt = 1;
        int follow = 0;
        QString pattern; // \leveltext without its length; chars below 10 are level numbers
    };
    // An old-style paragraph number (\pn), as writers before lists had them.
    struct PnDef
    {
        enum Kind : quint8 { Body, Outline, Bullet, Continued };
        Kind kind = Body;
        quint8 level = 0; // 0 for body text, 1..9 for outline levels
        int nfc = 0;      // as \levelnfc counts formats
        int start = 1;
        int font = -1; // \pnf
        QString before, after;

        bool operator==(const PnDef& o) const
        {
            return kind == o.kind && level == o.level && nfc == o.nfc && start == o.start &&
                   font == o.font && before == o.before && after == o.after;
        }
    };
    struct Counter
    {
        std::array<int, 9> value{};
        std::array<bool, 9> started{};
    };

    void tableWord(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token);
    void pnWord(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token);
    void levelText(const QChar* chars, qsizetype count);
    // The paragraph's label; with before and after, the text around its
    // own level's number too.
    QString listNumber(const RtfParaState& para, bool& fromList, QString* before = nullptr,
                       QString* after = nullptr);
    QString pnNumber(const PnDef& def);
    static QTextListFormat levelFormat(const Level& level, int index);
    static bool hasOwnNumber(const Level& level, int index);

    // Lists: definitions by \listid, \ls to \listid, counters by \ls.
    std::map<int, std::vector<Level>> m_lists;
    std::vector<Level> m_listBeingDefined;
    int m_listId = 0;
    size_t m_listDepth = 0;
    int m_overrideListId = 0;
    int m_overrideLs = -1;
    size_t m_overrideDepth = 0;
    std::map<int, std::vector<Level>> m_overrideLists; // by \ls
    std::map<int, Level> m_overrideLevels;             // by \lfolevel
    int m_lfoIndex = -1;
    Level* m_level = nullptr; // the level being defined
    std::map<int, Counter> m_counters;
    QString m_listText;
    RtfCharState m_listTextState;
    bool m_haveListText = false;

    // Old-style numbers: the definitions paragraphs point to, the one being
    // read, and the counters of a run of numbered paragraphs (body, levels 1..9).
    std::vector<PnDef> m_pnDefs;
    PnDef m_pnBeing;
    size_t m_pnDepth = 0;
    bool m_pnTextAfter = false;
    std::array<int, 10> m_pnValue{};
    std::array<bool, 10> m_pnStarted{};
    bool m_pnNumbered = false; // the current paragraph continues a numbered run
    Item m_item;
    bool m_haveItem = false;
    int m_pnRun = 0; // counts runs of old-style numbers: each is a list of its own
};
