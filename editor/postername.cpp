/*
 * Draws poster names from one Mersenne Twister engine that all calls share. Either seeding
 * function restarts the engine and sets its flag; a draw that finds the flag unset seeds from
 * system entropy first.
 */
#include "postername.h"

#include <array>
#include <random>

namespace {

struct TGenerator {
    std::mt19937 Engine;
    bool Seeded = false;
};

TGenerator& Generator() {
    static TGenerator generator;
    return generator;
}

} // namespace

void Randomize() {
    // Several words of entropy, as one 32-bit word would leave most of the
    // engine's state predictable.
    std::random_device device;
    std::array<std::random_device::result_type, 8> words;
    for (auto& word : words)
        word = device();
    std::seed_seq sequence(words.begin(), words.end());
    Generator().Engine.seed(sequence);
    Generator().Seeded = true;
}

void RandomizeWithSeed(uint32_t seed) {
    Generator().Engine.seed(seed);
    Generator().Seeded = true;
}

QString RandomPosterName() {
    if (!Generator().Seeded)
        Randomize();
    // Both bounds are inclusive, hence the minus one: 36 characters give indexes 0 to 35.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(PosterNameAlphabet.size()) - 1);
    QString name;
    name.reserve(PosterNameSize);
    for (int i = 0; i < PosterNameSize; ++i)
        name.append(QLatin1Char(PosterNameAlphabet[pick(Generator().Engine)]));
    return name;
}
