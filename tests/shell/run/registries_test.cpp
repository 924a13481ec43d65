// The parameter, button and slider registries and the counted-string copies.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "alerts/alerts.h"
#include "shell/run/registries.h"

namespace {

using namespace shell;

TEST(Registries, OutOfRangeDeclarationsWarnAndChangeNothing) {
    Session& app = AppSession();
    ClearRegistries();
    // One good entry lets the loop below show that the refused calls neither wrote to another slot
    // nor cleared this one.
    SetParameter(3, "gM2P", 10.0);
    AlertRecorder alerts;
    SetParameter(40, "x", 1.0);
    SetParameter(-1, "x", 1.0);
    // Buttons count from 1, so 0 is refused just as 6 is.
    SetButton(0, true, "a", "b");
    SetButton(6, true, "a", "b");
    SetSlideLimits(4, 0, 1);
    SetSlideLimits(-1, 0, 1);
    EXPECT_EQ(alerts.warnings(),
              (std::vector<std::string>{"Parameter doesn't exist", "Parameter doesn't exist",
                                        "Improper Button reference", "Improper Button reference",
                                        "Button doesn't exist", "Button doesn't exist"}));
    for (int i = 0; i < kParameterCount; ++i) EXPECT_EQ(app.parameter[i], i == 3 ? 10.0 : 0.0) << i;
    EXPECT_EQ(PToString(app.parameterName[3]), "gM2P");
    for (int i = 1; i <= kModelButtons; ++i) EXPECT_FALSE(app.button[i]);
}

TEST(Registries, ClearingGivesTheStartUpState) {
    Session& app = AppSession();
    SetButton(2, true, "Recurrent", "No Recurrent");
    SetSlideLimits(1, -3, 7);
    ClearRegistries();
    for (int i = 1; i <= 4; ++i) {
        EXPECT_FALSE(app.button[i]);
        EXPECT_EQ(app.buttonOffName[i][0], 0);
        EXPECT_EQ(app.buttonOnName[i][0], 0);
    }
    // Slot 5 is not emptied like the first four: clearing gives it this fixed name in both states.
    EXPECT_EQ(PToString(app.buttonOffName[5]), "Parameters");
    EXPECT_EQ(PToString(app.buttonOnName[5]), "Parameters");
    EXPECT_EQ(app.slideMin[1], 0);
    EXPECT_EQ(app.slideMax[1], 1);
}

TEST(CountedStrings, LongTextKeeps255CharactersAndNeverOverflows) {
    std::string longName(300, 'n');
    // The two rows lie next to each other. A length byte and 255 characters fill the first
    // exactly, so one byte too many would land on guard[1][0] and change its 0xAB.
    unsigned char guard[2][256];
    std::memset(guard, 0xAB, sizeof guard);
    TextCopy(longName.c_str(), guard[0]);
    EXPECT_EQ(guard[0][0], 255);
    EXPECT_EQ(PToString(guard[0]), std::string(255, 'n'));
    EXPECT_EQ(guard[1][0], 0xAB);  // the next string's storage is untouched
    // A null text gives an empty string, with length 0, in place of the 255 characters before.
    TextCopy(nullptr, guard[0]);
    EXPECT_EQ(guard[0][0], 0);
}

TEST(CountedStrings, StrCopyCopiesLengthPlusOneBytesOnly) {
    // The length byte says 3, so bytes 0 to 3 are copied; X at index 4 lies beyond the string, and
    // the target keeps its dot there.
    unsigned char src[256] = {3, 'a', 'b', 'c', 'X', 'Y'};
    unsigned char dst[256];
    std::memset(dst, '.', sizeof dst);
    StrCopy(src, dst);
    EXPECT_EQ(dst[0], 3);
    EXPECT_EQ(std::memcmp(dst + 1, "abc", 3), 0);
    EXPECT_EQ(dst[4], '.');
}

}  // namespace
