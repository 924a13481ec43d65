// Linked into every executable of the builds with AddressSanitizer (cmake/Flags.cmake): the
// leak check at exit reads the system libraries' known leaks from the repository's
// suppressions file, in the tests, the programs they start and the build's own tools.
#include <sanitizer/lsan_interface.h>

extern "C" const char* __lsan_default_options() {
    return "suppressions=" PIRIFORM_LSAN_SUPPRESSIONS ":print_suppressions=0";
}
