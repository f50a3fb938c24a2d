/*
 * Supplies the default line count by passing the path on to QuestionLines.
 */
#include "settings/SettingsHost.h"

#include "settings/QuestionLines.h"

int SettingsHost::questionLineCount(const QString& path)
{
    return QuestionLines::count(path);
}
