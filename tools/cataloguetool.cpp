// SPDX-License-Identifier: GPL-3.0-or-later
#include "cataloguetool.h"

#include "toolargs.h"
#include "toolcheck.h"
#include "toolcompact.h"
#include "tooldemo.h"
#include "toolexport.h"
#include "toolimport.h"
#include "toolinfo.h"
#include "toolmessages.h"
#include "toolposter.h"
#include "toolremove.h"
#include "toolsite.h"

#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"
#include "store/poster.h"
#include "toolkit/core/exception.h"

namespace {

// Dispatches one run of the command-line tool: the first argument picks the version, the help or a
// row of a table of subcommands, and the result becomes the exit code. RunCatalogueTool makes the
// TToolIo that the handlers share, and RunSubcommand gives the chosen row a fresh catalogue and
// its remaining arguments. Bad usage goes through Refuse, which adds the fitting help text; a
// failure of the work is reported without it. A new subcommand needs a row in the table and,
// separately, its lines in the usage text.
struct TSubcommand {
    const char* Name;
    QString (*Help)();
    // Raises TArgumentError on bad usage and Exception when the work fails.
    int (*Run)(const QStringList& args, TToolIo& io, TCatalogue& catalogue);
};

// clang-format off
const TSubcommand Subcommands[] = {
    {"info", InfoHelp, RunInfo},
    {"check", CheckHelp, RunCheck},
    {"export", ExportHelp, RunExport},
    {"import", ImportHelp, RunImport},
    {"compact", CompactHelp, RunCompact},
    {"poster", PosterHelp, RunPoster},
    {"remove", RemoveHelp, RunRemove},
    {"demo", DemoHelp, RunDemo},
    {"site", SiteHelp, RunSite},
};
// clang-format on

const TSubcommand* FindSubcommand(const QString& name) {
    // The match is exact and case-sensitive, so "Info" finds nothing; callers must test for null.
    for (const TSubcommand& subcommand : Subcommands) {
        if (name == QLatin1String(subcommand.Name))
            return &subcommand;
    }
    return nullptr;
}

bool IsHelp(const QString& arg) {
    return arg == QStringLiteral("help") || arg == QStringLiteral("--help") ||
           arg == QStringLiteral("-h");
}

// Returns the exit code so that a caller can report and leave in one statement. The usage goes to
// Err, which keeps Out free for results.
int Refuse(TToolIo& io, const QString& message, const QString& usage) {
    ToolFailure(io, message);
    io.Err << '\n' << usage;
    return ToolRefused;
}

// help, or help COMMAND.
int RunHelp(const QStringList& args, TToolIo& io) {
    // The list still holds the word "help" itself, so one argument means help alone and the
    // command is args[1].
    if (args.size() == 1) {
        io.Out << CatalogueToolUsage();
        return ToolDone;
    }
    // Any other count counts as no match: "help info check" is refused as an unknown name is. So
    // is "help help", since help has no row in the table.
    const TSubcommand* subcommand = args.size() == 2 ? FindSubcommand(args[1]) : nullptr;
    if (!subcommand)
        return Refuse(io, QStringLiteral("help takes one of the subcommands"),
                      CatalogueToolUsage());
    io.Out << subcommand->Help();
    return ToolDone;
}

// The subcommand's help when its arguments ask for it, else its work: a bad
// argument is refused with the help, an error of the work is its failure.
int RunSubcommand(const TSubcommand& subcommand, const QStringList& args, TToolIo& io) {
    // Asked before the catalogue is made and before Run sees the arguments, so the help comes even
    // when the rest of them would be refused.
    if (AsksForHelp(args)) {
        io.Out << subcommand.Help();
        return ToolDone;
    }
    // For the import command the name is "zarvesta-catalogue import".
    SetCatalogueWriterName(QStringLiteral("zarvesta-catalogue %1").arg(subcommand.Name));
    // The subcommand's own catalogue, on the heap for its size.
    const auto catalogue = std::make_unique<TCatalogue>();
    LetRecoveryFindPosters(*catalogue);
    int code = ToolDone;
    // Handlers are tried in order, so the one for bad arguments stands before the general one: the
    // first ends in the help and ToolRefused, the second in the tool's failure code. Exceptions of
    // other types leave the function.
    try {
        code = subcommand.Run(args, io, *catalogue);
    } catch (const TArgumentError& error) {
        return Refuse(io, error.Message, subcommand.Help());
    } catch (const Exception& error) {
        // Stored, not returned, so that the notes below are still printed after failed work. They
        // do not change the code.
        code = ToolFailure(io, ToolMessageOf(error));
    }
    // What the recovery of an interrupted save kept aside is told, whatever came after.
    for (const TRecoveryNote& note : CatalogueRecoveryNotes(*catalogue))
        io.Err << "zarvesta-catalogue: note: " << RecoveryNoteInWords(note) << '\n';
    return code;
}

} // namespace

// Printed to Out when help is asked for and to Err after a bad subcommand. The commands and exit
// codes are written out by hand, so a change to the table or the codes must be made here too.
QString CatalogueToolUsage() {
    return QStringLiteral(
        "Usage: zarvesta-catalogue COMMAND FOLDER [ARGUMENTS]\n"
        "\n"
        "The catalogue in FOLDER/base (the files records.dat, recinds.dat, memos.dat and\n"
        "the folder posters), for its authors:\n"
        "\n"
        "  info FOLDER                  how full the tables are, what the views show\n"
        "  check FOLDER                 every problem a reader would meet\n"
        "  export FOLDER [--format json|csv] [-o FILE] [--bom] [--posters DIR]\n"
        "                               every film, in UTF-8 (and the poster files)\n"
        "  import FOLDER FILE [--posters DIR] [--replace] [--truncate] [--strict]\n"
        "                               films from an export, all or nothing\n"
        "  compact FOLDER [--dry-run]   drops the description rows and lines no film uses\n"
        "  poster FOLDER FILM IMAGE     gives a film a poster made from a JPEG picture\n"
        "  remove FOLDER FILM... [--dry-run]\n"
        "                               deletes films by number or range (3-7), all or\n"
        "                               nothing; their poster files stay\n"
        "  demo FOLDER [--films N] [--seed S]\n"
        "                               writes a catalogue of made-up films\n"
        "  site FOLDER OUT [--title TEXT]\n"
        "                               the catalogue as a web page in the folder OUT\n"
        "  help [COMMAND]               this text, or a command's own\n"
        "  --version                    the version of the tool\n"
        "\n"
        "\"zarvesta-catalogue COMMAND --help\" (or -h) describes a command. The reading\n"
        "commands (info, check, export, site, compact --dry-run, remove --dry-run) open\n"
        "the files for reading only; the writing commands save through the program's\n"
        "own save and change nothing when anything fails.\n"
        "\n"
        "Exit codes: 0 done, 1 problems found or the work failed, 2 bad usage (or a\n"
        "FOLDER that demo refuses).\n");
}

int RunCatalogueTool(const QStringList& args, QTextStream& out, QTextStream& err,
                     bool errIsTerminal) {
    TToolIo io{out, err, errIsTerminal};
    // The --version branch keeps this value; the others replace it.
    int code = ToolDone;
    // Must come first, as the branches below call args.first(), which an empty list does not
    // allow.
    if (args.isEmpty()) {
        code = Refuse(io, QStringLiteral("no subcommand given"), CatalogueToolUsage());
    } else if (args.first() == QStringLiteral("--version")) {
        // Arguments after --version are not looked at.
        io.Out << "zarvesta-catalogue " << ZARVESTA_VERSION << '\n';
    } else if (IsHelp(args.first())) {
        // Gets the whole list, with the help word first, so "--help info" and "-h info" work like
        // "help info".
        code = RunHelp(args, io);
    } else if (const TSubcommand* subcommand = FindSubcommand(args.first())) {
        // Here the name is cut off: "info FOLDER" reaches RunInfo as the folder alone.
        code = RunSubcommand(*subcommand, args.mid(1), io);
    } else {
        code = Refuse(io, QStringLiteral("unknown subcommand \"%1\"").arg(args.first()),
                      CatalogueToolUsage());
    }
    // The streams may buffer, so both are flushed after whichever branch ran, before the caller
    // gets the exit code.
    out.flush();
    err.flush();
    return code;
}
