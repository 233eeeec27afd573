// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz/fuzzsupport.h"

#include "editor/catalogueeditor.h"
#include "mainwindow/form1.h"
#include "store/tables.h"
#include "toolkit/controls/messagebox.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {
// Appended to by the presenter that StartFormFuzzing installs, emptied by TakeErrorBoxes.
QStringList errorBoxes;
std::unique_ptr<QTemporaryDir> workFolder;
} // namespace

void StartFormFuzzing(int* argc, char*** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application lives as long as the process; libFuzzer's arguments do too.
    new QApplication(*argc, *argv);
    // Must exist before FuzzForm runs, since FuzzFolder dereferences it.
    workFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zarvesta-fuzz-XXXXXX");
    if (!workFolder->isValid())
        Fault("no temporary catalogue folder");
    // Installed ahead of the form, so that boxes from its start-up are recorded too.
    SetMessagePresenter([](const QString&, const QString& text) { errorBoxes << text; });
    FuzzForm();
    TakeErrorBoxes();
}

QString FuzzFolder() {
    return QFileInfo(workFolder->path()).absoluteFilePath();
}

TForm1& FuzzForm() {
    static TForm1* form = [] {
        auto* created = new TForm1(ProgramCatalogue(), FuzzFolder());
        // FuzzEditor finds the editor again as a child of the form.
        new TCatalogueEditor(created);
        Form1 = created;
        return created;
    }();
    return *form;
}

TCatalogueEditor& FuzzEditor() {
    return *FuzzForm().findChild<TCatalogueEditor*>();
}

QStringList TakeErrorBoxes() {
    // The swap hands over the texts and leaves the shared list empty for the next input.
    QStringList taken;
    taken.swap(errorBoxes);
    return taken;
}

void WriteFuzzFile(const QString& relative, const QByteArray& bytes) {
    // filePath returns an absolute argument unchanged, which lets callers pass either kind.
    const QString path = QDir(FuzzFolder()).filePath(relative);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fault("cannot write a file of the catalogue folder");
}

void Fault(const char* what) {
    std::fprintf(stderr, "fault: %s\n", what);
    std::fflush(stderr);
    // The abort signal makes libFuzzer report a crash and keep the input.
    std::abort();
}

void Fault(const QString& what) {
    Fault(what.toLocal8Bit().constData());
}
