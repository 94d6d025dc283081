// Natural order through sort keys. Every name becomes two byte strings that compare with
// memcmp: the first folds letters to lower case (Unicode case folding, which depends on
// no locale, for names beyond ASCII) and writes each run of digits as a
// marker, its significant length and its significant digits; the second holds the number
// of leading zeros of each run. Keys equal, the raw bytes decide, so the order is total
// and the same on every machine.
#include "names/natural_order.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>
#include <span>
#include <string_view>
#include <thread>

#include "convert/code_points.h"
#include "names/case_folding.h"
#include "names/head_sort.h"
#include "names/in_order.h"
#include "names/sort_head.h"
#include "names/sort_in_parts.h"

namespace varnholt {
namespace {

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Digits never stand for themselves in a key, so one of them marks a run of digits. It
// sorts where a digit would: after '.', before letters.
constexpr char digitRunMarker = '0';

// A count that compares correctly as bytes: one byte below 255, else 255 and eight bytes
// big-endian. Returns the end of what it wrote.
char* writeCount(char* key, std::size_t count)
{
    if (count < 0xFF) {
        *key++ = static_cast<char>(count);
        return key;
    }
    *key++ = static_cast<char>(0xFF);
    for (int shift = 56; shift >= 0; shift -= 8)
        *key++ = static_cast<char>((static_cast<std::uint64_t>(count) >> shift) & 0xFF);
    return key;
}

void appendCount(std::string& key, std::size_t count)
{
    char bytes[9];
    key.append(bytes, static_cast<std::size_t>(writeCount(bytes, count) - bytes));
}

// The most bytes the primary key of a name of so many bytes can take: a run of one digit
// becomes three (the marker, its length, the digit), a run of 255 or more some bytes more.
std::size_t primaryRoom(std::size_t nameBytes)
{
    return 3 * nameBytes + 10;
}

// Writes the primary key of a name whose letters are folded beyond ASCII, and appends its
// leading-zero key to zeros; returns the end of the primary key.
char* writeKeys(std::string_view name, char* primary, std::string& zeros)
{
    std::size_t i = 0;
    while (i < name.size()) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (!isDigit(c)) {
            *primary++ =
                c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : static_cast<char>(c);
            ++i;
            continue;
        }
        const std::size_t start = i;
        while (i < name.size() && isDigit(static_cast<unsigned char>(name[i])))
            ++i;
        std::size_t significant = start;
        while (significant < i && name[significant] == '0')
            ++significant;
        *primary++ = digitRunMarker;
        primary = writeCount(primary, i - significant);
        primary = std::copy(name.begin() + static_cast<std::ptrdiff_t>(significant),
                            name.begin() + static_cast<std::ptrdiff_t>(i), primary);
        appendCount(zeros, significant - start);
    }
    return primary;
}

bool isAscii(std::string_view name)
{
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// Letters beyond ASCII folded to one case, character by character; a byte that belongs
// to no valid UTF-8 sequence stays as it is, so such a name still folds its letters.
std::string foldedBeyondAscii(std::string_view name)
{
    std::u32string decoded;
    decodeCodePoints(name, decoded);
    std::string folded;
    folded.reserve(name.size());
    for (const char32_t c : decoded)
        appendCodePoint(isStrayByte(c) ? c : caseFolded(c), folded);
    return folded;
}

// Appends the primary key of the name to primary and its leading-zero key to zeros. A
// name's key is written in one stretch, as a million names are keyed for one sort.
void appendKeys(std::string_view original, std::string& primary, std::string& zeros)
{
    std::string folded;
    if (!isAscii(original))
        folded = foldedBeyondAscii(original);
    const std::string_view name = folded.empty() ? original : std::string_view(folded);
    // Room for every name a folder can hold (255 bytes), on the stack.
    constexpr std::size_t kLocalRoom = 1024;
    if (primaryRoom(name.size()) <= kLocalRoom) {
        char local[kLocalRoom];
        const char* end = writeKeys(name, local, zeros);
        primary.append(local, static_cast<std::size_t>(end - local));
        return;
    }
    std::string large(primaryRoom(name.size()), '\0');
    const char* end = writeKeys(name, large.data(), zeros);
    primary.append(large.data(), static_cast<std::size_t>(end - large.data()));
}

int compareBytes(std::string_view a, std::string_view b)
{
    const int result = std::memcmp(a.data(), b.data(), std::min(a.size(), b.size()));
    if (result != 0)
        return result;
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

// A name's place in the sort: its keys lie in a buffer (see orderOf). Small, as a large list
// has one for every name: a name's keys are a few times its 255 bytes at most, and the
// zeros key follows the primary one in the buffer. Its first sixteen bytes also lie in the
// key as two numbers, which settle most comparisons without a look into the buffer: the
// names of a large folder often share their first eight (IMG_0000...), and then the next
// eight decide.
struct Key {
    std::uint64_t head;
    std::uint64_t nextHead; // bytes 8 to 15, zeros past the end
    std::uint32_t primaryStart;
    std::uint16_t primaryLength, zerosLength;
    std::uint32_t index;
    std::string_view primary(std::string_view all) const
    {
        return all.substr(primaryStart, primaryLength);
    }
    std::string_view zeros(std::string_view all) const
    {
        return all.substr(primaryStart + primaryLength, zerosLength);
    }
};

// Room for the keys of names with so many bytes, without growing.
std::size_t keyBytesFor(std::size_t count, std::size_t nameBytes)
{
    return nameBytes + nameBytes / 4 + count * 4;
}

// The keys of the names first to last - 1, written to keys[0...], their bytes to buffer.
template <typename NameAt>
void makeKeys(NameAt nameAt, std::size_t first, std::size_t last, std::string& buffer,
              std::span<Key> keys)
{
    std::string zeros;
    for (std::size_t i = first; i < last; ++i) {
        zeros.clear();
        const std::size_t start = buffer.size();
        appendKeys(nameAt(i), buffer, zeros);
        const std::size_t zerosStart = buffer.size();
        buffer.append(zeros);
        const std::string_view primary = std::string_view(buffer).substr(start, zerosStart - start);
        keys[i - first] = {sortHead(primary),
                           primary.size() > sizeof(std::uint64_t)
                               ? sortHead(primary.substr(sizeof(std::uint64_t)))
                               : 0,
                           static_cast<std::uint32_t>(start),
                           static_cast<std::uint16_t>(zerosStart - start),
                           static_cast<std::uint16_t>(zeros.size()),
                           static_cast<std::uint32_t>(i)};
    }
}

// From this many names on, the keys are made and sorted in parts on several threads; a
// million names take half a second on one.
constexpr std::size_t kFewestSortedInParts = 100'000;
constexpr unsigned kMostSortingThreads = 4;

std::size_t sortingParts(std::size_t count)
{
    if (count < kFewestSortedInParts)
        return 1;
    return std::clamp(std::thread::hardware_concurrency(), 1U, kMostSortingThreads);
}

// The natural order of `count` names, nameAt(i) giving the i-th.
template <typename NameAt> std::vector<std::size_t> orderOf(std::size_t count, NameAt nameAt)
{
    // All keys of a part live in one buffer, so a name costs no allocation of its own. The
    // memory is taken here, before any thread starts, so that it comes from the heap
    // of the caller, who may use it again.
    const std::size_t parts = sortingParts(count);
    const std::vector<std::size_t> bounds = partBounds(count, parts);
    std::vector<std::string> buffers(parts);
    for (std::size_t part = 0; part < parts; ++part) {
        std::size_t total = 0;
        for (std::size_t i = bounds[part]; i < bounds[part + 1]; ++i)
            total += nameAt(i).size();
        buffers[part].reserve(keyBytesFor(bounds[part + 1] - bounds[part], total));
    }
    // Left unwritten here: each thread is the first to touch the pages of its part, so
    // their faults are taken side by side.
    const std::size_t spareCount = count < kShortestHeadSortedList ? 0 : count;
    const std::unique_ptr<Key[]> keyStore(new Key[count]);
    const std::unique_ptr<Key[]> spareStore(new Key[spareCount]);
    const std::span<Key> keys(keyStore.get(), count);
    const std::span<Key> spare(spareStore.get(), spareCount);

    // A key's bytes are in the buffer of the part that its name is in.
    const auto bufferOf = [&](const Key& key) -> std::string_view {
        if (parts == 1)
            return buffers.front();
        const auto part = std::upper_bound(bounds.begin(), bounds.end(), key.index) - 1;
        return buffers[static_cast<std::size_t>(part - bounds.begin())];
    };
    const auto less = [&](const Key& a, const Key& b) {
        if (a.head != b.head)
            return a.head < b.head;
        if (a.nextHead != b.nextHead)
            return a.nextHead < b.nextHead;
        const std::string_view bytesA = bufferOf(a), bytesB = bufferOf(b);
        if (const int c = compareBytes(a.primary(bytesA), b.primary(bytesB)); c != 0)
            return c < 0;
        if (const int c = compareBytes(a.zeros(bytesA), b.zeros(bytesB)); c != 0)
            return c < 0;
        return compareBytes(nameAt(a.index), nameAt(b.index)) < 0;
    };
    const auto sortPart = [&](std::size_t part, std::span<Key> partKeys, std::span<Key> partSpare) {
        makeKeys(nameAt, bounds[part], bounds[part + 1], buffers[part], partKeys);
        sortByHead(partKeys, partSpare, less);
    };

    std::span<const Key> sorted = keys;
    if (parts == 1)
        sortPart(0, keys, spare);
    else
        sorted = sortInParts(keys, spare, parts, sortPart, less);

    std::vector<std::size_t> order;
    order.reserve(count);
    for (const Key& key : sorted)
        order.push_back(key.index);
    return order;
}

} // namespace

bool naturalLess(std::string_view a, std::string_view b)
{
    std::string primaryA, zerosA, primaryB, zerosB;
    appendKeys(a, primaryA, zerosA);
    appendKeys(b, primaryB, zerosB);
    if (const int c = compareBytes(primaryA, primaryB); c != 0)
        return c < 0;
    if (const int c = compareBytes(zerosA, zerosB); c != 0)
        return c < 0;
    return compareBytes(a, b) < 0;
}

std::vector<std::size_t> naturalOrder(const std::vector<std::string>& names)
{
    return orderOf(names.size(), [&](std::size_t i) { return std::string_view(names[i]); });
}

std::vector<std::size_t> naturalOrder(const NameList& names)
{
    return orderOf(names.size(), [&](std::size_t i) { return names[i]; });
}

void sortNaturally(NameList& names)
{
    names.reorder(naturalOrder(names));
}

void sortNaturally(std::vector<std::string>& names)
{
    putInOrder(names, naturalOrder(names));
}

} // namespace varnholt
