// SPDX-License-Identifier: GPL-3.0-or-later
#include "poster.h"

#include "store/cataloguelock.h"
#include "store/filecalls.h"
#include "store/saverecord.h"
#include "toolkit/core/codepage.h"
#include "toolkit/core/exception.h"
#include "toolkit/core/filenames.h"
#include "toolkit/graphics/bitmap.h"
#include "toolkit/graphics/canvas.h"
#include "toolkit/graphics/jpegimage.h"

#include <QFileInfo>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <random>
#include <string>

namespace {

// Draws of a name before a run of taken names is given up. With 36^10 names a
// second draw is already all but certain to be free.
constexpr int kNameDraws = 16;

// A default-constructed mt19937 starts from the same fixed seed in every run, so Seeded is what
// lets RandomPosterName tell a fresh engine from a seeded one.
struct TGenerator {
    std::mt19937 Engine;
    bool Seeded = false;
};

// The static is built on the first call and shared by both seeding functions and every draw of
// RandomPosterName.
TGenerator& Generator() {
    static TGenerator generator;
    return generator;
}

// Makes the poster file, which must not be there yet, with these bytes. The
// bytes and the file's name in its folder reach the disk before any catalogue
// file that names it can be committed, so that a power cut never leaves a
// catalogue naming a poster that is missing or empty. A write, a flush or a
// close that fails takes the file away again and fails the poster.
void WriteNewPoster(const QString& path, QByteArrayView bytes) {
    const std::string name = EncodedFileName(path);
    TOpenFile file;
    if (const int err = CreateNew(name.c_str(), file.fd); err != 0)
        throw EFCreateError(path, err);
    int error = WriteFully(file.fd, bytes.data(), static_cast<std::size_t>(bytes.size()));
    if (error == 0)
        error = SyncFile(file.fd);
    if (error == 0)
        error = file.Close();
    if (error == 0)
        error = SyncFolder(EncodedFileName(QFileInfo(path).path()).c_str());
    if (error != 0) {
        // Closed first: Windows removes no file that is open.
        if (file.fd >= 0)
            file.Close();
        UnlinkFile(name.c_str());
        throw EFCreateError(path, error);
    }
}

// A poster file's bytes: opened without blocking and read only when it is a
// plain file of at most a picture's size, so that a FIFO or a device in its
// place never holds the program up and no size fills its memory.
int ReadPosterFile(const QString& path, QByteArray& bytes) {
    TOpenFile input;
    if (const int err = OpenReadOnly(EncodedFileName(path).c_str(), input.fd); err != 0)
        return err;
    TFileInfo info;
    if (const int err = FileInfo(input.fd, info); err != 0)
        return err;
    if (!info.Regular)
        return ENOTSUP;
    if (info.Size > std::uint64_t(kJPEGMaxFileBytes))
        return EFBIG;
    bytes.resize(qsizetype(info.Size));
    std::size_t got = 0;
    const int err = ReadFully(input.fd, bytes.data(), bytes.size(), got);
    bytes.resize(qsizetype(got));
    return err;
}

} // namespace

QString PosterFolder(const QString& folder) {
    return TCatalogueFolder(folder).PosterFolder();
}

std::optional<QString> PosterPath(QByteArrayView posterName, const QString& folder) {
    return TCatalogueFolder(folder).PosterPath(posterName);
}

void Randomize() {
    // Several words of entropy, as one 32-bit word would leave most of the
    // engine's state predictable.
    std::random_device device;
    std::array<std::random_device::result_type, 8> words;
    for (auto& word : words)
        word = device();
    // seed_seq spreads the eight words over the engine's 624 words of state.
    std::seed_seq sequence(words.begin(), words.end());
    Generator().Engine.seed(sequence);
    Generator().Seeded = true;
}

void RandomizeWithSeed(std::uint32_t seed) {
    Generator().Engine.seed(seed);
    Generator().Seeded = true;
}

QString RandomPosterName() {
    if (!Generator().Seeded)
        Randomize();
    return PosterNameFromDraws([](int n) {
        // Both bounds are inclusive, hence n - 1: for the 36 characters the pick is 0 to 35.
        std::uniform_int_distribution<int> pick(0, n - 1);
        return pick(Generator().Engine);
    });
}

// Calls below once per character with n = 36; a result of 10 gives 'a' and 35 gives 'z'. The
// result is used as an index unchecked, so below must keep to its range.
QString PosterNameFromDraws(const std::function<int(int n)>& below) {
    QString name;
    name.reserve(PosterNameLength);
    for (qsizetype i = 0; i < PosterNameLength; ++i)
        name.append(QLatin1Char(
            PosterNameAlphabet[std::size_t(below(static_cast<int>(PosterNameAlphabet.size())))]));
    return name;
}

void DrawPosterOf(const TJPEGImage& picture, TBitmap& bitmap) {
    // The size has to be set first, because the canvas's ClipRect is the rectangle the picture is
    // stretched into.
    bitmap.SetSize(PosterWidth, PosterHeight);
    bitmap.Canvas().StretchDraw(bitmap.Canvas().ClipRect(), picture);
}

TJPEGImage EncodePoster(const TBitmap& bitmap) {
    TJPEGImage poster;
    poster.Assign(bitmap);
    poster.CompressionQuality = PosterQuality;
    poster.Compress();
    return poster;
}

QString SaveNewPoster(TCatalogue& catalogue, const TJPEGImage& poster,
                      const std::function<QString()>& drawName, const QString& folder) {
    const bool noted = HoldsCatalogueLock(folder);
    const QByteArray bytes = poster.Bytes();
    for (int draw = 1;; ++draw) {
        const QString name = drawName();
        const QByteArray stored = StringToAnsi(name);
        const std::optional<QString> path = PosterPath(stored, folder);
        if (!path || stored.size() > PosterNameLength)
            throw Exception(QStringLiteral("Invalid poster name: ") + name);
        // A name taken meanwhile is another's file, which its bytes keep from
        // the recovery.
        if (noted)
            NotePendingPosters(catalogue, folder, {PendingPosterOf(stored, bytes)});
        try {
            WriteNewPoster(*path, bytes);
            return name;
        } catch (const EFCreateError& error) {
            if (error.SystemError() != EEXIST || draw >= kNameDraws)
                throw;
        }
    }
}

// Works in memory only, so a picture that fails to load or encode leaves nothing in the poster
// folder.
TJPEGImage PosterOfPicture(const QString& pictureFile) {
    TJPEGImage picture;
    picture.LoadFromFile(pictureFile);
    TBitmap bitmap;
    DrawPosterOf(picture, bitmap);
    return EncodePoster(bitmap);
}

void CopyNewPoster(TCatalogue& catalogue, const QString& source, QByteArrayView posterName,
                   const QString& folder) {
    const std::optional<QString> path = PosterPath(posterName, folder);
    if (!path)
        throw Exception(QStringLiteral("Invalid poster name: ") + AnsiToString(posterName));
    QByteArray bytes;
    if (const int err = ReadPosterFile(source, bytes); err != 0)
        throw EFOpenError(source, err);
    if (HoldsCatalogueLock(folder))
        NotePendingPosters(catalogue, folder, {PendingPosterOf(posterName, bytes)});
    WriteNewPoster(*path, bytes);
}

void LetRecoveryFindPosters(TCatalogue& catalogue) {
    SetPosterFileRule(catalogue, [](QByteArrayView name, const QString& folder) {
        return PosterPath(name, folder);
    });
}

std::vector<TPendingPoster> PostersToNote(const QStringList& names, const QString& folder) {
    std::vector<TPendingPoster> posters;
    for (const QString& name : names) {
        const QByteArray stored = StringToAnsi(name);
        const std::optional<QString> path = PosterPath(stored, folder);
        QByteArray bytes;
        if (path && ReadPosterFile(*path, bytes) == 0)
            posters.push_back(PendingPosterOf(stored, bytes));
    }
    return posters;
}

QString ImportPosterPicture(TCatalogue& catalogue, const QString& pictureFile,
                            const QString& folder) {
    return SaveNewPoster(catalogue, PosterOfPicture(pictureFile), RandomPosterName, folder);
}
