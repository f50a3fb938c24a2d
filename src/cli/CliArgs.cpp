/*
 * Options are consumed as they are read: takeAll, take and takeFlag remove what they match from
 * m_args, so positional has to come last, when the options a command knows are gone.
 */
#include "cli/CliCommand.h"

#include "cli/CliTexts.h"

QStringList CliArgs::takeAll(const QString& name)
{
    const QString flag = QStringLiteral("--") + name;
    // The equals sign keeps longer names apart: "--answers-out=x" does not match "answers".
    const QString prefix = flag + QLatin1Char('=');
    QStringList values;
    for (int i = 0; i < m_args.size();) {
        if (m_args[i] == flag) {
            if (i + 1 >= m_args.size())
                throw UsageError(CliTexts::missingValue.arg(flag));
            values << m_args[i + 1];
            // The next argument moves into place i, so i stays. The value goes too, even one that
            // starts with "--".
            m_args.remove(i, 2);
        } else if (m_args[i].startsWith(prefix)) {
            values << m_args[i].mid(prefix.size());
            m_args.remove(i);
        } else {
            ++i;
        }
    }
    return values;
}

std::optional<QString> CliArgs::take(const QString& name)
{
    const QStringList values = takeAll(name);
    if (values.isEmpty())
        return std::nullopt;
    // Which of two values was meant is anybody's guess: neither is taken.
    if (values.size() > 1)
        throw UsageError(CliTexts::optionTwice.arg(QStringLiteral("--") + name));
    return values.first();
}

// "--force=1" is no match here and is left for positional to refuse.
bool CliArgs::takeFlag(const QString& name)
{
    const QString flag = QStringLiteral("--") + name;
    const qsizetype count = m_args.removeAll(flag);
    if (count > 1)
        throw UsageError(CliTexts::optionTwice.arg(flag));
    return count > 0;
}

QStringList CliArgs::positional() const
{
    for (const QString& arg : m_args) {
        if (arg.startsWith(QLatin1String("--")))
            throw UsageError(CliTexts::unknownOption.arg(arg));
    }
    return m_args;
}
