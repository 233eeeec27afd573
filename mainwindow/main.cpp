#include "aboutform/aboutform.h"
#include "mainwindow/form1.h"

#include <QApplication>
#include <QIcon>
#include <QScreen>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // One id names the desktop entry, the icon and the AppStream data.
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.zarvesta.Zarvesta"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("io.github.zarvesta.Zarvesta")));
    // Creating the main window runs its start-up and its first resize.
    Form1 = new TForm1;
    About = new TAbout;
    // Centred on the desktop when restored, shown maximised.
    if (const QScreen* screen = Form1->screen())
        Form1->CentreFrameOver(screen->availableGeometry());
    Form1->showMaximized();
    const int result = app.exec();
    delete About;
    delete Form1;
    return result;
}
