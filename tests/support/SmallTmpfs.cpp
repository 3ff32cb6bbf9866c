// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallTmpfs.h"

#include <sys/mount.h>
#include <sys/statvfs.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

// Mounts a tmpfs of limited size and uses up its space with one filler file. Fill measures the
// free space, writes the difference and measures again; Empty removes that file.
constexpr const char* kFiller = "/filler";

}  // namespace

SmallTmpfs::SmallTmpfs(std::size_t bytes) {
    const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
    m_mounted = !Path().empty() && mount("tmpfs", Path().c_str(), "tmpfs", 0, options.c_str()) == 0;
    if (!m_mounted) error = "mount a tmpfs on " + Path() + ": " + std::strerror(errno);
}

SmallTmpfs::~SmallTmpfs() {
    // Detaching works even while files are open, and it happens before m_dir is destroyed.
    if (m_mounted) umount2(Path().c_str(), MNT_DETACH);
}

bool SmallTmpfs::Fill(std::size_t freeBytes) {
    struct statvfs space {};
    if (statvfs(Path().c_str(), &space) != 0) {
        error = "statvfs " + Path() + ": " + std::strerror(errno);
        return false;
    }
    const std::size_t available = space.f_bavail * space.f_frsize;
    if (available < freeBytes) {
        error = "only " + std::to_string(available) + " bytes free on " + Path();
        return false;
    }
    // The unnamed stream closes here, so the next statvfs counts the whole file.
    std::ofstream(Path() + kFiller) << std::string(available - freeBytes, '\0');
    // Must match exactly, so `freeBytes` has to be a multiple of the block size: with 4096-byte
    // blocks, 8192 can be met but 5000 cannot.
    if (statvfs(Path().c_str(), &space) == 0 && space.f_bavail * space.f_frsize == freeBytes) return true;
    error = "the filler left " + std::to_string(space.f_bavail * space.f_frsize) + " bytes free, not " +
            std::to_string(freeBytes);
    return false;
}

void SmallTmpfs::Empty() { std::remove((Path() + kFiller).c_str()); }
