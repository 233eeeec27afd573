// SPDX-License-Identifier: GPL-3.0-or-later
#include "accessibility.h"

#include "toolkit/controls/accessiblegrid.h"
#include "toolkit/controls/accessibleimage.h"
#include "toolkit/controls/accessiblepanel.h"
#include "toolkit/controls/image.h"
#include "toolkit/controls/panel.h"
#include "toolkit/controls/stringgrid.h"

#include <QAccessible>

namespace {
// Qt calls the factory with an object's class name and then with those of its base classes, so a
// class derived from one of these three controls gets the same interface. A null result passes the
// question on to other factories.
QAccessibleInterface* ControlFactory(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    if (className == QLatin1String("TStringGrid"))
        return new TStringGridAccessible(static_cast<TStringGrid*>(object));
    if (className == QLatin1String("TImage"))
        return new TImageAccessible(static_cast<TImage*>(object));
    if (className == QLatin1String("TPanel"))
        return new TPanelAccessible(static_cast<TPanel*>(object));
    return nullptr;
}
} // namespace

void InstallControlAccessibility() {
    // The static's initialiser runs once however many controls call this, so the factory is
    // registered a single time.
    static const bool installed = (QAccessible::installFactory(ControlFactory), true);
    Q_UNUSED(installed);
}
