#include "fuzz/fuzzsupport.h"

#include "mainwindow/form1.h"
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
QStringList errorBoxes;
std::unique_ptr<QTemporaryDir> workFolder;
} // namespace

void StartFormFuzzing(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The application lives as long as the process; libFuzzer's arguments do too.
    new QApplication(*argc, *argv);
    workFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zarvesta-fuzz-XXXXXX");
    if (!workFolder->isValid() || !QDir::setCurrent(workFolder->path()))
        Fault("no temporary working folder");
    SetMessagePresenter([](const QString&, const QString& text) { errorBoxes << text; });
}

TForm1& FuzzForm() {
    static TForm1* form = [] {
        auto* created = new TForm1;
        Form1 = created;
        return created;
    }();
    return *form;
}

QStringList TakeErrorBoxes() {
    QStringList taken;
    taken.swap(errorBoxes);
    return taken;
}

void WriteFuzzFile(const QString& relative, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(relative).path());
    QFile file(relative);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        Fault("cannot write a file of the working folder");
}

void Fault(const char* what) {
    std::fprintf(stderr, "fault: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

void Fault(const QString& what) {
    Fault(what.toLocal8Bit().constData());
}
