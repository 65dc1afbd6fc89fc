// Trimming spaces, into a new text and in place.
#include <gtest/gtest.h>

#include "util/text.h"

namespace {

TEST(TextTrim, SpacesGoFromBothEndsOnly) {
    // Each case pairs an input with its expected result; the tab case checks that only spaces are
    // stripped, so the leading tab stays.
    const struct {
        const char* text;
        const char* trimmed;
    } cases[] = {{"", ""}, {"   ", ""}, {" a b ", "a b"}, {"ab", "ab"}, {"  x", "x"}, {"x  ", "x"}, {"\tx ", "\tx"}};
    for (const auto& c : cases) {
        EXPECT_EQ(util::trimSpaces(c.text), c.trimmed) << '"' << c.text << '"';
        // The in-place variant must match the copying one on every case.
        std::string inPlace = c.text;
        util::trimSpacesInPlace(inPlace);
        EXPECT_EQ(inPlace, c.trimmed) << '"' << c.text << '"';
    }
}

}  // namespace
