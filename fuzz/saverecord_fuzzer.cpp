// SPDX-License-Identifier: GPL-3.0-or-later
// A save's record from outside, as base/catalogue.saving or catalogue.commit
// of a catalogue sent along: read from its file as the recovery reads it and
// from memory, which must agree; a record read whole is written again and
// reads back the same.

#include "store/saverecord.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

[[noreturn]] void Fault(const char* what) {
    std::fprintf(stderr, "fault: %s\n", what);
    std::abort();
}

QTemporaryDir* Folder = nullptr;

std::string PathIn(const char* name) {
    return QFile::encodeName(Folder->filePath(QLatin1String(name))).toStdString();
}

void WriteBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        Fault("cannot write the input");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Folder = new QTemporaryDir;
    if (!Folder->isValid())
        Fault("no temporary folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input = PathIn("catalogue.saving");
    WriteBytes(input, data, size);
    TRecordState state = TRecordState::Absent;
    TSaveRecord fromFile;
    if (ReadSaveRecord(input, state, fromFile) != 0)
        Fault("a plain file that cannot be read");
    TSaveRecord fromMemory;
    const bool parsed =
        ParseSaveRecord(std::string_view(reinterpret_cast<const char*>(data), size), fromMemory);
    // The reader reads at most 1023 bytes: anything longer is no record of ours.
    if ((state == TRecordState::Complete) != (parsed && size < 1024))
        Fault("the file and the text read differently");
    if (state == TRecordState::Absent)
        Fault("a file read as no record");
    if (state != TRecordState::Complete)
        return 0;
    const std::string again = PathIn("catalogue.commit");
    if (WriteSaveRecord(again, fromFile) != 0)
        Fault("cannot write the record again");
    TSaveRecord reread;
    if (ReadSaveRecord(again, state, reread) != 0 || state != TRecordState::Complete)
        Fault("a record written again does not read whole");
    for (int i = 0; i < 3; ++i) {
        if (!(reread.Files[i] == fromFile.Files[i]))
            Fault("a record written again reads otherwise");
    }
    return 0;
}
