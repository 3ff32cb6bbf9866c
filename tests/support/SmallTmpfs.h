// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/// A small file system of the test's own, to run out of space on.

#include <cstddef>
#include <string>

#include "support/ChildProcess.h"

class SmallTmpfs {
public:
    /// Mounts a tmpfs of `bytes` on a new temporary folder; unmounts it and removes the
    /// folder when the object goes. Needs root.
    explicit SmallTmpfs(std::size_t bytes);
    ~SmallTmpfs();
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return m_mounted; }
    std::string error;  ///< why it is not mounted, or could not be filled
    const std::string& Path() const { return m_dir.path(); }

    /// Fills it with one file until only `freeBytes` are left; false when that fails.
    bool Fill(std::size_t freeBytes);
    /// Removes the file Fill made, so its space comes back.
    void Empty();

private:
    TempDir m_dir;
    bool m_mounted = false;
};
