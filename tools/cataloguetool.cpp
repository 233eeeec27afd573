#include "cataloguetool.h"

#include "democatalogue.h"
#include "demofilms.h"

#include "store/tables.h"
#include "toolkit/core/exception.h"

#include <QDir>
#include <QFileInfo>

#include <cstdint>
#include <limits>
#include <optional>

namespace {

const QString kToolName = QStringLiteral("zarvesta-catalogue");

struct TDemoArguments {
    QString Folder;
    int Films = DemoDefaultFilms;
    std::uint64_t Seed = DemoDefaultSeed;
};

// A bad argument: the message for the user.
struct TArgumentError {
    QString Message;
};

// The value of "--name VALUE" or "--name=VALUE" at args[i]; moves i past it.
std::optional<QString> OptionValue(const QStringList& args, qsizetype& i, const QString& name) {
    const QString& arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size())
            throw TArgumentError{QStringLiteral("%1 needs a value").arg(name)};
        return args[++i];
    }
    if (arg.startsWith(name + '='))
        return arg.mid(name.size() + 1);
    return std::nullopt;
}

TDemoArguments ParseDemo(const QStringList& args) {
    TDemoArguments demo;
    bool filmsGiven = false;
    bool seedGiven = false;
    bool folderGiven = false;
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (const auto films = OptionValue(args, i, QStringLiteral("--films"))) {
            if (filmsGiven)
                throw TArgumentError{QStringLiteral("--films is given twice")};
            filmsGiven = true;
            bool ok = false;
            const int n = films->toInt(&ok);
            if (!ok || n < 1 || n > MaxFilms)
                throw TArgumentError{
                    QStringLiteral("the number of films must be 1 to %1, not \"%2\"")
                        .arg(MaxFilms)
                        .arg(*films)};
            demo.Films = n;
        } else if (const auto seed = OptionValue(args, i, QStringLiteral("--seed"))) {
            if (seedGiven)
                throw TArgumentError{QStringLiteral("--seed is given twice")};
            seedGiven = true;
            bool ok = false;
            demo.Seed = seed->toULongLong(&ok);
            if (!ok || seed->startsWith('+') || seed->startsWith('-'))
                throw TArgumentError{
                    QStringLiteral("the seed must be a whole number from 0 to %1, not \"%2\"")
                        .arg(std::numeric_limits<std::uint64_t>::max())
                        .arg(*seed)};
        } else if (args[i].startsWith('-') && args[i].size() > 1) {
            throw TArgumentError{QStringLiteral("unknown option \"%1\"").arg(args[i])};
        } else if (folderGiven) {
            throw TArgumentError{QStringLiteral("unexpected argument \"%1\"").arg(args[i])};
        } else if (args[i].isEmpty()) {
            throw TArgumentError{QStringLiteral("the folder name is empty")};
        } else {
            folderGiven = true;
            demo.Folder = args[i];
        }
    }
    if (!folderGiven)
        throw TArgumentError{QStringLiteral("demo needs a FOLDER")};
    return demo;
}

int Refuse(QTextStream& err, const QString& message, bool withUsage) {
    err << kToolName << ": " << message << '\n';
    if (withUsage)
        err << '\n' << CatalogueToolUsage();
    err.flush();
    return ToolRefused;
}

int RunDemo(const QStringList& args, QTextStream& out, QTextStream& err) {
    TDemoArguments demo;
    try {
        demo = ParseDemo(args);
    } catch (const TArgumentError& error) {
        return Refuse(err, error.Message, true);
    }
    const QString existing = ExistingCatalogueFile(demo.Folder);
    if (!existing.isEmpty())
        return Refuse(err,
                      QStringLiteral("\"%1\" already exists; a catalogue is never overwritten")
                          .arg(QDir::toNativeSeparators(QFileInfo(existing).absoluteFilePath())),
                      false);
    try {
        WriteDemoCatalogue(demo.Folder, demo.Films, demo.Seed);
    } catch (const Exception& error) {
        err << kToolName << ": " << error.Message() << '\n';
        err.flush();
        return ToolFailed;
    }
    const QString base = QDir(QFileInfo(demo.Folder).absoluteFilePath()).filePath("base");
    out << "Wrote a demo catalogue of " << demo.Films << (demo.Films == 1 ? " film" : " films")
        << " (seed " << demo.Seed << ") to " << QDir::toNativeSeparators(base) << '\n'
        << "Posters are in " << QDir::toNativeSeparators(base + "/posters") << '\n';
    out.flush();
    return ToolDone;
}

} // namespace

QString CatalogueToolUsage() {
    return QStringLiteral(
               "Usage: %1 demo FOLDER [--films N] [--seed S]\n"
               "       %1 help\n"
               "\n"
               "demo FOLDER   writes a catalogue of made-up films to FOLDER/base and a\n"
               "              poster for each film to FOLDER/base/posters, creating the\n"
               "              folders that are missing\n"
               "  --films N   the number of films, 1 to %2 (default %3)\n"
               "  --seed S    the seed of the made-up contents, a whole number from 0 to\n"
               "              %4 (default %5); the same seed writes\n"
               "              the same files\n"
               "\n"
               "A FOLDER that already holds a catalogue (base/records.dat, base/recinds.dat\n"
               "or base/memos.dat) is refused: the tool never overwrites a catalogue, and it\n"
               "never replaces a poster file that is already there.\n"
               "\n"
               "Exit codes: 0 done, 1 an error while writing, 2 bad arguments or a refused\n"
               "FOLDER.\n")
        .arg(kToolName)
        .arg(MaxFilms)
        .arg(DemoDefaultFilms)
        .arg(std::numeric_limits<std::uint64_t>::max())
        .arg(DemoDefaultSeed);
}

int RunCatalogueTool(const QStringList& args, QTextStream& out, QTextStream& err) {
    if (args.isEmpty())
        return Refuse(err, QStringLiteral("no subcommand given"), true);
    const QString& command = args.first();
    if (command == QStringLiteral("demo"))
        return RunDemo(args, out, err);
    if (command == QStringLiteral("help") || command == QStringLiteral("--help") ||
        command == QStringLiteral("-h")) {
        out << CatalogueToolUsage();
        out.flush();
        return ToolDone;
    }
    return Refuse(err, QStringLiteral("unknown subcommand \"%1\"").arg(command), true);
}
