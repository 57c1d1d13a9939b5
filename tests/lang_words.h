// Whether a text belongs to the language in use: a Japanese text holds no ASCII word outside
// codes (axis letters and their frame suffixes, keys, mnemonics, G and M codes, settings keys,
// keywords and file kinds, all in capitals), units and names; an English text holds no character
// outside ASCII but in names. For the texts of the window and the messages of the programs alike.
#pragma once

#include <regex>
#include <string>
#include <vector>

// The parts of text (UTF-8) that do not belong to the language, after every name of names is
// taken out: for Japanese the ASCII words that are no code or unit, for English the runs of
// characters outside ASCII. Empty when the text belongs.
inline std::vector<std::string> foreign_words(std::string text, bool english,
                                              const std::vector<std::string>& names = {})
{
    for (const std::string& name : names)
        for (size_t at; !name.empty() && (at = text.find(name)) != std::string::npos;)
            text.replace(at, name.size(), " ");
    std::vector<std::string> out;
    if (english) {
        static const std::regex wide("[\\x80-\\xff]+");
        for (std::sregex_iterator it(text.begin(), text.end(), wide), end; it != end; ++it)
            out.push_back(it->str());
        return out;
    }
    // A word in capitals and digits is a code (XMIN, STOP, G54, EXPAND, D-CODE); so are a single
    // letter (an axis, a key, a mnemonic, a frame suffix in brackets), an axis letter with its
    // frame suffix (Xm, Xmt, Xw, Xhr) and an extent label (MaxXw, MinZm); mm is a unit.
    static const std::regex word("[A-Za-z0-9]+");
    static const std::regex code("[A-Z0-9]+|[A-Za-z]|(Max|Min)?[A-Z](m|mt|w|hr?)?|mm");
    for (std::sregex_iterator it(text.begin(), text.end(), word), end; it != end; ++it)
        if (!std::regex_match(it->str(), code))
            out.push_back(it->str());
    return out;
}

// What keeps a message (UTF-8) from being Japanese: "no Japanese" when it holds no character
// outside ASCII, then its English words (foreign_words). Empty when it is Japanese.
inline std::vector<std::string> not_japanese(const std::string& text, const std::vector<std::string>& names = {})
{
    bool japanese = false;
    for (unsigned char c : text)
        japanese = japanese || c >= 0x80;
    std::vector<std::string> out = foreign_words(text, false, names);
    if (!japanese)
        out.insert(out.begin(), "no Japanese");
    return out;
}
