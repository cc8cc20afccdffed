#pragma once
#include <string>

#include "platform/core/component.h"

namespace af {

// A text the player reads, in both of the game's languages. Scenes never write a text in
// one language only; the language setting picks which form shows.
struct TextPair {
    std::string en;
    std::string ru;

    const std::string& in(bool russian) const { return russian ? ru : en; }
    bool operator==(const TextPair&) const = default;
};

inline TextPair tr(std::string en, std::string ru) { return {std::move(en), std::move(ru)}; }
// Digits, signs and symbols read the same in both languages.
inline TextPair same(std::string text) { return {text, text}; }

// Sits beside a Text built from a pair, so that switching the language can rewrite it.
// The Text shows the form of the language in force when it is built.
class Bilingual final : public Component {
public:
    TextPair text;
};

}  // namespace af
