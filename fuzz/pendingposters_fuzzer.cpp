// SPDX-License-Identifier: GPL-3.0-or-later
// A note of posters pending from outside, as base/posters.pending of a
// catalogue sent along, met by the recovery over a poster folder that holds a
// poster with known bytes, an empty one, a link to a file outside and a
// poster the catalogue names. Whatever the note says, the file outside and
// the link stay, the named poster stays, and a poster goes only where the
// note, as read from memory, names it with its bytes (or it is empty).

#include "store/pendingposters.h"
#include "store/poster.h"
#include "store/records.h"
#include "store/saverecord.h"
#include "store/tables.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "fault: %s\n", what);
    std::abort();
}

QTemporaryDir* Root = nullptr;
QString Catalogue;

const QByteArray Known = "a poster's bytes";
const QByteArray Secret = "a file outside the catalogue";

void Write(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fault("cannot write a fixture file");
}

QByteArray Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The poster folder as each input finds it, and a films file naming "named".
void PlaceFixture() {
    const QString posters = Catalogue + "/base/posters";
    QDir(posters).removeRecursively();
    QDir().mkpath(posters);
    Write(posters + "/known.jpg", Known);
    Write(posters + "/empty.jpg", "");
    Write(posters + "/named.jpg", Known);
    if (!QFile::link(Root->filePath("secret"), posters + "/link.jpg"))
        Fault("cannot link");
}

bool Noted(const std::vector<TPendingPoster>& posters, const char* name, const QByteArray& bytes) {
    const TPendingPoster wanted = PendingPosterOf(name, bytes);
    for (const TPendingPoster& poster : posters) {
        if (poster.Name.left(PosterNameLength) == wanted.Name && poster.Size == wanted.Size &&
            poster.Hash == wanted.Hash)
            return true;
    }
    return false;
}

bool NotedAtAll(const std::vector<TPendingPoster>& posters, const char* name) {
    for (const TPendingPoster& poster : posters) {
        if (poster.Name.left(PosterNameLength) == name)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Root = new QTemporaryDir;
    if (!Root->isValid())
        Fault("no temporary folder");
    Catalogue = Root->filePath("catalogue");
    QDir().mkpath(Catalogue + "/base");
    Write(Root->filePath("secret"), Secret);
    TFilmRecord film{};
    film.Number = 1;
    AssignText(film.PosterName, "named");
    Write(Catalogue + "/base/records.dat",
          QByteArray(reinterpret_cast<const char*>(&film), sizeof film));
    LetRecoveryFindPosters();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    PlaceFixture();
    const QByteArray note(reinterpret_cast<const char*>(data), qsizetype(size));
    Write(Catalogue + "/base/posters.pending", note);
    std::vector<TPendingPoster> posters;
    const bool parsed = ParsePendingPosters(std::string_view(note.constData(), size), posters);
    const TRecoveryNotes notes = RemoveLeftoverPosters(
        Catalogue, QFile::encodeName(Catalogue + "/base/records.dat").toStdString());

    const QString folder = Catalogue + "/base/posters";
    if (Read(Root->filePath("secret")) != Secret || !QFileInfo(folder + "/link.jpg").isSymLink())
        Fault("the link or the file outside changed");
    if (Read(folder + "/named.jpg") != Known)
        Fault("the poster the catalogue names changed");
    const bool knownThere = Read(folder + "/known.jpg") == Known;
    const bool emptyThere = QFileInfo::exists(folder + "/empty.jpg");
    if (!knownThere && !(parsed && Noted(posters, "known", Known)))
        Fault("a poster went that the note does not prove");
    if (!emptyThere && !(parsed && NotedAtAll(posters, "empty")))
        Fault("an empty poster went that the note does not name");
    const bool noteThere = QFileInfo::exists(Catalogue + "/base/posters.pending");
    if (!parsed &&
        (notes.size() != 1 || notes[0].Kind != TRecoveryNote::TKind::PostersKept || !noteThere))
        Fault("a note that cannot be read is not told of or not kept");
    if (parsed && (!notes.isEmpty() || noteThere || knownThere == Noted(posters, "known", Known)))
        Fault("a note read whole is not acted on");
    return 0;
}
