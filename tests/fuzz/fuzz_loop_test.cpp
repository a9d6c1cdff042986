// A seeded mutation loop over the fuzz targets: deterministic, quick enough for every
// test run. PLOMVEX_FUZZ_SEED and PLOMVEX_FUZZ_ROUNDS widen a local search.
#include "fuzz_targets.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace plomvex::fuzz {
namespace {

constexpr std::uint32_t kDefaultSeed = 20261216;
constexpr int kDefaultRounds = 4000;
// Inputs stay far under every size bound: the loop is after structure, not volume.
constexpr size_t kMaxInputBytes = 64 * 1024;

// Pieces that reach the parsers' corners: structure, escapes, numbers at their limits.
const std::array<std::string_view, 24> kTokens = {
    "{", "}", "[", "]", "\"", ",", ":", "\\", "\\u0000", "\\ud800", "\\uDC00", std::string_view("\0", 1),
    "null", "true", "-0", "1e308", "1e309", "-1e400", "9223372036854775808", "0.1e-400",
    "\xff", "\xc3\x28", "\xf4\x90\x80\x80", "NaN",
};

std::vector<std::string> seeds(const char* folder)
{
    std::vector<std::string> found;
    const QDir dir(QStringLiteral(PLOMVEX_SOURCE_DIR "/tests/fuzz/corpus/") + QLatin1String(folder));
    for (const QString& name : dir.entryList(QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (file.open(QIODevice::ReadOnly))
            found.push_back(file.readAll().toStdString());
    }
    return found;
}

int environmentNumber(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

class Mutator {
public:
    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    std::string mutate(std::string input, const std::vector<std::string>& corpus)
    {
        const int steps = 1 + below(4);
        for (int i = 0; i < steps; ++i)
            step(input, corpus);
        if (input.size() > kMaxInputBytes)
            input.resize(kMaxInputBytes);
        return input;
    }

private:
    int below(size_t n) { return n == 0 ? 0 : int(std::uniform_int_distribution<size_t>(0, n - 1)(random_)); }
    size_t position(const std::string& s) { return size_t(below(s.size() + 1)); }

    void step(std::string& s, const std::vector<std::string>& corpus)
    {
        switch (below(8)) {
        case 0: // flip a bit
            if (!s.empty())
                s[size_t(below(s.size()))] ^= char(1 << below(8));
            break;
        case 1: // a random byte
            s.insert(position(s), 1, char(below(256)));
            break;
        case 2: // drop a run
            if (!s.empty()) {
                const size_t at = size_t(below(s.size()));
                s.erase(at, size_t(1 + below(std::min<size_t>(16, s.size() - at))));
            }
            break;
        case 3: // repeat a run
            if (!s.empty()) {
                const size_t at = size_t(below(s.size()));
                const std::string run = s.substr(at, size_t(1 + below(std::min<size_t>(64, s.size() - at))));
                s.insert(position(s), run);
            }
            break;
        case 4: { // a token
            const std::string_view token = kTokens[size_t(below(kTokens.size()))];
            s.insert(position(s), token.data(), token.size());
            break;
        }
        case 5: // cut the end
            s.resize(position(s));
            break;
        case 6: { // splice in part of another seed
            const std::string& other = corpus[size_t(below(corpus.size()))];
            if (!other.empty()) {
                const size_t at = size_t(below(other.size()));
                s.insert(position(s), other.substr(at, size_t(1 + below(other.size() - at))));
            }
            break;
        }
        default: { // deep nesting
            const size_t depth = size_t(1 + below(20000));
            const char open = below(2) ? '[' : '{';
            s.insert(position(s), std::string(depth, open));
            break;
        }
        }
    }

    std::mt19937 random_;
};

void runLoop(const char* corpusFolder, const std::function<void(std::string_view)>& target)
{
    const std::vector<std::string> corpus = seeds(corpusFolder);
    ASSERT_FALSE(corpus.empty()) << "no seeds in " << corpusFolder;
    const auto seed = std::uint32_t(environmentNumber("PLOMVEX_FUZZ_SEED", int(kDefaultSeed)));
    const int rounds = environmentNumber("PLOMVEX_FUZZ_ROUNDS", kDefaultRounds);
    // The seeds themselves first, unchanged.
    for (const std::string& input : corpus)
        target(input);
    Mutator mutator(seed);
    for (int round = 0; round < rounds; ++round)
        target(mutator.mutate(corpus[size_t(round) % corpus.size()], corpus));
}

TEST(FuzzLoop, DataFileDecoder) { runLoop("datafile", dataFileDecoder); }
TEST(FuzzLoop, LeaseDecoder) { runLoop("lease", leaseDecoder); }
TEST(FuzzLoop, NativeMessagingInput) { runLoop("native", nativeMessagingInput); }
TEST(FuzzLoop, LinkMessageDecoder) { runLoop("message", linkMessageDecoder); }
TEST(FuzzLoop, CompanionPacketDecoder) { runLoop("packet", companionPacketDecoder); }
TEST(FuzzLoop, PictureStructure) { runLoop("picture", pictureStructure); }

} // namespace
} // namespace plomvex::fuzz
