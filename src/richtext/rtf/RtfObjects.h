#pragma once

#include "richtext/RichTextFormat.h"
#include "richtext/rtf/RtfDestination.h"

#include <QTextImageFormat>

class RtfPictureMaker;
struct RtfPicture;

// {\object ...} and {\mmath ...}: an embedded object or an Office Math
// formula, kept whole as the bytes of its group and shown by its result
// picture (or a placeholder of the object's size).
class RtfObjects : public RtfDestination
{
public:
    using RtfDestination::RtfDestination;

    // \object, \mmath, \mmathPict, \objclass, \objdata, \result, \objw, \objh.
    void open(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token);

    void word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token) override;
    bool bytes(RtfGroup& g, const char* data, qsizetype size) override;
    bool hexByte(RtfGroup& g, uchar byte) override;
    bool symbol(RtfGroup& g, char c) override;
    void closed(size_t depth, qsizetype end) override;

    bool active() const { return m_depth != 0; }
    // A picture in the object's result: the first one shows the object.
    void offerPicture(RtfPictureMaker& maker, const RtfPicture& picture);
    // A character in the object's shell before any data: no object after all.
    void unicodeInShell(char16_t ch);
    // The group turns out to be body text: the groups read as the object's
    // shell read on as text.
    void abandon();

private:
    void begin(RtfGroup& g, RichText::ObjectKind kind);
    void finish(qsizetype end);

    size_t m_depth = 0;
    int m_codepage = 1252; // where the group begins
    RichText::ObjectKind m_kind = RichText::ObjectKind::Embedded;
    qsizetype m_start = 0;
    QByteArray m_class;
    int m_objw = 0, m_objh = 0;
    bool m_hasData = false;
    bool m_hasPicture = false;
    QTextImageFormat m_picture;
};
