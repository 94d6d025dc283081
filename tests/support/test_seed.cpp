/*
 * Settles a test's random seed and prints it; both overloads let the environment variable win.
 */
#include "support/test_seed.h"

#include <random>

#include <QByteArray>
#include <QtGlobal>

namespace varnholt::test {

std::uint64_t testSeed(std::uint64_t otherwise)
{
    const QByteArray given = qgetenv("VARNHOLT_TEST_SEED");
    bool read = false;
    // Unset and empty both take the fallback; text that is no number, or one beyond 64 bits,
    // leaves read false and aborts.
    const std::uint64_t seed = given.isEmpty() ? otherwise : given.toULongLong(&read);
    if (!given.isEmpty() && !read)
        qFatal("VARNHOLT_TEST_SEED is not a number: %s", given.constData());
    qInfo("random seed %llu (VARNHOLT_TEST_SEED=%llu replays it)",
          static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    return seed;
}

std::uint64_t testSeed()
{
    std::random_device device;
    // Two 32-bit draws fill the 64 bits.
    return testSeed((std::uint64_t{device()} << 32) | device());
}

} // namespace varnholt::test
