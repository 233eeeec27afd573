#include "editor/postername.h"

#include <QRegularExpression>
#include <QSet>

#include <array>

#include <gtest/gtest.h>

namespace {

TEST(PosterName, AlphabetIsDigitsThenSmallLatinLetters) {
    EXPECT_EQ(PosterNameAlphabet, "0123456789abcdefghijklmnopqrstuvwxyz");
}

TEST(PosterName, EveryNameIsTenCharactersOfTheAlphabet) {
    Randomize();
    const QRegularExpression pattern(QStringLiteral("\\A[0-9a-z]{10}\\z"));
    for (int i = 0; i < 2000; ++i) {
        const QString name = RandomPosterName();
        ASSERT_TRUE(pattern.match(name).hasMatch()) << name.toStdString();
    }
}

TEST(PosterName, DrawsDiffer) {
    // 36^10 names: a repeat among a few hundred draws would mean a broken generator.
    Randomize();
    QSet<QString> names;
    for (int i = 0; i < 500; ++i)
        names.insert(RandomPosterName());
    EXPECT_EQ(names.size(), 500);
}

TEST(PosterName, FixedSeedRepeatsItsSequenceAndSeedsDiffer) {
    RandomizeWithSeed(1968);
    const QString first = RandomPosterName();
    const QString second = RandomPosterName();
    RandomizeWithSeed(1968);
    EXPECT_EQ(RandomPosterName(), first);
    EXPECT_EQ(RandomPosterName(), second);
    EXPECT_NE(first, second);
    RandomizeWithSeed(1969);
    EXPECT_NE(RandomPosterName(), first);
}

TEST(PosterName, RandomizeReseedsFromEntropy) {
    // After the same fixed seed, an entropy seed must leave the fixed sequence.
    RandomizeWithSeed(7);
    const QString fixed = RandomPosterName();
    RandomizeWithSeed(7);
    Randomize();
    const QString first = RandomPosterName();
    EXPECT_NE(first, fixed);
    RandomizeWithSeed(7);
    Randomize();
    EXPECT_NE(RandomPosterName(), first);
}

TEST(PosterName, CharactersAreRoughlyUniformAndCoverEveryPosition) {
    // A fixed seed keeps this deterministic. 36000 characters give each of the 36
    // an expectation of 1000; a generator that skipped or favoured characters
    // (an off-by-one range, a modulo bias of the size of one character) lands far
    // outside 850 .. 1150.
    RandomizeWithSeed(20240601);
    std::array<int, 36> counts{};
    std::array<std::array<bool, 36>, 10> seenAt{};
    for (int i = 0; i < 3600; ++i) {
        const QString name = RandomPosterName();
        for (int p = 0; p < name.size(); ++p) {
            const auto at = PosterNameAlphabet.find(char(name[p].unicode()));
            ASSERT_NE(at, std::string_view::npos);
            ++counts[at];
            seenAt[p][at] = true;
        }
    }
    for (std::size_t k = 0; k < counts.size(); ++k) {
        EXPECT_GT(counts[k], 850) << PosterNameAlphabet[k];
        EXPECT_LT(counts[k], 1150) << PosterNameAlphabet[k];
    }
    for (int p = 0; p < 10; ++p)
        for (int k = 0; k < 36; ++k)
            EXPECT_TRUE(seenAt[p][k]) << "position " << p << " character " << k;
}

} // namespace
