/*
 * Reads the text out of a picture of a QR code so that tests can check drawn codes. The picture is
 * sampled into a grid of modules, the format bits give the mask, the unmasked modules are gathered
 * into codewords, and these are put back in block order and read as bytes. It accepts versions 1
 * to 10 at level M whose first segment is in byte mode, and returns nothing for others. Error
 * correction is not applied: a wrong data module gives wrong text or none.
 */
#include "ui/kit/qr_reader.hpp"

#include <array>
#include <bit>
#include <cmath>
#include <vector>

namespace velmora::test {

namespace {

using Grid = std::vector<std::vector<bool>>;

// Level M: error-correction codewords per block and blocks, versions 1 to 10.
constexpr std::array<int, 11> eccPerBlockM{0, 10, 16, 26, 18, 24, 16, 18, 22, 22, 26};
// Both tables are indexed by version; entry 0 only fills the place of a version that does not
// exist.
constexpr std::array<int, 11> blocksM{0, 1, 1, 1, 2, 2, 4, 4, 4, 5, 5};

// The 15 format bits of a level and mask, as drawn.
int formatBits(int levelBits, int mask)
{
    // Two level bits and three mask bits are followed by ten check bits, the remainder of a
    // polynomial division by 0x537.
    const int data = levelBits << 3 | mask;
    int rem = data;
    for (int i = 0; i < 10; ++i)
        rem = (rem << 1) ^ ((rem >> 9) * 0x537);
    // The fixed XOR pattern keeps an all-zero format from being drawn blank: level bits 0 with
    // mask 0 give 0x5412.
    return (data << 10 | rem) ^ 0x5412;
}

// The centres serve as both rows and columns. For version 7 the count is 3, the size 45 and the
// step 35 / 4 * 2 = 16, giving 6, 22 and 38. The division must truncate before the doubling, which
// keeps the step even.
std::vector<int> alignmentCentres(int version)
{
    if (version == 1)
        return {};
    const int count = version / 7 + 2;
    const int size = version * 4 + 17;
    const int step = (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    std::vector<int> centres(count);
    centres[0] = 6;
    // Filled from the far end, so an uneven gap falls between the first two centres.
    for (int i = count - 1, at = size - 7; i >= 1; --i, at -= step)
        centres[i] = at;
    return centres;
}

// Finder patterns with their separators and the format areas, timing lines, alignment patterns
// and version areas: every module that carries no data.
Grid functionModules(int version)
{
    const int n = version * 4 + 17;
    Grid f(n, std::vector<bool>(n, false));
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            f[y][x] = x == 6 || y == 6 || (x <= 8 && y <= 8) || (x >= n - 8 && y <= 8) || (x <= 8 && y >= n - 8);
            // From version 7 on, two blocks of 3 × 6 modules beside the finders repeat the version
            // number.
            if (version >= 7)
                f[y][x] = f[y][x] || (x >= n - 11 && x <= n - 9 && y <= 5) || (y >= n - 11 && y <= n - 9 && x <= 5);
        }
    }
    const auto centres = alignmentCentres(version);
    const std::size_t last = centres.empty() ? 0 : centres.size() - 1;
    for (std::size_t i = 0; i < centres.size(); ++i) {
        for (std::size_t j = 0; j < centres.size(); ++j) {
            // These three would fall on the finder patterns and are not drawn.
            if ((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0))
                continue;
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    f[centres[i] + dy][centres[j] + dx] = true;
        }
    }
    return f;
}

// Tells whether the mask flips the module in column x and row y. Flipping twice restores the
// module, so the same rule that masks also unmasks.
bool masked(int mask, int x, int y)
{
    switch (mask) {
    case 0: return (x + y) % 2 == 0;
    case 1: return y % 2 == 0;
    case 2: return x % 3 == 0;
    case 3: return (x + y) % 3 == 0;
    case 4: return (x / 3 + y / 2) % 2 == 0;
    case 5: return x * y % 2 + x * y % 3 == 0;
    case 6: return (x * y % 2 + x * y % 3) % 2 == 0;
    default: return ((x + y) % 2 + x * y % 3) % 2 == 0;
    }
}

// The modules sampled at their centres, or none when the picture holds no square code.
std::optional<Grid> sample(const QImage& picture)
{
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    const auto dark = [&](int x, int y) { return grey.constScanLine(y)[x] < 128; };
    // The bounds start inside out, so the first dark pixel sets all four; right stays at -1 when
    // there is none.
    int left = grey.width(), top = grey.height(), right = -1, bottom = -1;
    for (int y = 0; y < grey.height(); ++y) {
        for (int x = 0; x < grey.width(); ++x) {
            if (dark(x, y)) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    if (right < 0)
        return std::nullopt;
    // The top-left finder's top edge is seven modules of dark.
    int run = 0;
    while (left + run <= right && dark(left + run, top))
        ++run;
    const double width = right - left + 1, height = bottom - top + 1;
    // With modules of 4 pixels the run is 28 and a width of 84 gives 84 / (28 / 7) = 21 modules.
    const int n = int(std::lround(width / (run / 7.0)));
    // Sizes go 21, 25, 29 and so on, four modules per version. Width and height may differ by one
    // module at most.
    if (n < 21 || (n - 17) % 4 != 0 || std::abs(width - height) > width / n)
        return std::nullopt;
    Grid grid(n, std::vector<bool>(n));
    // The added half aims at the middle of a module, away from blurred edges: with 4-pixel
    // modules, column 0 is read at pixel 2.
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            grid[y][x] = dark(left + int((x + 0.5) * width / n), top + int((y + 0.5) * height / n));
    return grid;
}

} // namespace

std::optional<std::string> readQr(const QImage& picture)
{
    const auto sampled = sample(picture);
    if (!sampled)
        return std::nullopt;
    const Grid& grid = *sampled;
    const int n = int(grid.size());
    const int version = (n - 17) / 4;
    if (version > 10)
        return std::nullopt;

    // The format next to the top-left finder; the nearest valid one wins, as a reader's would.
    int drawn = 0;
    for (int i = 0; i <= 5; ++i)
        drawn |= int(grid[i][8]) << i;
    // Bits 0 to 5 run down column 8. Row 6 and column 6 hold the timing lines, so bits 6 to 8 step
    // around the corner past them, and bits 9 to 14 go on leftwards along row 8.
    drawn |= int(grid[7][8]) << 6 | int(grid[8][8]) << 7 | int(grid[8][7]) << 8;
    for (int i = 9; i < 15; ++i)
        drawn |= int(grid[8][14 - i]) << i;
    int level = -1, mask = -1, best = 16;
    for (int l = 0; l < 4; ++l) {
        for (int m = 0; m < 8; ++m) {
            const int distance = std::popcount(unsigned(formatBits(l, m) ^ drawn));
            if (distance < best) {
                best = distance;
                level = l;
                mask = m;
            }
        }
    }
    // Valid formats differ from each other in at least seven bits, so with up to three wrong bits
    // the nearest one is the only candidate.
    if (best > 3 || level != 0)  // level M is drawn as 0
        return std::nullopt;

    // The codewords in the zigzag of two-module columns, right to left, skipping the timing column.
    const Grid function = functionModules(version);
    std::vector<int> codewords;
    int bits = 0, filled = 0;
    for (int right = n - 1; right >= 1; right -= 2) {
        // Moving from 6 to 5 steps over the timing column, and the remaining pairs are 5 and 4, 3
        // and 2, 1 and 0.
        if (right == 6)
            right = 5;
        // The direction alternates from pair to pair, starting upward. With n = 21, right = 20
        // gives 21 & 2 = 0, upward, and right = 18 gives 19 & 2 = 2, downward. The jump to 5 keeps
        // the alternation.
        const bool upward = ((right + 1) & 2) == 0;
        for (int v = 0; v < n; ++v) {
            const int y = upward ? n - 1 - v : v;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (function[y][x])
                    continue;
                // Comparing with the mask undoes it. Bits arrive highest first, and fewer than
                // eight left over at the end are dropped as padding.
                bits = bits << 1 | int(grid[y][x] != masked(mask, x, y));
                if (++filled == 8) {
                    codewords.push_back(bits);
                    bits = filled = 0;
                }
            }
        }
    }

    // Data codewords interleaved block by block; the short blocks have one fewer.
    const int raw = int(codewords.size());
    const int blocks = blocksM[std::size_t(version)];
    const int ecc = eccPerBlockM[std::size_t(version)];
    // Version 10 has 346 codewords in 5 blocks: 346 % 5 = 1, so four blocks are short, with 69
    // codewords, and one has 70. Less 26 for error correction, that leaves 43 and 44 of data.
    const int shortBlocks = blocks - raw % blocks;
    const int shortLength = raw / blocks;
    std::vector<std::vector<int>> data(static_cast<std::size_t>(blocks));
    std::size_t next = 0;
    // The last round serves only the long blocks. When the codewords divide evenly, all blocks
    // count as short and it adds nothing. The error-correction codewords come after the data and
    // are left unread.
    for (int i = 0; i <= shortLength - ecc; ++i) {
        for (int b = 0; b < blocks; ++b) {
            if (i == shortLength - ecc && b < shortBlocks)
                continue;
            data[std::size_t(b)].push_back(codewords[next++]);
        }
    }
    std::vector<int> stream;
    for (const auto& block : data)
        stream.insert(stream.end(), block.begin(), block.end());

    std::size_t at = 0;  // bit position
    // Takes bits from the highest of each codeword down and moves the position on. It does not
    // check for the end, so lengths are compared before the text is read.
    const auto read = [&](int count) {
        int value = 0;
        for (int i = 0; i < count; ++i, ++at)
            value = value << 1 | ((stream[at / 8] >> (7 - at % 8)) & 1);
        return value;
    };
    // Twelve bits are the four of the mode and the shortest length field of eight.
    if (stream.size() * 8 < 12 || read(4) != 0b0100)  // byte mode
        return std::nullopt;
    // The length counts bytes, and its field grows from 8 to 16 bits at version 10.
    const int length = read(version < 10 ? 8 : 16);
    if (at + std::size_t(length) * 8 > stream.size() * 8)
        return std::nullopt;
    std::string text;
    // Bytes are copied unchanged, so UTF-8 text comes out as UTF-8. Segments after the first are
    // not read.
    for (int i = 0; i < length; ++i)
        text.push_back(char(read(8)));
    return text;
}

} // namespace velmora::test
