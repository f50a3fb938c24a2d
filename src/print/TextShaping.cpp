/*
 * Scans the text and stops at the first character that cannot be set glyph after glyph.
 */
#include "print/TextShaping.h"

#include <QString>

bool needsShaping(const QString& text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // U+0483 to U+0489, Cyrillic combining marks, are left out so that the mark test below
        // catches them.
        if (u < 0x0300 || (u >= 0x0400 && u <= 0x0482) || (u >= 0x048A && u <= 0x052F))
            continue;
        if (c.isSurrogate() || c.isMark() || c.category() == QChar::Other_Format)
            return true;
        switch (c.script()) {
        case QChar::Script_Common:
        case QChar::Script_Latin:
        case QChar::Script_Greek:
        case QChar::Script_Cyrillic:
            continue;
        default:
            return true;
        }
    }
    return false;
}
