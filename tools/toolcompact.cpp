// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolcompact.h"

#include "toolargs.h"
#include "toolcatalogue.h"

// Runs the compact command by handing the compaction to ChangeCatalogue as a callback and then
// printing what that callback counted. The counts live in RunCompact, are filled by reference
// inside the callback and are read again once ChangeCatalogue has returned. A dry run takes the
// same path: the flag goes to both ChangeCatalogue and CompactDescriptions, and in the report it
// changes only the verb.
QString FormatCompact(const TCompactCounts& counts, bool dryRun) {
    // Changes decides, not a difference of the totals: a run that only puts rows into film order
    // frees 0 rows and still has renumbered films to report.
    if (!counts.Changes)
        return QStringLiteral("Nothing to free: every description row and line is used, in film "
                              "order (%1 rows, %2 lines)\n")
            .arg(counts.RowsAfter)
            .arg(counts.LinesAfter);
    return QStringLiteral("%1 %2 description rows (%3 -> %4) and %5 description lines (%6 -> %7); "
                          "%8 films renumbered\n")
        .arg(dryRun ? QStringLiteral("Would free") : QStringLiteral("Freed"))
        .arg(counts.RowsBefore - counts.RowsAfter)
        .arg(counts.RowsBefore)
        .arg(counts.RowsAfter)
        .arg(counts.LinesBefore - counts.LinesAfter)
        .arg(counts.LinesBefore)
        .arg(counts.LinesAfter)
        .arg(counts.FilmsRenumbered);
}

QString CompactHelp() {
    return QStringLiteral(
               "Usage: zarvesta-catalogue compact FOLDER [--dry-run] [--follow-links]\n"
               "\n"
               "Every store of a film takes a new description row and new lines and leaves the\n"
               "old ones behind, so the tables fill up although the catalogue holds fewer\n"
               "films. compact keeps only the rows and lines the films use, in film order,\n"
               "and gives each film the new number of its row; every other byte of every film\n"
               "stays, and every film shows the same description as before. It prints what it\n"
               "freed.\n"
               "  --dry-run       only tells what would be freed; the files are only read\n") +
           FollowLinksHelp() +
           QStringLiteral(
               "\n"
               "Exit codes: 0 done, 1 the catalogue could not be read or saved (it is then as\n"
               "it was), 2 bad usage.\n");
}

int RunCompact(const QStringList& args, TToolIo& io, TCatalogue& catalogue) {
    const TToolArguments parsed = ParseToolArguments(
        QStringLiteral("compact"), args, {{"--dry-run", false}, FollowLinksOption}, {"FOLDER"});
    const QString& folder = parsed.Positional[0];
    const bool dryRun = parsed.Has(QStringLiteral("--dry-run"));
    TCompactCounts counts;
    ChangeCatalogue(
        catalogue, folder, dryRun, io,
        [&] {
            counts = CompactDescriptions(catalogue, dryRun);
            return counts.Changes;
        },
        LinksOutOf(parsed));
    // Printed only after ChangeCatalogue returns, so an exception from it leaves no line claiming
    // that something was freed.
    io.Out << FormatCompact(counts, dryRun);
    return ToolDone;
}
