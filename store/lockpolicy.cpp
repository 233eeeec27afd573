// SPDX-License-Identifier: GPL-3.0-or-later
#include "lockpolicy.h"

#include "store/cataloguefiles.h"
#include "toolkit/core/exception.h"

#include <QFileInfo>

// Checks the folder before trying the lock, then sorts a failure by purpose: the handlers either
// rethrow or fall through to the final null, and other exceptions pass straight to the caller.
std::unique_ptr<TCatalogueLock> TakeWriterLock(const TCatalogueFolder& folder, TLockFor purpose,
                                               const TLockWait& wait) {
    if (purpose != TLockFor::Saving && !QFileInfo(folder.Base()).isDir())
        return nullptr;
    if (purpose == TLockFor::Opening && !BaseLinkOutOfCatalogue(folder.Folder()).isEmpty())
        return nullptr;
    try {
        return std::make_unique<TCatalogueLock>(folder.Folder(), wait);
    } catch (const ELockFileUnusable&) {
        // A rethrow leaves the whole try statement, so the EInOutError handler below can't turn it
        // into null for Changing.
        if (purpose == TLockFor::Changing || purpose == TLockFor::Saving)
            throw;
    } catch (const EInOutError&) {
        if (purpose == TLockFor::Saving)
            throw;
    }
    return nullptr;
}
