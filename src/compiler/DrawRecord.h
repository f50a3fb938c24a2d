#pragma once

#include <QList>
#include <QString>
#include <optional>

// One ticket drawn again after the set was made, with the seed of that draw.
struct Redraw
{
    int ticket = 0; // from 1
    quint32 seed = 0;

    bool operator==(const Redraw& other) const
    {
        return ticket == other.ticket && seed == other.seed;
    }
};

// How a tickets document was made, as its document comment says in Russian:
// with the project's files unchanged, the seed (and each later redraw with its
// own seed, in order) gives the same draws again.
struct DrawRecord
{
    quint32 seed = 0;
    int algorithm = 1;
    bool answersCut = false;
    int selectedRow = -1; // the list row drawn from in the one-file mode, else -1
    QString made;         // date and time of the run, as shown
    QList<Redraw> redraws;
    QString project;

    QString toText() const;
    // nullopt when the text says nothing of a seed.
    static std::optional<DrawRecord> fromText(const QString& text);
    // The current local date and time as the record shows it.
    static QString now();
};
