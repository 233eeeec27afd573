// SPDX-License-Identifier: GPL-3.0-or-later
#include "saverecord.h"

#include "store/catalogue.h"
#include "store/filecalls.h"

#include <algorithm>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <sstream>
#include <vector>

namespace {

// The record is a few lines of text, so that an author who finds one can read
// it: a heading, one line per catalogue file, and a closing line that a record
// cut off while it was written lacks.
const char* const RecordHeading = "Zarvesta catalogue save 1";
const char* const RecordEnd = "end";
const char* const RecordNames[3] = {"records.dat", "recinds.dat", "memos.dat"};
// A save writes no more than its table holds.
const std::uint64_t NewSizeLimits[3] = {
    std::uint64_t{MaxFilms} * sizeof(TFilmRecord),
    std::uint64_t{MaxDescriptionRows} * sizeof(TDescriptionRow),
    std::uint64_t{MaxDescriptionLines} * sizeof(TDescriptionLine),
};
const std::uint64_t EntrySizes[3] = {sizeof(TFilmRecord), sizeof(TDescriptionRow),
                                     sizeof(TDescriptionLine)};
constexpr std::uint64_t NanosecondsPerSecond = 1000000000;

// A bare file name gives ".", so that SyncSaveFolders has a folder it can open.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// " old-file 1234 born 1767571234.123456789", where the identity is known.
std::string IdentityText(const char* which, const TFileIdentity& identity) {
    if (!identity.Known())
        return {};
    char text[96];
    std::snprintf(text, sizeof text, " %s %" PRIu64 " born %" PRIu64 ".%09" PRIu64, which,
                  identity.Inode, identity.Born / NanosecondsPerSecond,
                  identity.Born % NanosecondsPerSecond);
    return text;
}

// A line a file: the old and the new size and hash, then the identities, which
// the records of before lack and their readers pass over.
std::string RecordText(const TSaveRecord& record) {
    std::string text = std::string(RecordHeading) + "\n";
    for (int i = 0; i < 3; ++i) {
        const TFileContents& file = record.Files[i];
        char line[160];
        if (file.HadOld)
            std::snprintf(line, sizeof line, "%s old %" PRIu64 " %016" PRIx64, RecordNames[i],
                          file.OldSize, file.OldHash);
        else
            std::snprintf(line, sizeof line, "%s none", RecordNames[i]);
        text += line;
        std::snprintf(line, sizeof line, " new %" PRIu64 " %016" PRIx64, file.NewSize,
                      file.NewHash);
        text += line;
        if (file.HadOld)
            text += IdentityText("old-file", file.OldFile);
        text += IdentityText("new-file", file.NewFile) + "\n";
    }
    return text + RecordEnd + "\n";
}

bool AllDigits(const std::string& word) {
    return !word.empty() &&
           std::all_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "1767571234.123456789": seconds (ten digits at most, so that the nanoseconds
// fit) and exactly nine digits of nanoseconds.
bool ParseBirth(const std::string& word, std::uint64_t& born) {
    const std::size_t dot = word.find('.');
    if (dot == std::string::npos || dot > 10 || word.size() != dot + 10 ||
        !AllDigits(word.substr(0, dot)) || !AllDigits(word.substr(dot + 1)))
        return false;
    born =
        std::stoull(word.substr(0, dot)) * NanosecondsPerSecond + std::stoull(word.substr(dot + 1));
    return born != 0;
}

bool ParseIdentity(std::istringstream& in, TFileIdentity& identity) {
    std::string inode;
    std::string born;
    std::string birth;
    in >> inode >> born >> birth;
    if (in.fail() || born != "born" || inode.size() > 19 || !AllDigits(inode))
        return false;
    identity.Inode = std::stoull(inode);
    return ParseBirth(birth, identity.Born);
}

bool ParseFileLine(const std::string& line, int index, TFileContents& file) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word != RecordNames[index])
        return false;
    in >> word;
    file.HadOld = word == "old";
    if (file.HadOld)
        in >> file.OldSize >> std::hex >> file.OldHash >> std::dec;
    else if (word != "none")
        return false;
    // The file a save replaced was one a load could take whole: its table and
    // at most a part of one more entry. A larger size is no record of ours,
    // and trusting it would mean reading that much to check it.
    if (file.HadOld && file.OldSize >= NewSizeLimits[index] + EntrySizes[index])
        return false;
    in >> word >> file.NewSize >> std::hex >> file.NewHash >> std::dec;
    if (word != "new" || in.fail() || file.NewSize > NewSizeLimits[index])
        return false;
    // The identities, each at most once, the old one first and only for an old file.
    while (in >> word) {
        TFileIdentity* identity = nullptr;
        if (word == "old-file" && file.HadOld && !file.OldFile.Known() && !file.NewFile.Known())
            identity = &file.OldFile;
        else if (word == "new-file" && !file.NewFile.Known())
            identity = &file.NewFile;
        if (!identity || !ParseIdentity(in, *identity))
            return false;
    }
    return true;
}

} // namespace

int MakeSaveLayout(const std::string& base, const std::string (&paths)[3], TSaveLayout& layout) {
    layout.Base = base;
    layout.Begun = base + "/catalogue.saving";
    layout.Committed = base + "/catalogue.commit";
    int error = 0;
    for (int i = 0; i < 3; ++i) {
        TSaveNames& names = layout.Files[i];
        names.Path = paths[i];
        if (const int err = ResolveLinks(names.Path, names.Target); err != 0 && error == 0)
            error = err;
        names.Temporary = names.Target + ".tmp";
        names.Backup = names.Target + ".bak";
        names.Folder = FolderOf(names.Target);
        names.Beyond = names.Folder != base;
    }
    return error;
}

int SyncSaveFolders(const TSaveLayout& layout, std::string* failed) {
    std::vector<std::string> folders;
    for (const TSaveNames& names : layout.Files) {
        if (names.Folder != layout.Base &&
            std::find(folders.begin(), folders.end(), names.Folder) == folders.end())
            folders.push_back(names.Folder);
    }
    // Base is left out of the loop above and added here, so it is flushed once and last, after the
    // folders of linked targets.
    folders.push_back(layout.Base);
    for (const std::string& folder : folders) {
        if (const int err = SyncFolder(folder.c_str()); err != 0) {
            if (failed)
                *failed = folder;
            return err;
        }
    }
    return 0;
}

int WriteSaveRecord(const std::string& path, const TSaveRecord& record) {
    // The result is ignored, since usually there is nothing to remove. With the old name gone, the
    // create below makes a new file instead of writing through a link.
    UnlinkFile(path.c_str());
    TOpenFile output;
    if (const int err = CreateTruncated(path.c_str(), output.fd); err != 0)
        return err;
    const std::string text = RecordText(record);
    std::size_t done = 0;
    while (done < text.size()) {
        std::size_t written = 0;
        if (const int err = WriteSome(output.fd, text.data() + done, text.size() - done, written);
            err != 0)
            return err;
        // Without this a write that accepts nothing and reports no error would repeat forever.
        if (written == 0)
            return ENOSPC;
        done += written;
    }
    if (const int err = SyncFile(output.fd); err != 0)
        return err;
    // The result of the close is passed on, as some file systems report a write error only there.
    return output.Close();
}

bool IsCutOffRecord(const std::string& path) {
    TFileInfo info;
    if (PathInfo(path.c_str(), info) != 0 || !info.Regular || info.Size >= 1024)
        return false;
    TOpenFile input;
    char text[1024];
    std::size_t got = 0;
    if (OpenReadOnly(path.c_str(), input.fd) != 0 || ReadFully(input.fd, text, sizeof text, got))
        return false;
    const std::string heading = std::string(RecordHeading) + "\n";
    // Only the bytes present are compared, so an empty file matches. A complete record matches as
    // well, so callers must first rule that out, as RecoverInterruptedSave does through
    // ReadRecords.
    const std::size_t compared = got < heading.size() ? got : heading.size();
    return std::string(text, compared) == heading.substr(0, compared);
}

bool ParseSaveRecord(std::string_view text, TSaveRecord& record) {
    record = TSaveRecord{};
    std::vector<std::string> lines;
    std::istringstream in{std::string(text)};
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    if (lines.size() != 5 || lines[0] != RecordHeading || lines[4] != RecordEnd ||
        text.back() != '\n')
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!ParseFileLine(lines[static_cast<std::size_t>(i) + 1], i, record.Files[i]))
            return false;
    }
    return true;
}

int ReadSaveRecord(const std::string& path, TRecordState& state, TSaveRecord& record) {
    state = TRecordState::Absent;
    TFileInfo info;
    if (const int err = PathInfo(path.c_str(), info); err != 0)
        return err == ENOENT || err == ENOTDIR ? 0 : err;
    // The program never writes a record as a link: one is not followed, it
    // stands for nothing. (A FIFO does not hold the open up, a folder fails the read.)
    if (info.Link) {
        state = TRecordState::Incomplete;
        return 0;
    }
    TOpenFile input;
    if (const int err = OpenReadOnly(path.c_str(), input.fd); err != 0)
        return err == ENOENT || err == ENOTDIR ? 0 : err;
    // Anything longer than a record is no record of ours.
    char text[1024];
    std::size_t got = 0;
    if (const int err = ReadFully(input.fd, text, sizeof text, got); err != 0)
        return err;
    state = got < sizeof text && ParseSaveRecord(std::string_view(text, got), record)
                ? TRecordState::Complete
                : TRecordState::Incomplete;
    return 0;
}

std::uint64_t ContentHash(const char* data, std::size_t size, std::uint64_t hash) {
    for (std::size_t i = 0; i < size; ++i) {
        // Without the cast a byte above 127 would be sign-extended where char is signed, and would
        // flip the upper bits of the hash.
        hash ^= static_cast<unsigned char>(data[i]);
        // The product wraps modulo 2^64, as FNV-1a intends.
        hash *= 1099511628211ull;
    }
    return hash;
}

int HashOpenFile(int fd, std::uint64_t& size, std::uint64_t& hash, std::uint64_t limit) {
    size = 0;
    hash = ContentHashStart;
    std::vector<char> buffer(1 << 20);
    while (size < limit) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), limit - size));
        std::size_t got = 0;
        if (const int err = ReadFully(fd, buffer.data(), wanted, got); err != 0)
            return err;
        hash = ContentHash(buffer.data(), got, hash);
        size += got;
        if (got < wanted)
            return 0;
    }
    return 0;
}

bool FileHolds(const std::string& path, std::uint64_t size, std::uint64_t hash) {
    TFileInfo info;
    if (PathInfo(path.c_str(), info) != 0 || !info.Regular || info.Size != size)
        return false;
    TOpenFile input;
    if (OpenReadOnly(path.c_str(), input.fd) != 0)
        return false;
    std::uint64_t gotSize = 0;
    std::uint64_t gotHash = 0;
    // One byte more than the content shows a file that grew since.
    const std::uint64_t limit = size == UINT64_MAX ? size : size + 1;
    return HashOpenFile(input.fd, gotSize, gotHash, limit) == 0 && gotSize == size &&
           gotHash == hash;
}

TFileIdentity IdentityOf(const TFileInfo& info) {
    if (!info.Regular)
        return {};
    return {info.Inode, info.Born};
}

bool HasIdentity(const std::string& path, const TFileIdentity& identity) {
    TFileInfo info;
    return identity.Known() && PathInfo(path.c_str(), info) == 0 && IdentityOf(info) == identity;
}
