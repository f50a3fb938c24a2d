#pragma once

#include <QString>
#include <QtGlobal>
#include <vector>

// The colours the project's question colour can be chosen from. The settings
// dialog's colour picker lists them in this order and the parameters panel
// shows a project's colour under the same name, so both read from here.
//
// Values are stored the way the project record keeps a colour, 0x00BBGGRR
// (lowest byte red). The first sixteen are the classic named colours (black,
// maroon, green, olive, navy, purple, teal, gray, silver, red, lime, yellow,
// blue, fuchsia, aqua, white); four light tints follow.
namespace NamedColors {

struct Entry
{
    quint32 bgr;     // 0x00BBGGRR
    const char* key; // English name, stable, for code and files
    QString name;    // Russian name shown to the user
};

const std::vector<Entry>& all();

// Index into all() of the colour with exactly this value, -1 when none.
int indexOf(quint32 bgr);

// The name the user sees for a colour: its Russian name when listed,
// otherwise "RGB(r, g, b)" so that a colour set by other means still reads.
QString displayName(quint32 bgr);

} // namespace NamedColors
