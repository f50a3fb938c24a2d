/*
 * Writes a draw record as labelled fields and reads it back. Both directions take their labels and
 * separator from the same constants, so a change to one side must be matched in the other. Only
 * the seed is required on reading: a missing field leaves a default, while a seed or redraw number
 * that does not convert rejects the whole record.
 */
#include "compiler/DrawRecord.h"

#include "compiler/CompilerTexts.h"

#include <QDateTime>
#include <QRegularExpression>

namespace T = CompilerTexts;

QString DrawRecord::toText() const
{
    QString text = T::recordLead + T::recordSeed + QString::number(seed) + T::recordSeparator +
                   T::recordAlgorithm + QString::number(algorithm) + T::recordSeparator +
                   T::recordAnswers + (answersCut ? T::recordAnswersCut : T::recordAnswersKept);
    // Rows count from 0 in memory and from 1 in the text: row 0 is written as 1, and fromText
    // takes the 1 off again. At -1 the field is left out.
    if (selectedRow >= 0)
        text += T::recordSeparator + T::recordSelectedRow + QString::number(selectedRow + 1);
    text += T::recordSeparator + T::recordMade + made;
    if (!redraws.isEmpty()) {
        QStringList items;
        for (const Redraw& r : redraws)
            items << T::recordRedrawItem.arg(r.ticket).arg(r.seed);
        text += T::recordSeparator + T::recordRedraws + items.join(QStringLiteral(", "));
    }
    // Last, so that whatever the path holds cannot be taken for a field.
    text += T::recordSeparator + T::recordProject + project;
    return text;
}

std::optional<DrawRecord> DrawRecord::fromText(const QString& text)
{
    const QString sep = QRegularExpression::escape(T::recordSeparator);
    // The value must run up to a separator or the end of the text, so an overlong one is refused,
    // not shortened: a row of 12345 does not match as 1234.
    const auto field = [&](const QString& name, const QString& value) {
        return QRegularExpression(QRegularExpression::escape(name) + QLatin1Char('(') + value +
                                  QStringLiteral(")(?:") + sep + QStringLiteral("|$)"));
    };
    const QRegularExpressionMatch seed =
        QRegularExpression(QRegularExpression::escape(T::recordSeed) +
                           QStringLiteral("(\\d{1,10})"))
            .match(text);
    if (!seed.hasMatch())
        return std::nullopt;
    bool ok = false;
    DrawRecord record;
    // Ten digits can exceed 32 bits: 4294967295 converts, 4294967296 clears ok and yields no
    // record.
    record.seed = seed.captured(1).toUInt(&ok);
    if (!ok)
        return std::nullopt;
    const QRegularExpressionMatch algorithm =
        field(T::recordAlgorithm, QStringLiteral("\\d+")).match(text);
    record.algorithm = algorithm.hasMatch() && algorithm.captured(1) == QLatin1String("2") ? 2 : 1;
    record.answersCut = field(T::recordAnswers, QRegularExpression::escape(T::recordAnswersCut))
                            .match(text)
                            .hasMatch();
    const QRegularExpressionMatch row =
        field(T::recordSelectedRow, QStringLiteral("\\d{1,4}")).match(text);
    if (row.hasMatch())
        record.selectedRow = row.captured(1).toInt() - 1;
    const QRegularExpressionMatch made = field(T::recordMade, QStringLiteral("[^;]*")).match(text);
    if (made.hasMatch())
        record.made = made.captured(1);
    const QRegularExpressionMatch redraws =
        field(T::recordRedraws, QStringLiteral("[^;]*")).match(text);
    if (redraws.hasMatch()) {
        static const QRegularExpression item(T::recordRedrawPattern);
        for (auto it = item.globalMatch(redraws.captured(1)); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            bool ticketOk = false;
            bool seedOk = false;
            const Redraw r{m.captured(1).toInt(&ticketOk), m.captured(2).toUInt(&seedOk)};
            // Skipping a bad item would change what the later redraws may choose from, so the
            // record is given up.
            if (!ticketOk || !seedOk)
                return std::nullopt;
            record.redraws << r;
        }
    }
    const qsizetype project = text.indexOf(T::recordSeparator + T::recordProject);
    if (project >= 0)
        record.project = text.mid(project + T::recordSeparator.size() + T::recordProject.size());
    return record;
}

QString DrawRecord::now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
}
