// The number reader of dialog fields: any text of up to 255 bytes (what a field holds).
// It must never read past the text, and what it accepts must be a finite number that
// the text really begins with.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "shell/base/dialog_toolkit.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 255) return 0;
    char text[256];
    std::memcpy(text, data, size);
    text[size] = '\0';
    double value = 1;
    const shell::NumberRead read = shell::ReadLeadingNumber(text, &value);
    if (read != shell::NumberRead::kNumber) {
        if (value != 0) std::abort();  // a refused field reads as 0
        return 0;
    }
    if (!std::isfinite(value)) std::abort();
    // Shown with "%.17g" and read again, the number is the same: nothing in the reading
    // depends on anything but the characters.
    char shown[64];
    std::snprintf(shown, sizeof shown, "%.17g", value);
    double again = 0;
    if (shell::ReadLeadingNumber(shown, &again) != shell::NumberRead::kNumber || again != value)
        std::abort();
    // A text that begins with a number keeps it whatever follows.
    char longer[258];
    std::snprintf(longer, sizeof longer, "%s", text);
    std::strcat(longer, "x");
    double withTail = 0;
    if (std::strchr(text, 'x') == nullptr &&
        (shell::ReadLeadingNumber(longer, &withTail) != shell::NumberRead::kNumber ||
         withTail != value))
        std::abort();
    return 0;
}
