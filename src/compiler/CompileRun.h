#pragma once

#include "base/OptionsRec.h"
#include "project/ProjectRec.h"

#include <QList>
#include <QString>
#include <optional>

class CompileObserver;
class CompileRandom;
class QTextDocument;

// What one compile run works from, copied when the run is asked for: the
// window keeps handling events while a run waits for its banner, and a record
// changed or freed meanwhile must not change the run. Nothing of the run lives
// anywhere else: the ticket list, the template holder and the question
// holders are its own and are released when it ends, however it ends.
struct CompileRequest
{
    ProjectRec project;
    OptionsRec options;   // HideAnswer and Algorithm
    int listRows = 0;     // rows of the question-file list (its files are project.Files)
    int selectedRow = -1; // the list's selected row, -1 for none
    QString baseDir;      // ends with '/'
    // The folder of the project file, where the files the record names are
    // looked for first when they are not where the record says (empty for a
    // project without a file).
    QString projectDir;
    QString projectPath;  // named in the document's record of the run
    // Ticket by ticket, position by position, the question index to take in
    // place of a draw: the set is laid out again. Empty: draw.
    QList<qint32> draws;
    // The user agreed to a template outside the base folder and the
    // project's folder (templateOutside() below): the window asks,
    // varnoqc takes --template-anywhere.
    bool templateAnywhere = false;
};

// The template the run would read when it lies outside the base folder and
// the project's folder (a project from a shared folder can name any file,
// whose text would then be copied into the tickets); nullopt when the run
// reads none or one inside. Without request.templateAnywhere such a run
// stops before it changes anything, with a message naming the file.
std::optional<QString> templateOutside(const CompileRequest& request);

// One question put into a ticket: what an examiner needs to find its answer.
struct Placement
{
    int ticket = 0;   // from 1
    int position = 0; // from 1
    QString file;
    int line = 0; // question index, from 0
    QString text; // as pasted, a picture or object as U+FFFC
    int block = -1; // the question's paragraph in the document
    QString keyText; // as the examiner's key writes it (KeyText); empty: text
};

// Where the questions of one position come from: lines first .. first +
// count - 1 of the file.
struct PositionSource
{
    QString file;
    int first = 0;
    int count = 0;
};

struct CompileResult
{
    bool completed = false; // every ticket was written
    int last = 0;           // the last ticket begun
    QString documentName;
    qint64 elapsedMs = 0;
    QList<Placement> placements; // in document order; empty unless completed
    QList<PositionSource> sources; // per position; empty unless completed
};

// The compiler command ("Компилятор"): composes the tickets document from the
// project into request.target. What the user sees goes through the observer.
// Throws FileError (after releasing everything the run made, with the
// observer's busy state off and the document usable) when the template or,
// under algorithm 2, a question file cannot be read.
// target is the editor's document, whose content is replaced; random is seeded
// once for the run by the caller. A completed run leaves its record (seed,
// algorithm, date, project) as the document's comment; any other run leaves
// no comment.
CompileResult runExecute(const CompileRequest& request, QTextDocument& target,
                         CompileRandom& random, CompileObserver& observer);

// Base folder + "Tickets/" + the caption made a plain file name
// (OutsideText::fileName: an ordinary caption stays exactly as stored) + ".vop".
QString ticketsDocumentName(const QString& baseDir, const QString& caption);
// Elapsed time as the time label shows it, hours:minutes:seconds.
QString elapsedText(qint64 ms);
