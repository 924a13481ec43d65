// The session reader: any bytes as a session file. A hostile file may be refused; it must
// never crash, hang or exhaust memory, and whatever is accepted must write back to a
// file that reads as the same session.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "session/session_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > session::kMaxFileBytes) return 0;  // ReadSession refuses these unread
    const std::string text(reinterpret_cast<const char*>(data), size);
    session::Session s;
    std::string error;
    if (!session::ParseSession(text, &s, &error)) {
        if (error.empty()) std::abort();  // every refusal says why
        return 0;
    }
    session::Session back;
    if (!session::ParseSession(session::WriteSession(s), &back, &error) || !(back == s))
        std::abort();
    return 0;
}
