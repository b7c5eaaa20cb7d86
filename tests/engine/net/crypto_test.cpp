/*
 * Checks the MD5, SHA-256, HMAC and Base64 helpers against fixed answers, most of them from
 * published standards. Two small helpers build the binary keys and messages that are awkward to
 * write as literals. Digests are compared as lower-case hex, so a mismatch prints readably, and
 * the Base64 test also covers a full round trip and malformed input.
 */
#include "engine/net/crypto.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string Repeat(char c, std::size_t count)
{
    // Parentheses matter: braces would pick the initializer-list constructor and treat count as a
    // character.
    return std::string(count, c);
}

// Reads two digits at a time, so "0b0c" becomes the bytes 0x0b and 0x0c. An odd last digit is
// dropped, and std::stoi throws if a pair does not start with a hex digit.
std::string FromHex(std::string_view hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    }
    return bytes;
}

TEST(Crypto, Md5KnownAnswers)
{
    // RFC 1321 appendix A.5, and a message of two blocks.
    EXPECT_EQ(engine::Md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(engine::Md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(engine::Md5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
    // Eighty digits fill one 64-byte block and leave 16 bytes for the second.
    EXPECT_EQ(
        engine::Md5Hex("12345678901234567890123456789012345678901234567890123456789012345678901234567890"),
        "57edf4a22be3c955ac49da2e2107b67a");
}

TEST(Crypto, Sha256KnownAnswers)
{
    // FIPS 180-2 examples.
    EXPECT_EQ(engine::Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(engine::Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // These 56 bytes fit in one block, but the padding byte and the 8-byte length do not, so a
    // second block is needed.
    EXPECT_EQ(engine::Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million bytes is exactly 15625 blocks of 64, so the padding gets a block of its own.
    EXPECT_EQ(engine::Sha256Hex(Repeat('a', 1000000)),
              "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // The raw form is 32 bytes, and its hex form must match what the hex helper returns directly.
    const std::string raw = engine::Sha256("abc");
    ASSERT_EQ(raw.size(), 32u);
    EXPECT_EQ(engine::HexLower(raw), engine::Sha256Hex("abc"));
}

TEST(Crypto, HmacSha256Rfc4231Vectors)
{
    struct Case
    {
        const char* name;
        std::string key;
        std::string data;
        const char* expected;  // full 32-byte tag
    };
    const Case cases[] = {
        {"case 1", Repeat('\x0b', 20), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"case 2 (short key)", "Jefe", "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"case 3", Repeat('\xaa', 20), Repeat('\xdd', 50),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"case 4", FromHex("0102030405060708090a0b0c0d0e0f10111213141516171819"), Repeat('\xcd', 50),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {"case 6 (key longer than a block)", Repeat('\xaa', 131),
         "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {"case 7 (long key and data)", Repeat('\xaa', 131),
         "This is a test using a larger than block-size key and a larger than block-size data. The key needs "
         "to be "
         "hashed before being used by the HMAC algorithm.",
         "9b09ffa71b942fcb27635fbcd5b0e944bfdc63644f0713938a7f51535c3a35e2"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(engine::HexLower(engine::HmacSha256(c.key, c.data)), c.expected) << c.name;
    }
    // RFC 4231 case 5 checks only the first 128 bits.
    EXPECT_EQ(engine::HexLower(engine::HmacSha256(Repeat('\x0c', 20), "Test With Truncation")).substr(0, 32),
              "a3b6167473100ee06e0c796c2955552b");
}

TEST(Crypto, Base64RoundTripsAndRejectsGarbage)
{
    // RFC 4648 section 10 vectors.
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& [plain, encoded] : vectors)
    {
        EXPECT_EQ(engine::Base64Encode(plain), encoded);
        const auto decoded = engine::Base64Decode(encoded);
        ASSERT_TRUE(decoded.has_value()) << encoded;
        EXPECT_EQ(*decoded, plain);
    }
    // Covers each byte value, zero included. 256 leaves a remainder of 1 when divided by 3, so the
    // encoding ends in two padding signs.
    std::string allBytes;
    for (int i = 0; i < 256; ++i)
    {
        allBytes.push_back(static_cast<char>(i));
    }
    EXPECT_EQ(engine::Base64Decode(engine::Base64Encode(allBytes)), allBytes);

    // Wrong or missing padding, whitespace, data after padding, a character outside the alphabet
    // and leading padding must each fail the whole decode.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zm9v\n", "Zm 9", "Zg=a", "Zm9*", "=Zm9"})
    {
        EXPECT_FALSE(engine::Base64Decode(bad).has_value()) << bad;
    }
}

}  // namespace
