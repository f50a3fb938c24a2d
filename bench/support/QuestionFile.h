#pragma once

#include "base/OptionsRec.h"
#include "compiler/CompileObserver.h"
#include "compiler/CompileRandom.h"
#include "compiler/CompileRun.h"
#include "project/ProjectRec.h"
#include "richtext/DocumentFile.h"
#include "richtext/RichTextFormat.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <cstdio>

// The question files and the tickets project the compiler and printing
// benchmarks measure on, so that both speak of the same documents.
namespace QuestionFile {

class Quiet : public CompileObserver
{
public:
    void message(const QString& text) override
    {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    }
};

inline QTextCharFormat plain()
{
    QTextCharFormat f;
    f.setFontFamilies({QStringLiteral("Times New Roman")});
    f.setFontPointSize(12);
    return f;
}

// Questions the way teachers write them: numbered, a bold or italic word,
// a subscript, a line and a half of text with answer choices, now and then
// a picture. 7000 of them make a tickets document of 70 x 100 of about
// 3.5 MB, 175 landscape sheets of two logical pages.
inline void write(const QString& path, int count, int seed)
{
    QTextDocument doc;
    QImage image(24, 16, QImage::Format_RGB32);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.fill(QColor(seed % 255, 90, 160));
    image.save(&buffer, "PNG");
    const QString name =
        QLatin1String(RichText::pictureScheme) +
        QString::fromLatin1(QCryptographicHash::hash(png, QCryptographicHash::Md5).toHex());
    doc.addResource(QTextDocument::ImageResource, QUrl(name), image);

    QTextCursor c(&doc);
    QTextCharFormat bold = plain();
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic = plain();
    italic.setFontItalic(true);
    QTextCharFormat sub = plain();
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            c.insertBlock();
        c.insertText(QStringLiteral("%1. Вычислите ").arg(i + 1), plain());
        c.insertText(QStringLiteral("производную"), i % 2 ? bold : italic);
        c.insertText(QStringLiteral(" функции y = x"), plain());
        c.insertText(QStringLiteral("%1").arg(i % 9 + 2), sub);
        c.insertText(QStringLiteral(" в точке %1, вариант №%2 для группы «Ф-%3». Ответ "
                                    "обоснуйте, укажите область определения и "
                                    "значение в этой точке: а) %4 б) %5 в) ноль")
                         .arg(i % 17)
                         .arg(seed)
                         .arg(i % 5)
                         .arg(i * 3)
                         .arg(i * 7),
                     plain());
        if (i % 50 == 0) {
            QTextImageFormat picture;
            picture.setName(name);
            picture.setProperty(RichText::OriginalPictureData, png);
            picture.setProperty(RichText::OriginalPictureKind, int(RichText::PictureKind::Png));
            c.insertImage(picture);
        }
    }
    DocumentFile::save(doc, path);
}

// The project of 70 tickets x 100 questions from the one file `questions`
// with the department's template, in base folder `base` (with its Shablons
// folder made).
inline ProjectRec bigProject(const QString& base, const QString& questions)
{
    ProjectRec rec = defaultProjectRec(base);
    QTextDocument templ;
    templ.setPlainText(QStringLiteral("Университет\nКафедра\nБИЛЕТ N\nпо дисциплине\n\n"
                                      "Зав. кафедрой ______\nЭкзаменатор ______"));
    DocumentFile::save(templ, rec.TemplateFile);
    rec.OneFile = true;
    rec.UseTemplate = true;
    rec.TicketCount = 70;
    rec.QuestionCount = 100;
    rec.Files[0] = questions;
    rec.FileCount = 1;
    return rec;
}

inline CompileResult compile(const ProjectRec& rec, const OptionsRec& options, const QString& base,
                             QTextDocument& target, quint32 seed)
{
    Quiet observer;
    CompileRandom random(seed);
    const CompileRequest request{rec, options, rec.FileCount, 0, base};
    return runExecute(request, target, random, observer);
}

} // namespace QuestionFile
