// Shared pieces of the fuzz targets: how an input is cut into fields, and how a broken
// promise is reported (libFuzzer keeps the input that made the target abort).
#pragma once

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <fuzzer/FuzzedDataProvider.h>

namespace varnholt::fuzz {

// A field of the input: bytes up to a single "\" followed by another character ("\\"
// stands for one backslash), so the seed files read as "name\ 4\ x".
inline std::string field(FuzzedDataProvider& input)
{
    return input.ConsumeRandomLengthString();
}

[[noreturn]] inline void broken(const char* promise, std::string_view detail)
{
    std::fprintf(stderr, "broken promise: %s\n  %.*s\n", promise, static_cast<int>(detail.size()),
                 detail.data());
    std::abort();
}

inline void require(bool kept, const char* promise, std::string_view detail = {})
{
    if (!kept)
        broken(promise, detail);
}

inline bool isAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

inline bool endsWith(std::string_view text, std::string_view end)
{
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

inline bool startsWith(std::string_view text, std::string_view start)
{
    return text.substr(0, start.size()) == start;
}

// "/" and NUL may only reach a new name from the texts it was made of.
inline void requireNoNewSeparators(std::string_view newName, std::string_view name,
                                   std::string_view fields)
{
    for (const char c : {'/', '\0'}) {
        if (newName.find(c) != std::string_view::npos)
            require(name.find(c) != std::string_view::npos ||
                        fields.find(c) != std::string_view::npos,
                    "no \"/\" or NUL in a new name unless the input had it", newName);
    }
}

// The name from its first "." on, empty when it has none.
inline std::string_view extension(std::string_view name)
{
    const auto dot = name.find('.');
    return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

} // namespace varnholt::fuzz
