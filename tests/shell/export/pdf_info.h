// Reading what PDF tools (poppler-utils) say about a printed or exported file.
#pragma once

#include <cstdio>
#include <string>

namespace shell::testing {

// Standard output of a shell command ("" when it cannot be started).
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, p)) out += buf;
        ::pclose(p);
    }
    return out;
}

// The value of "key:" in pdfinfo's output ("" when the key is missing).
inline std::string Field(const std::string& info, const std::string& key) {
    const auto at = info.find(key + ":");
    if (at == std::string::npos) return {};
    const auto start = info.find_first_not_of(' ', at + key.size() + 1);
    if (start == std::string::npos) return {};
    return info.substr(start, info.find('\n', start) - start);
}

}  // namespace shell::testing
