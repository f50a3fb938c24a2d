#include "print/SheetPdf.h"

#include "print/SheetLayout.h"

#include "base/SaveFile.h"

#include <QBuffer>

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>

int writeSheetsPdf(SheetLayout& layout, QIODevice& out)
{
    layout.applyPage();
    const QSize pixels = layout.pageSize();
    const QSizeF points(pixels.width() * 72.0 / layout.pixelsX(),
                        pixels.height() * 72.0 / layout.pixelsY());
    QPdfWriter writer(&out);
    writer.setCreator(QStringLiteral("Varnoq"));
    // At the sheet picture's resolution the sheets are drawn straight onto
    // the pages; the geometry is the printer's all the same.
    writer.setResolution(QPicture().logicalDpiX());
    writer.setPageLayout(QPageLayout(
        QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch),
        QPageLayout::Portrait, QMarginsF(), QPageLayout::Point));
    QPainter painter;
    if (!painter.begin(&writer))
        return 0;
    const int pages = layout.printSheets(painter, [&writer] { return writer.newPage(); });
    painter.end();
    return pages;
}

int saveSheetsPdf(SheetLayout& layout, const QString& path)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const int pages = writeSheetsPdf(layout, buffer);
    buffer.close();
    saveBytes(path, buffer.data());
    return pages;
}
