/*
 * Shows a project record as JSON and creates new records from the command line. The table kFields
 * ties each settings name to a member of ProjectRec and drives both directions: projectJson walks
 * it to print, setField searches it to assign. The question files go another way, through FileList
 * when adding and through Files and FileCount when printing. A new project is built wholly in
 * memory, settings first and files second, and written as the last step.
 */
#include "base/AppFolders.h"
#include "base/DataFile.h"
#include "cli/CliCommand.h"
#include "cli/CliTexts.h"
#include "compiler/QuestionReader.h"
#include "project/FileList.h"
#include "project/ProjectRec.h"
#include "project/ProjectTexts.h"
#include "project/StoredPath.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <variant>

namespace {

using FieldRef = std::variant<bool ProjectRec::*, qint32 ProjectRec::*, QString ProjectRec::*>;
// One row serves as the JSON key, the name accepted by --set and the way to the member. The type
// held in the variant decides how the value is printed and parsed, so a new field of these three
// types needs only a row in the table.
struct Field
{
    const char* name;
    FieldRef ref;
};

// The settings fields in stored order; Files and FileCount are handled apart.
const Field kFields[] = {
    {"OneFile", &ProjectRec::OneFile},
    {"NoDuplicates", &ProjectRec::NoDuplicates},
    {"UseTemplate", &ProjectRec::UseTemplate},
    {"HidePageMark", &ProjectRec::HidePageMark},
    {"UseColor", &ProjectRec::UseColor},
    {"LIndent", &ProjectRec::LIndent},
    {"RIndent", &ProjectRec::RIndent},
    {"FIndent", &ProjectRec::FIndent},
    {"SBefore", &ProjectRec::SBefore},
    {"SAfter", &ProjectRec::SAfter},
    {"LSpacing", &ProjectRec::LSpacing},
    {"CaptAlign", &ProjectRec::CaptAlign},
    {"HeadAlign", &ProjectRec::HeadAlign},
    {"SignAlign", &ProjectRec::SignAlign},
    {"TicketCount", &ProjectRec::TicketCount},
    {"QuestionCount", &ProjectRec::QuestionCount},
    {"TicketsPerPage", &ProjectRec::TicketsPerPage},
    {"FontSize", &ProjectRec::FontSize},
    {"FontColor", &ProjectRec::FontColor},
    {"FontStyle", &ProjectRec::FontStyle},
    {"FontName", &ProjectRec::FontName},
    {"TemplateFile", &ProjectRec::TemplateFile},
    {"TicketCaption", &ProjectRec::TicketCaption},
};

QString jsonString(const QString& text)
{
    // A one-element array is the simplest way to have Qt escape a string.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Dropping the first and last byte removes the array's brackets: the text a"b is serialized as
    // ["a\"b"] and comes back as "a\"b" with its quotes.
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString fieldJson(const ProjectRec& rec, const Field& field)
{
    return std::visit(
        [&](auto member) -> QString {
            // The declared type is a reference to const, so it must be decayed before it can be
            // compared with bool or qint32.
            const auto& value = rec.*member;
            using T = std::decay_t<decltype(value)>;
            // The choice has to be made at compile time, because the lambda is instantiated for
            // each member type and the branches for the other types would not all compile.
            if constexpr (std::is_same_v<T, bool>)
                return value ? QStringLiteral("true") : QStringLiteral("false");
            else if constexpr (std::is_same_v<T, qint32>)
                return QString::number(value);
            else
                return jsonString(value);
        },
        field.ref);
}

// The text is put together by hand to keep the order of kFields, which a QJsonObject would replace
// by sorted keys. Each settings line can end in a comma because Files and FileCount follow.
QString projectJson(const ProjectRec& rec)
{
    QString json = QStringLiteral("{\n");
    for (const Field& field : kFields)
        json +=
            QStringLiteral("  \"%1\": %2,\n").arg(QLatin1String(field.name), fieldJson(rec, field));
    QStringList files;
    // FileCount tells how many entries of Files are in use; entries beyond it are not printed.
    for (int i = 0; i < rec.FileCount; ++i)
        files << QStringLiteral("    ") + jsonString(rec.Files[i]);
    json += QStringLiteral("  \"Files\": [");
    // The line breaks are added only around existing entries, so an empty list prints as [] on one
    // line.
    if (!files.isEmpty())
        json += QLatin1Char('\n') + files.join(QStringLiteral(",\n")) + QStringLiteral("\n  ");
    json += QStringLiteral("],\n  \"FileCount\": %1\n}\n").arg(rec.FileCount);
    return json;
}

void setField(ProjectRec& rec, const QString& assignment)
{
    const int eq = int(assignment.indexOf(QLatin1Char('=')));
    // This covers both a missing equals sign (-1) and an empty name (0). Later signs belong to the
    // value, so a caption may contain them.
    if (eq <= 0)
        throw UsageError(CliTexts::badSetArgument.arg(assignment));
    const QString name = assignment.left(eq);
    const QString text = assignment.mid(eq + 1);
    for (const Field& field : kFields) {
        if (name != QLatin1String(field.name))
            continue;
        std::visit(
            [&](auto member) {
                auto& value = rec.*member;
                using T = std::decay_t<decltype(value)>;
                if constexpr (std::is_same_v<T, bool>) {
                    if (text == QLatin1String("true") || text == QLatin1String("1"))
                        value = true;
                    else if (text == QLatin1String("false") || text == QLatin1String("0"))
                        value = false;
                    else
                        throw UsageError(CliTexts::badFieldValue.arg(name, text));
                } else if constexpr (std::is_same_v<T, qint32>) {
                    bool ok = false;
                    // Base 0 follows the C prefixes: "0x10" is 16 and "010" is 8. A number too
                    // large for 32 bits, such as 3000000000, clears ok and is refused; no narrower
                    // limits are applied per field.
                    const qint32 number = text.toInt(&ok, 0);
                    if (!ok)
                        throw UsageError(CliTexts::badFieldValue.arg(name, text));
                    value = number;
                } else {
                    value = text;
                }
            },
            field.ref);
        return;
    }
    // Files and FileCount have no row in the table, so an attempt to set them ends here as well;
    // files are given with --add.
    throw UsageError(CliTexts::unknownField.arg(name));
}

int showProject(const QStringList& positional, CliStreams io)
{
    if (positional.size() != 1)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("project show")));
    const QString path = positional.first();
    if (DataFile::getFileSize(path) < 0)
        throw VarnoqError(CliTexts::noSuchFile.arg(QDir::toNativeSeparators(path)));
    // The suffix must be a lower-case ".zpj", and a failure of either test gives the same message.
    if (!DataFile::isValidDataFile(path) || !path.endsWith(QLatin1String(".zpj")))
        throw VarnoqError(ProjectTexts::earlierVersion);
    io.out << projectJson(readProject(path));
    return 0;
}

int newProject(CliArgs& args, CliStreams io)
{
    const std::optional<QString> base = args.take(QStringLiteral("base"));
    const QStringList sets = args.takeAll(QStringLiteral("set"));
    const QStringList adds = args.takeAll(QStringLiteral("add"));
    const QStringList positional = args.positional();
    if (positional.size() != 1)
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("project new")));

    // Both sources of the folder end up with a trailing slash, which is added only when absent.
    QString baseDir = base ? QFileInfo(*base).absoluteFilePath() : AppFolders::baseDir();
    if (!baseDir.endsWith(QLatin1Char('/')))
        baseDir += QLatin1Char('/');
    ProjectRec rec = defaultProjectRec(baseDir);
    for (const QString& assignment : sets)
        setField(rec, assignment);
    // The whole request is refused when there are too many files, before the first one is added.
    if (adds.size() > ProjectRec::maxFiles)
        throw VarnoqError(ProjectTexts::fifteenFilesLimit);
    // The files go in through the list, as the window adds them: a file whose
    // row is already listed is refused rather than dropped in silence.
    const QString target = positional.first();
    // The list works on rec itself: what addFile accepts is what writeProject stores below, with
    // no step to copy it back.
    FileList list(rec, QuestionReader::getStringCount);
    // The lambda holds target and baseDir by reference; both are declared before the list and so
    // outlive it. The project folder is derived from the target path, as the file itself may not
    // have been written yet.
    list.setLocator([&](const QString& stored) {
        return StoredPath::locate(stored, StoredPath::Kind::QuestionFile,
                                  StoredPath::projectDirOf(QFileInfo(target).absoluteFilePath()),
                                  baseDir);
    });
    for (const QString& file : adds) {
        // A Windows path is stored as given, as a record made there holds it.
        const QString path =
            StoredPath::isWindowsPath(file) ? file : QFileInfo(file).absoluteFilePath();
        if (!list.addFile(path, false))
            throw VarnoqError(ProjectTexts::alreadyListed.arg(QDir::toNativeSeparators(path)));
    }
    // Writing comes last, so a bad field, too many files or a file listed twice leaves the target
    // as it was.
    writeProject(target, rec);
    Q_UNUSED(io);
    return 0;
}

} // namespace

int runProjectCommand(const QStringList& args, CliStreams io)
{
    if (args.isEmpty())
        throw UsageError(CliTexts::wrongArgumentCount.arg(QStringLiteral("project")));
    CliArgs rest(args.mid(1));
    if (args.first() == QLatin1String("show"))
        return showProject(rest.positional(), io);
    if (args.first() == QLatin1String("new"))
        return newProject(rest, io);
    throw UsageError(CliTexts::unknownCommand.arg(QStringLiteral("project ") + args.first()));
}
