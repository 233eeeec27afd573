// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop.h"

#include "toolkit/controls/control.h"
#include "toolkit/graphics/color.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QPointer>
#include <QStyle>
#include <QTranslator>

namespace {
bool PaletteIsTheDesktops() {
    // Equal palettes mean that no theme supplied colours, so the defaults stay in force.
    return QApplication::palette() != QApplication::style()->standardPalette();
}

// A theme changed while the program runs: every control takes its system
// colours anew.
class TThemeWatch : public QObject {
public:
    explicit TThemeWatch(QObject* application) : QObject(application) {
        application->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A filter on the application object sees the events of every object in it, so only the
        // one sent to the application itself counts; otherwise each event would be weighed for all
        // widgets.
        if (watched == QCoreApplication::instance() &&
            event->type() == QEvent::ApplicationPaletteChange) {
            // Settled before the loop, since ApplySystemColors looks the colours up again for each
            // widget.
            SetDesktopGivesColors(PaletteIsTheDesktops());
            for (QWidget* widget : QApplication::allWidgets())
                ApplySystemColors(widget);
        }
        return false;
    }
};
} // namespace

void FollowDesktopColors() {
    SetDesktopGivesColors(PaletteIsTheDesktops());
    // The application owns the watch and deletes it. The QPointer then turns null, so a later
    // application object gets a new one, while repeated calls under one application add no second
    // filter.
    static QPointer<TThemeWatch> watch;
    if (!watch)
        watch = new TThemeWatch(QCoreApplication::instance());
}

QString QtTranslationsFolder() {
#ifdef _WIN32
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
#else
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

bool LoadQtTranslations(const QString& folder) {
    // The application owns the translator for the rest of its life.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Qt tries the full locale name first and then shorter ones, so qtbase_ru.qm is found too.
    if (!translator->load(QLocale(QLocale::Russian, QLocale::Russia), QStringLiteral("qtbase"),
                          QStringLiteral("_"), folder) ||
        !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return false;
    }
    return true;
}
