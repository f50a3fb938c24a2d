#pragma once

#include "richtext/rtf/RtfControlWords.h"
#include "richtext/rtf/RtfReaderState.h"
#include "richtext/rtf/RtfTokenizer.h"

class RtfReaderCore;

// One kind of group content (font table, list table, a picture, an object...)
// with its own state. The reader core keeps the group stack and hands each
// group's words and text to the destination that owns the group's RtfDest;
// body text (RtfDest::Text) is the core's own. A new destination is a class
// like this one, an RtfDest value it owns, and the word that opens it.
class RtfDestination
{
public:
    explicit RtfDestination(RtfReaderCore& core) : m_core(core) {}
    virtual ~RtfDestination() = default;
    RtfDestination(const RtfDestination&) = delete;
    RtfDestination& operator=(const RtfDestination&) = delete;

    // A control word in a group this destination owns. By default the group
    // reads words as body text does (character formatting, \u, pictures).
    virtual void word(RtfGroup& g, RtfWord w, const RtfTokenizer::Token& token);
    // Plain bytes, a \'hh byte or a control symbol: true when taken here;
    // false sends them through the body's decoding to characters().
    virtual bool bytes(RtfGroup&, const char*, qsizetype) { return true; }
    virtual bool hexByte(RtfGroup&, uchar) { return true; }
    virtual bool symbol(RtfGroup&, char) { return true; }
    // Decoded text of a group whose bytes were not taken.
    virtual void characters(RtfGroup&, const QChar*, qsizetype) {}

    // The group at this depth (the stack's size) is about to close, and has
    // closed (the parent is on top then); end is the offset after its "}".
    virtual void closing(size_t) {}
    virtual void closed(size_t, qsizetype) {}

protected:
    RtfReaderCore& m_core;
};
