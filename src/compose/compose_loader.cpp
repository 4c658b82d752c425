// Loading a composition: finding its file, telling the text form from the
// binary one, reading the binary form through the gzip stream, and making the
// templates and nested compositions its records need.
#include "compose/compose.h"

#include "core/game.h"
#include "resources/binary_source.h"
#include "resources/gz_stream.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <string>

namespace {

// A gzip-compressed file may expand up to this much; one that gives more is
// taken as damaged.
constexpr uint64_t kMostContentBytes = uint64_t{256} << 20;

// Seven 4-byte counts; the static_assert in ReadBinary ties this size to the header array.
constexpr size_t kHeaderBytes = 28;
constexpr size_t kFrameBytes = 16;
constexpr size_t kMarkBytes = 16;
constexpr size_t kSoundCellBytes = 40;
constexpr size_t kColumnBytes = 20;
constexpr size_t kElementCellBytes = 36;
// The largest record, so it also sets the size of the Record buffer; a longer record kind would
// need that buffer enlarged.
constexpr size_t kElementBytes = 56;

static_assert(std::endian::native == std::endian::little, "the binary form is read as little-endian memory");

// One record of the binary form, read whole and taken apart field by field:
// the file holds 4-byte link slots where a 64-bit build keeps 8-byte pointers.
class Record {
public:
    // Overwrites only the first `size` bytes; what a longer earlier record left behind them stays,
    // so take fields only from within the size just read.
    bool Read(BinarySource& source, size_t size) { return source.Read(bytes_, size); }
    // Copied out with memcpy because a byte array promises no alignment for an int32_t and may not
    // be read through a cast pointer.
    int32_t Int(size_t at) const {
        int32_t value;
        std::memcpy(&value, bytes_ + at, sizeof value);
        return value;
    }
    float Float(size_t at) const {
        float value;
        std::memcpy(&value, bytes_ + at, sizeof value);
        return value;
    }
    // One byte decides, and anything but zero counts as true.
    bool Flag(size_t at) const { return bytes_[at] != 0; }

private:
    unsigned char bytes_[kElementBytes] = {};
};

// With an empty blob no offset passes. In a blob of 5 bytes offset 4 passes and 5 does not; as the
// blob's last byte is zero, a text starting at a valid offset ends inside it.
bool ValidOffset(int32_t offset, int32_t blobSize) { return offset >= 0 && offset < blobSize; }

}  // namespace

// Null means that Load refused the file. A file that could not be opened still gives a
// composition, one without records. The link to the parent exists only during the load, for
// NestsItself to follow.
std::unique_ptr<CCompose> LoadCompose(const std::string& name, const std::string& fileName, const CCompose* parent) {
    auto made = std::make_unique<CCompose>();
    made->name = name;
    made->loadingParent = parent;
    const bool loaded = made->Load(fileName);
    made->loadingParent = nullptr;
    if (!loaded) return nullptr;
    return made;
}

bool CCompose::Load(const std::string& cmpName) {
    CGame& game = CGame::Instance();
    const std::string path = game.ResolveDataFile(cmpName);
    // Cleared so that the number reported below cannot be left over from an earlier call.
    errno = 0;
    platform::fs::File file = platform::fs::OpenForReading(path);
    if (!file) {
        game.Error("errno %d Can't load cmp %s\n", errno, path.c_str());
        return true;
    }
    fileName = cmpName;

    platform::fs::FileIdentity identity;
    if (platform::fs::IdentifyFile(file.get(), identity)) {
        if (NestsItself(identity)) {
            game.Error("Cmp %s contains itself: compose %s is not loaded\n", cmpName.c_str(), name.c_str());
            return false;
        }
        // Set before any content is read, because reading ends in loading the nested compositions,
        // which compare their own files with this one.
        loadingFile = identity;
    }

    // Fewer than three readable bytes also lead to the binary reader. The text reader gets the
    // file rewound, tag included.
    char tag[3] = {};
    if (std::fread(tag, 1, sizeof tag, file.get()) == sizeof tag && std::memcmp(tag, "CMP", 3) == 0) {
        std::rewind(file.get());
        return LoadText(file.get());
    }
    // The binary reader opens the path itself, through the gzip stream, so this handle is closed
    // first.
    file.reset();
    return ReadBinary(path);
}

// Starts at the parent, not at this composition. If A nests B and B nests A, the inner A passes B
// and then finds the outer A with the same file identity.
bool CCompose::NestsItself(const platform::fs::FileIdentity& file) const {
    for (const CCompose* outer = loadingParent; outer; outer = outer->loadingParent)
        if (outer->loadingFile == file) return true;
    return false;
}

// Always returns false, so a reader can report and leave in one statement. Counts and lists are
// emptied together to keep them in agreement.
bool CCompose::Refuse(const char* what) {
    CGame::Instance().Error("Cmp %s is damaged: %s\n", fileName.c_str(), what);
    blob.clear();
    blobSize = frameCount = markCount = soundCellCount = columnCount = elementCellCount = elementCount = 0;
    elements.clear();
    soundColumns.clear();
    frames.clear();
    marks.clear();
    soundCells.clear();
    elementCells.clear();
    return false;
}

// Everything is read into locals and checked first; the members change only after the last check,
// so run-time objects are never made from a file that is refused halfway.
bool CCompose::ReadBinary(const std::string& path) {
    ContentSource content;
    {
        igzstream stream(path.c_str(), std::ios::in | std::ios::binary);
        if (stream.bad()) return true;  // found but not opened: nothing is loaded, and nothing said
        if (!content.Fill(stream, kMostContentBytes)) return Refuse("its content cannot be read or exceeds 256 MiB");
    }

    int32_t header[7];
    static_assert(sizeof header == kHeaderBytes);
    if (!content.Read(header, sizeof header)) return Refuse("it is shorter than its header");
    // Must come before the sum: as uint64_t a count of -1 is 2^64 - 1, and adding one 16-byte
    // frame would wrap the total to 15.
    for (int32_t count : header)
        if (count < 0) return Refuse("a negative count");
    // The names follow the order of the counts in the file, which is also the order of the blocks
    // after the header.
    const auto [blobBytes, frameTotal, markTotal, soundCellTotal, columnTotal, elementCellTotal, elementTotal] = header;
    // Each count is below 2^31: the sum of the blocks cannot overflow 64 bits.
    const uint64_t needed = uint64_t(blobBytes) + kFrameBytes * uint64_t(frameTotal) + kMarkBytes * uint64_t(markTotal) +
                            kSoundCellBytes * uint64_t(soundCellTotal) + kColumnBytes * uint64_t(columnTotal) +
                            kElementCellBytes * uint64_t(elementCellTotal) + kElementBytes * uint64_t(elementTotal);
    // For 10 text bytes, 2 frames and 1 element, 10 + 32 + 56 = 98 bytes must remain; extra bytes
    // are accepted. Checking before the vectors are sized keeps a false count from claiming huge
    // memory, and lets the record reads below ignore their results.
    if (needed > *content.Remaining()) return Refuse("its counts go beyond the end of the file");

    std::vector<char> texts(static_cast<size_t>(blobBytes));
    if (!content.Read(texts.data(), texts.size())) return Refuse("it is shorter than its header");
    // Every text is read up to its zero byte.
    if (!texts.empty() && texts.back() != 0) return Refuse("its texts do not end with a zero byte");

    Record r;
    std::vector<ComposeFrame> readFrames(static_cast<size_t>(frameTotal));
    for (ComposeFrame& f : readFrames) {
        r.Read(content, kFrameBytes);
        // Not checked here, unlike the file names: GetText gives null for an offset outside the
        // blob.
        f.textOffset = r.Int(0);
        f.time = r.Int(4);
        f.markIndex = r.Int(8);
    }
    std::vector<ComposeMark> readMarks(static_cast<size_t>(markTotal));
    for (ComposeMark& m : readMarks) {
        r.Read(content, kMarkBytes);
        m.nameOffset = r.Int(0);
        m.firstSoundCell = r.Int(4);
        m.frame = r.Int(8);
    }
    std::vector<SoundCollumnCell> readSoundCells(static_cast<size_t>(soundCellTotal));
    for (SoundCollumnCell& c : readSoundCells) {
        r.Read(content, kSoundCellBytes);
        // Filled by position, so the order of the members in SoundCollumnCell matters: reordering
        // them there would silently mix up the values here.
        c = {r.Int(0), r.Int(4), r.Float(8), r.Int(12), r.Int(16), r.Int(20), r.Int(24), r.Int(28), r.Float(32),
             r.Flag(36)};
    }
    std::vector<SoundCollumn> readColumns(static_cast<size_t>(columnTotal));
    for (SoundCollumn& c : readColumns) {
        r.Read(content, kColumnBytes);
        c.fileOffset = r.Int(4);
        c.streaming = r.Flag(8);
        c.firstCell = r.Int(12);
        if (!ValidOffset(c.fileOffset, blobBytes)) return Refuse("a sound file name lies outside its texts");
    }
    std::vector<ComposeElementCell> readElementCells(static_cast<size_t>(elementCellTotal));
    for (ComposeElementCell& c : readElementCells) {
        r.Read(content, kElementCellBytes);
        c = {r.Int(0), r.Float(4), r.Float(8), r.Float(12), r.Float(16), r.Float(20), r.Float(24), r.Float(28),
             r.Int(32)};
    }
    // Elements can be neither copied nor moved, so the vector gets its final size at once and
    // could not grow by push_back.
    std::vector<ComposeElement> readElements(static_cast<size_t>(elementTotal));
    for (ComposeElement& e : readElements) {
        r.Read(content, kElementBytes);
        e.fileOffset = r.Int(0);
        e.layerOffset = r.Int(4);
        e.kind = r.Int(8);
        e.firstFrame = r.Int(24);
        e.endFrame = r.Int(28);
        e.id = r.Int(32);
        e.shown = r.Flag(36);
        e.firstCell = r.Int(48);
        // Only the kinds that name a file need a valid offset. An element of another kind is kept,
        // and both CreateAnimations and UpdateElements pass over it.
        const bool named = e.kind == kElementAnimationFile || e.kind == kElementLayer || e.kind == kElementNestedCompose;
        if (named && !ValidOffset(e.fileOffset, blobBytes)) return Refuse("a file name lies outside its texts");
        if (e.kind == kElementLayer && !ValidOffset(e.layerOffset, blobBytes))
            return Refuse("a layer name lies outside its texts");
    }

    blobSize = blobBytes;
    frameCount = frameTotal;
    markCount = markTotal;
    soundCellCount = soundCellTotal;
    columnCount = columnTotal;
    elementCellCount = elementCellTotal;
    elementCount = elementTotal;
    blob = std::move(texts);
    frames = std::move(readFrames);
    marks = std::move(readMarks);
    soundCells = std::move(readSoundCells);
    soundColumns = std::move(readColumns);
    elementCells = std::move(readElementCells);
    elements = std::move(readElements);
    for (ComposeFrame& f : frames) f.SetCompose(this);
    for (ComposeMark& m : marks) m.SetCompose(this);
    for (SoundCollumn& c : soundColumns) c.SetCompose(this);
    for (ComposeElement& e : elements) e.SetCompose(this);
    // Comes last, when the texts, the lists and the owner links are all in place.
    MakeRunTimeObjects(Form::Binary);
    return true;
}

// The two forms differ in order and in names: for a composition "intro" the binary form loads
// column 0 first, as "intro_sound_0", while the text form loads the elements first and then
// "intro#sound_0".
void CCompose::MakeRunTimeObjects(Form form) {
    if (form == Form::Binary) {
        for (size_t c = 0; c < soundColumns.size(); ++c) soundColumns[c].Load(name + "_sound_" + std::to_string(c));
        for (ComposeElement& e : elements) e.Load(name);
        return;
    }
    for (ComposeElement& e : elements) e.Load(name, true);
    // The text form gives its column templates the volume 100.
    for (size_t c = 0; c < soundColumns.size(); ++c)
        soundColumns[c].Load(name + "#sound_" + std::to_string(c), 100.0f);
}
