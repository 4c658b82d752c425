// Damaged vt files: counts the bytes cannot hold, negative counts, blocks
// whose runs do not cover their pixels and files cut short are reported with
// the loader's own message and leave an empty container.
#include "image_file_fixture.h"

#include "support/peak_memory.h"
#include "support/plain_image_writer.h"
#include "support/vt_file_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace testing_support;
using image_test::ImageFileTest;

// Takes the bytes by value, so one encoded file can serve many cases, each with a single changed
// field. Copies the first `size` bytes of `value` as they lie in memory, so a 1 or 2 byte patch
// carries the low part on a little-endian machine. `size` is at most 4, and offset + size must
// stay within the string.
std::string Patched(std::string bytes, size_t offset, int32_t value, size_t size = 4) {
    std::memcpy(bytes.data() + offset, &value, size);
    return bytes;
}

class DamagedVtFiles : public ImageFileTest {
protected:
    void ExpectRejected(const std::string& bytes) {
        // Callers loop over one path, so a report left from the previous case would satisfy the
        // search below.
        ClearLog();
        const std::string path = Write("damaged.vt", bytes);
        // Created after the file is written, so the limit is checked against the load and not
        // against preparing the input.
        PeakMemory peak;
        auto c = Load(path);
        EXPECT_LT(peak.PeakBytes(), size_t{1} << 20);
        EXPECT_NE(Log().find("can't read vt file <" + path + ">"), std::string::npos) << Log();
        EXPECT_TRUE(c->images.empty());
        EXPECT_TRUE(c->layers.empty());
    }
};

const std::string kPng = EncodePng(SolidPicture(4, 2, 0xFF102030));

std::string Vt20() { return EncodeVt20({{"idle", 1, 2}}, {{1, 2, kPng}, {3, 4, kPng}}); }
std::string PngVt() { return EncodePngVt(4, 2, {{1, 2, kPng}, {3, 4, kPng}}); }
// The pictures have 3 * 2 = 6 and 300 * 2 = 600 pixels, all with index 0 into a palette of one
// colour.
std::string RunLengthVt() {
    return EncodeRunLengthVt({{3, 2, 0, 0, {0xFFFFFFFFu}, std::vector<uint8_t>(6, 0)},
                              {300, 2, 0, 0, {0xFFFFFFFFu}, std::vector<uint8_t>(600, 0)}});
}

TEST_F(DamagedVtFiles, CountsTheBytesCannotHoldAreReported) {
    // The largest positive int32_t passes a test for negative counts, so it takes a comparison
    // with the file's size to refuse it.
    constexpr int32_t kHuge = 0x7FFFFFFF;
    const std::string vt20 = Vt20(), pngVt = PngVt(), runLength = RunLengthVt();
    constexpr size_t kFirstBlockSize = 10;
    // Skips the first block: 4 bytes of size field, 13 of header, 4 for its one colour and 2 of
    // run data, so 10 + 23 = 33.
    const size_t secondBlockSize = kFirstBlockSize + 4 + 13 + 4 + 2;
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"vt20 frames", Patched(vt20, 4, -1)},
        {"vt20 frames huge", Patched(vt20, 4, kHuge)},
        {"vt20 frames one more", Patched(vt20, 4, 3)},
        {"vt20 layers", Patched(vt20, 8, -1)},
        {"vt20 layers huge", Patched(vt20, 8, kHuge)},
        {"png vt frames", Patched(pngVt, 0, -2)},
        {"png vt frames huge", Patched(pngVt, 0, kHuge)},
        {"png vt frames one more", Patched(pngVt, 0, 3)},
        {"run-length last index", Patched(runLength, 8, 0x7FFF, 2)},
        {"run-length block size", Patched(runLength, kFirstBlockSize, -1)},
        {"run-length block size huge", Patched(runLength, kFirstBlockSize, kHuge)},
        {"run-length block shorter than its header", Patched(runLength, kFirstBlockSize, 12)},
        {"run-length runs short of the pixels", Patched(runLength, kFirstBlockSize + 4 + 2, 2, 2)},
        {"run-length palette beyond the block", Patched(runLength, secondBlockSize + 4 + 12, 200, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectRejected(c.bytes);
    }
}

TEST_F(DamagedVtFiles, FilesCutShortAreReported) {
    const struct {
        const char* what;
        std::string bytes;
        size_t reportedBelow;  // every cut before this is reported
    } forms[] = {
        // Up to the last frame's image: a cut image leaves the next offset pair missing.
        {"vt20", Vt20(), Vt20().size() - kPng.size()},
        {"png vt", PngVt(), PngVt().size() - kPng.size()},
        {"run-length", RunLengthVt(), RunLengthVt().size()},
    };
    for (const auto& form : forms) {
        // Starts with the empty file and stops short of `reportedBelow`, so the intact run-length
        // file is never expected to fail.
        for (size_t length = 0; length < form.reportedBelow; ++length) {
            SCOPED_TRACE(testing::Message() << form.what << " cut at " << length);
            ExpectRejected(form.bytes.substr(0, length));
        }
    }
}

}  // namespace
