#pragma once

#include "richtext/rtf/RtfDestination.h"

#include <QString>

// {\field {\*\fldinst ...}{\fldrslt ...}}: the result is body text. A field
// without a result may show something of its instruction (with the results
// of fields nested in it): SYMBOL and MACROBUTTON fields.
class RtfFields : public RtfDestination
{
public:
    using RtfDestination::RtfDestination;

    // \field, \fldinst.
    void open(RtfGroup& g, RtfWord w);

    bool bytes(RtfGroup&, const char*, qsizetype) override { return false; }
    bool hexByte(RtfGroup&, uchar) override { return false; }
    bool symbol(RtfGroup& g, char c) override;
    void characters(RtfGroup& g, const QChar* chars, qsizetype count) override;
    void closing(size_t depth) override;

private:
    void withoutResult();
    bool symbolField();
    bool macroButtonField();

    size_t m_depth = 0;
    int m_start = 0;
    QString m_instruction;
};
