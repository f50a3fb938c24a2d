#pragma once

#include "spelling/SpellWords.h"

#include <QList>
#include <QString>

class QTextDocument;
class Speller;

// The misspelt words of a whole document, placed the way the compiler
// counts: line n is question n (a paragraph, or a table row), and the
// column is the control position from the line's start, both from 1. A
// teacher finds the question by the line the tool names.
namespace SpellReport {

struct Finding
{
    int line = 0;
    int column = 0;
    QString word;
    SpellWords::Script script = SpellWords::Script::Other;
};

QList<Finding> check(const QTextDocument& doc, Speller& speller);

} // namespace SpellReport
