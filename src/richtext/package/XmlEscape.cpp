/*
 * Copies a string into XML-ready form in one pass, taking over unchanged stretches whole and
 * putting a reference, or nothing, in place of each character that cannot stand as it is.
 */
#include "richtext/package/XmlEscape.h"

namespace XmlEscape {

QString escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    qsizetype plainFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text.at(i).unicode();
        const char* reference = nullptr;
        switch (c) {
        case u'<':
            reference = "&lt;";
            break;
        case u'>':
            reference = "&gt;";
            break;
        case u'&':
            reference = "&amp;";
            break;
        case u'"':
            reference = "&quot;";
            break;
        case u'\t':
            reference = "&#9;";
            break;
        case u'\n':
            reference = "&#10;";
            break;
        case u'\r':
            reference = "&#13;";
            break;
        default:
            // An allowed character leaves plainFrom alone, so it is copied later with the rest of
            // its stretch. Surrogates pass here unit by unit, which keeps pairs together.
            if (allowed(c))
                continue;
            // The empty replacement drops the character: the stretch before it is still copied,
            // and the next one starts after it.
            reference = "";
        }
        out += QStringView(text).mid(plainFrom, i - plainFrom);
        out += QLatin1String(reference);
        plainFrom = i + 1;
    }
    out += QStringView(text).mid(plainFrom);
    return out;
}

} // namespace XmlEscape
