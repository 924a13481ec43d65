// Numbers stay in the C locale after the toolbox starts, whatever the user's locale says.
#include <gtest/gtest.h>

#include <QLocale>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/comma_locale.h"
#include "tests/support/toolbox_env.h"
#include "toolbox/app.h"

namespace {

std::string Format(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

TEST(CNumbers, ComeBackAfterTheEnvironmentChoseADecimalComma) {
    testsupport::EnsureToolbox();
    ASSERT_TRUE(testsupport::EnterCommaLocale()) << "localedef (package locales) is needed";
    // What Qt's start-up does under LANG=de_DE.UTF-8: the C library and Qt follow the user.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_EQ(Format(0.5), "0,5");
    ASSERT_EQ(QLocale().toString(0.5), QStringLiteral("0,5"));

    toolbox::UseCNumbers();
    EXPECT_EQ(Format(0.5), "0.5");
    EXPECT_EQ(Format(1234567), "1.23457e+06");
    char* end = nullptr;
    const char* text = "2.5s";
    EXPECT_EQ(std::strtod(text, &end), 2.5);
    EXPECT_EQ(end, text + 3);
    EXPECT_EQ(QLocale().toString(13.24), QStringLiteral("13.24"));
    EXPECT_EQ(QLocale().decimalPoint(), QStringLiteral("."));
    // Only numbers: text keeps the user's locale (UTF-8 file names, messages).
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), "de_DE.UTF-8");

    testsupport::LeaveCommaLocale();
    QLocale::setDefault(QLocale::c());
}

}  // namespace
