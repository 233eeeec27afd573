// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class TCatalogue;

// A copy of the whole catalogue in memory (the three tables, their counters
// and whether the last load failed), taken so that a load of another
// catalogue that fails can give the tables back as they were.
class TCatalogueSnapshot {
public:
    explicit TCatalogueSnapshot(TCatalogue& catalogue);
    ~TCatalogueSnapshot();
    TCatalogueSnapshot(const TCatalogueSnapshot&) = delete;
    TCatalogueSnapshot& operator=(const TCatalogueSnapshot&) = delete;

    // Puts the copy back into the tables.
    void Restore() const;

private:
    struct TTables;
    TCatalogue& catalogue_;
    std::unique_ptr<TTables> tables_;
};
