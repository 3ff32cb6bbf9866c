// SPDX-License-Identifier: GPL-3.0-or-later
#include "LocalSeconds.h"

#include <sys/stat.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>

namespace {

/// Where the C library reads the zone from when TZ is not set.
constexpr const char* kZoneFile = "/etc/localtime";
/// Seconds whose text is kept: those of a message's reference time and of its other
/// timestamps, and of the message before.
constexpr std::size_t kKeptSeconds = 4;
/// Room for the text: a year of an int's ten digits and "/MM/DD hh:mm:ss".
constexpr std::size_t kTextRoom = 32;

/// What the zone is read from, as tzset looks at it: TZ, or when TZ is not set, the zone
/// file (whether it is there, and which file it is in which version).
struct ZoneSource {
    bool tzSet = false;
    std::string tz;
    bool fileFound = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
};

bool SameFile(const ZoneSource& a, const ZoneSource& b) {
    return a.fileFound == b.fileFound && a.device == b.device && a.inode == b.inode && a.size == b.size &&
           a.modified.tv_sec == b.modified.tv_sec && a.modified.tv_nsec == b.modified.tv_nsec;
}

bool SameTz(const ZoneSource& source, const char* tz) {
    return tz == nullptr ? !source.tzSet : source.tzSet && source.tz == tz;
}

ZoneSource CurrentSource(const char* tz) {
    ZoneSource source;
    source.tzSet = tz != nullptr;
    if (source.tzSet) {
        source.tz = tz;
        return source;
    }
    struct stat file {};
    source.fileFound = stat(kZoneFile, &file) == 0;
    if (source.fileFound) {
        source.device = file.st_dev;
        source.inode = file.st_ino;
        source.size = file.st_size;
        source.modified = file.st_mtim;
    }
    return source;
}

struct KeptSecond {
    std::time_t second = 0;
    std::size_t length = 0;
    char text[kTextRoom];
};

struct KeptSeconds {
    bool sourceKnown = false;  ///< the zone was read on this thread since the source was last seen
    ZoneSource source;
    KeptSecond seconds[kKeptSeconds];
    std::size_t count = 0;  ///< kept seconds, filled from the front
    std::size_t next = 0;   ///< the one to fill next when all are filled
};

thread_local KeptSeconds t_kept;

char* TwoDigits(char* out, int value) {
    out[0] = static_cast<char>('0' + value / 10);
    out[1] = static_cast<char>('0' + value % 10);
    return out + 2;
}

/// "YYYY/MM/DD hh:mm:ss" into `out`; its length.
std::size_t WriteText(char* out, const std::tm& local) {
    char* end = std::to_chars(out, out + kTextRoom, static_cast<long long>(local.tm_year) + 1900).ptr;
    const int fields[] = {local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    const char separators[] = {'/', '/', ' ', ':', ':'};
    for (std::size_t i = 0; i < sizeof fields / sizeof fields[0]; ++i) {
        *end++ = separators[i];
        end = TwoDigits(end, fields[i]);
    }
    return static_cast<std::size_t>(end - out);
}

}  // namespace

bool AppendLocalSecond(std::string& text, std::time_t since1970) {
    KeptSeconds& kept = t_kept;
    const char* tz = std::getenv("TZ");
    const bool sameTz = kept.sourceKnown && SameTz(kept.source, tz);
    if (sameTz) {
        for (std::size_t i = 0; i < kept.count; ++i) {
            const KeptSecond& second = kept.seconds[i];
            if (second.second == since1970) {
                text.append(second.text, second.length);
                return true;
            }
        }
    }
    ZoneSource source = CurrentSource(tz);
    if (!sameTz || !SameFile(source, kept.source)) {
        // The zone may have changed: read it again, and forget what was made in the old one.
        tzset();
        kept.source = std::move(source);
        kept.sourceKnown = true;
        kept.count = 0;
        kept.next = 0;
    }
    std::tm local{};
    if (localtime_r(&since1970, &local) == nullptr) return false;
    KeptSecond& slot = kept.seconds[kept.next];
    kept.next = (kept.next + 1) % kKeptSeconds;
    if (kept.count < kKeptSeconds) ++kept.count;
    slot.second = since1970;
    slot.length = WriteText(slot.text, local);
    text.append(slot.text, slot.length);
    return true;
}
