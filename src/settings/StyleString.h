#pragma once

#include <QString>

// The project's FontStyle text and the dialog's three style boxes
// ("Жирный", "Курсив", "Обычный").
namespace StyleString {

inline const QString bold = QStringLiteral("Bold");
inline const QString italic = QStringLiteral("Italic");
inline const QString boldItalic = QStringLiteral("BoldItalic");
inline const QString none = QStringLiteral("None");

struct Boxes
{
    bool bold = false;
    bool italic = false;
    bool none = false;
    bool operator==(const Boxes& o) const
    {
        return bold == o.bold && italic == o.italic && none == o.none;
    }
};

// Later boxes override earlier ones: "Обычный" wins over both others.
QString compose(const Boxes& boxes);
// Exact, case-sensitive; any other text leaves all three boxes off.
Boxes decode(const QString& style);

enum class Box { Bold, Italic, None };
// The boxes after the user set `box` to `checked`: "Обычный" excludes the
// other two and they exclude it; unchecking touches nothing else.
Boxes clicked(Boxes boxes, Box box, bool checked);

} // namespace StyleString
