/*
 * Feeds small XML documents to XmlTree::parse and checks either the tree that comes back or the
 * PackageError it throws. The table of accepted inputs flattens each tree to a string through
 * dump(), so one comparison covers names, decoded values, nesting and order. The table of refused
 * inputs matches a fragment of the error message instead. The remaining tests read nodes directly,
 * for what the string does not show: byte offsets into the source, defaults for missing attributes
 * and the cut in shortAttr().
 */
#include "richtext/package/PackageError.h"
#include "richtext/package/XmlTree.h"

#include <QStringEncoder>
#include <QtTest>

// The parts' XML reader: what the readers rely on (names by namespace, text
// and values decoded as XML defines them, positions in the part) and what it
// refuses.
class TestXmlTree : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test finds tests among the private slots and pairs them by name: reads_data() fills a
    // table, then reads() runs once per row. Renaming one of a pair without the other separates
    // the test from its rows.
    void reads_data();
    void reads();
    void positions();
    void utf16();
    void refuses_data();
    void refuses();
    void shortValues();
};

namespace {

// These two addresses come out of the parser as the fixed prefixes w: and m:, whatever prefix the
// document binds to them. The expected trees below depend on that.
const char* kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char* kM = "http://schemas.openxmlformats.org/officeDocument/2006/math";

// name[attr=value ...](children) for elements, "text" for text.
QString dump(const XmlNode& node)
{
    // The quotes tell text from an element: a text node b prints as "b", an element as plain b.
    // Nothing is escaped, so a quote inside a value appears as it is.
    if (node.isText())
        return u'"' + node.text + u'"';
    QString out = node.name;
    if (!node.attributes.empty()) {
        QStringList attributes;
        for (const XmlAttribute& a : node.attributes)
            attributes.append(QString(a.name) + u'=' + a.value());
        out += u'[' + attributes.join(u' ') + u']';
    }
    // An element without children gets no parentheses, so <b/> and <b></b> print alike, and an
    // empty text node would show up as b("").
    if (!node.children.empty()) {
        QStringList children;
        for (const XmlNode& c : node.children)
            children.append(dump(c));
        out += u'(' + children.join(u' ') + u')';
    }
    return out;
}

} // namespace

void TestXmlTree::reads_data()
{
    // Column names and types must match the QFETCH calls in reads().
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("tree");

    const QByteArray w = QByteArray("xmlns:w=\"") + kW + '"';
    // Here x stands for the w namespace and z for m, so x:p has to print as w:p. The xmlns
    // declarations themselves are not listed among the attributes, and the unprefixed attribute
    // stays without a prefix.
    QTest::newRow("prefixes by namespace")
        << QByteArray("<?xml version=\"1.0\"?><x:document xmlns:x=\"") + kW + "\" xmlns:z=\"" + kM +
               "\"><x:p x:rsid=\"1\" plain=\"2\"><z:oMath/></x:p></x:document>"
        << "w:document(w:p[w:rsid=1 plain=2](m:oMath))";
    // An unknown namespace prints as ?:. The empty xmlns on b takes the default away for b and c,
    // and d, a sibling of b, is back under urn:other.
    QTest::newRow("default, unknown and no namespace")
        << QByteArray("<a xmlns=\"urn:other\"><b xmlns=\"\"><c/></b><d/></a>") << "?:a(b(c) ?:d)";
    // A prefix bound again below an element means something else there and
    // its old meaning again after it.
    QTest::newRow("prefix rebound in a subtree")
        << "<w:r " + w + "><w:b xmlns:w=\"" + kM + "\"><w:c/></w:b><w:c/><w:b/></w:r>"
        << "w:r(m:b(m:c) w:c w:b)";
    // Hex 41 is A, decimal 66 is B and decimal 1078 is ж. U+1F600 needs two UTF-16 units, so it
    // also covers surrogate pairs.
    QTest::newRow("references")
        << "<w:t " + w +
               " v=\"&lt;&amp;&#x41;&#66;&quot;&apos;\">a&lt;b&gt;&amp;&#x1F600;&#1078;</w:t>"
        << "w:t[v=<&AB\"'](\"a<b>&\U0001F600ж\")";
    // In a value a literal tab or line end becomes a blank, with \r\n giving one blank, while a
    // line feed written as &#10; survives. In text, \r\n and a lone \r both become \n.
    QTest::newRow("blanks in values and line ends in text")
        << QByteArray("<a v=\"x\ty\nz\r\nq\" n=\"1&#10;2\">l1\r\nl2\rl3</a>")
        << "a[v=x y z q n=1\n2](\"l1\nl2\nl3\")";
    QTest::newRow("cdata, comments and instructions")
        << QByteArray("\xEF\xBB\xBF<!-- c --><a>x<![CDATA[<&>]]>y<!-- in --><?pi z?><b/> </a><!-- "
                      "end -->\n")
        << "a(\"x<&>y\" b \" \")";
    // Only the document's first bytes can be a byte order mark; anywhere
    // else U+FEFF is a character of the text.
    QTest::newRow("U+FEFF in text and values")
        << QByteArray(
               "\xEF\xBB\xBF<a v=\"\xEF\xBB\xBFx\" w=\"&amp;\xEF\xBB\xBF\">\xEF\xBB\xBFt&amp;"
               "\xEF\xBB\xBFu<b/>\xEF\xBB\xBF</a>")
        << QString::fromUtf16(u"a[v=\uFEFFx w=&\uFEFF](\"\uFEFFt&\uFEFFu\" b \"\uFEFF\")");
    // The number counts, not how many digits spell it: a limit on digits would refuse these.
    QTest::newRow("character references with leading zeros")
        << QByteArray("<a v=\"&#x00000000041;\">&#0000000065;&#x000000000000000000042;</a>")
        << "a[v=A](\"AB\")";
    // An empty CDATA section adds no text node, so b has no children.
    QTest::newRow("empty cdata and line ends in cdata")
        << QByteArray("<a><![CDATA[]]><b><![CDATA[]]></b><![CDATA[x\r\ny\rz]]></a>")
        << "a(b \"x\ny\nz\")";
    // A declaration met after a name was read gives the same spelling
    // another meaning below it, and the old one back after it.
    QTest::newRow("default namespace declared below")
        << QByteArray("<a><b c=\"1\"/><d xmlns=\"urn:x\"><b c=\"2\"/></d><b c=\"3\"/></a>")
        << "a(b[c=1] ?:d(?:b[c=2]) b[c=3])";
    // The xml prefix works without a declaration. Blanks around the equals sign and before the
    // closing bracket are accepted, and a double quote is plain text between single quotes.
    QTest::newRow("xml namespace and single quotes")
        << QByteArray("<a xml:space='preserve' b = 'c\"d' ></a >")
        << "a[xml:space=preserve b=c\"d]";
}

void TestXmlTree::reads()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, tree);
    const XmlTree parsed = XmlTree::parse(xml, "part.xml", "f.docx");
    QCOMPARE(dump(parsed.root), tree);
}

void TestXmlTree::positions()
{
    // The writer copies elements out of the part by their positions.
    const QByteArray xml =
        QByteArray("<w:document ") + "xmlns:w=\"" + kW +
        "\">\n  <w:body><w:p>ё</w:p><w:sectPr w:x=\"1\"><w:pgSz/></w:sectPr></w:body></w:document>";
    // Moving the tree keeps it whole.
    XmlTree moved = XmlTree::parse(xml, "part.xml", "f.docx");
    // The nodes are looked up after the move, so a tree whose nodes still referred to the
    // moved-from object would show here.
    const XmlTree tree = std::move(moved);
    const XmlNode* body = tree.root.child(QLatin1String("w:body"));
    QVERIFY(body);
    const XmlNode* sectPr = body->child(QLatin1String("w:sectPr"));
    QVERIFY(sectPr);
    // Offsets count bytes and end lies just past the closing tag. The ё ahead of this element
    // takes two bytes in UTF-8, so offsets counted in characters would start the slice one byte
    // early.
    QCOMPARE(tree.source.mid(sectPr->begin, sectPr->end - sectPr->begin),
             QByteArray("<w:sectPr w:x=\"1\"><w:pgSz/></w:sectPr>"));
    QCOMPARE(tree.source.mid(tree.root.begin, body->begin - tree.root.begin).left(12),
             QByteArray("<w:document "));
    QCOMPARE(sectPr->attr(QLatin1String("w:x")), QString("1"));
    QCOMPARE(sectPr->attr(QLatin1String("w:y"), "none"), QString("none"));
    QCOMPARE(body->allText(), QString("ё"));

    // Names outside ASCII are read, kept as their UTF-8 bytes (no reader
    // looks for one).
    const XmlTree other = XmlTree::parse("<тест атрибут=\"да\">ё</тест>", "p", "f");
    QCOMPARE(QString::fromUtf8(other.root.name.data(), other.root.name.size()), QString("тест"));
    QCOMPARE(other.root.attributes.begin()->value(), QString("да"));
    QCOMPARE(other.root.allText(), QString("ё"));
}

void TestXmlTree::utf16()
{
    const QString text = QStringLiteral("<a b=\"ж\">текст</a>");
    for (const auto encoding : {QStringConverter::Utf16LE, QStringConverter::Utf16BE}) {
        // The text has no XML declaration, so the byte order mark is what states the encoding. An
        // encoder writes it only at the start of its output, hence a new one for each encoding.
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        const QByteArray bytes = encoder(text);
        QCOMPARE(dump(XmlTree::parse(bytes, "p", "f").root), QString("a[b=ж](\"текст\")"));
    }
}

void TestXmlTree::refuses_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("reason");

    QTest::newRow("empty") << QByteArray("  ") << "нет ни одного элемента";
    // Some reasons include the line number, which pins where the error is reported as well as what
    // it says.
    QTest::newRow("unclosed") << QByteArray("<a><b></b>")
                              << "строка 1: часть обрывается, не закрыв элемент «a»";
    QTest::newRow("wrong end") << QByteArray("<a>\n<b></a></b>") << "строка 2: закрывающий тег «a»";
    QTest::newRow("end without start") << QByteArray("<a/></b>") << "закрывающий тег «b»";
    QTest::newRow("unknown entity") << QByteArray("<a>&nbsp;</a>") << "неверная ссылка";
    QTest::newRow("bare ampersand") << QByteArray("<a b=\"x & y\"/>") << "неверная ссылка";
    QTest::newRow("null character reference") << QByteArray("<a>&#0;</a>") << "неверная ссылка";
    // One past U+10FFFF, the last code point of Unicode.
    QTest::newRow("huge character reference")
        << QByteArray("<a>&#x110000;</a>") << "неверная ссылка";
    QTest::newRow("control character") << QByteArray("<a>x\x01y</a>") << "недопустимый символ";
    QTest::newRow("unbound prefix") << QByteArray("<w:a/>") << "префикс «w» не объявлен";
    QTest::newRow("duplicate attribute")
        << QByteArray("<a b=\"1\" b=\"2\"/>") << "атрибут «b» указан дважды";
    QTest::newRow("text after root") << QByteArray("<a/>x") << "текст вне корневого элемента";
    QTest::newRow("second root") << QByteArray("<a/><b/>") << "второй корневой элемент «b»";
    QTest::newRow("lt in value") << QByteArray("<a b=\"<\"/>") << "неверно записанный тег «a»";
    QTest::newRow("unquoted value") << QByteArray("<a b=c/>") << "неверно записанный тег «a»";
    QTest::newRow("attributes run together")
        << QByteArray("<a b=\"1\"c=\"2\"/>") << "неверно записанный тег «a»";
    QTest::newRow("cut in a tag") << QByteArray("<a><b c=\"1") << "неверно записанный тег «b»";
    QTest::newRow("bad name") << QByteArray("<a><1b/></a>") << "недопустимое имя";
    QTest::newRow("name with a brace") << QByteArray("<a{b/>") << "неверно записанный тег";
    // The prefix x is declared so that the second colon is the only thing wrong with the name.
    QTest::newRow("two colons") << QByteArray("<a xmlns:x=\"u\"><x:b:c/></a>")
                                << "недопустимое имя";
    QTest::newRow("control character in cdata")
        << QByteArray("<a><![CDATA[x\x02]]></a>") << "недопустимый символ";
    // Gives n0 to n39, all different; the row then repeats n7 as attribute 41, far from its first
    // use.
    QByteArray many = "<a";
    for (int i = 0; i < 40; ++i)
        many += " n" + QByteArray::number(i) + "=\"\"";
    QTest::newRow("duplicate among many attributes") << many + " n7=\"\"/>"
                                                     << "атрибут «n7» указан дважды";
    QTest::newRow("unclosed comment") << QByteArray("<a><!-- x</a>") << "незакрытый комментарий";
    QTest::newRow("unclosed cdata") << QByteArray("<a><![CDATA[x</a>") << "незакрытый комментарий";
    // The expected reason names the DTD, so the refusal must come from the declaration and not
    // from the reference to x after it.
    QTest::newRow("dtd") << QByteArray("<!DOCTYPE a [<!ENTITY x \"y\">]><a>&x;</a>") << "(DTD)";
}

void TestXmlTree::refuses()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, reason);
    try {
        XmlTree::parse(xml, "word/document.xml", "/home/t/f.docx");
        // Reached only when the parser accepts the input, which fails the row.
        QFAIL("parsed");
    } catch (const PackageError& e) {
        QVERIFY2(e.message().contains(reason), qPrintable(e.message()));
        QVERIFY2(e.message().contains("word/document.xml"), qPrintable(e.message()));
    }
}

// Names and labels are cut at read, whatever the part holds, and the
// characters kept are whole.
void TestXmlTree::shortValues()
{
    // The inputs are sized from the limit, so they stay too long if it changes: 5, 3 and 4 times
    // max in UTF-16 units, the last because each reference decodes to two.
    const int max = XmlAttribute::maxShortValue;
    const QByteArray longName = QByteArray("Times").repeated(max);
    const QByteArray cyrillic = QByteArray("ж").repeated(max * 3);
    const QByteArray references = QByteArray("&#x1F600;").repeated(max * 2);
    const QByteArray xml = "<a f=\"" + longName + "\" c=\"" + cyrillic + "\" r=\"" + references +
                           "\" s=\"Arial&amp;\"/>";
    const XmlTree tree = XmlTree::parse(xml, "p", "f");
    QCOMPARE(tree.root.shortAttr(QLatin1String("f")), QString(longName.left(max)));
    // The limit counts characters, not bytes: ж takes two bytes, and a cut by bytes would keep
    // about half as many.
    QCOMPARE(tree.root.shortAttr(QLatin1String("c")), QString(max, QChar(0x436)));
    const QString faces = tree.root.shortAttr(QLatin1String("r"));
    // The exact length is left open, since a cut may fall inside a nine-byte reference. A quarter
    // of the limit is the least accepted.
    QVERIFY(faces.size() <= max && faces.size() >= max / 4);
    QVERIFY(!faces.back().isHighSurrogate());
    // Halving rounds down, so an odd length, meaning half a pair was kept, would fail this
    // comparison too.
    QCOMPARE(faces, QString::fromUtf16(u"\U0001F600").repeated(faces.size() / 2));
    QCOMPARE(tree.root.shortAttr(QLatin1String("s")), QString("Arial&"));
    QCOMPARE(tree.root.shortAttr(QLatin1String("none"), "x"), QString("x"));
    // The whole value is still there for a field that is no name.
    QCOMPARE(tree.root.attr(QLatin1String("f")).size(), longName.size());
}

QTEST_GUILESS_MAIN(TestXmlTree)
#include "TestXmlTree.moc"
