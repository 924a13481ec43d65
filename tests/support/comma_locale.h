// A decimal-comma locale for tests of number formatting (de_DE.UTF-8).
#pragma once

namespace testsupport {

// Sets the C library's whole locale to de_DE.UTF-8, whose decimal separator is ",". The
// locale is made once per process with localedef into a scratch folder (LOCPATH), so the
// machine need not have it. False (and the locale unchanged) when it cannot be made.
bool EnterCommaLocale();
// Back to the "C" locale for every category.
void LeaveCommaLocale();

}  // namespace testsupport
