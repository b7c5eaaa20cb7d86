#pragma once
// Error texts a hostile or careless service may answer with: free text that echoes a secret in
// the shapes servers and proxies write it (raw, percent-encoded with '/' left alone, encodeURI
// style, JSON \u escapes, Base64 of a longer text, percent-encoded twice, hex), longer than any
// cut a client could make. A client keeps none of it: only the status, the length and the
// service's code or type.

#include <string>
#include <utility>
#include <vector>

#include "engine/net/crypto.h"

namespace AnalyticsTest
{

// A word in every echo; a client's error or log that contains it kept the service's text.
inline constexpr const char* FREE_TEXT_MARKER = "said-the-server";

// (shape name, message text) pairs, each text safe to put inside a JSON string as it is.
inline std::vector<std::pair<std::string, std::string>> HostileEchoes(const std::string& secret)
{
    static constexpr char HEX[] = "0123456789ABCDEF";
    auto percent = [](const std::string& text, bool keepSlash)
    {
        std::string out;
        for (const char c : text)
        {
            const auto byte = static_cast<unsigned char>(c);
            const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '-' || c == '_' || c == '.' || (keepSlash && c == '/');
            if (plain)
                out += c;
            else
            {
                out += '%';
                out += HEX[byte >> 4];
                out += HEX[byte & 15];
            }
        }
        return out;
    };
    auto encodeUri = [](const std::string& text)
    {
        // encodeURI leaves / + = : @ & and friends alone and encodes little else.
        std::string out;
        for (const char c : text)
            out += c == ' ' ? std::string("%20") : c == '%' ? std::string("%25") : std::string(1, c);
        return out;
    };
    auto unicodeEscapes = [](const std::string& text)
    {
        std::string out;
        for (const char c : text)
        {
            const auto byte = static_cast<unsigned char>(c);
            out += "\\\\u00";  // written into JSON: the service's text holds \u00XX
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        }
        return out;
    };
    auto hex = [](const std::string& text)
    {
        std::string out;
        for (const char c : text)
        {
            const auto byte = static_cast<unsigned char>(c);
            out += HEX[byte >> 4];
            out += HEX[byte & 15];
        }
        return out;
    };
    const std::string base64 = engine::Base64Encode("the token " + secret + " is not valid here");
    const std::vector<std::pair<std::string, std::string>> shapes = {
        {"raw", secret},
        {"percent-encoded, slash left", percent(secret, true)},
        {"encodeURI", encodeUri(secret)},
        {"\\u escapes", unicodeEscapes(secret)},
        {"Base64 of a longer text", base64},
        {"percent-encoded twice", percent(percent(secret, false), false)},
        {"hex", hex(secret)},
    };
    std::vector<std::pair<std::string, std::string>> texts;
    const std::string padding(240, '.');
    for (const auto& [name, shape] : shapes)
        texts.emplace_back(name, std::string(FREE_TEXT_MARKER) + " " + padding + " " + shape + " " + padding);
    return texts;
}

}  // namespace AnalyticsTest
