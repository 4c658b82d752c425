#include "resources/gz_stream.h"

#include "platform/fs/fs.h"

#include <cstring>
#include <string>

gzstreambuf::gzstreambuf() {
    // The put area leaves the last byte free for the character overflow stores.
    setp(buffer, buffer + (kBufferSize - 1));
    setg(buffer + kPutBackSize, buffer + kPutBackSize, buffer + kPutBackSize);
}

gzstreambuf::~gzstreambuf() { Close(); }

gzstreambuf* gzstreambuf::Open(const char* name, std::ios_base::openmode openMode) {
    if (opened) return nullptr;
    mode = openMode;
    if ((mode & std::ios::ate) || (mode & std::ios::app)) return nullptr;
    if ((mode & std::ios::in) && (mode & std::ios::out)) return nullptr;
    const char* zlibMode = (mode & std::ios::in) ? "rb" : (mode & std::ios::out) ? "wb" : "b";

    const std::string path = platform::fs::ResolvePath(name);
    // zlib would open a directory for reading and only fail on the first read.
    if (platform::fs::IsDirectory(path)) return nullptr;
    file = gzopen(path.c_str(), zlibMode);  // zlib refuses "b" alone
    if (!file) return nullptr;
    opened = true;
    return this;
}

gzstreambuf* gzstreambuf::Close() {
    if (!opened) return nullptr;
    sync();
    opened = false;
    gzclose(file);
    file = nullptr;
    return this;
}

gzstreambuf::int_type gzstreambuf::underflow() {
    if (gptr() && gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (!(mode & std::ios::in) || !opened) return traits_type::eof();

    // Keep the last characters read in front of the new data for putting back.
    // The two ranges may overlap after a short read.
    int kept = static_cast<int>(gptr() - eback());
    if (kept > kPutBackSize) kept = kPutBackSize;
    std::memmove(buffer + (kPutBackSize - kept), gptr() - kept, static_cast<size_t>(kept));

    const int count = gzread(file, buffer + kPutBackSize, kReadSize);
    if (count < 1) {
        // The kept characters have moved: the get area must follow them, or
        // putting back after the end would give other characters.
        setg(buffer + (kPutBackSize - kept), buffer + kPutBackSize, buffer + kPutBackSize);
        return traits_type::eof();
    }
    setg(buffer + (kPutBackSize - kept), buffer + kPutBackSize, buffer + kPutBackSize + count);
    return traits_type::to_int_type(*gptr());
}

gzstreambuf::int_type gzstreambuf::overflow(int_type c) {
    if (!(mode & std::ios::out) || !opened) return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    if (FlushBuffer() == traits_type::eof()) return traits_type::eof();
    return c;
}

int gzstreambuf::FlushBuffer() {
    const int pending = static_cast<int>(pptr() - pbase());
    if (gzwrite(file, pbase(), static_cast<unsigned>(pending)) != pending) return traits_type::eof();
    pbump(-pending);
    return pending;
}

int gzstreambuf::sync() {
    if (pptr() && pptr() > pbase()) {
        if (FlushBuffer() == traits_type::eof()) return -1;
    }
    return 0;
}

gzstreambase::gzstreambase(const char* name, std::ios_base::openmode openMode) {
    init(&buf);
    if (!buf.Open(name, openMode)) clear(rdstate() | std::ios::badbit);
}

gzstreambase::~gzstreambase() { buf.Close(); }

igzstream::igzstream(const char* name, std::ios_base::openmode openMode)
    : gzstreambase(name, openMode), std::istream(&buf) {
    // Constructing the input stream attaches the buffer again, which clears
    // the state: an open failure must still leave the stream bad.
    if (!buf.IsOpen()) setstate(std::ios::badbit);
}
