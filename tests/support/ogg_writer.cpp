/*
 * Encodes float samples to an Ogg Vorbis file held in a string, and decodes such a file from disk
 * for comparison. EncodeOggTone only generates samples and hands them to EncodeOggPcm, where
 * libvorbis turns them into packets and libogg gathers the packets into pages that Append copies
 * out. The three header packets must go first, and the loop then runs until the page marked as the
 * stream's end has been written.
 */
#include "support/ogg_writer.h"

#include <vorbis/vorbisenc.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace testing_support {

namespace {

// A page only points into the stream's own buffers, which later stream calls may reuse, so its
// bytes are copied at once.
void Append(std::string& out, const ogg_page& page) {
    out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
    out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

}  // namespace

std::string EncodeOggTone(int channels, long rate, long frames, const OggToneForm& form) {
    // Channel c advances 0.05 * (c + 1) radians a frame, so the second channel sounds an octave
    // above the first.
    std::vector<float> samples(static_cast<size_t>(frames) * static_cast<size_t>(channels));
    for (long i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[static_cast<size_t>(i * channels + c)] =
                0.5f * std::sin(static_cast<float>(i) * 0.05f * static_cast<float>(c + 1));
    return EncodeOggPcm(samples, channels, rate, form);
}

std::string EncodeOggPcm(const std::vector<float>& samples, int channels, long rate, const OggToneForm& form) {
    // The test avoids dividing by zero. An incomplete last frame is dropped: 5 samples in 2
    // channels make 2 frames.
    const long frames = channels > 0 ? static_cast<long>(samples.size()) / channels : 0;
    vorbis_info info;
    vorbis_info_init(&info);
    // A refused channel count or rate gives an empty string; only info has been set up by then, so
    // only it is cleared.
    if (vorbis_encode_init_vbr(&info, channels, rate, 0.1f) != 0) {
        vorbis_info_clear(&info);
        return {};
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, form.serial);

    std::string out;
    ogg_packet header, commentPacket, codebook;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codebook);
    // The encoder owns the packet's memory, so the edit works on a copy that may change length.
    // The copy must last until ogg_stream_packetin has taken its bytes.
    std::vector<unsigned char> setup(codebook.packet, codebook.packet + codebook.bytes);
    if (form.editSetup) {
        form.editSetup(setup);
        codebook.packet = setup.data();
        codebook.bytes = static_cast<long>(setup.size());
    }
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codebook);
    // Flushing forces out even partly filled pages, so that the audio begins on a fresh page, as
    // Vorbis requires.
    ogg_page page;
    while (ogg_stream_flush(&stream, &page) != 0) Append(out, page);

    const long chunk = 1024;
    long written = 0;
    bool ended = false;
    while (!ended) {
        // 2500 frames go in as 1024, 1024 and 452; the next count is 0, which leads to the end
        // marker.
        const long count = std::min(chunk, frames - written);
        if (count > 0) {
            // The encoder wants one array per channel, so the interleaved samples are separated
            // here.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < channels; ++c)
                    buffer[c][i] = samples[static_cast<size_t>((written + i) * channels + c)];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            written += count;
        } else {
            // Writing 0 samples declares the end of input, and the encoder then marks its last
            // packet. Without it the end page never comes and the loop would not finish.
            vorbis_analysis_wrote(&dsp, 0);
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                // Gives a page only once enough data has gathered, except after the last packet,
                // when it releases the remainder; no final flush is needed.
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    Append(out, page);
                    if (ogg_page_eos(&page)) ended = true;
                }
            }
        }
    }
    // The block and the analysis state refer to what was set up before them, so they are cleared
    // ahead of info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::string DecodeOggReference(const std::string& path) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) return {};
    std::string pcm;
    char buffer[4096];
    int section = 0;
    for (;;) {
        // The arguments ask for little-endian, 2-byte, signed samples. The result is a byte count,
        // 0 at the end or negative on an error; an error ends the loop too, keeping what was
        // decoded so far.
        const long got = ov_read(&file, buffer, sizeof buffer, 0, 2, 1, &section);
        if (got <= 0) break;
        pcm.append(buffer, static_cast<size_t>(got));
    }
    ov_clear(&file);
    return pcm;
}

}  // namespace testing_support
