// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/cataloguelock.h"

#include <QString>

#include <memory>

// The window's writer's lock on the catalogue in `folder`, taken as
// TCatalogueLock takes it (and raising as it does), with the wait cursor
// shown while another writer keeps the window waiting.
std::unique_ptr<TCatalogueLock> TakeWindowLock(const QString& folder);

// The same for a load, which goes on without the lock where the folder has no
// "base" or its lock file cannot be made (the load then says what is wrong);
// a catalogue another writer keeps raises ECatalogueBusy.
std::unique_ptr<TCatalogueLock> TakeWindowLoadLock(const QString& folder);

// What the window tells at start-up of a catalogue another writer keeps: it
// was not loaded, and can be opened again once the other program is done.
QString BusyAtStartUpMessage(const ECatalogueBusy& busy);
