// The library's exception and its shared array pointer.
#include "zendro/exception.h"
#include "zendro/ref_ptr.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace {

// An exception keeps its message, origin and code, and adds the system's text only when the code
// is a system error number. The array pointer counts its holders, frees the array when the last
// one lets go, and throws this same exception when an empty pointer is used.
TEST(ZendroException, KeepsWhereAndWhatAndTheSystemsTextForACode) {
    try {
        Zendro::ThrowException(0, "AudioManager not initialized", "audiomanager", 12);
        FAIL() << "ThrowException returned";
    } catch (const std::exception& e) {
        // The engine catches it as a standard exception.
        EXPECT_STREQ(e.what(), "AudioManager not initialized");
        // A cast to a reference throws std::bad_cast on the wrong type, which fails the test.
        const auto& failure = dynamic_cast<const Zendro::Exception&>(e);
        EXPECT_EQ(failure.file, "audiomanager");
        EXPECT_EQ(failure.line, 12);
        EXPECT_EQ(failure.code, 0);
        EXPECT_EQ(failure.systemText, "");
    }
    const Zendro::Exception system(ENOENT, "Can't open file x", "wavloader", 3);
    EXPECT_EQ(system.systemText, "No such file or directory");
    // The audio service's result codes are its own: no system text.
    const Zendro::Exception sound(-2, "AudioManager::LoadSound: Create ds buffer failed", "audiomanager", 4);
    EXPECT_EQ(sound.systemText, "");
    EXPECT_EQ(sound.code, -2);
}

// Counts how many of its objects were destroyed.
struct Counted {
    // Shared by all objects of the type, so a test sets it to 0 before it counts.
    static inline int destroyed = 0;
    ~Counted() { ++destroyed; }
};

TEST(ZendroRefPtr, SharersFreeTheArrayOnceWhenTheLastGoes) {
    Counted::destroyed = 0;
    Zendro::RefPtr<Counted> first(new Counted[3]);
    {
        Zendro::RefPtr<Counted> second = first;
        Zendro::RefPtr<Counted> third;
        third = second;
        EXPECT_EQ(first.UseCount(), 3);
        EXPECT_EQ(&third[2], first.Get() + 2);
        // Drops one of three holders, so the array lives on until the inner block ends and
        // releases the other two.
        first.Reset();
        EXPECT_EQ(second.UseCount(), 2);
    }
    // Three elements, each destroyed once.
    EXPECT_EQ(Counted::destroyed, 3);
    EXPECT_EQ(first.UseCount(), 0);
}

TEST(ZendroRefPtr, ReachingThroughAnEmptyPointerThrows) {
    Zendro::RefPtr<uint8_t> empty;
    try {
        (void)*empty;
        FAIL() << "no exception";
    } catch (const Zendro::Exception& e) {
        EXPECT_EQ(e.message, "Not initialized pointer");
        EXPECT_EQ(e.file, "refptr");
        EXPECT_EQ(e.code, 0);
    }
    // Get throws as well and never returns null, so UseCount is the way to ask whether a pointer
    // is empty.
    EXPECT_THROW(empty.Get(), Zendro::Exception);
    EXPECT_THROW(Zendro::RefPtr<uint8_t>(nullptr)[0], Zendro::Exception);
}

}  // namespace
