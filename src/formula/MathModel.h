#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// The Office Math model of a formula: the elements teachers use (fractions,
// scripts, roots, n-ary operators, limits, delimiters, matrices, equation
// arrays, accents, bars, group characters) and runs of text. Elements are
// named by their RTF/OMML names; their properties are kept as read, in order,
// so a formula read from a file is written back with every property it had.
// Anything the model does not know (an unknown element, a property group that
// holds formatting) is kept as its bytes and written back unchanged.
namespace Math {

enum class Kind : quint8 {
    Run,
    Acc,
    Bar,
    Box,
    BorderBox,
    D,
    EqArr,
    F,
    Func,
    GroupChr,
    LimLow,
    LimUpp,
    M,
    Nary,
    Phant,
    Rad,
    SPre,
    SSub,
    SSubSup,
    SSup,
    Raw, // a group or word the model does not know, kept as its bytes
};

// Style of a run: as the math rules say (letters italic, the rest upright),
// or set by the run's \msty word.
enum class RunStyle : quint8 { Auto, Plain, Bold, Italic, BoldItalic };

struct Prop
{
    QByteArray name; // without the \m prefix: "chr", "begChr", "degHide"
    QString value;
    bool asParam = false; // written as {\mdegHide1} rather than {\mdegHide 1}
};

struct Node;
using List = std::vector<Node>;

struct Arg
{
    QByteArray name; // e, num, den, sub, sup, deg, fName, lim
    List nodes;
};

struct Node
{
    Kind kind = Kind::Run;
    // Run: its text, \mnor (normal text, not math), its style and the words
    // written in the run that the model does not read (\mscr0, \i, \f3 ...).
    QString text;
    bool normalText = false;
    RunStyle style = RunStyle::Auto;
    QByteArray runWords;
    // Elements: simple properties of the element's property group, property
    // groups kept as bytes (\mctrlPr with its formatting), the arguments.
    std::vector<Prop> props;
    QByteArray extraProps;
    QByteArray kept; // other groups of the element, written after its properties
    std::vector<Arg> args;
    // Matrix: how many cells each row has (the cells are the args in order).
    std::vector<int> rows;
    // Raw: the bytes as read.
    QByteArray raw;

    static Node run(const QString& text, RunStyle style = RunStyle::Auto);
    static Node normal(const QString& text);
    static Node element(Kind kind);

    // The value of a property, or `fallback` when it is absent.
    QString prop(const char* name, const QString& fallback = {}) const;
    bool hasProp(const char* name) const;
    void setProp(const QByteArray& name, const QString& value);
    bool flag(const char* name) const; // "1", "on", "true"

    Arg* arg(const char* name);
    const Arg* arg(const char* name) const;
    const List& nodesOf(const char* name) const;
    List& addArg(const QByteArray& name);
};

// One formula as it stands in a document: one or more math zones (a math
// paragraph holds several). `verbatim` holds the whole group when it could
// not be read within the limits; it is then written back as it was.
struct Formula
{
    std::vector<List> lines;
    bool paragraph = false;    // \moMathPara
    QByteArray paragraphProps; // {\moMathParaPr ...} as read
    QByteArray picture;        // the {\mmathPict ...} group, as read
    QByteArray kept;           // other groups inside {\mmath}, as read
    QByteArray verbatim;

    bool isEmpty() const;
};

// The style a run is drawn in, as far as the letters show it: italic is what
// letters are anyway, and digits and signs have no italic or upright form,
// so both come out as Auto (Word names a style on every run).
RunStyle shownStyle(const Node& run);

// RTF/OMML names of the elements and back; Kind::Raw for a name not known.
const char* kindName(Kind kind);
Kind kindOfName(const QByteArray& name);
// Argument names an element takes, in the order they are written.
std::vector<QByteArray> argNames(Kind kind);
bool isArgName(const QByteArray& name);

// A compact, stable text of the structure, for tests and diagnostics:
// runs as their text, elements as name[props](arg;arg), normal text in quotes.
// With `canonical`, only the properties that change what is drawn are shown,
// and none that equals its default: two formulas that look the same read the
// same.
QString describe(const List& list, bool canonical = false);
QString describe(const Formula& formula, bool canonical = false);

bool operator==(const Node& a, const Node& b);
inline bool operator!=(const Node& a, const Node& b)
{
    return !(a == b);
}
bool operator==(const Arg& a, const Arg& b);
bool operator==(const Prop& a, const Prop& b);

// Characters and defaults of the elements, as Office Math applies them when a
// property is absent.
namespace Defaults {
inline const QString naryChr = QStringLiteral("\u222B");
inline const QString accChr = QStringLiteral("\u0302");
inline const QString groupChr = QStringLiteral("\u23DF");
inline const QString begChr = QStringLiteral("(");
inline const QString endChr = QStringLiteral(")");
inline const QString sepChr = QStringLiteral("\u2502");
} // namespace Defaults

} // namespace Math
