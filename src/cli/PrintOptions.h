#pragma once

#include "cli/CliCommand.h"
#include "print/SheetLayout.h"

#include <memory>
#include <optional>

class QTextDocument;

// The layout options of the print commands: defaults from the options file's
// preview record, then what the command line says.
struct PrintOptions
{
    SheetSettings settings;
    std::optional<int> from;
    std::optional<int> to;
    QString baseDir;
};

// Takes --base, --columns, --landscape/--portrait, --margins, --numbers/--no-numbers,
// --cut-lines, --from, --to and --copies. Throws UsageError on a bad value.
PrintOptions takePrintOptions(CliArgs& args, const QString& fallbackBase);
// Lays the document out on the layout's page and sets the print range.
// The layout keeps the document.
void preparePrintLayout(SheetLayout& layout, std::unique_ptr<QTextDocument> doc,
                        const PrintOptions& options);
// Writes the sheets as a PDF on an A4 page at 600 dpi; returns the pages.
int writePrintPdf(std::unique_ptr<QTextDocument> doc, const PrintOptions& options,
                  const QString& pdf);
