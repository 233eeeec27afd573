// SPDX-License-Identifier: GPL-3.0-or-later
#include "toolremove.h"

#include "toolargs.h"
#include "toolcatalogue.h"

#include "store/catalogue.h"
#include "store/descriptionrefs.h"
#include "store/filmremoval.h"
#include "store/records.h"
#include "toolkit/core/exception.h"

#include <QRegularExpression>

#include <set>

namespace {

// "3" or "3-7" as the first and last number, both 1 or more.
std::pair<unsigned, unsigned> RangeOf(const QString& arg) {
    // At most five digits a number, so toUInt cannot overflow and a range ends at 99999 at the
    // latest.
    static const QRegularExpression form(QStringLiteral("^([0-9]{1,5})(?:-([0-9]{1,5}))?$"));
    const QRegularExpressionMatch match = form.match(arg);
    // An argument of another form leaves 0 here, so the check below refuses it together with a
    // written "0".
    const unsigned first = match.hasMatch() ? match.captured(1).toUInt() : 0;
    // A lone number is a range of one: "3" gives 3 and 3, "3-7" gives 3 and 7. "5-5" passes, "7-3"
    // is refused.
    const unsigned last = match.hasCaptured(2) ? match.captured(2).toUInt() : first;
    if (first < 1 || last < first)
        throw TArgumentError{
            QStringLiteral("FILM must be a film's number or a range like 3-7, not \"%1\"")
                .arg(arg)};
    return {first, last};
}

} // namespace

std::vector<unsigned> FilmNumbersOf(const QStringList& films) {
    // The set sorts the numbers and drops repeats: "5 3-4 4" becomes 3, 4, 5. RemoveFilms relies
    // on this when it counts the films left.
    std::set<unsigned> numbers;
    for (const QString& arg : films) {
        const auto [first, last] = RangeOf(arg);
        for (unsigned n = first; n <= last; ++n)
            numbers.insert(n);
    }
    return {numbers.begin(), numbers.end()};
}

QString RemoveFilms(TCatalogue& catalogue, const std::vector<unsigned>& films, bool dryRun) {
    const unsigned used = unsigned(UsedFilms(catalogue));
    // Every number is checked before the first deletion, which makes the removal all or nothing.
    // Only the upper bound is tested here, as RangeOf has already refused 0.
    for (const unsigned n : films) {
        if (n > used)
            throw Exception(
                used == 0
                    ? QStringLiteral("there is no film %1: the catalogue holds no film").arg(n)
                    : QStringLiteral("there is no film %1: the catalogue holds films 1 to %2")
                          .arg(n)
                          .arg(used));
    }
    // The titles are collected before DeleteFilms runs: afterwards the later films have moved up,
    // and the same number would give another film's title or none.
    QString said;
    // The title is filled in last, so that a "%1" inside it stays as text and is not taken for a
    // placeholder.
    for (const unsigned n : films)
        said += QStringLiteral("%1 film %2 \"%3\"\n")
                    .arg(dryRun ? QStringLiteral("Would remove") : QStringLiteral("Removed"))
                    .arg(n)
                    .arg(StringOf(catalogue.Films[n].Title));
    if (!dryRun)
        DeleteFilms(catalogue, films);
    // Cannot wrap below zero, because the numbers are distinct and none is above `used`: with 10
    // films, removing 3-7 leaves 5.
    const unsigned left = used - unsigned(films.size());
    return said + QStringLiteral("The catalogue %1 %2 film%3; the films after a removed one %4 up. "
                                 "Poster files stay: check lists those no film names.\n")
                      .arg(dryRun ? QStringLiteral("would hold") : QStringLiteral("holds"))
                      .arg(left)
                      .arg(left == 1 ? QString() : QStringLiteral("s"))
                      .arg(dryRun ? QStringLiteral("would move") : QStringLiteral("moved"));
}

QString RemoveHelp() {
    return QStringLiteral(
               "Usage: zarvesta-catalogue remove FOLDER FILM... [--dry-run] [--follow-links]\n"
               "\n"
               "Deletes films from the catalogue in FOLDER/base, as the window's \"Удалить\"\n"
               "does: each FILM is a film's number (3) or a range of numbers (3-7), all\n"
               "numbers as they are before the removal. The films after a removed one move\n"
               "up, and the description rows and lines that only the removed films used are\n"
               "freed. Either every film named goes or, when one number holds no film,\n"
               "none. The poster files stay, as another film may name the same file; check\n"
               "lists the poster files that no film names.\n"
               "  --dry-run       only tells which films would go; the files are only read\n") +
           FollowLinksHelp() +
           QStringLiteral(
               "\n"
               "Exit codes: 0 done, 1 a number holds no film or the catalogue could not be\n"
               "read or saved (it is then as it was), 2 bad usage.\n");
}

int RunRemove(const QStringList& args, TToolIo& io, TCatalogue& catalogue) {
    const TToolArguments parsed =
        ParseToolArguments(QStringLiteral("remove"), args,
                           {{"--dry-run", false}, FollowLinksOption}, {"FOLDER", "FILM..."});
    const QString& folder = parsed.Positional[0];
    // The numbers are worked out before ChangeCatalogue is called, so a malformed FILM ends the
    // run before that call. Everything after FOLDER counts as a FILM.
    const std::vector<unsigned> films = FilmNumbersOf(parsed.Positional.mid(1));
    const bool dryRun = parsed.Has(QStringLiteral("--dry-run"));
    QString said;
    // The lambda fills `said` by reference while ChangeCatalogue runs.
    ChangeCatalogue(
        catalogue, folder, dryRun, io,
        [&] {
            said = RemoveFilms(catalogue, films, dryRun);
            return true;
        },
        LinksOutOf(parsed));
    // Printed only once ChangeCatalogue has returned: if it throws, no film is reported as
    // removed.
    io.Out << said;
    return ToolDone;
}
