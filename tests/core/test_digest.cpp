// The text digest against the published SHA-256 values, and lengths on
// either side of the block edges where the padding takes a second block.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "core/digest.h"
#include "tests/support/param_names.h"

namespace {

// Each byte gives two lowercase digits with its leading zero kept, so byte 0x0a becomes "0a". The
// comparison with the table is exact, so upper case or a dropped zero would fail it.
std::string Hex(const t_Sha256& digest) {
    std::string out;
    // Two digits plus the null that snprintf writes; with a smaller buffer the second digit would
    // be cut off.
    char two[3];
    for (uint8_t b : digest) {
        std::snprintf(two, sizeof two, "%02x", b);
        out += two;
    }
    return out;
}

struct DigestCase {
    const char* name;
    std::string text;
    const char* hex;
};

// googletest finds this by argument type, so it must stay in the namespace of DigestCase. Without
// it a failure would not be shown by the case's short name.
void PrintTo(const DigestCase& c, std::ostream* os) { *os << c.name; }

// Padding adds one marker byte and an eight-byte length: 55 + 1 + 8 = 64 just fills a block, while
// 56 makes 65 and spills into a second.
const DigestCase kDigests[] = {
    {"Empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
    {"Abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
    {"TwoBlocksOfPadding", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
     "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
    {"FourteenWordsTwice",
     "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
     "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
    {"AMillionAs", std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    {"FiftyFiveBytesFillOneBlock", std::string(55, 'x'),
     "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
    {"FiftySixBytesNeedTwo", std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
    {"SixtyThreeBytes", std::string(63, 'x'), "75220b47218278e656f2013bb8f0c455a25eaf01e86c64924e9d48d89776d6f2"},
    {"OneWholeBlock", std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
    {"OneByteIntoTheSecondBlock", std::string(65, 'x'),
     "9537c5fdf120482f7d58d25e9ed583f52c02b4e304ea814db1633ad565aed7e9"},
};

class Sha256 : public testing::TestWithParam<DigestCase> {};

TEST_P(Sha256, GivesThePublishedDigest) { EXPECT_EQ(Hex(bb_digest_Sha256(GetParam().text)), GetParam().hex); }

INSTANTIATE_TEST_SUITE_P(Texts, Sha256, testing::ValuesIn(kDigests), vt_test::NameOf(&DigestCase::name));

}  // namespace
