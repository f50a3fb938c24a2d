#pragma once

#include "compiler/CompileRun.h"

#include <QList>
#include <QString>

class QIODevice;

// Which question went where, for whoever marks the answers: one CSV row per
// placed question (ticket, position, file, line from 1, text as KeyText
// writes it: formulas, pictures and scripts readable), separated by
// semicolons, UTF-8 with a byte-order mark so that spreadsheet programs take
// it for UTF-8.
namespace AnswerKey {

QByteArray encode(const QList<Placement>& placements);
// Throws FileError when the device takes no more.
void write(QIODevice& out, const QList<Placement>& placements);
// Through the save routine: a failure leaves an old key file as it was.
void save(const QString& path, const QList<Placement>& placements);

} // namespace AnswerKey
