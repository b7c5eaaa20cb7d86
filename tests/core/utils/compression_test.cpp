/*
 * Checks Base64 coding and gzip compression from both sides: text written by the code under test
 * is read back by it and by zlib, and data written by zlib is read by it. Two helpers build byte
 * strings that are the same on every run. The failure tests start from a valid stream or text,
 * damage one part and expect std::nullopt instead of partial output. String-level calls work on
 * Base64 text, while the GZip calls work on the raw bytes inside it, so several tests move between
 * the two with Base64Encode and Base64Decode.
 */
#include "core/utils/compression.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace
{
using VXCore::Utils::Compression;

// Returns the 256 bytes 0x00 to 0xFF in order, so embedded NULs and bytes with the high bit set
// both go through the code under test.
std::string AllByteValues()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
    {
        bytes.push_back(static_cast<char>(i));
    }
    return bytes;
}

std::string RandomBytes(std::size_t count, unsigned seed)
{
    // The standard fixes the output sequence of mt19937, so one seed gives the same bytes on each
    // platform and a failing case can be repeated.
    std::mt19937 random(seed);
    std::string bytes(count, '\0');
    for (char& byte : bytes)
    {
        byte = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

TEST(Base64Test, KnownVectorsEncodeAndDecode)
{
    // RFC 4648 section 10.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {"\xFF\xFE\xFD", "//79"},
    };
    for (const auto& [bytes, text] : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(Compression::Base64Encode(bytes), text);
        EXPECT_EQ(Compression::Base64Decode(text), bytes);
    }
    const std::string all = AllByteValues();
    // 256 bytes are 85 full groups of three plus one byte, so this round trip also ends in "=="
    // padding, in a text of 344 characters.
    EXPECT_EQ(Compression::Base64Decode(Compression::Base64Encode(all)), all);
    // Line breaks are skipped, both CR LF between groups and a final LF: "Zm9v" gives "foo" and
    // "YmFy" gives "bar".
    EXPECT_EQ(Compression::Base64Decode("Zm9v\r\nYmFy\n"), "foobar");
}

TEST(Base64Test, RejectsBadCharactersAndPadding)
{
    const char* cases[] = {
        "Zm9v!",     // outside the alphabet
        "Zm9v-_",    // URL-safe alphabet is not accepted
        "Zg=",       // short padding
        "Zg===",     // too much padding
        "Z",         // truncated quad
        "Zm9",       // missing padding
        "=Zg=",      // padding first
        "Zg==Zg==",  // data after padding
        "Zm9vYg=a", "====",
    };
    for (const char* text : cases)
    {
        SCOPED_TRACE(text);
        EXPECT_EQ(Compression::Base64Decode(text), std::nullopt);
        // The string-level call has to report bad Base64 as its own failure, before there are any
        // gzip bytes to look at.
        EXPECT_EQ(Compression::DecompressStringGZip(text), std::nullopt);
    }
}

TEST(CompressionTest, GzipRoundTrips)
{
    std::string repetitive;
    for (int i = 0; i < 20000; ++i)
    {
        repetitive += "{\"event\":\"level_complete\", \"level\":" + std::to_string(i) + "}, ";
    }
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"one byte", "a"},
        {"UTF-8 text", "h\xC3\xA9llo \xF0\x9F\x98\x80"},
        {"every byte value", AllByteValues()},
        {"incompressible", RandomBytes(300000, 7)},
        {"large repetitive JSON", repetitive},
    };
    for (const auto& [name, text] : cases)
    {
        SCOPED_TRACE(name);
        const std::string base64 = Compression::CompressStringGZip(text);
        // Holds for the empty text too: a gzip stream of nothing still has a header and a trailer,
        // so an empty result can only mean failure.
        ASSERT_FALSE(base64.empty());
        EXPECT_EQ(Compression::DecompressStringGZip(base64), text);

        // A real gzip member: magic bytes and deflate method (RFC 1952).
        const std::optional<std::string> raw = Compression::Base64Decode(base64);
        ASSERT_TRUE(raw);
        // A gzip member has a 10-byte header and an 8-byte trailer. This also has to stop the test
        // before the three index reads below.
        ASSERT_GE(raw->size(), 18u);
        EXPECT_EQ(static_cast<unsigned char>((*raw)[0]), 0x1F);
        EXPECT_EQ(static_cast<unsigned char>((*raw)[1]), 0x8B);
        EXPECT_EQ((*raw)[2], 8);
    }
    // The repetitive text is about 849,000 bytes, so its Base64 form must stay below about 84,900
    // characters, even with the third that Base64 adds.
    EXPECT_LT(Compression::CompressStringGZip(repetitive).size(), repetitive.size() / 10);
}

TEST(CompressionTest, ReadsAStreamWrittenByZlibsGzFileWriter)
{
    // The process id keeps test processes running at the same time from writing to each other's
    // file.
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("core_utils_gz_" + std::to_string(::getpid()) + ".gz");
    std::string text;
    for (int i = 0; i < 5000; ++i)
    {
        text += "line " + std::to_string(i) + " \xE2\x82\xAC\n";
    }
    gzFile file = gzopen(path.c_str(), "wb9");
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(gzwrite(file, text.data(), static_cast<unsigned>(text.size())), static_cast<int>(text.size()));
    // gzclose flushes the pending data and writes the trailer, so the file is a complete stream
    // only after this call.
    ASSERT_EQ(gzclose(file), Z_OK);

    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator stop the line from being parsed as a
    // function declaration.
    const std::string stream((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::filesystem::remove(path);

    EXPECT_EQ(Compression::DecompressStringGZip(Compression::Base64Encode(stream)), text);
}

TEST(CompressionTest, RejectsDamagedStreams)
{
    // The random half barely compresses, which keeps the stream around 4,000 bytes long and puts
    // its midpoint well inside the payload. The run of 'x' adds a part that does compress.
    const std::string text = RandomBytes(4000, 3) + std::string(4000, 'x');
    const std::string stream = *Compression::GZipCompress(text);

    std::string flippedPayload = stream;
    flippedPayload[stream.size() / 2] = static_cast<char>(flippedPayload[stream.size() / 2] ^ 0x55);
    std::string flippedCrc = stream;
    // The last eight bytes are the CRC-32 and then the length, four bytes each, so size - 6 falls
    // inside the CRC.
    flippedCrc[stream.size() - 6] = static_cast<char>(flippedCrc[stream.size() - 6] ^ 0x01);
    std::string wrongLength = stream;
    // The length is little-endian, so the last byte is its highest: flipping bit 0 turns 8000 into
    // 8000 + 16777216 while payload and CRC stay intact.
    wrongLength[stream.size() - 1] = static_cast<char>(wrongLength[stream.size() - 1] ^ 0x01);

    // zlib's own format (not gzip) must not be mistaken for a gzip stream.
    std::string zlibFormat(compressBound(static_cast<uLong>(text.size())), '\0');
    // In and out: compress reads the buffer's capacity here and replaces it with the number of
    // bytes written, which the resize below uses.
    uLongf zlibSize = static_cast<uLongf>(zlibFormat.size());
    ASSERT_EQ(compress(reinterpret_cast<Bytef*>(zlibFormat.data()), &zlibSize,
                       reinterpret_cast<const Bytef*>(text.data()), static_cast<uLong>(text.size())),
              Z_OK);
    zlibFormat.resize(zlibSize);

    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"header only", stream.substr(0, 10)},
        {"truncated in the middle", stream.substr(0, stream.size() / 2)},
        {"missing the last trailer byte", stream.substr(0, stream.size() - 1)},
        {"missing the whole trailer", stream.substr(0, stream.size() - 8)},
        {"corrupt payload", flippedPayload},
        {"corrupt CRC", flippedCrc},
        {"corrupt length", wrongLength},
        {"trailing garbage", stream + "garbage!"},
        {"zlib format", zlibFormat},
        {"plain text", "not compressed at all"},
    };
    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(Compression::GZipDecompress(bytes), std::nullopt);
        EXPECT_EQ(Compression::DecompressStringGZip(Compression::Base64Encode(bytes)), std::nullopt);
    }
}

// zlib is the reader other tools use (and older builds of this code wrote with): it must read
// every stream written here, concatenated members included.
TEST(CompressionTest, ZlibReadsTheStreams)
{
    std::string text;
    for (int i = 0; i < 5000; ++i)
        text += "{\"record\":" + std::to_string(i) + ",\"name\":\"guard\"}\n";
    for (const std::string& input : {std::string(), std::string("x"), text, RandomBytes(70000, 3)})
    {
        // Two members back to back, so zlib must find the end of the first one exactly to read the
        // second.
        const std::string stream = *Compression::GZipCompress(input) + *Compression::GZipCompress(input);
        z_stream z{};
        // 15 is the largest window size, and adding 16 makes zlib accept the gzip format only.
        ASSERT_EQ(inflateInit2(&z, 15 + 16), Z_OK);
        // Room for both copies, plus 16 bytes so that the empty input still has an output buffer.
        std::string out(input.size() * 2 + 16, '\0');
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
        z.avail_in = static_cast<uInt>(stream.size());
        z.next_out = reinterpret_cast<Bytef*>(out.data());
        z.avail_out = static_cast<uInt>(out.size());
        int status = Z_OK;
        // Z_STREAM_END marks the end of one member. While input is left, inflateReset prepares for
        // the next one but keeps the input and output positions, so the second copy lands right
        // after the first.
        while ((status = inflate(&z, Z_NO_FLUSH)) == Z_STREAM_END && z.avail_in > 0)
            ASSERT_EQ(inflateReset(&z), Z_OK);
        EXPECT_EQ(status, Z_STREAM_END);
        out.resize(out.size() - z.avail_out);
        inflateEnd(&z);
        EXPECT_EQ(out, input + input);
    }
}

TEST(CompressionTest, ConcatenatedMembersAreReadInOrder)
{
    const std::string stream = *Compression::GZipCompress("first,") + *Compression::GZipCompress("second");
    EXPECT_EQ(Compression::GZipDecompress(stream), "first,second");
}

// The output cap is what stops a decompression bomb; a few kilobytes stand in for the real cap.
TEST(CompressionTest, OutputCapRejectsStreamsThatInflateBeyondIt)
{
    const std::string zeros(100000, '\0');
    const std::string stream = *Compression::GZipCompress(zeros);
    // Shows that the stream is tiny next to its 100,000 bytes of output, so the rejections below
    // depend on the inflated size.
    ASSERT_LT(stream.size(), 1000u);
    // The cap is inclusive: output of exactly 100,000 bytes passes, and a cap of 99,999 fails with
    // no partial result.
    EXPECT_EQ(Compression::GZipDecompress(stream, zeros.size()), zeros);
    EXPECT_EQ(Compression::GZipDecompress(stream, zeros.size() - 1), std::nullopt);
    EXPECT_EQ(Compression::GZipDecompress(stream, 10), std::nullopt);
}

}  // namespace
