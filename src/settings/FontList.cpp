/*
 * Builds a list of font names from the installed families and finds names in it without regard to
 * letter case. Sorting comes after the additions, so a face that is both installed and added ends
 * up beside its copy and one of the two is dropped.
 */
#include "settings/FontList.h"

#include <QFontDatabase>

#include <algorithm>
#include <utility>

namespace FontList {

namespace {
// Windows face, the family fontconfig substitutes for it metric for metric.
const std::pair<const char*, const char*> twins[] = {
    {"Times New Roman", "Liberation Serif"},
    {"Arial", "Liberation Sans"},
    {"Courier New", "Liberation Mono"},
};
} // namespace

QStringList pickerNames(const QStringList& installedFamilies)
{
    QStringList names = installedFamilies;
    for (const auto& [face, twin] : twins) {
        if (indexOf(names, QLatin1String(twin)) >= 0)
            names << QLatin1String(face);
    }
    // Must ignore case just as the comparison in unique does, since unique removes only
    // neighbours: "Arial" and "arial" have to land side by side.
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    names.erase(std::unique(names.begin(), names.end(),
                            [](const QString& a, const QString& b) {
                                return a.compare(b, Qt::CaseInsensitive) == 0;
                            }),
                names.end());
    return names;
}

QStringList pickerNames()
{
    return pickerNames(QFontDatabase::families());
}

int indexOf(const QStringList& names, const QString& name)
{
    for (int i = 0; i < names.size(); ++i) {
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

} // namespace FontList
