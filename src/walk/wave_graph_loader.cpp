// The wave-graph file: a node count, then two lines per node (id and link
// count, then the links), every number followed by ";".
#include "core/game.h"
#include "platform/fs/fs.h"
#include "resources/text_field.h"
#include "walk/wave_graph.h"

namespace {

// The next line; the end of the file and a line that is too long both end the reading.
bool NextLine(std::FILE* file, std::string& line) { return ReadTextLine(file, line) == TextLine::Read; }

// Reads up to `count` numbers, each followed by ";", from the start of the
// line. A number without its ";" reads as -100; every later one would read
// the same, and further links to -100 change no search, so reading stops there.
void ReadLinks(const std::string& line, int32_t count, std::vector<int32_t>& links) {
    size_t position = 0;
    for (int32_t i = 0; i < count; ++i) {
        links.push_back(ParseIntField(line.c_str() + position));
        const size_t separator = line.find(';', position);
        if (separator == std::string::npos) return;
        position = separator + 1;
    }
}

}  // namespace

void WaveGraph::Load(const std::string& name) {
    platform::fs::File file = platform::fs::OpenForReading(CGame::Instance().ResolveDataFile(name));
    if (!file) return;

    std::string line;
    if (!NextLine(file.get(), line)) return;
    const int32_t nodeCount = ParseIntField(line.c_str());
    // Each entry is two lines: the node (id;k;) and its links. A file that
    // ends early keeps the entries read in full.
    for (int32_t i = 0; i < nodeCount; ++i) {
        std::string nodeLine;
        std::string linkLine;
        if (!NextLine(file.get(), nodeLine) || !NextLine(file.get(), linkLine)) return;
        WaveNode node;
        node.id = ParseIntField(nodeLine.c_str());
        const size_t separator = nodeLine.find(';');
        const int32_t linkCount =
            separator == std::string::npos ? 0 : ParseIntField(nodeLine.c_str() + separator + 1);
        ReadLinks(linkLine, linkCount, node.links);
        nodes.push_back(std::move(node));
    }
}
