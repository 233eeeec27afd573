// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/cataloguefiles.h"
#include "store/cataloguelock.h"

#include <QString>

#include <memory>
#include <vector>

// The window's writer's lock on the catalogue in `folder` for a save, taken
// as the store's policy takes it for one (TLockFor::Saving: every failure
// raises), with the wait cursor shown while another writer keeps the window
// waiting.
std::unique_ptr<TCatalogueLock> TakeWindowLock(const QString& folder);

// The same for a load (TLockFor::Opening), which goes on without the lock
// where the folder has no "base", its "base" links out of the folder or its
// lock file cannot be made (the load then says what is wrong); a catalogue
// another writer keeps raises ECatalogueBusy.
std::unique_ptr<TCatalogueLock> TakeWindowLoadLock(const QString& folder);

// How the window loaded a catalogue: to be changed and saved, or for viewing.
struct TWindowLoad {
    // Empty for a catalogue loaded read-write; otherwise why it could only be
    // loaded for viewing, a sentence that each refusal to write completes.
    QString ReadOnlyReason;
    // The read-write load's own failure that made it so ("File access denied"),
    // for the window to show first.
    QString Denied;
};

// The window's load of the catalogue in `folder`, under its load lock. Where
// the files may not be written (a read-only medium, files of another user) it
// loads them read-only, as the tool's readers do, for viewing. A catalogue
// another writer keeps raises ECatalogueBusy; any other failure raises as
// LoadCatalogue does.
TWindowLoad LoadForWindow(TCatalogue& catalogue, const QString& folder);

// What the window tells once after a load that found files holding more
// entries than their tables, so that the author knows before Сохранить why it
// refuses; empty where there are none.
QString OverfullAtOpeningMessage(const std::vector<TOverfullFile>& files);

// What the window tells at start-up of a catalogue another program keeps, by
// what it does (writing, renaming the files, reading): it was not loaded, and
// can be opened again once the other program is done.
QString BusyAtStartUpMessage(const ECatalogueBusy& busy);
