/*
 * Checks text conversion between UTF-8, Windows-1252 and UTF-16, the SHA-1 of a text, and the
 * conditional helper Iif. The conversion table runs both ways where nothing is lost.
 */
#include <gtest/gtest.h>

#include <string>

#include "util/Encoding.h"
#include "util/Iif.h"
#include "util/Sha1.h"

using namespace util;

TEST(Windows1252, ConvertsWhatTheCodePageHoldsAndMarksTheRest) {
    struct Case {
        const char* utf8;
        const char* bytes;
    } cases[] = {
        {"Ação Contábil",
         "A\xE7\xE3o Cont\xE1"
         "bil"},
        {"€‚ƒ„…†‡ˆ‰Š‹ŒŽ", "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8A\x8B\x8C\x8E"},
        {"‘’“”•–—˜™š›œžŸ", "\x91\x92\x93\x94\x95\x96\x97\x98\x99\x9A\x9B\x9C\x9E\x9F"},
        {"\u00A0ÿ", "\xA0\xFF"},
        {"日本|😀", "??|?"},  // outside the code page, 3- and 4-byte forms
        {"\xC2\x81", "?"},   // C1 control: no character in the code page
        {"a\xFF"
         "b\xC3",
         "a?b?"},                           // stray and truncated bytes
        {"\xC0\xAF\xED\xA0\x80", "?????"},  // overlong form, surrogate
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toWindows1252(c.utf8), c.bytes) << c.utf8;
        // A '?' in the expected bytes marks a replaced character, which cannot be recovered, so
        // those rows skip the way back.
        if (std::string(c.bytes).find('?') == std::string::npos) {
            EXPECT_EQ(fromWindows1252(c.bytes), c.utf8);
        }
    }
    EXPECT_EQ(fromWindows1252("\x81\x8D\x8F\x90\x9D"), "?????");
}

TEST(Windows1252, WideTextKeepsCharactersBeyondTheBasicPlane) {
    // The emoji is U+1F600: less 0x10000 it leaves 0xF600, whose upper ten bits give 0xD83D and
    // lower ten 0xDE00.
    EXPECT_EQ(toUtf16("aç日😀"), (std::u16string{u'a', u'ç', u'日', 0xD83D, 0xDE00}));
}

TEST(Sha1Texto, HashesTheWindows1252BytesOfTheText) {
    // Digests computed independently over the cp1252 encoding of the texts.
    EXPECT_EQ(DigestoHex(Sha1Texto("Apuração Contábil — 1º €")),
              "28b3b55e1d909d754be3a0afd8c2efdac70e5eac");
    EXPECT_EQ(DigestoHex(Sha1Texto("")), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

TEST(Iif, PicksByTheConditionAcrossConvertibleTypes) {
    EXPECT_STREQ(Iif(true, "DESC", "ASC"), "DESC");
    // The branches differ in type, a std::string and a literal, and still yield one comparable
    // result.
    EXPECT_EQ(Iif(false, std::string("DESC"), "ASC"), "ASC");
}
