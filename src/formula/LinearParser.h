/*
 * A recursive-descent reader: each parsing step starts at the shared position m_pos, builds nodes
 * and leaves m_pos behind what it took. Control runs from run to lists, from lists to items, and
 * from items back into groups and commands, until atStop finds a character that the enclosing
 * construct must deal with. Errors leave as a thrown ParseError, so callers up the chain need no
 * result checks. A parser serves for one text, as run does not reset the position.
 */
#pragma once

// The reader of the linear notation, shared by the files it is written in:
// LinearParser.cpp (lists, items, scripts, arguments), LinearCommands.cpp
// (symbols, fractions, roots, sums and integrals, functions, bars, text,
// boxes) and LinearFences.cpp (delimiters, matrices and systems, accents,
// group characters). Only LinearNotation::parse uses it.

#include "formula/FormulaTexts.h"
#include "formula/LinearNotation.h"
#include "formula/LinearTables.h"

namespace LinearNotation {

// Thrown from any depth and turned into a Result by LinearNotation::parse; position is a 0-based
// index into the text.
struct ParseError
{
    int position;
    QString message;
};

class Parser
{
public:
    // Keeps a reference, so the text must outlive the parser.
    explicit Parser(const QString& text) : m_s(text) {}

    Math::Formula run();

private:
    using List = Math::List;
    using Node = Math::Node;

    [[noreturn]] void fail(int at, const QString& message) { throw ParseError{at, message}; }

    bool atEnd() const { return m_pos >= m_s.size(); }
    QChar peek(int ahead = 0) const
    {
        // Past the end this gives a null character, which is no digit, letter or bracket, so
        // looking ahead needs no length check.
        return m_pos + ahead < m_s.size() ? m_s.at(m_pos + ahead) : QChar();
    }
    bool lookingAt(const QString& what) const
    {
        return QStringView(m_s).mid(m_pos).startsWith(what);
    }
    void skipSpaces()
    {
        while (!atEnd() && peek().isSpace())
            ++m_pos;
    }

    QString commandAt(int at) const;
    bool atStop();
    [[noreturn]] void failAtStop(int openedAt);

    // Counts one level of nesting for as long as it lives. With maxDepth at 40, the level that
    // would be the 41st throws at the given position.
    struct DepthGuard
    {
        DepthGuard(Parser& parser, int at) : m_parser(parser)
        {
            if (++m_parser.m_depth > maxDepth)
                m_parser.fail(at, FormulaTexts::tooDeep.arg(maxDepth));
        }
        ~DepthGuard() { --m_parser.m_depth; }
        Parser& m_parser;
    };

    // The flags are kept apart from the lists because x^{} has a superscript that was typed but is
    // empty.
    struct Scripts
    {
        bool hasSub = false;
        bool hasSup = false;
        List sub;
        List sup;
    };

    // Lists, items and their scripts (LinearParser.cpp).
    void parseList(List& out);
    List parseGroup();
    void parseItem(List& out);
    static QChar signFor(QChar c);
    QString readNumber();
    bool scriptFollows();
    Node scripted(Node node, int start);
    Scripts readScripts();
    Node withScripts(List base, int start);
    static Node scriptsOn(List base, Scripts scripts);
    List readArgument(const QString& after);
    List readBraced(const QString& after);
    List readOperand();
    List readNaryOperand();
    QString readRawText(int commandAt);

    // Commands (LinearCommands.cpp).
    void parseCommand(List& out, bool withScriptsAllowed = true);
    Node parseFraction(const QString& name, const QString& shown);
    Node parseRoot(int start, const QString& shown);
    Node parseNary(const Tables::Nary* nary, int start, const QString& shown);
    Node parseFunction(const QString& name, bool limitFunction, int start);
    Node parseBox(const Tables::BoxCommand* box, const Tables::BoxCommand* phantom, int start,
                  const QString& shown);
    static void setOptions(Node& node, const QString& list);
    void readOptions(Node& node, int commandAt);

    // Delimiters, environments, accents and group characters (LinearFences.cpp).
    QString readFence(const QString& command);
    Node parseDelimiters(int start, const QString& shown);
    QString readEnvName();
    Node parseEnvironment(int start);
    Node parseAccent(const Tables::Symbol* accent, int start, const QString& shown);
    Node parseGroupChar(const Tables::GroupCommand* group, int start, const QString& shown);

    const QString& m_s;
    int m_pos = 0;
    int m_depth = 0;
    // Set while a ] may end the current list; parseGroup turns it off within braces.
    bool m_bracketStop = false;
    int m_bracketDepth = 0;
};

} // namespace LinearNotation
