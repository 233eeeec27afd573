// SPDX-License-Identifier: GPL-3.0-or-later
#include "saverecord.h"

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
// The order is that of TSaveRecord::Files and of the record's lines; changing it would make
// existing records unreadable.
const char* const RecordNames[3] = {"records.dat", "recinds.dat", "memos.dat"};

// A bare file name gives ".", so that SyncSaveFolders has a folder it can open.
std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Sizes are written in decimal and hashes as 16 hex digits, and ParseFileLine must read them the
// same way. A file that did not exist before gets "none" in place of "old" and its two numbers.
std::string RecordText(const TSaveRecord& record) {
    std::string text = std::string(RecordHeading) + "\n";
    for (int i = 0; i < 3; ++i) {
        const TFileContents& file = record.Files[i];
        // The longest half line, "recinds.dat old " with a 20-digit size and a 16-digit hash,
        // takes 53 characters.
        char line[160];
        if (file.HadOld)
            std::snprintf(line, sizeof line, "%s old %" PRIu64 " %016" PRIx64, RecordNames[i],
                          file.OldSize, file.OldHash);
        else
            std::snprintf(line, sizeof line, "%s none", RecordNames[i]);
        text += line;
        std::snprintf(line, sizeof line, " new %" PRIu64 " %016" PRIx64 "\n", file.NewSize,
                      file.NewHash);
        text += line;
    }
    return text + RecordEnd + "\n";
}

bool ParseFileLine(const std::string& line, const char* name, TFileContents& file) {
    std::istringstream in(line);
    std::string word;
    in >> word;
    if (word != name)
        return false;
    in >> word;
    // With "none" the old size and hash keep the values they had, so they mean something only
    // while HadOld is true.
    file.HadOld = word == "old";
    if (file.HadOld)
        in >> file.OldSize >> std::hex >> file.OldHash >> std::dec;
    else if (word != "none")
        return false;
    in >> word >> file.NewSize >> std::hex >> file.NewHash;
    // A failed read sticks in the stream, so this one test covers the numbers read before it too.
    return word == "new" && !in.fail();
}

bool ParseRecord(const std::string& text, TSaveRecord& record) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // Five lines are the heading, three files and the end mark. getline also accepts a last line
    // without its newline, so the final byte is checked separately to catch a record cut just
    // before it.
    if (lines.size() != 5 || lines[0] != RecordHeading || lines[4] != RecordEnd ||
        text.back() != '\n')
        return false;
    for (int i = 0; i < 3; ++i) {
        if (!ParseFileLine(lines[static_cast<std::size_t>(i) + 1], RecordNames[i], record.Files[i]))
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
        // The first error is kept but the loop goes on, so the later files still get their names.
        if (const int err = ResolveLinks(names.Path, names.Target); err != 0 && error == 0)
            error = err;
        // The names derive from Target, not Path, so for a linked file they lie in the target's
        // folder, where a rename stays within one file system.
        names.Temporary = names.Target + ".tmp";
        names.Backup = names.Target + ".bak";
        names.Folder = FolderOf(names.Target);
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

int ReadSaveRecord(const std::string& path, TRecordState& state, TSaveRecord& record) {
    // Set before anything can fail, so Absent is meaningful only together with a return of 0.
    state = TRecordState::Absent;
    TOpenFile input;
    if (const int err = OpenReadOnly(path.c_str(), input.fd); err != 0)
        return err == ENOENT || err == ENOTDIR ? 0 : err;
    // Anything longer than a record is no record of ours.
    char text[1024];
    std::size_t got = 0;
    if (const int err = ReadFully(input.fd, text, sizeof text, got); err != 0)
        return err;
    // A full buffer means 1024 bytes or more and is not parsed. A failed parse may have filled
    // part of the record, so use it only when the state is Complete.
    state = got < sizeof text && ParseRecord(std::string(text, got), record)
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

int HashOpenFile(int fd, std::uint64_t& size, std::uint64_t& hash) {
    size = 0;
    hash = ContentHashStart;
    std::vector<char> buffer(1 << 20);
    for (;;) {
        std::size_t got = 0;
        if (const int err = ReadFully(fd, buffer.data(), buffer.size(), got); err != 0)
            return err;
        hash = ContentHash(buffer.data(), got, hash);
        size += got;
        // A short read marks the end. A file of exactly 1 MiB takes a second read of 0 bytes,
        // which leaves size and hash unchanged.
        if (got < buffer.size())
            return 0;
    }
}

bool FileHolds(const std::string& path, std::uint64_t size, std::uint64_t hash) {
    TFileInfo info;
    // Comparing the size first spares reading a file that cannot match.
    if (PathInfo(path.c_str(), info) != 0 || !info.Regular || info.Size != size)
        return false;
    TOpenFile input;
    if (OpenReadOnly(path.c_str(), input.fd) != 0)
        return false;
    std::uint64_t gotSize = 0;
    std::uint64_t gotHash = 0;
    // The size is compared again because the file may have changed since PathInfo. A read error
    // counts as a mismatch.
    return HashOpenFile(input.fd, gotSize, gotHash) == 0 && gotSize == size && gotHash == hash;
}
