/*
 * Checks the spelling of one or more documents and prints a line for each finding. The
 * dictionaries and personal words are set up once, and a problem there ends the command by an
 * exception. After that the files are handled one by one, and one that cannot be read is reported
 * on io.err without stopping the rest.
 */
#include "base/Errors.h"
#include "cli/CliCommand.h"
#include "cli/CliTexts.h"
#include "richtext/DocumentFile.h"
#include "spelling/PersonalWords.h"
#include "spelling/SpellReport.h"
#include "spelling/Speller.h"
#include "spelling/SpellingTexts.h"

#include <QFileInfo>
#include <QHash>
#include <QTextDocument>

// varnoqc spell FILE... [--dict ru_RU,en_US] [--personal FILE]: every
// misspelt word as FILE:LINE:COLUMN: word → suggestions. Exit status 0 when
// there is none, 1 when there are some or a file could not be read.
int runSpellCommand(const QStringList& args, CliStreams io)
{
    CliArgs cli(args);
    const std::optional<QString> dict = cli.take(QStringLiteral("dict"));
    const std::optional<QString> personal = cli.take(QStringLiteral("personal"));
    const QStringList files = cli.positional();
    if (files.isEmpty())
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("spell")));

    QStringList names = Speller::defaultNames();
    // Names given with --dict replace the usual ones rather than add to them. "ru_RU, en_US" works
    // because each name is trimmed, while a lone comma leaves no names and is refused.
    if (dict) {
        names.clear();
        for (const QString& n : dict->split(QLatin1Char(','), Qt::SkipEmptyParts))
            names << n.trimmed();
        if (names.isEmpty())
            throw UsageError(CliTexts::missingValue.arg(QStringLiteral("--dict")));
    }
    const QStringList folders = Speller::defaultFolders();
    Speller speller(names, folders);
    // Dictionaries asked for by name must be there; of the usual two, one
    // missing still lets the other check its words.
    if (dict && !speller.missing().isEmpty())
        throw VarnoqError(SpellingTexts::unknownDictionary.arg(speller.missing().first(),
                                                               folders.join(QStringLiteral(", "))));
    if (speller.isEmpty())
        throw VarnoqError(SpellingTexts::noDictionaryFound);
    // Only the default names can get this far with one missing, since a missing name from --dict
    // has already thrown.
    for (const QString& n : speller.missing())
        io.err << SpellingTexts::dictionaryMissingWarning.arg(n, Speller::packageOf(n)) << '\n';
    if (personal) {
        if (!QFileInfo(*personal).isFile())
            throw VarnoqError(CliTexts::noSuchFile.arg(*personal));
        for (const QString& word : PersonalWords::read(*personal))
            speller.accept(word);
    }

    bool failed = false;
    bool misspelt = false;
    // Suggestions are looked up once per distinct word and reused across all the files. The key is
    // the word alone, so the script of its first finding is the one used.
    QHash<QString, QStringList> suggestions;
    for (const QString& path : files) {
        QTextDocument doc;
        doc.setUndoRedoEnabled(false);
        try {
            // Thrown inside the try on purpose: a missing file then takes the same path as one
            // that fails to load, and the loop goes on.
            if (!QFileInfo(path).isFile())
                throw VarnoqError(CliTexts::noSuchFile.arg(path));
            DocumentFile::load(doc, path);
        } catch (const VarnoqError& e) {
            io.err << e.message() << '\n';
            failed = true;
            continue;
        }
        for (const SpellReport::Finding& f : SpellReport::check(doc, speller)) {
            misspelt = true;
            auto known = suggestions.find(f.word);
            if (known == suggestions.end())
                known = suggestions.insert(f.word, speller.suggest(f.word, f.script));
            io.out << path << ':' << f.line << ':' << f.column << ": " << f.word
                   << QStringLiteral(" →");
            // The arrow is printed even when there is nothing to suggest, so each finding has the
            // same shape.
            if (!known->isEmpty())
                io.out << ' ' << known->join(QStringLiteral(", "));
            io.out << '\n';
        }
    }
    io.out.flush();
    io.err.flush();
    return failed || misspelt ? 1 : 0;
}
