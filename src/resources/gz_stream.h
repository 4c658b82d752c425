// igzstream: an input stream over a data file that may be gzip-compressed or
// plain; zlib decompresses the one and passes the other through, so the
// binary loaders read both alike. The name is resolved like every data file
// ('\' separators, names in any case).
#pragma once

#include <zlib.h>

#include <istream>
#include <streambuf>

// The stream buffer: one read of up to 299 bytes at a time, with the last 4
// characters of the previous read kept in front for putting back.
class gzstreambuf : public std::streambuf {
public:
    gzstreambuf();
    ~gzstreambuf() override;
    gzstreambuf(const gzstreambuf&) = delete;
    gzstreambuf& operator=(const gzstreambuf&) = delete;

    // Opens for input or for output (not both, never at-end or appending);
    // null when that is refused or the file cannot be opened, or when a file
    // is already open.
    gzstreambuf* Open(const char* name, std::ios_base::openmode openMode);
    // Flushes pending output and closes; null when nothing was open.
    gzstreambuf* Close();
    bool IsOpen() const { return opened; }

protected:
    int_type overflow(int_type c) override;
    int_type underflow() override;
    int sync() override;

private:
    static constexpr int kPutBackSize = 4;
    static constexpr int kReadSize = 299;
    static constexpr int kBufferSize = kPutBackSize + kReadSize;

    // Writes the pending output; the byte count, or end of file on failure.
    int FlushBuffer();

    gzFile file = nullptr;
    char buffer[kBufferSize];
    bool opened = false;
    std::ios_base::openmode mode{};
};

// The stream base that owns the buffer; an open failure sets the bad bit.
class gzstreambase : virtual public std::ios {
public:
    gzstreambase(const char* name, std::ios_base::openmode openMode);
    ~gzstreambase() override;

protected:
    gzstreambuf buf;
};

class igzstream : public gzstreambase, public std::istream {
public:
    explicit igzstream(const char* name, std::ios_base::openmode openMode = std::ios::in);
};
