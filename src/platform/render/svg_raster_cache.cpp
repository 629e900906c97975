/*
 * Serves finished pixels for an SVG's bytes and asked size from two folders, and writes new ones
 * to the first. Load and Store both derive the file name and the header key through Key, so a
 * change to how either is computed orphans every existing entry. ReadEntry believes nothing in a
 * file until its header, length and pixel hash have all matched, and every failure looks to the
 * caller like a plain miss. The two folder paths are the only shared state, guarded by one mutex
 * that is held just long enough to copy or replace a path.
 */
#include "platform/render/svg_raster_cache.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/file_io.h"
#include "platform/render/svg_library.h"

namespace Quillmoor::Platform {

namespace {

// The mutex and both paths are function-local statics, built on first call, so they work even when
// reached from another file's static initialiser.
std::mutex& FolderMutex() {
    static std::mutex m;
    return m;
}
std::filesystem::path& FolderPath() {
    static std::filesystem::path folder;
    return folder;
}
std::filesystem::path& ShippedPath() {
    static std::filesystem::path folder;
    return folder;
}

// A 64-bit hash in four lanes (xxHash's construction): fast enough to check every pixel of an
// entry on each read.
constexpr std::uint64_t P1 = 0x9E3779B185EBCA87ull, P2 = 0xC2B2AE3D27D4EB4Full, P3 = 0x165667B19E3779F9ull,
                        P4 = 0x85EBCA77C2B2AE63ull, P5 = 0x27D4EB2F165667C5ull;
std::uint64_t Rotl(std::uint64_t x, int r) { return (x << r) | (x >> (64 - r)); }
std::uint64_t Round(std::uint64_t acc, std::uint64_t in) { return Rotl(acc + in * P2, 31) * P1; }
// Copied with memcpy because p may have any alignment. The word takes the machine's byte order, so
// hashes, and with them entries, match only between machines of the same order.
std::uint64_t Word(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Takes 32-byte blocks through the four lanes, then 8-byte words, then single bytes: 45 bytes are
// one block, one word and five bytes. Input under 32 bytes skips the lanes, and empty input still
// gives a value that depends on the seed.
std::uint64_t Hash(std::span<const std::uint8_t> bytes, std::uint64_t seed) {
    const std::uint8_t* p = bytes.data();
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    std::uint64_t h;
    if (n >= 32) {
        std::uint64_t a = seed + P1 + P2, b = seed + P2, c = seed, d = seed - P1;
        for (; i + 32 <= n; i += 32) {
            a = Round(a, Word(p + i));
            b = Round(b, Word(p + i + 8));
            c = Round(c, Word(p + i + 16));
            d = Round(d, Word(p + i + 24));
        }
        h = Rotl(a, 1) + Rotl(b, 7) + Rotl(c, 12) + Rotl(d, 18);
        for (std::uint64_t lane : {a, b, c, d}) h = (h ^ Round(0, lane)) * P1 + P4;
    } else {
        h = seed + P5;
    }
    h += n;
    for (; i + 8 <= n; i += 8) h = Rotl(h ^ Round(0, Word(p + i)), 27) * P1 + P4;
    for (; i < n; ++i) h = Rotl(h ^ (p[i] * P5), 11) * P1;
    h ^= h >> 33;
    h *= P2;
    h ^= h >> 29;
    h *= P3;
    h ^= h >> 32;
    return h;
}

// The rasteriser the build was made with: another librsvg or cairo may draw other pixels.
constexpr std::uint64_t kRasteriser =
    (std::uint64_t(LIBRSVG_MAJOR_VERSION * 10000 + LIBRSVG_MINOR_VERSION * 100 + LIBRSVG_MICRO_VERSION) << 32) |
    std::uint32_t(CAIRO_VERSION);

// The key of (versions, bytes, size) under one seed; two seeds give two independent keys.
std::uint64_t Key(std::span<const std::uint8_t> svg, int width, int height, std::uint64_t seed) {
    // Width fills the high half and height the low, so 2x3 (0x200000003) and 3x2 (0x300000002)
    // differ. The casts through 32 bits keep a negative height from spreading its sign over the
    // width.
    const std::uint64_t shape = (std::uint64_t(std::uint32_t(width)) << 32) | std::uint32_t(height);
    return Hash(svg, seed) ^ Round(Round(seed + SvgRasterCache::FormatVersion, kRasteriser), shape);
}

constexpr char kMagic[8] = {'Q', 'S', 'V', 'G', 'R', 'G', 'B', 'A'};

// Copied to and from disk as raw memory, so field order and sizes are the file format. The fields
// add up to 8 + 4 * 4 + 2 * 8 = 40 bytes with no padding; change them only together with
// FormatVersion.
struct Header {
    char magic[8];
    std::uint32_t version;
    std::uint32_t width, height;  // the picture's own size (the asked one may be 0)
    std::uint32_t reserved;
    std::uint64_t key;            // the second key of what was asked
    std::uint64_t pixelsHash;
};
static_assert(sizeof(Header) == 40);

constexpr std::uint64_t kNameSeed = 0x51u, kKeySeed = 0xA7u, kPixelSeed = 0x3Cu;
constexpr int kMaxSide = 8192;  // the rasteriser's own limit

// read may hand over fewer bytes than asked, hence the loop. End of file before `size` bytes
// counts as failure, just like an error.
bool ReadAll(int fd, void* data, std::size_t size) {
    auto* out = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(fd, out, size);
        if (got <= 0) return false;
        out += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

void SvgRasterCache::UseFolder(std::filesystem::path folder) {
    std::lock_guard lock(FolderMutex());
    FolderPath() = std::move(folder);
}

std::filesystem::path SvgRasterCache::Folder() {
    std::lock_guard lock(FolderMutex());
    return FolderPath();
}

void SvgRasterCache::UseShippedFolder(std::filesystem::path folder) {
    std::lock_guard lock(FolderMutex());
    ShippedPath() = std::move(folder);
}

namespace {

std::string EntryName(std::span<const std::uint8_t> svg, int width, int height) {
    char name[32];
    std::snprintf(name, sizeof name, "%016llx.rgba",
                  static_cast<unsigned long long>(Key(svg, width, height, kNameSeed)));
    return name;
}

std::optional<Image> ReadEntry(const std::filesystem::path& path, std::span<const std::uint8_t> svg, int width,
                               int height) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    std::optional<Image> result;
    Header h{};
    struct stat st {};
    // The tests run left to right, so the header is read before its fields are looked at. A
    // positive asked side must equal the stored one; an asked side of zero or less accepts
    // whatever the picture has.
    if (::fstat(fd, &st) == 0 && ReadAll(fd, &h, sizeof h) && std::memcmp(h.magic, kMagic, sizeof kMagic) == 0 &&
        h.version == SvgRasterCache::FormatVersion && h.key == Key(svg, width, height, kKeySeed) && h.width > 0 &&
        h.height > 0 && h.width <= kMaxSide && h.height <= kMaxSide && (width <= 0 || h.width == std::uint32_t(width)) &&
        (height <= 0 || h.height == std::uint32_t(height))) {
        // Both sides are at most 8192 here, so the product is at most 268,435,456 bytes and cannot
        // overflow.
        const std::size_t size = std::size_t(h.width) * h.height * 4;
        // The length must match exactly before the image is allocated: a 100x50 picture needs 40 +
        // 20,000 = 20,040 bytes.
        if (std::uint64_t(st.st_size) == sizeof h + size) {
            Image image(int(h.width), int(h.height));
            if (ReadAll(fd, image.pixels().data(), size) && Hash(image.pixels(), kPixelSeed) == h.pixelsHash)
                result = std::move(image);
        }
    }
    ::close(fd);
    return result;
}

}  // namespace

std::filesystem::path SvgRasterCache::EntryPath(std::span<const std::uint8_t> svg, int width, int height) {
    const std::filesystem::path folder = Folder();
    if (folder.empty()) return {};
    return folder / EntryName(svg, width, height);
}

std::optional<Image> SvgRasterCache::Load(std::span<const std::uint8_t> svg, int width, int height) {
    std::filesystem::path folder, shipped;
    {
        // Both paths are copied under one lock, and the disk is read after its release, so a slow
        // read never holds up another thread.
        std::lock_guard lock(FolderMutex());
        folder = FolderPath();
        shipped = ShippedPath();
    }
    if (folder.empty() && shipped.empty()) return std::nullopt;
    const std::string name = EntryName(svg, width, height);
    if (!folder.empty())
        if (auto image = ReadEntry(folder / name, svg, width, height)) return image;
    if (!shipped.empty()) return ReadEntry(shipped / name, svg, width, height);
    return std::nullopt;
}

// Does nothing without a writable folder or with an empty image. The keys use the asked size while
// the header keeps the image's own, so a request with a side of 0 is found again by the same
// request. The write's result is dropped: a failed write only means a later miss.
void SvgRasterCache::Store(std::span<const std::uint8_t> svg, int width, int height, const Image& image) {
    const std::filesystem::path path = EntryPath(svg, width, height);
    if (path.empty() || image.empty()) return;
    Header h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.version = FormatVersion;
    h.width = std::uint32_t(image.width());
    h.height = std::uint32_t(image.height());
    h.key = Key(svg, width, height, kKeySeed);
    h.pixelsHash = Hash(image.pixels(), kPixelSeed);
    std::vector<std::uint8_t> bytes(sizeof h + image.pixels().size());
    std::memcpy(bytes.data(), &h, sizeof h);
    std::memcpy(bytes.data() + sizeof h, image.pixels().data(), image.pixels().size());
    // A cache needs no flush: an entry cut short by a crash fails its checks and is drawn again.
    AtomicReplaceOptions options;
    options.flush = AtomicReplaceOptions::Flush::None;
    (void)Files::AtomicReplace(path, bytes.data(), bytes.size(), options);
}

}  // namespace Quillmoor::Platform
