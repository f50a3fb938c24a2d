#pragma once

#include "richtext/rtf/RtfDestination.h"

#include <QByteArray>
#include <QString>
#include <map>

struct RtfFont
{
    QString name;
    int charset = -1;
    int codepage = 0; // \cpg, else from the charset; 0: the document's
};

// {\fonttbl ...}: the fonts by number, with the code page each one's text is in.
class RtfFontTable : public RtfDestination
{
public:
    using RtfDestination::RtfDestination;

    void begin(RtfGroup& g);
    void word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token) override;
    bool bytes(RtfGroup& g, const char* data, qsizetype size) override;
    bool hexByte(RtfGroup& g, uchar byte) override;
    bool symbol(RtfGroup& g, char c) override;
    void closing(size_t depth) override;

    // A document without \deff writes in its first font, as Word reads it.
    static int effective(int fontId) { return fontId < 0 ? 0 : fontId; }
    const RtfFont* find(int fontId) const;
    // The code page of the font's text; the document's when the font has none.
    int codepageOf(int fontId, int docCodepage) const;
    // Each font whose text is in another code page than the document's.
    std::map<int, int> otherCodepages(int docCodepage) const;
    bool isSymbolFont(int fontId) const;

private:
    void flushName();
    void commit();

    std::map<int, RtfFont> m_fonts;
    int m_defining = -1;
    QByteArray m_nameBytes; // not yet decoded
    QString m_name;
};
